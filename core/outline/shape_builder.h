#pragma once
// The shape builder and the eraser: closed contours reshaped by boolean
// operations at a point or along a rub.
#include <vector>

#include "core/model/font.h"

namespace quillora {

// At a click in the overlap of closed contours: unites them, or with `remove`
// takes away the area they all share (a single contour under the point is
// deleted). The new contours go to the end; directions are corrected. False,
// with the layer unchanged, when nothing applies or a boolean operation failed.
bool shape_builder_merge(Layer& layer, double x, double y, bool remove);

// The closed contours a rub covers: the round-capped stroke of the pointer
// positions, `radius` wide on each side; a single position gives a dot.
std::vector<Contour> eraser_outline(const std::vector<Point>& positions, double radius);

// Removes the area of a rub from the layer's closed contours; open contours
// keep their shape. True when the layer changed.
bool erase_at(Layer& layer, const std::vector<Point>& positions, double radius);

}  // namespace quillora
