/*
 * Flattens path elements into closed rings and finds where straight lines pass through their ink.
 * Both cutting functions collect signed crossings edge by edge and hand them to sweep, which turns
 * a running winding count into intervals. The horizontal version visits the edges once and files
 * crossings by row, using the same half-open side test as the general one so that the two agree at
 * vertices.
 */
#include "core/ink/polylines.h"

#include <algorithm>
#include <cmath>

#include "core/common/float_order.h"
#include "core/outline/path.h"

namespace quillora {

namespace {

constexpr double kFlatness = 0.1;
// Squared distance, so it stands for 1e-6 units.
constexpr double kSamePoint2 = 1e-12;

struct Crossing {
  double t;
  int step;
};

// Sorted by parameter (stably, in the order found), then swept with the
// winding count: ink wherever it is not zero.
std::vector<InkInterval> sweep(std::vector<Crossing>& crossings) {
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const Crossing& a, const Crossing& b) { return float_total_order_less(a.t, b.t); });
  std::vector<InkInterval> out;
  int w = 0;
  double start = 0;
  for (const Crossing& c : crossings) {
    const int next = w + c.step;
    // Ink opens when the count leaves 0 and closes when it returns. Steps +1, +1, −1, −1 at 0, 5,
    // 10 and 20 give the single interval 0 to 20; a stretch of zero length is dropped.
    if (w == 0 && next != 0) start = c.t;
    if (w != 0 && next == 0 && start < c.t) out.push_back({start, c.t});
    w = next;
  }
  return out;
}

double distance2(Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

std::vector<InkPolyline> outline_polylines(const Path& path) {
  std::vector<InkPolyline> out;
  auto add = [&out](Point p) {
    if (out.empty()) return;  // a drawing element before any move-to
    InkPolyline& line = out.back();
    if (!line.empty() && distance2(line.back(), p) <= kSamePoint2) return;
    line.push_back(p);
  };
  Point current;
  Point subpath_start;
  for (const PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
        out.push_back({e.p1});
        current = subpath_start = e.p1;
        break;
      case PathVerb::Line:
        add(e.p1);
        current = e.p1;
        break;
      case PathVerb::Quad:
      case PathVerb::Cubic: {
        geom::PathSegment s;
        s.verb = e.verb;
        s.p = {current, e.p1, e.p2, e.p3};
        const int n = geom::segment_flatten_steps(s, kFlatness);
        // Only interior points are evaluated; the end is added from the element itself, so no
        // rounding from the curve formula enters it.
        for (int i = 1; i < n; ++i) add(geom::segment_point(s, double(i) / n));
        current = e.end();
        add(current);
        break;
      }
      case PathVerb::Close:
        // Adds no point, because readers of a ring join its last point to its first.
        current = subpath_start;
        break;
    }
  }
  for (InkPolyline& line : out)
    if (line.size() >= 2 && distance2(line.back(), line.front()) <= kSamePoint2) line.pop_back();
  // Runs after the closing duplicate is gone, since that removal can leave two points. Contour
  // numbers taken from the result count the surviving rings.
  std::erase_if(out, [](const InkPolyline& line) { return line.size() < 3; });
  return out;
}

std::vector<InkInterval> line_crossings(const std::vector<InkPolyline>& polylines, Point origin, Point dir) {
  std::vector<Crossing> crossings;
  // Signed distance from the line, positive to the left of dir.
  auto side = [&](Point p) { return (p.y - origin.y) * dir.x - (p.x - origin.x) * dir.y; };
  for (const InkPolyline& line : polylines) {
    const std::size_t n = line.size();
    for (std::size_t j = 1; j <= n; ++j) {
      const Point p0 = line[j - 1], p1 = line[j % n];
      const double s0 = side(p0), s1 = side(p1);
      if ((s0 <= 0) == (s1 <= 0)) continue;
      // The ends lie on different sides, so the divisor is not zero. Distances −2 and 6 give l =
      // 0.25, a quarter of the way along the edge.
      const double l = s0 / (s0 - s1);
      const Point c{p0.x + l * (p1.x - p0.x), p0.y + l * (p1.y - p0.y)};
      crossings.push_back({(c.x - origin.x) * dir.x + (c.y - origin.y) * dir.y, s1 > s0 ? 1 : -1});
    }
  }
  return sweep(crossings);
}

std::vector<std::vector<InkInterval>> ink_rows_along_horizontals(const std::vector<InkPolyline>& polylines,
                                                                 std::int64_t first_row, std::int64_t end_row) {
  const std::int64_t rows = std::max<std::int64_t>(end_row - first_row, 0);
  std::vector<std::vector<Crossing>> crossings(static_cast<std::size_t>(rows));
  for (const InkPolyline& line : polylines) {
    const std::size_t n = line.size();
    for (std::size_t j = 1; j <= n; ++j) {
      const Point p0 = line[j - 1], p1 = line[j % n];
      const double lo = std::min(p0.y, p1.y), hi = std::max(p0.y, p1.y);
      if (!(lo < hi)) continue;  // level (or not a number): never crossed
      // Rows a unit either side of the edge's span, then the exact test of line_crossings.
      const auto k_lo = std::max(first_row, static_cast<std::int64_t>(std::floor((lo - 1) / 2)) - 1);
      const auto k_hi = std::min(end_row, static_cast<std::int64_t>(std::ceil((hi - 1) / 2)) + 1);
      for (std::int64_t k = k_lo; k < k_hi; ++k) {
        const double y = 2.0 * static_cast<double>(k) + 1;
        const double s0 = p0.y - y, s1 = p1.y - y;
        if ((s0 <= 0) == (s1 <= 0)) continue;
        const double l = s0 / (s0 - s1);
        crossings[static_cast<std::size_t>(k - first_row)].push_back({p0.x + l * (p1.x - p0.x), s1 > s0 ? 1 : -1});
      }
    }
  }
  std::vector<std::vector<InkInterval>> out(crossings.size());
  for (std::size_t r = 0; r < crossings.size(); ++r) out[r] = sweep(crossings[r]);
  return out;
}

}  // namespace quillora
