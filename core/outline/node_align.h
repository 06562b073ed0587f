#pragma once
// Lining up, spacing out and copying parts of a layer: selected on-curve
// nodes, or whole contours measured by their exact bounding boxes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "core/model/geometry.h"
#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora {

enum class AlignMode : std::uint8_t { Left = 0, CenterX = 1, Right = 2, Top = 3, CenterY = 4, Bottom = 5 };

// Moves the selected on-curve nodes (each with move_nodes, so handles follow)
// onto the common edge or rounded centre of their box. Returns the number
// moved; fewer than two nodes move nothing.
std::size_t align_selected_nodes(Layer& layer, const NodeSelection& selection, AlignMode mode);

// Spaces three or more selected on-curve nodes evenly between the first and
// the last along x (`horizontal`) or y, targets rounded. Returns the number moved.
std::size_t distribute_selected_nodes(Layer& layer, const NodeSelection& selection,
                                      bool horizontal);

// Moves each contour of the set so that its box lines up with the reference
// rectangle, or without one with the union of the boxes (then at least two are
// needed). Only the centre modes round. Returns the number of contours moved.
std::size_t align_contours(Layer& layer, const std::set<std::size_t>& contours, AlignMode mode,
                           const std::optional<Rect>& reference);

// Spaces three or more contours with equal gaps between their boxes, the first
// staying in place; offsets rounded. Returns the number of contours moved.
std::size_t distribute_contours(Layer& layer, const std::set<std::size_t>& contours,
                                bool horizontal);

// Appends copies of the contours of the set moved by (dx, dy); returns their indices.
std::vector<std::size_t> duplicate_contours_core(Layer& layer, const std::set<std::size_t>& contours,
                                                 double dx, double dy);

}  // namespace quillora
