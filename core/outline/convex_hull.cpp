/*
 * Sorts the points, drops near-repeats, then builds the lower chain walking forwards and the upper
 * one walking backwards, both into the same vector.
 */
#include "core/outline/convex_hull.h"

#include <algorithm>
#include <cmath>

#include "core/outline/point_ops.h"

namespace quillora::geom {

using namespace point_ops;

std::vector<Point> convex_hull(std::vector<Point> points) {
  if (points.size() < 2) return points;
  std::sort(points.begin(), points.end(),
            [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Point> pts;
  pts.reserve(points.size());
  for (const Point& p : points)
    if (pts.empty() || !(std::fabs(p.x - pts.back().x) < 1e-9 && std::fabs(p.y - pts.back().y) < 1e-9))
      pts.push_back(p);
  if (pts.size() < 3) return pts;
  std::vector<Point> hull;
  hull.reserve(2 * pts.size());
  auto chain = [&](auto begin, auto end) {
    // Where this chain starts; the second one must not pop points the first has settled.
    const std::size_t base = hull.size();
    for (auto it = begin; it != end; ++it) {
      // Zero counts as a pop too: for (0,0), (1,0), (2,0) the cross product is 0, so the middle
      // point goes.
      while (hull.size() >= base + 2 &&
             cross(hull[hull.size() - 1] - hull[hull.size() - 2], *it - hull[hull.size() - 2]) <= 0)
        hull.pop_back();
      hull.push_back(*it);
    }
    hull.pop_back();  // the chain's last point starts the other chain
  };
  chain(pts.begin(), pts.end());
  chain(pts.rbegin(), pts.rend());
  return hull;
}

}  // namespace quillora::geom
