#pragma once
// Replacing the components of a layer by the outlines they draw.
#include <string_view>

#include "core/model/font.h"

namespace quillora {

// Empties the layer's component list and appends, for each former component in
// order, the outline of its base glyph's layer under the same key (its own
// components resolved, the component's transform applied) as new contours.
// A component whose glyph or layer is missing is dropped without contours.
//
// A component tree too large for one outline (see kComponentInstanceBudget)
// leaves the layer unchanged and gives false, so nothing is half replaced;
// otherwise the result is true.
bool decompose_layer_components(const Font& font, Layer& layer, std::string_view layer_key);

}  // namespace quillora
