#pragma once
// The result of an SVG import: the drawing's contours (y up, view box applied),
// its declared size and bounds, and what could not be drawn.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/formats/svg/svg_markup.h"
#include "core/model/layer.h"
#include "core/model/path.h"
#include "base/lang_text.h"

namespace quillora {

struct SvgIssueUnsupported {
  std::string element;
  std::optional<std::string> id;
};
struct SvgIssueClipped {
  std::string element;
  bool mask = false;
};
struct SvgIssueInvisibleShape {
  std::string element;
};
struct SvgIssueUnreadablePath {
  std::string reason;  // French
};
struct SvgIssueUseWithoutTarget {
  std::string reference;
};
struct SvgIssueDegenerateContour {};
// A limit of the import was reached: nesting, use expansions or contours.
enum class SvgLimit { Nesting, UseExpansions, Contours };
struct SvgIssueLimit {
  SvgLimit limit;
};
using SvgIssue = std::variant<SvgIssueUnsupported, SvgIssueClipped, SvgIssueInvisibleShape, SvgIssueUnreadablePath,
                              SvgIssueUseWithoutTarget, SvgIssueDegenerateContour, SvgIssueLimit>;

struct SvgDocument {
  std::optional<std::pair<double, double>> size;
  std::vector<Contour> contours;
  std::vector<SvgIssue> issues;
  Rect bounds;  // of all contours; all zero when there is none
};

std::string svg_issue_text(const SvgIssue& issue, Lang lang);
std::string svg_issue_kind_text(const SvgIssue& issue, Lang lang);
std::string svg_element_label(std::string_view element, Lang lang);
bool looks_like_svg(std::string_view text);

// Limits that keep a pasted document from exhausting the machine.
inline constexpr size_t kMaxSvgUseExpansions = 10000;
inline constexpr size_t kMaxSvgContours = 100000;

// Reading stops, with SvgErrorStopped, soon after `cancel` is raised: the
// elements, the path commands and the contours made check it as they go.
std::variant<SvgDocument, SvgError> parse_svg(std::string_view text, const std::atomic<bool>* cancel = nullptr);
// The file's text, refused with SvgErrorIo when it cannot be read or is not
// UTF-8 (its message in `lang`); parse_svg_file reads it so and parses it.
std::variant<std::string, SvgError> read_svg_text(const std::filesystem::path& path, Lang lang);
std::variant<SvgDocument, SvgError> parse_svg_file(const std::filesystem::path& path, Lang lang);

// How svg_to_layer sizes the drawing: one SVG unit per font unit, its height
// made the given size (a cap height or x-height), or scaled by the size itself.
enum class SvgScaleMode { Units, Cap, X, Factor };

struct SvgLayerContours {
  std::vector<Contour> contours;  // in order, directions corrected
  std::size_t dropped = 0;        // contours that could not form an outline
  bool stopped = false;           // `cancel` was raised: the contours are incomplete
};

// The document's contours scaled, moved so their bounds start at the origin,
// cleaned of nodes closer than half a unit, with the ones that cannot form an
// outline left out and counted. The document is not changed. Stops, with
// `stopped`, soon after `cancel` is raised.
SvgLayerContours svg_to_layer(const SvgDocument& doc, SvgScaleMode mode, double size,
                              const std::atomic<bool>* cancel = nullptr);

// The SVG path grammar read into a path in the element's user space, or the
// French reason it cannot be read. Gives up (what was read so far) soon after
// `cancel` is raised.
std::variant<Path, std::string> parse_path_data(std::string_view d, const std::atomic<bool>* cancel = nullptr);

}  // namespace quillora
