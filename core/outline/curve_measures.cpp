/*
 * Measures contour segments and sets or fits the handles of cubics. Tangents and curvatures come
 * from one evaluation that copes with vanishing derivatives, and the comb and the continuity
 * report are built on it. The tension functions go through the same node test and the same
 * intersection, so a segment without a tension is refused by all of them. The fit stands apart: it
 * works on bare points and alternates between solving for handle lengths and reassigning
 * parameters. Only the functions that set or drag a tension change a contour.
 */
#include "core/outline/curve_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/outline/path.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

Point segment_end_point(const Segment& s) {
  switch (s.kind) {
    case SegmentKind::Line: return s.p1;
    case SegmentKind::Quad: return s.p2;
    default: return s.p3;
  }
}

// The derivatives at t after the retries toward the middle of the segment
// that skip a vanishing first derivative, with the first derivative's
// length; `found` tells whether one was found.
SegmentDerivatives nudged_derivatives(const Segment& s, double t, bool& found, double& d1_length) {
  // The clamp belongs here because segment_derivatives_at takes t as it is.
  t = std::clamp(t, 0.0, 1.0);
  SegmentDerivatives d = segment_derivatives_at(s, t);
  d1_length = length(d.d1);
  // A handle lying on its node makes the first derivative vanish at that end. If the next control
  // point is 100 units away, one step to t = 0.001 already gives a length of about 0.6, so the
  // direction is found at once.
  for (int retry = 0; retry < 3 && !(d1_length > 1e-6); ++retry) {
    t += t < 0.5 ? 0.001 : -0.001;
    d = segment_derivatives_at(s, t);
    d1_length = length(d.d1);
  }
  found = d1_length > 1e-6;
  return d;
}

bool node_is_off(const Contour& c, std::size_t i) { return c.nodes[i].kind == NodeKind::Off; }

// The tension point of a cubic, with the tests every tension operation shares.
std::optional<Point> tension_point(const Cubic& c) {
  const Point f = c.p1 - c.p0, l = c.p2 - c.p3;
  // A collapsed handle has no direction and therefore no line to intersect.
  if (length(f) < 1e-6 || length(l) < 1e-6) return std::nullopt;
  const double r = cross(f, l);
  if (std::fabs(r) < 1e-9) return std::nullopt;
  const Point d = c.p3 - c.p0;
  // s and u are in handle lengths, and both must be positive so that the point lies ahead of both
  // handles. For (0, 0), (50, 0), (100, 60), (100, 100), r is -2000, s is 2 and u is 2.5, which
  // gives the point (100, 0) and the ratios 0.5 and 0.4.
  const double s = cross(d, l) / r, u = cross(d, f) / r;
  if (!(s > 0) || !(u > 0)) return std::nullopt;
  return c.p0 + f * s;
}

}  // namespace

SegmentDerivatives segment_derivatives_at(const Segment& s, double t) {
  const double u = 1 - t;
  switch (s.kind) {
    case SegmentKind::Line:
      return {s.p1 - s.start, {0, 0}};
    case SegmentKind::Quad:
      return {2 * (u * (s.p1 - s.start) + t * (s.p2 - s.p1)), 2 * (s.p2 - 2 * s.p1 + s.start)};
    default:
      return {3 * (u * u * (s.p1 - s.start) + 2 * u * t * (s.p2 - s.p1) + t * t * (s.p3 - s.p2)),
              6 * (u * (s.p2 - 2 * s.p1 + s.start) + t * (s.p3 - 2 * s.p2 + s.p1))};
  }
}

TangentAndCurvature segment_tangent_and_curvature_at(const Segment& s, double t) {
  bool found = false;
  double l = 0;
  const SegmentDerivatives d = nudged_derivatives(s, t, found, l);
  if (found) {
    // Dividing by the cubed length makes the value independent of the parameter speed. First
    // derivative (100, 0) and second (0, 200) give 20000 / 1000000 = 0.02, a left turn of radius
    // 50.
    return {d.d1 / l, cross(d.d1, d.d2) / (l * l * l)};
  }
  const Point c = segment_end_point(s) - s.start;
  // For a segment with no usable derivative the chord gives the direction; when its ends coincide
  // too, a fixed unit vector keeps the result free of a division by zero.
  if (length(c) > 1e-9) return {c / length(c), 0};
  return {{1, 0}, 0};
}

Point segment_tangent_at(const Segment& s, double t) { return segment_tangent_and_curvature_at(s, t).tangent; }

double segment_curvature_at(const Segment& s, double t) { return segment_tangent_and_curvature_at(s, t).curvature; }

std::vector<std::vector<CombSample>> curvature_comb_samples(const Contour& contour, unsigned n) {
  const unsigned m = std::max(n, 2u);
  std::vector<std::vector<CombSample>> out;
  for (const Segment& s : contour_segments(contour)) {
    // Lines get no entry, so an index into the result counts curved segments only.
    if (s.kind == SegmentKind::Line) continue;
    geom::PathSegment ps;
    ps.verb = s.kind == SegmentKind::Quad ? PathVerb::Quad : PathVerb::Cubic;
    ps.p = {s.start, s.p1, s.p2, s.p3};
    std::vector<CombSample> samples;
    samples.reserve(m + 1);
    for (unsigned i = 0; i <= m; ++i) {
      const double t = double(i) / m;
      const Point p = geom::segment_point(ps, t);
      const Point tan = segment_tangent_at(s, t);
      samples.push_back({p.x, p.y, -tan.y, tan.x, segment_curvature_at(s, t)});
    }
    out.push_back(std::move(samples));
  }
  return out;
}

std::optional<Cubic> cubic_at_node(const Contour& contour, std::size_t a) {
  const std::size_t n = contour.nodes.size();
  if (a >= n) return std::nullopt;
  // An open contour must not wrap: with four nodes only a = 0 passes. On a closed one fewer than
  // four nodes would make the cubic use a node twice.
  if (!contour.closed && a + 3 >= n) return std::nullopt;
  if (contour.closed && n < 4) return std::nullopt;
  auto at = [&](std::size_t k) -> const Node& { return contour.nodes[(a + k) % n]; };
  if (!is_on_curve(at(0).kind) || at(1).kind != NodeKind::Off ||
      at(2).kind != NodeKind::Off || !is_on_curve(at(3).kind))
    return std::nullopt;
  return Cubic{pos(at(0)), pos(at(1)), pos(at(2)), pos(at(3))};
}

std::optional<SegmentTension> segment_tension(const Contour& contour, std::size_t a) {
  const auto c = cubic_at_node(contour, a);
  if (!c) return std::nullopt;
  const auto x = tension_point(*c);
  if (!x) return std::nullopt;
  // A ratio of 1 means that the handle reaches the tension point, above 1 that it passes it.
  return SegmentTension{x->x, x->y, distance(c->p1, c->p0) / distance(*x, c->p0),
                        distance(c->p2, c->p3) / distance(*x, c->p3)};
}

bool set_segment_tension(Contour& contour, std::size_t a, double first_ratio,
                         double second_ratio) {
  const auto c = cubic_at_node(contour, a);
  if (!c) return false;
  const auto x = tension_point(*c);
  if (!x) return false;
  const std::size_t n = contour.nodes.size();
  // A ratio of 0 would put the handle on its node, lose its direction and leave the segment
  // without a tension for the next edit.
  first_ratio = std::clamp(first_ratio, 0.02, 1.5);
  second_ratio = std::clamp(second_ratio, 0.02, 1.5);
  // Both positions derive from the copy c and the point x taken earlier, so writing the first
  // handle cannot disturb the second.
  set_pos(contour.nodes[(a + 1) % n], c->p0 + first_ratio * (*x - c->p0));
  set_pos(contour.nodes[(a + 2) % n], c->p3 + second_ratio * (*x - c->p3));
  return true;
}

bool drag_segment_tension(Contour& contour, std::size_t a, Point pointer) {
  const auto c = cubic_at_node(contour, a);
  const auto tension = segment_tension(contour, a);
  if (!c || !tension) return false;
  const Point m = (c->p0 + c->p3) / 2;
  const Point h = Point{tension->x, tension->y} - m;
  const double h2 = dot(h, h);
  if (h2 < 1e-9) return false;
  // p is the pointer's projection, 0 at the chord's middle and 1 at the tension point. With ratios
  // 0.5 and 0.4, chord middle (50, 50), tension point (100, 0) and pointer (80, 20), p is 0.6 and
  // delta 0.15, giving 0.65 and 0.55. The difference between the ratios survives until one of them
  // is clamped.
  const double p = dot(pointer - m, h) / h2;
  const double delta = p - (tension->first_ratio + tension->second_ratio) / 2;
  return set_segment_tension(contour, a, tension->first_ratio + delta,
                             tension->second_ratio + delta);
}

std::optional<Point> tension_handle_position(const Contour& contour, std::size_t a) {
  if (!segment_tension(contour, a)) return std::nullopt;
  const auto c = cubic_at_node(contour, a);
  // A tension exists only where cubic_at_node succeeds, so c holds a value here.
  return (c->p1 + c->p2) / 2;
}

std::vector<ContinuityJump> continuity_report(const Contour& contour,
                                              std::uint64_t contour_index) {
  std::vector<ContinuityJump> out;
  const std::vector<Segment> segments = contour_segments(contour);
  // Each node's first arriving and first leaving segment, found in one pass
  // over the segments: the report then costs the contour's size, not its
  // square (a hundred thousand points would take seconds).
  const std::size_t n = contour.nodes.size();
  constexpr std::size_t kNone = SIZE_MAX;
  std::vector<std::size_t> arriving(n, kNone), leaving(n, kNone);
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const Segment& s = segments[k];
    if (s.end_index < n && arriving[s.end_index] == kNone) arriving[s.end_index] = k;
    if (s.start_index < n && leaving[s.start_index] == kNone) leaving[s.start_index] = k;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (node_is_off(contour, i)) continue;
    // The end nodes of an open contour have a segment on one side only and cannot jump.
    if (arriving[i] == kNone || leaving[i] == kNone) continue;
    const Segment* in = &segments[arriving[i]];
    const Segment* outgoing = &segments[leaving[i]];
    if (in->kind == SegmentKind::Line && outgoing->kind == SegmentKind::Line) continue;
    const Point tin = segment_tangent_at(*in, 1), tout = segment_tangent_at(*outgoing, 0);
    // The cross product is also near zero for a reversal, so the dot product is needed to reject
    // cusps.
    if (dot(tin, tout) < 0 || std::fabs(cross(tin, tout)) > 0.035) continue;
    const double kin = segment_curvature_at(*in, 1), kout = segment_curvature_at(*outgoing, 0);
    const double m = std::max(std::fabs(kin), std::fabs(kout));
    // The floor passes over joins that are nearly flat on both sides and prevents a division by
    // zero. Curvatures 0.010 and 0.008 differ by 0.2 of the larger and pass; 0.010 and 0.007
    // differ by 0.3 and are reported. A line against a curve above the floor gives 1 and is
    // reported.
    if (m < 4e-4 || std::fabs(kin - kout) / m <= 0.25) continue;
    out.push_back({contour_index, i, contour.nodes[i].x, contour.nodes[i].y, kin, kout,
                   in->kind == SegmentKind::Line || outgoing->kind == SegmentKind::Line});
  }
  return out;
}

std::vector<ContinuityJump> layer_continuity_report(const Layer& layer) {
  std::vector<ContinuityJump> out;
  for (std::size_t c = 0; c < layer.contours.size(); ++c) {
    auto part = continuity_report(layer.contours[c], c);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// Fills only the kind and the points; the node indices and handle list keep their defaults, so the
// result serves for measuring, not for finding nodes.
Segment segment_of(const Cubic& c) {
  Segment s;
  s.kind = SegmentKind::Cubic;
  s.start = c.p0;
  s.p1 = c.p1;
  s.p2 = c.p2;
  s.p3 = c.p3;
  return s;
}

geom::PathSegment path_segment_of(const Cubic& c) {
  geom::PathSegment s;
  s.verb = PathVerb::Cubic;
  s.p = {c.p0, c.p1, c.p2, c.p3};
  return s;
}

Point cubic_point(const Cubic& c, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
  return a * c.p0 + b * c.p1 + d * c.p2 + e * c.p3;
}

double cubic_nearest_t(const Cubic& c, Point p) {
  const auto near = geom::nearest_point_on_segment(path_segment_of(c), p);
  return near ? near->t : 0.0;
}

Cubic fit_cubic_with_tangents(const std::vector<Point>& points, Point t1, Point t2) {
  if (points.empty()) return {};
  const std::size_t n = points.size();
  const Point p0 = points.front(), p3 = points.back();
  std::vector<double> u(n, 0.0);
  // The first parameters follow the distance travelled along the points; the lower bound on the
  // total covers points that all coincide.
  for (std::size_t i = 1; i < n; ++i) u[i] = u[i - 1] + distance(points[i], points[i - 1]);
  const double total = std::max(u[n - 1], 1e-9);
  for (double& v : u) v /= total;
  const double chord = std::max(distance(p3, p0), 1e-9);
  double a1 = chord / 3, a2 = chord / 3;
  const double floor = 0.001 * chord;
  // t2 points in the direction of travel, so the arriving handle is laid back from p3 against it.
  Cubic c{p0, p0 + a1 * t1, p3 - a2 * t2, p3};
  for (int pass = 0; pass < 4; ++pass) {
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double s = 1 - u[i];
      const double b1 = 3 * s * s * u[i], b2 = 3 * s * u[i] * u[i];
      const Point A1 = b1 * t1, A2 = -b2 * t2;
      // r is what remains of the point once the share fixed by the two ends is taken away; the
      // sums form the 2 by 2 system for the handle lengths a1 and a2.
      const Point r = points[i] - ((s * s * s + b1) * p0 + (b2 + u[i] * u[i] * u[i]) * p3);
      c11 += dot(A1, A1);
      c12 += dot(A1, A2);
      c22 += dot(A2, A2);
      x1 += dot(A1, r);
      x2 += dot(A2, r);
    }
    const double det = c11 * c22 - c12 * c12;
    // Two points have only the parameters 0 and 1, where both handle weights are zero; the
    // determinant is then 0 and the handles stay at a third of the chord, 30 each for a chord of
    // 90.
    if (std::fabs(det) > 1e-12) {
      const double n1 = (c22 * x1 - c12 * x2) / det, n2 = (c11 * x2 - c12 * x1) / det;
      // A length at or below the floor would collapse or reverse a handle, so the pair is taken
      // together or the previous lengths stay.
      if (n1 > floor && n2 > floor) {
        a1 = n1;
        a2 = n2;
      }
    }
    c = {p0, p0 + a1 * t1, p3 - a2 * t2, p3};
    for (std::size_t i = 0; i < n; ++i) u[i] = cubic_nearest_t(c, points[i]);
    // The ends stay pinned, since the nearest parameter of an end point may lie elsewhere when the
    // curve returns to it.
    u[0] = 0;
    u[n - 1] = 1;
  }
  return c;
}

}  // namespace quillora
