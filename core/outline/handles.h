#pragma once
// Handle fitting, node insertion inside segments (at a parameter, at
// extremes, at tangent directions) and the extension of short handles.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/font.h"
#include "core/outline/edit_point.h"

namespace quillora {

// Moves both handles of every selected curved segment along their own lines
// to `fraction` of the way from each node to the tangents' crossing; changed
// contours are rounded to integers. The number of segments moved.
std::uint64_t fit_curves(Layer& layer, const NodeSelection& selection, double fraction);

// Inserts an on-curve node at every horizontal and vertical extremum inside a
// cubic segment (parameters 0.02 to 0.98).
void add_extremes(Layer& layer);

// Inserts an on-curve node wherever a cubic's tangent takes one of the
// directions (degrees; a direction and its opposite are one).
void add_tangent_nodes(Layer& layer, const std::vector<double>& directions);

// Inserts one on-curve node into segment `segment` of contour_segments at t
// (clamped to 0.02–0.98) without changing the drawing; the new node's index,
// or none for a quadratic or a missing segment.
std::optional<std::size_t> split_segment(Contour& contour, std::size_t segment, double t);

// Lengthens handles shorter than one unit to a third of the way toward the
// far control point; whether anything changed.
bool extend_short_handles(Contour& contour);

// Makes the curved segments that end at the selected on-curve nodes straight;
// the number of selected on-curve nodes treated.
std::size_t retract_handles(Layer& layer, const NodeSelection& selection);

}  // namespace quillora
