#pragma once
// Setting a layer's left or right sidebearing to a number, measured on its
// outline with components decomposed.
#include <string_view>

#include "core/model/font.h"

namespace quillora {

// Moves the whole layer (nodes, components, anchors, and the pictures while
// the backdrop follows) so that the outline starts at `value`, and widens the
// advance by the same amount so the right sidebearing stays. Nothing happens
// for a layer without outline or a value that is not finite.
bool set_left_sidebearing(const Font& font, Layer& layer, std::string_view layer_key, double value);

// Sets the advance width so that the right sidebearing is `value`; the outline
// does not move. Nothing happens for a layer without outline or a value that
// is not finite.
//
// Both give false, leaving the layer unchanged, when the component tree is too
// large to measure in one outline (see kComponentInstanceBudget); true otherwise.
bool set_right_sidebearing(const Font& font, Layer& layer, std::string_view layer_key, double value);

}  // namespace quillora
