/*
 * Replaces selected sharp corners of a layer's contours with curved arcs and returns how many were
 * rounded. For each contour, the points become segments, each eligible corner gets a cut distance,
 * all segments are trimmed by those distances, and the points are then rebuilt from the trimmed
 * pieces. Cut distances are settled before any trimming, because one segment may lose length at
 * both ends. A contour in which no corner qualifies is left untouched.
 */
#include "core/outline/round_corners.h"
#include "core/outline/point_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "core/model/outline.h"
#include "core/outline/path.h"
#include "core/outline/node_edit.h"

namespace quillora {
namespace {

using namespace point_ops;

using geom::PathSegment;

// A vector too short to have a direction yields (1, 0), which avoids a division by zero when a
// segment has collapsed.
Point unit_or_x(Point v) {
  const double len = length(v);
  return len < 1e-9 ? Point{1, 0} : (v * (1 / len));
}

// The segment from point a to point b: a cubic when either side has a handle
// (a missing one lies on its node), a line otherwise.
PathSegment segment_between(const EditPoint& a, const EditPoint& b) {
  PathSegment s;
  const Point pa = pos(a.node), pb = pos(b.node);
  if (a.out_handle || b.in_handle) {
    s.verb = PathVerb::Cubic;
    s.p = {pa, a.out_handle.value_or(pa), b.in_handle.value_or(pb), pb};
  } else {
    s.verb = PathVerb::Line;
    s.p = {pa, pb, {}, {}};
  }
  return s;
}

Point start_of(const PathSegment& s) { return s.p[0]; }
Point end_of(const PathSegment& s) { return geom::segment_end(s); }
// A line reports no handle, so a straight side does not gain handles when the points are rebuilt.
std::optional<Point> start_handle(const PathSegment& s) {
  return s.verb == PathVerb::Cubic ? std::optional<Point>(s.p[1]) : std::nullopt;
}
std::optional<Point> end_handle(const PathSegment& s) {
  return s.verb == PathVerb::Cubic ? std::optional<Point>(s.p[2]) : std::nullopt;
}

struct Corner {
  bool rounded = false;
  double d = 0;       // distance from the corner to each tangent point
  double radius = 0;  // effective radius
  double turn = 0;    // turn angle, radians
};

// Applied to every point emitted, so rounding one corner also drops these marks from the unrounded
// nodes of the same contour.
Node cleared(Node n) {
  n.set_cap(std::nullopt);
  n.set_a(std::nullopt);
  n.set_seam(std::nullopt);
  n.star = false;
  return n;
}

bool round_contour(Contour& contour, std::size_t index, const NodeSelection& selection,
                   double radius, std::uint64_t& count) {
  const std::vector<EditPoint> points = contour_points(contour);
  const std::size_t n = points.size();
  if (n <= 2) return false;
  const bool closed = contour.closed;
  const std::vector<bool> flags = selected_point_flags(contour, index, selection);
  auto selected = [&](std::size_t k) { return k < flags.size() && flags[k]; };
  const std::size_t nseg = closed ? n : n - 1;
  std::vector<PathSegment> segs(nseg);
  std::vector<double> lengths(nseg);
  for (std::size_t j = 0; j < nseg; ++j) {
    segs[j] = segment_between(points[j], points[(j + 1) % n]);
    lengths[j] = geom::segment_length(segs[j], 0.1);
  }
  std::vector<Corner> corners(n);
  std::uint64_t rounded = 0;
  constexpr double kMaxAngle = 3.0543261909900767, kMinAngle = 0.03490658503988659;
  for (std::size_t k = 0; k < n; ++k) {
    if (!closed && (k == 0 || k + 1 == n)) continue;
    if (!selected(k) || points[k].node.smooth) continue;
    // Segment j runs from point j to point j + 1, so point k lies between segments k − 1 and k,
    // wrapping on a closed contour.
    const std::size_t in = (k + nseg - 1) % nseg, out = k % nseg;
    const Point p = pos(points[k].node);
    const Point din = unit_or_x((p - (geom::segment_point(segs[in], 0.999))));
    const Point dout = unit_or_x(((geom::segment_point(segs[out], 0.001)) - p));
    // The angle between the two sides, not the turn: π means straight on, and values near 0 a
    // spike folding back. Above 175° or below 2° the corner is skipped.
    const double alpha = std::acos(std::clamp(-din.x * dout.x - din.y * dout.y, -1.0, 1.0));
    if (alpha > kMaxAngle || alpha < kMinAngle) continue;
    // Each corner may use just under half of its shorter side, so cuts from both ends of a segment
    // cannot meet.
    const double m = std::min(lengths[in], lengths[out]) * 0.5 - 0.01;
    if (!(m > 0.5)) continue;
    const double half = std::tan(alpha / 2);
    Corner& c = corners[k];
    c.rounded = true;
    // With sides of 100 and 40 at a right angle and radius 30, half is 1 and m is 19.99, so both d
    // and the effective radius drop to 19.99.
    c.d = std::min(radius / half, m);
    c.radius = c.d * half;
    c.turn = std::numbers::pi - alpha;
    ++rounded;
  }
  if (rounded == 0) return false;
  std::vector<PathSegment> trimmed(nseg);
  for (std::size_t j = 0; j < nseg; ++j) {
    const Corner& a = corners[j];
    const Corner& b = corners[(j + 1) % n];
    const double t0 = a.rounded ? geom::segment_time_at_length(segs[j], a.d, 0.05) : 0.0;
    double t1 = b.rounded ? geom::segment_time_at_length(segs[j], lengths[j] - b.d, 0.05) : 1.0;
    // Keeps the trimmed range from being empty or reversed if the measured times come too close.
    t1 = std::max(t1, t0 + 1e-6);
    trimmed[j] = geom::segment_portion(segs[j], t0, t1);
  }
  auto point_at = [](Node node, Point p, std::optional<Point> in, std::optional<Point> out) {
    EditPoint e;
    e.node = node;
    e.node.x = p.x;
    e.node.y = p.y;
    e.in_handle = in;
    e.out_handle = out;
    return e;
  };
  std::vector<EditPoint> result;
  auto emit = [&](std::size_t k) {
    const Node node = cleared(points[k].node);
    const bool has_in = closed || k > 0, has_out = closed || k + 1 < n;
    const PathSegment* in = has_in ? &trimmed[(k + nseg - 1) % nseg] : nullptr;
    const PathSegment* out = has_out ? &trimmed[k % nseg] : nullptr;
    const Corner& c = corners[k];
    if (!c.rounded) {
      result.push_back(point_at(node, pos(points[k].node), in ? end_handle(*in) : std::nullopt,
                                out ? start_handle(*out) : std::nullopt));
      return;
    }
    // Handle length for a cubic that approximates a circular arc: a 90° turn with radius 10 gives
    // about 5.52.
    const double h = 4.0 / 3.0 * std::tan(c.turn / 4) * c.radius;
    // Both pointers are set here, since the end points of an open contour are never marked as
    // rounded.
    const Point a = end_of(*in), b = start_of(*out);
    const Point u_in = unit_or_x((a - (geom::segment_point(*in, 0.999))));
    const Point u_out = unit_or_x(((geom::segment_point(*out, 0.001)) - b));
    Node smooth = node;
    smooth.smooth = true;
    result.push_back(point_at(smooth, a, end_handle(*in), (a + (u_in * h))));
    result.push_back(point_at(smooth, b, (b - (u_out * h)), start_handle(*out)));
  };
  if (closed) {
    for (std::size_t k = 1; k < n; ++k) emit(k);
    emit(0);
    // Moves the last point emitted to the front. Point 0 leads again, or, if it was rounded, its
    // outgoing tangent point leads and the incoming one closes the list.
    std::rotate(result.rbegin(), result.rbegin() + 1, result.rend());
  } else {
    for (std::size_t k = 0; k < n; ++k) emit(k);
  }
  Contour out = contour_from_points(result, closed);
  for (Node& node : out.nodes) {
    node.x = std::round(node.x * 10) / 10;
    node.y = std::round(node.y * 10) / 10;
  }
  // Runs after the coordinates are rounded to tenths, so it sees the final positions.
  detect_smooth_nodes(out);
  out.ink = contour.ink;
  contour = std::move(out);
  count += rounded;
  return true;
}

}  // namespace

std::uint64_t round_corners(Layer& layer, const NodeSelection& selection, double radius) {
  // Written as a negation so that a NaN radius is rejected as well.
  if (!(radius > 0)) return 0;
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < layer.contours.size(); ++i)
    round_contour(layer.contours[i], i, selection, radius, count);
  return count;
}

}  // namespace quillora
