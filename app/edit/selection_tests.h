#pragma once
// The small tests the canvas's marquee and node selection filter with, and
// the two mappings from font units to the screen.
#include <cstddef>
#include <vector>

#include "app/shell/geometry.h"
#include "core/model/geometry.h"
#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora {

// A node inside a marquee: on-curve, min ≤ x < max and min ≤ y < max.
bool on_curve_node_in_rect(const Node& node, const Rect& rect);
// A point inside closed bounds.
bool point_in_rect(Point p, double x_min, double y_min, double x_max, double y_max);
// A contour's outline box overlaps the rectangle with a positive area, or its
// centre lies inside it (a flat line is caught by its middle).
bool contour_touches_rect(const Layer& layer, std::size_t contour, const Rect& rect);
// The pair names a node of an open contour of the layer.
bool open_contour_node(const Layer& layer, NodeRef ref);
// (contour, node + 1) is in the list too.
bool next_node_selected(NodeRef ref, const std::vector<NodeRef>& selection);
bool selected_or_all(std::size_t glyph, bool all, const std::vector<std::size_t>& selection);
// The smallest rectangle holding both; a NaN coordinate on one side takes the other's.
Rect union_rect(const Rect& a, const Rect& b);
// Whether a lies nearer to p than b.
bool nearer_to_point(Point a, Point b, Point p);

ui::Point2 font_to_screen(ui::Point2 origin, double scale, Point p);
ui::Point2 placed_glyph_to_screen(ui::Point2 origin, double scale, Point offset, Point p);

}  // namespace quillora
