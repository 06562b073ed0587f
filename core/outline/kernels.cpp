/*
 * Computes per-element values for outlines: chord normals, morphing signatures, running medians
 * and an ink test. The functions share no state. Normals and medians are returned for an index
 * range but read neighbours outside it, so callers pass the whole input even when they want a
 * part.
 */
#include "core/outline/kernels.h"
#include "core/outline/point_ops.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/model/outline.h"
#include "core/outline/bezier_boolean.h"
#include "core/outline/combine.h"

namespace quillora {

namespace {

using namespace point_ops;

// The point one third of the way from a to b.
Point third_towards(Point a, Point b) { return {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3}; }

// The first of the vectors longer than 1e-6, or zero.
Point first_long(std::initializer_list<Point> vectors) {
  for (Point v : vectors)
    if (length(v) > 1e-6) return v;
  return {0, 0};
}

// Divides each axis by its scale before normalising, so sx and sy must be nonzero; a result
// shorter than 1e-9 gives the zero vector.
Point unit_scaled(Point v, double sx, double sy) {
  const Point s{v.x / sx, v.y / sy};
  const double l = length(s);
  return l > 1e-9 ? Point{s.x / l, s.y / l} : Point{0, 0};
}

}  // namespace

std::vector<Point> polygon_normals(const std::vector<Point>& polygon, std::size_t first, std::size_t last) {
  std::vector<Point> out;
  const std::size_t n = polygon.size();
  if (n == 0) return out;
  for (std::size_t j = first; j < last; ++j) {
    const Point d = (polygon[(j + 1) % n] - polygon[(j + n - 1) % n]);
    // The floor keeps the division finite. Neighbours (0, 0) and (10, 0) give d = (10, 0) and the
    // normal (0, 1).
    const double l = std::max(length(d), 1e-9);
    out.push_back({-d.y / l, d.x / l});
  }
  return out;
}

std::vector<NodeSignature> node_signature(const std::vector<EditPoint>& points, const Rect& box,
                                          double scale_x, double scale_y) {
  std::vector<NodeSignature> out;
  const std::size_t d = points.size();
  const double w = std::max(box.x_max - box.x_min, 1.0), h = std::max(box.y_max - box.y_min, 1.0);
  for (std::size_t i = 0; i < d; ++i) {
    const EditPoint& node = points[i];
    const EditPoint& prev = points[(i + d - 1) % d];
    const EditPoint& next = points[(i + 1) % d];
    const Point p{node.node.x, node.node.y};
    const Point pp{prev.node.x, prev.node.y};
    const Point pn{next.node.x, next.node.y};
    // With no handle at either end the segment is straight and its thirds stand in. With a handle
    // at one end only, the bare end uses its own node, whose zero length makes first_long move on
    // to the far handle.
    const Point in_near = node.in_handle ? *node.in_handle : prev.out_handle ? p : third_towards(p, pp);
    const Point in_far = prev.out_handle ? *prev.out_handle : node.in_handle ? pp : third_towards(pp, p);
    const Point out_near = node.out_handle ? *node.out_handle : next.in_handle ? p : third_towards(p, pn);
    const Point out_far = next.in_handle ? *next.in_handle : node.out_handle ? pn : third_towards(pn, p);
    NodeSignature s;
    s.position = {(p.x - box.x_min) / w, (p.y - box.y_min) / h};
    s.incoming = unit_scaled(first_long({(p - in_near), (p - in_far), (p - pp)}), scale_x, scale_y);
    s.outgoing = unit_scaled(first_long({(out_near - p), (out_far - p), (pn - p)}), scale_x, scale_y);
    // The dot product is the cosine of the turn: 0.94 is about 20 degrees, so a 10 degree bend
    // (0.985) is no corner. A zero direction gives 0 and counts as one.
    s.corner = s.incoming.x * s.outgoing.x + s.incoming.y * s.outgoing.y < 0.94;
    out.push_back(s);
  }
  return out;
}

std::vector<double> sliding_median(const std::vector<double>& values, std::size_t half, bool closed,
                                   std::size_t first, std::size_t last) {
  std::vector<double> out;
  const std::int64_t n = std::int64_t(values.size());
  if (n == 0) return out;
  std::vector<double> window;
  for (std::size_t i = first; i < last; ++i) {
    window.clear();
    for (std::int64_t j = std::int64_t(i) - std::int64_t(half); j <= std::int64_t(i + half); ++j) {
      // In C++ the remainder of a negative index is not positive, hence the second step: with n =
      // 5, j = -1 becomes 4 when closed and 0 when open.
      const std::int64_t k = closed ? ((j % n) + n) % n : std::clamp<std::int64_t>(j, 0, n - 1);
      window.push_back(values[std::size_t(k)]);
    }
    std::sort(window.begin(), window.end());
    // The window holds 2 · half + 1 values, so the middle one is the exact median.
    out.push_back(window[window.size() / 2]);
  }
  return out;
}

bool contour_touches_ink(const Contour& contour, const std::vector<Contour>& silhouette) {
  const auto common = boolean_contours({contour}, silhouette, geom::kBooleanIntersection);
  return common && !common->empty();
}

}  // namespace quillora
