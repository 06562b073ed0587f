#pragma once
// Whether the layers of a glyph share one structure, so that they can be
// interpolated, and, when they do not, the one line that says why. Every
// place that shows or acts on "not interpolable" asks here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"
#include "base/lang_text.h"

namespace quillora {

// The anchors' names in ascending byte order, duplicates kept.
std::vector<std::string_view> sorted_anchor_names(const std::vector<Anchor>& anchors);

// The first structural difference between two layers (contours, node counts,
// open or closed, node kinds, components, anchor names), without a prefix;
// none when they match. Coordinates, widths and transforms are not compared.
std::optional<std::string> compare_layers(const Layer& reference, const Layer& other, Lang lang);

// The glyph's first-master layer against every other master's layer, then
// against its intermediate layers in key order: the first problem, prefixed
// by the master's name or the layer's key. None when compatible, and when the
// glyph has no first-master layer (nothing to compare).
std::optional<std::string> check_compatibility(const Font& font, const Glyph& glyph, Lang lang);

}  // namespace quillora
