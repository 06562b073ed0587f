#pragma once
// Node deletion and node flags: deleting selected nodes, toggling smooth and
// star nodes, and smoothing selected nodes by giving them collinear handles.
#include <cstddef>
#include <vector>

#include "core/model/font.h"
#include "core/outline/edit_point.h"

namespace quillora {

// Removes the selected on-curve nodes; a selected handle straightens its
// segment. Contours left with too few points are removed.
void delete_selected_nodes(Layer& layer, const NodeSelection& selection);

// Inverts the smooth flag of the selected on-curve nodes and aligns the two
// handles of every node that became smooth.
void toggle_smooth_nodes(Layer& layer, const NodeSelection& selection);

// Clears the star flag of selected star nodes and sets it on selected nodes
// that join two cubics; the number of flags changed.
std::size_t toggle_star_node(Layer& layer, const NodeSelection& selection);

// Gives the selected on-curve nodes (every node for an empty selection)
// collinear handles, creating missing ones; the number of points made smooth.
std::size_t smooth_nodes(Layer& layer, const NodeSelection& selection);

// One flag per working-form point: selected, or the selection is empty.
std::vector<bool> selected_point_flags(const Contour& contour, std::size_t contour_index,
                                       const NodeSelection& selection);

// The contour rebuilt from its points with the closed flag and ink of `like`,
// every node rounded to integers, smooth nodes detected again.
Contour rebuilt_rounded(const std::vector<EditPoint>& points, const Contour& like);

// The indices of the on-curve nodes in [first, end), ascending.
std::vector<std::size_t> on_curve_indices(const Contour& contour, std::size_t first,
                                          std::size_t end);

}  // namespace quillora
