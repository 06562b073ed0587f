#pragma once
// Glyph files (.glif): the record of one glyph, reading formats 1 and 2,
// writing format 2 (one tab per indentation level), and the conversion of a
// contour's points into path segments.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "ufo/plist.h"

namespace quillora::ufo {

enum class PointType { Move, Line, OffCurve, Curve, QCurve };

// A text that few records carry (a point's name or identifier), held apart:
// without it the record spends one pointer on it, where an optional string
// takes 40 bytes. Read like an optional string.
class RareText {
 public:
  RareText() = default;
  RareText(std::nullopt_t) {}
  RareText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
  RareText(const RareText& other) : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
  RareText(RareText&&) noexcept = default;
  RareText& operator=(const RareText& other) {
    if (this != &other) text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
    return *this;
  }
  RareText& operator=(RareText&&) noexcept = default;

  bool has_value() const { return text_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const std::string& operator*() const { return *text_; }
  const std::string* operator->() const { return text_.get(); }
  operator std::optional<std::string>() const { return text_ ? std::optional<std::string>(*text_) : std::nullopt; }
  friend bool operator==(const RareText& a, std::string_view b) { return a.text_ && *a.text_ == b; }
  friend bool operator==(const RareText& a, const RareText& b) {
    return a.text_ ? b.text_ && *a.text_ == *b.text_ : !b.text_;
  }

 private:
  std::unique_ptr<std::string> text_;
};

// Most of a glyph's record: 40 bytes a point.
struct GlifPoint {
  double x = 0;
  double y = 0;
  PointType type = PointType::OffCurve;
  bool smooth = false;
  RareText name;
  RareText identifier;
};

// Open exactly when its first point is a move.
struct GlifContour {
  std::vector<GlifPoint> points;
  std::optional<std::string> identifier;
};

struct GlifComponent {
  std::string base;
  double xScale = 1, xyScale = 0, yxScale = 0, yScale = 1, xOffset = 0, yOffset = 0;
  std::optional<std::string> identifier;
};

struct GlifAnchor {
  std::optional<std::string> name;
  double x = 0;
  double y = 0;
  std::optional<std::string> color;
  std::optional<std::string> identifier;
};

// A guideline gives x and y and angle, or only x (vertical), or only y (horizontal).
struct GlifGuideline {
  std::optional<double> x, y, angle;
  std::optional<std::string> name;
  std::optional<std::string> color;
  std::optional<std::string> identifier;
};

struct GlifImage {
  std::string fileName;
  double xScale = 1, xyScale = 0, yxScale = 0, yScale = 1, xOffset = 0, yOffset = 0;
  std::optional<std::string> color;
};

struct Glif {
  std::string name;
  double width = 0;  // advance width
  double height = 0;
  std::vector<uint32_t> unicodes;  // file order
  std::optional<std::string> note;
  std::optional<GlifImage> image;
  std::vector<GlifGuideline> guidelines;
  std::vector<GlifAnchor> anchors;
  std::vector<GlifContour> contours;      // file order
  std::vector<GlifComponent> components;  // file order
  PlistDict lib;
};

// Reads a glyph file of format 1 or 2 (in format 1, single named move points
// are anchors). Unknown elements are passed over. Messages are worded in `lang`,
// here and in the functions below.
Result<Glif> read_glif(std::string_view xml, Lang lang);

// Writes format 2: advance, unicodes, note, image, guidelines, anchors, the
// outline (contours, then components) and the lib, leaving out default values.
// Fails on a text XML cannot carry, a duplicate or malformed identifier, a
// guideline that is neither horizontal, vertical nor angled, a colour that is
// not "r,g,b,a" from 0 to 1, an image without a file name, or a contour a
// validating reader refuses: a move point after the first, a line point after
// off-curve points, a curve point after more than two.
Result<std::string> write_glif(const Glif& glyph, Lang lang);

// Path elements: Move and Line use pts[0]; Quad pts[0] (control) and pts[1];
// Cubic pts[0], pts[1] (controls) and pts[2].
enum class PathVerb { Move, Line, Quad, Cubic, Close };
struct PathPoint {
  double x = 0;
  double y = 0;
};
struct PathElement {
  PathVerb verb = PathVerb::Move;
  std::array<PathPoint, 3> pts{};
};

// The segments of one contour. A closed contour starts at its first on-curve
// point and ends with Close (a final line back to that point is left implied);
// runs of off-curve points before a qcurve point get the implied on-curve
// points halfway between them; a closed contour of off-curve points only is a
// quadratic loop through those halfway points. A curve point after one
// off-curve point is a quadratic segment. Fails on a contour that is not
// interpretable (a move point after the first, a line after off-curve points,
// more than two off-curve points before a curve point); off-curve points after
// the last point of an open contour are passed over. An empty contour gives no
// elements.
Result<std::vector<PathElement>> contour_to_path(const GlifContour& contour, Lang lang);

// The same path with every quadratic segment raised to the cubic one it equals.
std::vector<PathElement> cubic_path(std::vector<PathElement> path);

}  // namespace quillora::ufo
