/*
 * Makes shapes heavier or lighter by shifting nodes along their corner normals. Each contour is
 * split into edit points, moved, and rebuilt by contour_from_points. Directions come from an
 * unchanged copy, so a node already moved cannot bend its neighbour's normal. Rounding comes
 * before smooth detection, which therefore judges the final coordinates.
 */
#include "core/outline/embolden.h"
#include "core/outline/point_ops.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/model/outline.h"
#include "core/outline/edit_point.h"

namespace quillora {
namespace {

using namespace point_ops;


}  // namespace

std::uint64_t embolden_layer(Layer& layer, double dx, double dy) {
  std::uint64_t count = 0;
  for (Contour& contour : layer.contours) {
    const std::vector<EditPoint> original = contour_points(contour);
    const std::size_t n = original.size();
    if (n < 2) continue;
    const double s = contour_area(contour) >= 0 ? 1.0 : -1.0;
    std::vector<EditPoint> points = original;
    for (std::size_t i = 0; i < n; ++i) {
      const EditPoint& p = original[i];
      const Point e = pos(p.node);
      const bool has_prev = contour.closed || i > 0;
      const bool has_next = contour.closed || i + 1 < n;
      std::optional<Point> l, h;
      if (has_prev) {
        const EditPoint& prev = original[(i + n - 1) % n];
        const Point c_in = p.in_handle ? *p.in_handle
                           : prev.out_handle ? *prev.out_handle
                                             : pos(prev.node);
        // A handle lying on its node gives no direction, so the chord to the neighbouring node
        // stands in.
        Point v = (e - c_in);
        if (length(v) < 1e-6) v = (e - pos(prev.node));
        l = v;
      }
      if (has_next) {
        const EditPoint& next = original[(i + 1) % n];
        const Point c_out = p.out_handle ? *p.out_handle
                            : next.in_handle ? *next.in_handle
                                             : pos(next.node);
        Point v = (c_out - e);
        if (length(v) < 1e-6) v = (pos(next.node) - e);
        h = v;
      }
      const bool l_ok = l && length(*l) > 1e-9;
      const bool h_ok = h && length(*h) > 1e-9;
      if (!l_ok && !h_ok) continue;
      const Point lu = l_ok ? (*l * (1 / length(*l))) : Point{};
      const Point hu = h_ok ? (*h * (1 / length(*h))) : Point{};
      const Point g = l_ok ? lu : hu;
      // At an open end the one available direction serves for both sides, which makes the mitre
      // factor 1.
      const Point second = h_ok ? hu : lu;
      const Point b{second.x + g.x, second.y + g.y};
      Point normal;
      double k = 1;
      if (length(b) >= 1e-6) {
        const Point t = (b * (1 / length(b)));
        normal = {t.y, -t.x};
        // The dot product is the cosine of half the turn. A right-angle corner from (1, 0) to (0,
        // 1) gives k = 1.414 and normal (0.707, -0.707), a shift of (dx, -dy) when s is 1.
        k = std::min(1 / std::clamp(g.x * t.x + g.y * t.y, 0.2, 1.0), 3.0);
      } else {
        // The path doubles back and has no bisector, so the incoming normal is used unmitred.
        normal = {g.y, -g.x};
      }
      const Point w{k * s * normal.x * dx, k * s * normal.y * dy};
      EditPoint& q = points[i];
      q.node.x += w.x;
      q.node.y += w.y;
      if (q.in_handle) *q.in_handle = {q.in_handle->x + w.x, q.in_handle->y + w.y};
      if (q.out_handle) *q.out_handle = {q.out_handle->x + w.x, q.out_handle->y + w.y};
    }
    Contour rebuilt = contour_from_points(points, contour.closed);
    for (Node& node : rebuilt.nodes) {
      node.x = std::round(node.x);
      node.y = std::round(node.y);
    }
    detect_smooth_nodes(rebuilt);
    rebuilt.ink = contour.ink;
    contour = std::move(rebuilt);
    ++count;
  }
  return count;
}

}  // namespace quillora
