/*
 * Thins a pencil trace to the points that shape it, fits cubics to a path and merges crowded nodes
 * of a contour. The open reduction leaves out the last point of its input, because the next piece
 * starts there; the closed one joins two open runs on that rule. The fit reports failure as an
 * empty result, whether the geometry code threw or returned nothing. Merging works on a copy of
 * the points and touches the contour only once something was removed.
 */
#include "core/outline/pencil.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/curve_fit.h"
#include "core/outline/edit_point.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

std::optional<Path> fit_caught(const Path& path, double accuracy, double angle,
                               geom::FitLevel level) {
  // Built before the try, so it is still in place while an exception is being caught.
  const geom::InsideBooleanScope guard;
  try {
    auto fitted = geom::fit_path_cubics(path, accuracy, angle, level);
    if (fitted) return std::move(*fitted);
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<Path> simplify_path_caught(const Path& path, double accuracy,
                                         double angle_threshold) {
  if (auto out = fit_caught(path, accuracy, angle_threshold, geom::FitLevel::Optimising))
    return out;
  return fit_caught(path, accuracy, angle_threshold, geom::FitLevel::Subdividing);
}

// With tolerance 1, the points (0,0), (1,0), (2,3), (3,0) split at (2,3), which lies 3 off the
// chord. The front piece drops (1,0), 0.83 off its own chord, and emits (0,0); the loop then emits
// (2,3).
void simplify_open_polyline(const std::vector<Point>& points, double tolerance,
                            std::vector<Point>& out) {
  std::size_t first = 0;
  const std::size_t last = points.size();  // one past the end of the piece
  while (true) {
    const std::size_t n = last - first;
    if (n < 3) {
      for (std::size_t i = first; i + 1 < last; ++i) out.push_back(points[i]);
      return;
    }
    const Point a = points[first], b = points[last - 1];
    const double ab = distance(a, b);
    double best = -1;
    std::size_t far = first + 1;
    for (std::size_t i = first + 1; i + 1 < last; ++i) {
      // When the ends coincide there is no chord to divide by, so the distance to that shared
      // point decides.
      const double d = ab < 1e-9 ? distance(points[i], a) : std::fabs(cross(points[i] - a, b - a)) / ab;
      if (d > best) {
        best = d;
        far = i;
      }
    }
    if (!(best > tolerance)) {
      out.push_back(a);
      return;
    }
    simplify_open_polyline(std::vector<Point>(points.begin() + std::ptrdiff_t(first),
                                              points.begin() + std::ptrdiff_t(far) + 1),
                           tolerance, out);
    // The rest starts at the split point, which the recursive call left out, so it is emitted once
    // and in order.
    first = far;
  }
}

std::vector<Point> simplify_closed_polygon(const std::vector<Point>& points, double tolerance) {
  if (points.size() <= 3) return points;
  std::size_t far = 0;
  double best = -1;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = distance(points[i], points[0]);
    if (d >= best) {
      best = d;
      far = i;
    }
  }
  std::vector<Point> out;
  simplify_open_polyline(std::vector<Point>(points.begin(), points.begin() + std::ptrdiff_t(far) + 1),
                         tolerance, out);
  std::vector<Point> second(points.begin() + std::ptrdiff_t(far), points.end());
  // The second half runs back to the first point, so the closing edge is reduced too; that
  // repeated point is not emitted.
  second.push_back(points[0]);
  simplify_open_polyline(second, tolerance, out);
  return out;
}

std::uint64_t merge_close_nodes(Contour& contour, double min_distance) {
  std::vector<EditPoint> pts = contour_points(contour);
  std::uint64_t removed = 0;
  // A closed contour keeps at least three points, an open one at least one.
  const std::size_t keep = contour.closed ? 3 : 1;
  // Each point closer than the distance to the one kept before it is folded
  // into that one (which takes its outgoing handle), in one pass.
  std::vector<EditPoint> kept;
  kept.reserve(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    // Points left if nothing more is removed. With five close points on a closed contour this is
    // 5, then 4, then 3, so two are folded and three stay.
    const std::size_t left = kept.size() + (pts.size() - i);
    if (!kept.empty() && left > keep && distance(pos(kept.back().node), pos(pts[i].node)) < min_distance) {
      kept.back().out_handle = pts[i].out_handle;
      kept.back().node.smooth = kept.back().node.smooth || pts[i].node.smooth;
      ++removed;
      continue;
    }
    kept.push_back(std::move(pts[i]));
  }
  // A closed contour's first point, close to its last, is folded into it as
  // often as that holds.
  std::size_t first = 0;
  while (contour.closed && kept.size() - first > keep &&
         distance(pos(kept.back().node), pos(kept[first].node)) < min_distance) {
    kept.back().out_handle = kept[first].out_handle;
    kept.back().node.smooth = kept.back().node.smooth || kept[first].node.smooth;
    ++first;
    ++removed;
  }
  pts.assign(std::make_move_iterator(kept.begin() + std::ptrdiff_t(first)), std::make_move_iterator(kept.end()));
  if (removed == 0) return 0;
  Contour rebuilt = contour_from_points(pts, contour.closed);
  detect_smooth_nodes(rebuilt);
  contour.nodes = std::move(rebuilt.nodes);
  return removed;
}

}  // namespace quillora
