#pragma once
// The repair of values that are not finite (NaN, infinities): run on every
// opened font, and on a copy of a font about to be saved when it holds one.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/font.h"

namespace quillora {

// Drops the nodes with a non-finite x or y, with the handles around them, and
// turns a curve that lost a handle into a line. Returns the number of such
// nodes; the contour is untouched when it is 0.
std::uint64_t repair_contour_nodes(Contour& contour);

// The repair of one layer: width, contours and background contours (a repaired
// contour left with fewer than 2 nodes is removed), component transforms, and
// anchors, guides and notes (removed). Returns the count.
std::uint64_t repair_layer_non_finite(Layer& layer);
bool layer_values_finite(const Layer& layer);

// Layers of every glyph, masters (metrics, locations, guides, kerning, with the
// first sides left empty removed) and boards. Returns the count.
std::uint64_t repair_non_finite(Font& font);
// True when repair_non_finite would find nothing; allocates nothing for glyphs
// and masters.
bool all_values_finite(const Font& font);

// The repairs of opening that change a value the file holds, each named for
// the opening report (French, then English): a glyph without a name becomes
// "unnamed", a glyph bearing the name of an earlier glyph takes that name with
// the first free suffix ".1", ".2"… (the earlier glyph keeps the name and the
// references to it), and code points that are not Unicode scalar values (past
// U+10FFFF, or surrogates) are removed. A clean font is not copied.
std::vector<std::pair<std::string, std::string>> repair_glyph_names_and_code_points(Font& font);

// Where the first kept value of the font nests deeper than a project file
// keeps (kMaxKeptDepth): the record and the keys down to it, French then
// English; none when every one fits.
std::optional<std::pair<std::string, std::string>> kept_nested_too_deeply(const Font& font);

}  // namespace quillora
