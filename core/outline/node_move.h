#pragma once
// Moving selected nodes of a layer by a delta, in font units.
#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora {

// The plain move: selected nodes travel with the handles beside selected
// on-curve nodes; around smooth nodes that stay put, the opposite handle is
// turned (or a dragged handle held on the line's extension) so the junction
// keeps one tangent. Nothing is rounded; each call stands alone.
void move_nodes(Layer& layer, const NodeSelection& selection, double dx, double dy);

// The stretching move: selected on-curve nodes and their handles travel, and
// the handles of each curve joining a selected node to an unselected one are
// scaled by how much the curve stretches along x and y (factors clamped to
// [0, 4]). Every contour touched is rebuilt, rounded to whole units and has
// its smooth flags detected again.
void move_nodes_scaling_handles(Layer& layer, const NodeSelection& selection, double dx,
                                double dy);

}  // namespace quillora
