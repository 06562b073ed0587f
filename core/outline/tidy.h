#pragma once
// Tidying of contours: handles that add nothing are dropped, redundant nodes
// removed, and pieces too small to draw taken out of contour lists.
#include <cstdint>
#include <vector>

#include "core/model/layer.h"

namespace quillora {

// Straightens segments whose handles are negligible (on or near the chord, or
// on their own node; with `drop_backward_handles`, also handles pointing back
// along the segment), then removes nodes that nearly coincide with their
// predecessor or lie on the straight line between their neighbours. The
// contour is written back through the working form with its smooth flags
// detected again; nothing is rounded. Returns the number of on-curve nodes
// removed. A contour without on-curve nodes, or with a quadratic run of
// handles the working form cannot hold, is left as it is.
std::uint64_t tidy_contours(Contour& contour, bool drop_backward_handles);

// tidy_contours on every contour, then drop_degenerate_contours. Returns the
// number of on-curve nodes removed.
std::uint64_t tidy_layer(Layer& layer);

// Removes closed contours of fewer than two on-curve nodes and open contours
// without one (empty contours included); the others keep their order.
void drop_degenerate_contours(std::vector<Contour>& contours);

// Removes contours of fewer than two on-curve nodes or whose absolute area is
// at most half a square unit, as boolean results leave them.
void drop_tiny_contours(std::vector<Contour>& contours);

}  // namespace quillora
