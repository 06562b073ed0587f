/*
 * Turns a raw trace into a finished contour in a fixed order: reduce to a polyline, fit cubics,
 * round, tidy, add extremes, smooth, merge and lengthen short handles. The freehand entry only
 * decides whether the stroke is closed and then runs the same pipeline. Steps that need a layer
 * get a temporary one holding the single contour, which is moved back out afterwards. The precise
 * variant refits last, against the reduced polyline rather than the raw trace, so later steps
 * cannot undo it.
 */
#include "core/outline/pencil_stroke.h"

#include <algorithm>
#include <cmath>

#include "core/model/outline.h"
#include "core/outline/curve_measures.h"
#include "core/outline/edit_point.h"
#include "core/outline/handles.h"
#include "core/outline/node_edit.h"
#include "core/outline/pencil.h"
#include "core/outline/point_ops.h"
#include "core/outline/tidy.h"

namespace quillora {

using namespace point_ops;

namespace {

// The index of the point of `line` nearest to p (the first on equal distances).
std::size_t nearest_index(const std::vector<Point>& line, Point p) {
  std::size_t best = 0;
  double best_d = 1e300;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const double d = distance(line[i], p);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// Refits every curved segment of the contour to the stretch of the polyline
// between its end nodes; whether any segment changed.
bool refine_to_polyline(Contour& contour, const std::vector<Point>& line) {
  std::vector<EditPoint> pts = contour_points(contour);
  const std::size_t m = line.size(), n = pts.size();
  const bool closed = contour.closed;
  if (n < 2 || m <= 3) return false;
  bool changed = false;
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t k = 0; k < segments; ++k) {
    EditPoint& a = pts[k];
    EditPoint& b = pts[(k + 1) % n];
    if (!a.out_handle && !b.in_handle) continue;
    const std::size_t s = nearest_index(line, pos(a.node)), e = nearest_index(line, pos(b.node));
    std::size_t span = 0;
    if (closed) {
      // Steps forward from s to e, wrapping past the end: with m = 10, s = 8 and e = 2 the span is
      // 4. A span over half the polyline is left alone, as is one too short to give four points.
      span = (m - s + e) % m;
      if (span < 3 || 2 * span > m) continue;
    } else {
      // The indices are unsigned, so an end before the start becomes 0 instead of wrapping to a
      // huge span.
      span = e < s ? 0 : e - s;
      if (span <= 2) continue;
    }
    std::vector<Point> run;
    for (std::size_t i = 0; i <= span; ++i) run.push_back(line[(s + i) % m]);
    // The nodes were rounded and may have moved since the fit, so the run is pinned to their
    // present positions.
    run.front() = pos(a.node);
    run.back() = pos(b.node);
    const Point chord = run.back() - run.front();
    const double cl = length(chord);
    if (cl < 1e-6) continue;
    // A run within 1 unit of its chord keeps the handles it has.
    const bool flat = std::all_of(run.begin(), run.end(), [&](Point p) {
      return std::fabs(cross(chord, p - run.front())) / cl <= 1.0;
    });
    if (flat) continue;
    // The tangents look a quarter of the span inward, between 1 and 4 points: span 3 gives 1, span
    // 10 gives 2, span 40 gives 4. Both point along the direction of travel.
    const std::size_t q = std::clamp<std::size_t>(span / 4, 1, 4);
    Point t1 = run[q] - run.front(), t2 = run.back() - run[span - q];
    if (length(t1) < 1e-6 || length(t2) < 1e-6) continue;
    t1 = t1 / length(t1);
    t2 = t2 / length(t2);
    const Cubic fit = fit_cubic_with_tangents(run, t1, t2);
    if (!finite(fit.p1) || !finite(fit.p2)) continue;
    // Both handles are written even if the segment had only one. Node positions stay put, so
    // refitting one segment does not disturb its neighbours.
    a.out_handle = rounded(fit.p1);
    b.in_handle = rounded(fit.p2);
    changed = true;
  }
  if (!changed) return false;
  Contour rebuilt = contour_from_points(pts, closed);
  detect_smooth_nodes(rebuilt);
  contour.nodes = std::move(rebuilt.nodes);
  return true;
}

// The contour's nearly straight junctions (turning by less than 30°) made smooth.
void smooth_junctions(Contour& contour) {
  const std::vector<EditPoint> pts = contour_points(contour);
  const std::vector<std::size_t> on = on_curve_indices(contour, 0, contour.nodes.size());
  const std::size_t n = pts.size();
  NodeSelection selection;
  for (std::size_t k = 0; k < n; ++k) {
    const EditPoint& p = pts[k];
    // Only junctions with a handle missing on at least one side are considered; the neighbouring
    // point then stands in for the missing handle.
    if (p.in_handle && p.out_handle) continue;
    if (!contour.closed && (k == 0 || k + 1 == n)) continue;
    const Point here = pos(p.node);
    const Point in = here - p.in_handle.value_or(pos(pts[(k + n - 1) % n].node));
    const Point out = p.out_handle.value_or(pos(pts[(k + 1) % n].node)) - here;
    if (length(in) <= 1e-6 || length(out) <= 1e-6) continue;
    // Compares cosines, so a larger value means a smaller turn: from (10,0) into (10,5) gives
    // 0.894 and is selected, into (10,6) gives 0.857 and is not.
    if (dot(in, out) / (length(in) * length(out)) > 0.8660254037844387) selection.insert({0, on[k]});
  }
  if (selection.empty()) return;
  Layer temp;
  temp.contours.push_back(contour);
  smooth_nodes(temp, selection);
  contour = std::move(temp.contours[0]);
}

}  // namespace

std::optional<Contour> fit_freehand_stroke(const std::vector<Point>& trace, double tolerance) {
  if (trace.size() < 2) return std::nullopt;
  const double t = std::max(tolerance, 0.5);
  // At tolerance 1 the ends may be 12 apart, at tolerance 3 they may be 18 apart.
  const bool closed = trace.size() > 7 && distance(trace.front(), trace.back()) <= std::max(6 * t, 12.0);
  return fit_pencil_stroke(trace, t, closed, false);
}

std::optional<Contour> fit_pencil_stroke(const std::vector<Point>& trace, double tolerance,
                                         bool closed, bool precise, bool* fit_failed) {
  // Cleared first, so it stays false when none is returned for any reason other than the fit
  // itself.
  if (fit_failed) *fit_failed = false;
  const double t = std::max(tolerance, 0.5);
  double h = t / 2;
  if (precise) h = std::min(h, 1.0);
  std::vector<Point> line;
  if (closed) {
    // Trailing points this close to the start are dropped, since closing the path draws that edge
    // anyway; the precise variant drops only practical duplicates.
    const double d = precise ? 1e-6 : std::max(6 * t, 12.0);
    std::vector<Point> copy = trace;
    while (copy.size() > 3 && distance(copy.back(), copy.front()) <= d) copy.pop_back();
    line = simplify_closed_polygon(copy, h);
  } else if (trace.size() < 3) {
    line = trace;
  } else {
    simplify_open_polyline(trace, h, line);
    line.push_back(trace.back());
  }
  if (line.size() < 2 || (line.size() == 2 && closed)) return std::nullopt;

  Path path;
  path.move_to(line[0]);
  for (std::size_t i = 1; i < line.size(); ++i) path.line_to(line[i]);
  if (closed) path.close();
  const auto fitted = simplify_path_caught(path, t, 0.6);
  if (!fitted) {
    if (fit_failed) *fit_failed = true;
    return std::nullopt;
  }
  std::vector<Contour> contours = contours_from_path(*fitted);
  if (contours.empty()) return std::nullopt;
  Contour c = std::move(contours[0]);
  for (Node& n : c.nodes) round_node(n);
  c.closed = closed;
  if (closed) {
    const auto first = std::find_if(c.nodes.begin(), c.nodes.end(),
                                    [](const Node& n) { return is_on_curve(n.kind); });
    // Starts the contour on an on-curve node; without one, the rotation changes nothing.
    std::rotate(c.nodes.begin(), first, c.nodes.end());
  }
  tidy_contours(c, true);
  {
    Layer temp;
    temp.contours.push_back(std::move(c));
    add_extremes(temp);
    c = std::move(temp.contours[0]);
  }
  smooth_junctions(c);
  // The merging distance is 2 at tolerance 0.5, 4 at 2 and 6 from 3 upwards.
  merge_close_nodes(c, std::clamp(2 * t, 2.0, 6.0));
  tidy_contours(c, true);
  extend_short_handles(c);
  if (precise && contour_points(c).size() >= 2 && line.size() > 3) refine_to_polyline(c, line);
  const std::size_t on = on_curve_indices(c, 0, c.nodes.size()).size();
  // Checked at the end because the steps above can change the number of nodes.
  if (on < (closed ? 3u : 2u)) return std::nullopt;
  return c;
}

}  // namespace quillora
