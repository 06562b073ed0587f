#pragma once
// The SVG markup reader of the import: a tolerant element tree, the choice of
// the svg element and the mapping from its user space to a y-up drawing space;
// with the number and length syntax the other SVG readers share.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/model/geometry.h"
#include "base/lang_text.h"

namespace quillora {

struct SvgElement {
  std::string name;  // the part after the last colon of the tag name
  std::vector<std::pair<std::string, std::string>> attributes;  // in source order
  std::vector<SvgElement> children;
  std::string text;

  SvgElement() = default;
  SvgElement(SvgElement&&) noexcept = default;
  SvgElement& operator=(SvgElement&&) noexcept = default;
  SvgElement(const SvgElement&) = default;
  SvgElement& operator=(const SvgElement&) = default;
  // Deep trees are taken apart without recursion.
  ~SvgElement();

  // The first attribute with that name.
  const std::string* attribute(std::string_view attr_name) const;
};

// Elements nested deeper than this are left out of the tree (and reported).
inline constexpr size_t kMaxSvgNesting = 256;

struct SvgErrorIo {
  std::string path;
  std::string message;
};
struct SvgErrorNoTags {};
struct SvgErrorEmpty {};
struct SvgErrorNoSvgElement {};
// The reading was stopped (its cancel flag raised) before it ended.
struct SvgErrorStopped {};
using SvgError = std::variant<SvgErrorIo, SvgErrorNoTags, SvgErrorEmpty, SvgErrorNoSvgElement, SvgErrorStopped>;

std::string svg_error_text(const SvgError& error, Lang lang);

struct SvgFrame {
  std::shared_ptr<const SvgElement> tree;  // the document element (held on the heap, so `svg` stays valid)
  const SvgElement* svg = nullptr;         // the chosen svg element, inside `tree`
  std::optional<std::pair<double, double>> size;
  Affine base;
  bool nesting_cut = false;      // elements past kMaxSvgNesting were left out
};

// Reads the markup; the frame or the reason there is nothing to draw.
std::variant<SvgFrame, SvgError> open_svg_frame(std::string_view text);

std::string decode_xml_entities(std::string_view text);
// Reads one number at `pos` (separators first), advancing `pos`.
std::optional<double> scan_svg_number(std::string_view text, size_t& pos);
std::vector<double> parse_number_list(std::string_view text);
// One length with an optional unit, in user units.
std::optional<double> parse_svg_length(std::string_view text);
const SvgElement* find_svg_element(const SvgElement& element, std::string_view name);

bool is_svg_space(char c);

}  // namespace quillora
