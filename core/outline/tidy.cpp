#include "core/outline/tidy.h"
#include "core/outline/point_ops.h"

#include <algorithm>
#include <cmath>

#include "core/model/outline.h"
#include "core/outline/edit_point.h"

namespace quillora {

namespace {

using namespace point_ops;

double len(Point a) { return std::hypot(a.x, a.y); }

// Straight and cubic segments only: a quadratic or a longer run of handles
// would change shape in the working form.
bool working_form_holds(const Contour& contour) {
  for (const Segment& s : contour_segments(contour))
    if (!s.handles.empty() && s.handles.size() != 2) return false;
  return true;
}

// A handle that adds nothing to its segment from p0 to p3: absent, on its own
// node, or lying along the chord.
bool negligible(const std::optional<Point>& handle, Point node, Point p0, Point p3) {
  if (!handle) return true;
  if (len(*handle - node) < 0.5) return true;
  const Point g = (p3 - p0);
  const double h = len(g);
  if (h < 1e-9) return false;
  const Point d = (*handle - p0);
  const double t = dot(d, g) / (h * h);
  return t >= -0.01 && t <= 1.01 && std::abs(cross(d, g)) / h < 0.75;
}

// Whether the handle points back along the segment by more than 120 degrees
// from `direction` (the way the segment leaves its node).
bool points_backwards(const std::optional<Point>& handle, Point node, Point direction) {
  if (!handle) return false;
  const Point v = (*handle - node);
  const double m = len(v), h = len(direction);
  return m > 1e-9 && dot(v, direction) / (m * h) < -0.5;
}

void straighten_segments(std::vector<EditPoint>& pts, bool closed, bool drop_backward) {
  const std::size_t n = pts.size();
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t k = 0; k < segments; ++k) {
    EditPoint& s = pts[k];
    EditPoint& e = pts[(k + 1) % n];
    const Point p0 = pos(s.node), p3 = pos(e.node);
    const Point g = (p3 - p0);
    if (drop_backward && len(g) > 1e-9) {
      if (points_backwards(s.out_handle, p0, g)) s.out_handle.reset();
      if (points_backwards(e.in_handle, p3, {-g.x, -g.y})) e.in_handle.reset();
    }
    if (negligible(s.out_handle, p0, p0, p3) && negligible(e.in_handle, p3, p0, p3)) {
      s.out_handle.reset();
      e.in_handle.reset();
    }
  }
}

// Whether point k lies on the straight line from `prev` to `next`, strictly
// between them and within half a unit of the line, with no handle on either
// side of it.
bool straight_interior(const EditPoint& prev, const EditPoint& p, const EditPoint& next) {
  if (p.in_handle || p.out_handle || prev.out_handle || next.in_handle) return false;
  const Point a = pos(prev.node), b = pos(next.node), q = pos(p.node);
  const Point t = (b - a);
  if (!(dot((q - a), t) > 0 && dot((q - b), t) < 0)) return false;
  const double h = len(t);
  const double distance = h < 1e-9 ? len(q - a) : std::abs(cross((q - a), t)) / h;
  return distance < 0.5;
}

// Removes the first redundant point; false when there is none.
bool remove_one_redundant(std::vector<EditPoint>& pts, bool closed) {
  const std::size_t n = pts.size();
  if (closed) {
    EditPoint& last = pts[n - 1];
    if (len((pos(pts[0].node) - pos(last.node))) < 1.5) {
      last.out_handle = pts[0].out_handle;
      pts.erase(pts.begin());
      return true;
    }
    if (straight_interior(last, pts[0], pts[1])) {
      pts.erase(pts.begin());
      return true;
    }
  }
  const std::size_t end = closed ? n : n - 1;
  for (std::size_t k = 1; k < end; ++k) {
    EditPoint& prev = pts[k - 1];
    if (len((pos(pts[k].node) - pos(prev.node))) < 1.5) {
      prev.out_handle = pts[k].out_handle;
      pts.erase(pts.begin() + std::ptrdiff_t(k));
      return true;
    }
    if (straight_interior(prev, pts[k], pts[(k + 1) % n])) {
      pts.erase(pts.begin() + std::ptrdiff_t(k));
      return true;
    }
  }
  return false;
}

std::size_t tidy_on_curve_count(const Contour& c) {
  return std::size_t(std::count_if(c.nodes.begin(), c.nodes.end(),
                                   [](const Node& n) { return is_on_curve(n.kind); }));
}

}  // namespace

std::uint64_t tidy_contours(Contour& contour, bool drop_backward_handles) {
  if (!working_form_holds(contour)) return 0;
  std::vector<EditPoint> pts = contour_points(contour);
  const std::size_t n = pts.size();
  if (n == 0) return 0;
  straighten_segments(pts, contour.closed, drop_backward_handles);
  while (pts.size() >= 3 && remove_one_redundant(pts, contour.closed)) {
  }
  Contour rebuilt = contour_from_points(pts, contour.closed);
  rebuilt.ink = std::move(contour.ink);
  detect_smooth_nodes(rebuilt);
  contour = std::move(rebuilt);
  return n - pts.size();
}

std::uint64_t tidy_layer(Layer& layer) {
  std::uint64_t removed = 0;
  for (Contour& c : layer.contours) removed += tidy_contours(c, true);
  drop_degenerate_contours(layer.contours);
  return removed;
}

void drop_degenerate_contours(std::vector<Contour>& contours) {
  std::erase_if(contours, [](const Contour& c) { return tidy_on_curve_count(c) < (c.closed ? 2u : 1u); });
}

void drop_tiny_contours(std::vector<Contour>& contours) {
  std::erase_if(contours, [](const Contour& c) {
    return tidy_on_curve_count(c) < 2 || !(std::abs(contour_area(c)) > 0.5);
  });
}

}  // namespace quillora
