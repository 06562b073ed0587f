#pragma once
// Placing the mark components of a composite layer on the anchors of the
// components before them, the way an accented letter is assembled.
#include <string_view>

#include "core/model/font.h"

namespace quillora {

// With two or more components whose first resolves under the key: each later
// component whose base layer has an anchor "_name" matching an anchor "name"
// exposed so far becomes a pure translation putting the one on the other, and
// exposes its own anchors (those without a leading "_") at their new place;
// the layer takes the advance width of the first component's base layer.
// Otherwise nothing changes. The components' aligned flags are not touched.
void snap_components_to_anchors(const Font& font, Layer& layer, std::string_view layer_key);

}  // namespace quillora
