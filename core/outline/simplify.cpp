/*
 * Refits or fairs contours and keeps the old shape unless a usable result comes back. Simplifying
 * traces a contour densely, tries a pencil fit on the trace, falls back to fairing the existing
 * points, and accepts a candidate only if it is close enough to the old path and smaller.
 * Smoothing marks the segments near the brush trail and fairs the longest connected run of them.
 * In both, only the nodes of a contour are replaced, so its other data stays.
 */
#include "core/outline/simplify.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/outline.h"
#include "core/outline/curve_measures.h"
#include "core/outline/edit_point.h"
#include "core/outline/fair.h"
#include "core/outline/handles.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"
#include "core/outline/pencil.h"
#include "core/outline/pencil_stroke.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

std::size_t on_curve_count(const Contour& c) {
  return std::size_t(std::count_if(c.nodes.begin(), c.nodes.end(),
                                   [](const Node& n) { return is_on_curve(n.kind); }));
}

bool has_handles(const Contour& c) {
  return std::any_of(c.nodes.begin(), c.nodes.end(),
                     [](const Node& n) { return n.kind == NodeKind::Off; });
}

// The contour's outline as a dense trace, closed by its first point again.
std::vector<Point> contour_trace(const Contour& c) {
  std::vector<Point> trace;
  for (const geom::Polyline& line : geom::flatten_path(contour_path(c), 0.1))
    trace.insert(trace.end(), line.points.begin(), line.points.end());
  // The distance test avoids a doubled end point when the flattened path already returns to its
  // start.
  if (c.closed && trace.size() > 1 && distance(trace.back(), trace.front()) > 1e-6)
    trace.push_back(trace.front());
  return trace;
}

// Measures to the segments between the trail's positions, not just to the positions themselves.
// The clamp keeps the nearest point within a segment, and a segment of no length is treated as its
// first point. The trail must not be empty; smooth_path refuses that beforehand.
double trail_distance(const std::vector<Point>& trail, Point p) {
  if (trail.size() == 1) return distance(trail[0], p);
  double best = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i + 1 < trail.size(); ++i) {
    const Point d = trail[i + 1] - trail[i];
    const double l2 = dot(d, d);
    const double u = l2 > 0 ? std::clamp(dot(p - trail[i], d) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, distance(p, trail[i] + d * u));
  }
  return best;
}

}  // namespace

SimplifyCounts simplify_layer(Layer& layer, const std::set<std::uint64_t>& contours, double t,
                              bool curves) {
  // For t = 4 a candidate may stray up to 7 from the old path, while the fallback fairing works
  // with 3.2.
  const double accept = 1.5 * t + 1, fallback = 0.8 * t;
  SimplifyCounts counts;
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    if (!contours.empty() && !contours.contains(ci)) continue;
    Contour& contour = layer.contours[ci];
    // Such contours are passed over without entering any of the counts.
    if (on_curve_count(contour) < 2) continue;
    const std::vector<Point> trace = contour_trace(contour);
    const Path old_path = contour_path(contour);
    std::optional<Contour> result;
    bool fit_failed = false;
    if (auto fitted = fit_pencil_stroke(trace, t, contour.closed, curves, &fit_failed))
      if (path_deviation(old_path, contour_path(*fitted)) <= accept) result = std::move(fitted);
    if (!result) {
      const std::vector<EditPoint> pts = contour_points(contour);
      // The run covers the whole contour: a closed one has as many segments as points, an open one
      // has one fewer.
      const std::size_t m = contour.closed ? pts.size() : pts.size() - 1;
      if (auto faired = fair_contour_run(pts, contour.closed, 0, m, 0, fallback, 40)) {
        Contour c = contour_from_points(*faired, contour.closed);
        extend_short_handles(c);
        if (path_deviation(old_path, contour_path(c)) <= accept) result = std::move(c);
      }
    }
    if (!result) {
      ++(fit_failed ? counts.skipped : counts.left);
      continue;
    }
    // A contour made only of lines is judged by on-curve points, because a refit with curves adds
    // handles. A polygon of 30 nodes may become 12 points with 24 handles: 36 nodes in all, yet 12
    // is below 30.
    const bool smaller = result->nodes.size() < contour.nodes.size() ||
                         (!has_handles(contour) && on_curve_count(*result) < contour.nodes.size());
    if (!smaller) {
      ++counts.left;
      continue;
    }
    contour.nodes = std::move(result->nodes);
    ++counts.simplified;
  }
  // Skipped when nothing was replaced, so such a call leaves the layer untouched.
  if (counts.simplified > 0) correct_contour_direction(layer);
  return counts;
}

bool smooth_path(Contour& contour, const std::vector<Point>& trail, double r, double s) {
  const std::vector<EditPoint> pts = contour_points(contour);
  const std::size_t n = pts.size();
  if (n < 2 || trail.empty() || !(r > 0)) return false;
  const std::size_t g = contour.closed ? n : n - 1;
  std::vector<bool> touched(g, false);
  for (std::size_t k = 0; k < g; ++k) {
    const EditPoint& a = pts[k];
    const EditPoint& b = pts[(k + 1) % n];
    const Point p0 = pos(a.node), p3 = pos(b.node);
    // A missing handle falls back to its own end point, so lines and curves are sampled alike, at
    // 13 parameters including both ends.
    const Cubic c{p0, a.out_handle.value_or(p0), b.in_handle.value_or(p3), p3};
    for (int j = 0; j <= 12 && !touched[k]; ++j)
      touched[k] = trail_distance(trail, cubic_point(c, j / 12.0)) <= r;
  }
  std::size_t best_start = 0, best_len = 0;
  // A fully touched closed contour needs its own case: the search below starts a run after an
  // untouched segment, and there is none.
  if (std::all_of(touched.begin(), touched.end(), [](bool b) { return b; })) {
    best_len = g;
  } else {
    for (std::size_t k = 0; k < g; ++k) {
      if (!touched[k]) continue;
      // Runs may cross the start of a closed contour: with six segments and 5, 0 and 1 touched,
      // the run starts at 5 and has length 3. In an open contour it stops at the last segment.
      if (contour.closed ? touched[(k + g - 1) % g] : (k > 0 && touched[k - 1])) continue;
      std::size_t len = 0;
      while (len < g && touched[(k + len) % g] && (contour.closed || k + len < g)) ++len;
      // The strict comparison keeps the first of two equally long runs.
      if (len > best_len) {
        best_len = len;
        best_start = k;
      }
    }
  }
  if (best_len == 0) return false;
  // Strength 0.2 and radius 10 give S = 3 and T = 0.9. S never falls below 0.5, and T is held
  // between 0.5 and 6, so a wide brush does not loosen it further.
  const double S = std::max(s * r * 1.5, 0.5);
  const double T = std::min(std::max(0.3 * S, 0.5), 6.0);
  const auto faired = fair_contour_run(pts, contour.closed, best_start, best_len, S, T, 40);
  if (!faired) return false;
  Contour rebuilt = contour_from_points(*faired, contour.closed);
  contour.nodes = std::move(rebuilt.nodes);
  extend_short_handles(contour);
  return true;
}

}  // namespace quillora
