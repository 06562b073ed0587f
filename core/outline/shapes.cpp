/*
 * Builds closed contours of line nodes directly from numbers, without reading or changing a layer.
 */
#include "core/outline/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillora {

namespace {

Node line_node(double x, double y) {
  Node n;
  n.x = x;
  n.y = y;
  n.kind = NodeKind::Line;
  return n;
}

}  // namespace

Contour rect_contour(double x0, double y0, double x1, double y1) {
  const double x_min = std::fmin(x0, x1), x_max = std::fmax(x0, x1);
  const double y_min = std::fmin(y0, y1), y_max = std::fmax(y0, y1);
  Contour c;
  c.closed = true;
  c.nodes = {line_node(x_min, y_min), line_node(x_max, y_min), line_node(x_max, y_max),
             line_node(x_min, y_max)};
  return c;
}

Contour regular_polygon_path(double cx, double cy, double radius, std::uint64_t sides, bool star,
                             double inner_ratio) {
  // Clamping comes before the doubling for a star, so 0 sides give 3 corners and a star has at
  // most 128 nodes.
  const std::uint64_t corners = std::min<std::uint64_t>(std::max<std::uint64_t>(sides, 3), 64);
  const std::uint64_t count = star ? 2 * corners : corners;
  // A ratio that is not a number counts as 1.
  const double inner = radius * std::fmax(0.05, std::fmin(inner_ratio, 1.0));
  Contour c;
  c.closed = true;
  c.nodes.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    // The added quarter turn puts node 0 at the top. A star of five corners has ten nodes 36
    // degrees apart, the odd ones on the inner radius. Rounding comes last, so with a radius below
    // 0.5 all nodes fall on a whole-unit centre.
    const double angle = double(i) * 2 * std::numbers::pi / double(count) + std::numbers::pi / 2;
    const double r = star && i % 2 == 1 ? inner : radius;
    // Adding zero turns a rounded −0 into 0.
    c.nodes.push_back(line_node(std::round(cx + r * std::cos(angle)) + 0.0,
                                std::round(cy + r * std::sin(angle)) + 0.0));
  }
  return c;
}

}  // namespace quillora
