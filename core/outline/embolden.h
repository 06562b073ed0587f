#pragma once
// Thickening and thinning of outlines that keeps their node structure.
#include <cstdint>

#include "core/model/font.h"

namespace quillora {

// Moves every on-curve node, with its handles, along the normal of its
// tangent bisector by dx horizontally and dy vertically (mitred at corners,
// at most three times the amount), away from the interior of its own contour
// for positive amounts. Coordinates are rounded to integers and smooth nodes
// detected again. Returns the number of contours rebuilt: every contour of
// two or more on-curve nodes.
std::uint64_t embolden_layer(Layer& layer, double dx, double dy);

}  // namespace quillora
