#pragma once
// Two small edits under the pointer: a segment switched between line and
// curve, and selected nodes merged into a neighbour lying very close.
#include <cstddef>

#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora {

// Segment `segment` of contour_segments: a curve becomes straight; a line
// becomes a curve with handles at a third and two thirds of its chord.
// Nothing happens for an index past the last segment. Smooth flags are kept.
void toggle_segment_curve(Contour& contour, std::size_t segment);

// Merges each selected on-curve node into its previous (else its next)
// neighbour when it lies closer than `tolerance`; the survivor takes the
// merged node's far handle. Closed contours keep at least two points, open
// ones one. Returns the number of nodes merged away.
std::size_t merge_nodes_into_neighbours(Layer& layer, const NodeSelection& selection,
                                        double tolerance);

}  // namespace quillora
