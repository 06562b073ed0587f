#pragma once
// Joining and opening strokes (open contours) and corners: ends joined by a
// straight segment, contours opened or cut at a node, corners opened into an
// overlap and such opened corners closed again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/font.h"
#include "core/outline/edit_point.h"

namespace quillora {

// The unit directions into and out of point `index` of a contour's points:
// towards the point from its incoming handle, the previous point's outgoing
// handle or the previous point; away from it towards its outgoing handle, the
// next point's incoming handle or the next point. Absent at an open end or
// when the vector is shorter than 1e-9.
struct PointTangents {
  std::optional<Point> in;
  std::optional<Point> out;
};
PointTangents point_tangents(const std::vector<EditPoint>& points, std::size_t index,
                             bool closed);

// Joins strokes whose ends lie within the tolerance: two strokes become one
// (the joint at the rounded midpoint of the two ends, at the first stroke's
// place), and a stroke whose two ends touch becomes a loop whose last node
// sits on its first. Returns the number of joins made.
std::uint64_t join_touching_ends(Layer& layer, double tolerance);

// Joins the end node_a of open contour a to the end node_b of open contour b
// with a straight segment (the result takes the lower index), or, given both
// ends of one open contour, closes it. False when nothing was done.
bool join_ends_with_line(Layer& layer, std::size_t contour_a, std::size_t node_a,
                         std::size_t contour_b, std::size_t node_b);

// A closed contour opens at the on-curve node (which then stands first and
// last); an open contour is cut in two there, each part keeping a copy of the
// node. Ends of open contours, handles and indices out of range do nothing.
void open_contour_at_node(Layer& layer, std::size_t contour, std::size_t node);

// Every selected sharp corner (not smooth, turning by more than about five
// degrees) becomes two nodes `distance` beyond it along each of its segments,
// joined by a straight segment. Returns the number of corners opened.
std::uint64_t open_corners(Layer& layer, const NodeSelection& selection, double distance);

// The inverse of opening a corner: of two neighbouring on-curve nodes of one
// contour, the line between them goes and the segments on either side extend
// to the crossing of their tangents, a node at whole-unit coordinates. False
// when the nodes are not neighbours or the tangents are parallel.
bool reconnect_corner(Layer& layer, std::size_t contour_a, std::size_t node_a,
                      std::size_t contour_b, std::size_t node_b);

}  // namespace quillora
