#pragma once
// Cutting closed contours along a straight knife stroke.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/font.h"
#include "core/outline/edit_point.h"

namespace quillora {

// Cuts the closed contours that the segment (x0, y0)–(x1, y1) crosses and
// closes each cut with a straight edge; pieces the stroke crosses again are
// cut again (at most 255 contours are examined). Open contours pass through.
// Directions are corrected after a cut. Returns the number of cuts.
std::uint64_t knife_cut(Layer& layer, double x0, double y0, double x1, double y1);

// The closed contour of the points from `from` to `to` inclusive, walking
// forwards round the list; its ends lose their outer handles and their smooth
// flag, so the closing segment is a straight edge. Absent with two points or fewer.
std::optional<Contour> knife_piece(const std::vector<EditPoint>& points, std::size_t from,
                                   std::size_t to);

}  // namespace quillora
