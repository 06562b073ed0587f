#pragma once
// What an SVG import needs of styling: per element, whether it is filled,
// stroked or hidden; and the transform lists.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/formats/svg/svg_document.h"

namespace quillora {

struct SvgStyle {
  bool fill = true;
  bool stroke = false;
  bool hidden = false;
};

using SvgDeclaration = std::pair<std::string, std::string>;

// What the whole walk of one document shares.
struct SvgWalkContext {
  std::vector<Contour> contours;
  std::vector<SvgIssue> issues;
  std::map<std::string, std::vector<SvgDeclaration>, std::less<>> style_rules;
  std::map<std::string, const SvgElement*, std::less<>> ids;
  size_t use_depth = 0;
  size_t use_expansions = 0;
  bool contours_cut = false;
  bool uses_cut = false;
  const std::atomic<bool>* cancel = nullptr;  // raised: the walk stops
  bool stopped() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

void collect_svg_defs(const SvgElement& svg, SvgWalkContext& context);
void apply_style_declaration(SvgStyle& style, std::string_view property, std::string_view value);
std::vector<SvgDeclaration> parse_svg_declarations(std::string_view text);
Affine parse_svg_transform(std::string_view text);
SvgStyle cascade_svg_style(const SvgElement& element, const SvgWalkContext& context, SvgStyle inherited);

void walk_svg_element(SvgWalkContext& context, const SvgElement& element, const Affine& parent, SvgStyle style,
                      unsigned depth);

}  // namespace quillora
