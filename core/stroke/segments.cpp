/*
 * Provides geometry and pen-pressure helpers for strokes: segments as cubics, their lengths and
 * tangents, cutting at corners, and a smooth pressure curve. Tangents are read from one cubic
 * form, so they need no case per segment kind. Pressures, lengths and slopes are parallel lists
 * indexed by segment, with pressures one longer when the final node's is added. The pressure
 * profile joins these: it splits the segments into runs at the corners, picks a slope at each
 * joint, and limits the slopes so that pressure does not overshoot between nodes.
 */
#include "core/stroke/segments.h"

#include <algorithm>
#include <cmath>

#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

// Directions up to 25 degrees apart count as smooth, both at inner joints and where a stroke
// closes on itself.
constexpr double kCos25 = 0.9063077870366499;

// Cosine of the angle between two vectors, clamped to [-1, 1].
double cosine(Point a, Point b) {
  return std::clamp(dot(a, b) / (length(a) * length(b)), -1.0, 1.0);
}

Point chord(const Segment& s) {
  const auto c = segment_cubic(s);
  return c[3] - c[0];
}

Point end_tangent(const Segment& s) {
  const auto c = segment_cubic(s);
  const Point d = 3 * (c[3] - c[2]);
  // A handle lying on its end point gives no direction, so the chord stands in.
  return length(d) < 1e-6 ? chord(s) : d;
}

Point start_tangent(const Segment& s) {
  const auto c = segment_cubic(s);
  const Point d = 3 * (c[1] - c[0]);
  return length(d) < 1e-6 ? chord(s) : d;
}

}  // namespace

geom::PathSegment to_path_segment(const Segment& s) {
  geom::PathSegment g;
  switch (s.kind) {
    case SegmentKind::Line: g.verb = PathVerb::Line; g.p = {s.start, s.p1, {}, {}}; break;
    case SegmentKind::Quad: g.verb = PathVerb::Quad; g.p = {s.start, s.p1, s.p2, {}}; break;
    case SegmentKind::Cubic: g.verb = PathVerb::Cubic; g.p = {s.start, s.p1, s.p2, s.p3}; break;
  }
  return g;
}

// Raises lines and quadratics to cubics of the same shape. A quadratic with points 0, 3 and 6
// along an axis gets its controls at 2 and 4.
std::array<Point, 4> segment_cubic(const Segment& s) {
  switch (s.kind) {
    case SegmentKind::Line:
      return {s.start, s.start + (s.p1 - s.start) / 3, s.start + 2 * (s.p1 - s.start) / 3, s.p1};
    case SegmentKind::Quad:
      return {s.start, s.start + 2 * (s.p1 - s.start) / 3, s.p2 + 2 * (s.p1 - s.p2) / 3, s.p2};
    case SegmentKind::Cubic: break;
  }
  return {s.start, s.p1, s.p2, s.p3};
}

double segment_arc_length(const Segment& s, double cubic_accuracy) {
  switch (s.kind) {
    case SegmentKind::Line: return distance(s.start, s.p1);
    case SegmentKind::Quad: return geom::segment_length(to_path_segment(s), 1e-6);
    case SegmentKind::Cubic: break;
  }
  return geom::segment_length(to_path_segment(s), cubic_accuracy);
}

// Gives the derivative in t, not a unit vector; where that vanishes, as at a handle of no length,
// the chord is returned, which may itself be zero.
Point segment_tangent(const Segment& s, double t) {
  const auto c = segment_cubic(s);
  const double u = 1 - t;
  const Point d = 3 * u * u * (c[1] - c[0]) + 6 * u * t * (c[2] - c[1]) + 3 * t * t * (c[3] - c[2]);
  return length(d) < 1e-6 ? c[3] - c[0] : d;
}

double node_pressure(const Node& node) { return node.w().value_or(1.0); }

// m0 and m1 are changes per whole segment, not per unit of length, since s runs from 0 to 1.
double PressureSpan::hermite(double s) const {
  const double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * m0 + (3 * s2 - 2 * s3) * p1 + (s3 - s2) * m1;
}

double PressureSpan::hermite_slope(double s) const {
  const double s2 = s * s;
  return (6 * s2 - 6 * s) * p0 + (3 * s2 - 4 * s + 1) * m0 + (6 * s - 6 * s2) * p1 + (3 * s2 - 2 * s) * m1;
}

double PressureSpan::at(double s) const {
  return std::clamp(hermite(s), std::min(p0, p1), std::max(p0, p1));
}

std::vector<std::size_t> stroke_corners(const Contour& stroke) {
  const std::vector<Segment> segs = contour_segments(stroke);
  std::vector<std::size_t> corners;
  // Only joints between consecutive segments are tested, so the stroke's two ends are not reported
  // as corners.
  for (std::size_t i = 0; i + 1 < segs.size(); ++i) {
    const Point a = end_tangent(segs[i]), b = start_tangent(segs[i + 1]);
    if (length(a) < 1e-9 || length(b) < 1e-9) continue;
    if (cosine(a, b) < kCos25) corners.push_back(segs[i].end_index);
  }
  return corners;
}

std::vector<Contour> split_stroke(const Contour& stroke, const std::vector<std::size_t>& indices) {
  const std::vector<Segment> segs = contour_segments(stroke);
  std::vector<std::size_t> cuts;
  for (std::size_t index : indices) {
    // The last node is no cut, as nothing would follow it; other indices count only if a segment
    // ends there.
    if (segs.empty() || index == segs.back().end_index) continue;
    const bool ends_segment =
        std::any_of(segs.begin(), segs.end(), [&](const Segment& s) { return s.end_index == index; });
    if (ends_segment) cuts.push_back(index);
  }
  if (cuts.empty() || segs.size() < 2) return {stroke};
  const std::size_t first = segs.front().start_index, last = segs.back().end_index;
  std::vector<std::size_t> bounds{first};
  bounds.insert(bounds.end(), cuts.begin(), cuts.end());
  bounds.push_back(last);
  std::vector<Contour> pieces;
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    Contour piece;
    piece.closed = false;
    piece.ink = stroke.ink;
    // Both bounds are included, so a cut node is in two pieces: a cut at 3 in nodes 0 to 6 gives 0
    // to 3 and 3 to 6. Indices must ascend, or a piece comes out empty and is skipped.
    for (std::size_t i = bounds[k]; i <= bounds[k + 1] && i < stroke.nodes.size(); ++i)
      piece.nodes.push_back(stroke.nodes[i]);
    if (piece.nodes.empty()) continue;
    // A cut node ended a segment of the piece before; at the front of this one no segment leads to
    // it.
    piece.nodes.front().kind = NodeKind::Line;
    // Cap settings stay only at the stroke's own ends.
    if (bounds[k] != first) piece.nodes.front().set_cap(std::nullopt);
    if (bounds[k + 1] != last) piece.nodes.back().set_cap(std::nullopt);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::vector<Contour> split_stroke_at_corners(const Contour& stroke) {
  return split_stroke(stroke, stroke_corners(stroke));
}

bool is_on_curve(const std::vector<Node>& nodes, std::size_t index) {
  return is_on_curve(nodes[index].kind);
}

std::vector<std::size_t> on_curve_indices(const std::vector<Node>& nodes, std::size_t begin,
                                          std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t i = begin; i < end && i < nodes.size(); ++i)
    if (is_on_curve(nodes, i)) out.push_back(i);
  return out;
}

std::vector<double> segment_start_pressures(const std::vector<Segment>& segments,
                                            const std::vector<Node>& nodes,
                                            std::optional<double> final_pressure) {
  std::vector<double> out;
  out.reserve(segments.size() + 1);
  for (const Segment& s : segments) out.push_back(node_pressure(nodes[s.start_index]));
  if (final_pressure) out.push_back(*final_pressure);
  return out;
}

std::vector<double> segment_lengths(const std::vector<Segment>& segments) {
  std::vector<double> out;
  out.reserve(segments.size());
  // The floor keeps the later division by length finite for a segment of no extent.
  for (const Segment& s : segments) out.push_back(std::max(segment_arc_length(s, 0.1), 1e-6));
  return out;
}

std::vector<double> segment_pressure_slopes(const std::vector<double>& p,
                                            const std::vector<double>& len, std::size_t begin,
                                            std::size_t end) {
  std::vector<double> out;
  // p needs an entry past the last segment. Rising from 0.4 to 1.0 over 30 units gives 0.02 per
  // unit; out[0] belongs to segment `begin`.
  for (std::size_t i = begin; i < end; ++i) out.push_back((p[i + 1] - p[i]) / len[i]);
  return out;
}

bool ends_at_listed_node(const std::vector<Segment>& segments, const std::vector<std::size_t>& nodes,
                         std::size_t k) {
  return k >= 1 && k <= segments.size() &&
         std::find(nodes.begin(), nodes.end(), segments[k - 1].end_index) != nodes.end();
}

std::vector<std::size_t> segments_ending_at(const std::vector<Segment>& segments,
                                            const std::vector<std::size_t>& nodes,
                                            std::size_t begin, std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t k = begin; k < end; ++k)
    if (ends_at_listed_node(segments, nodes, k)) out.push_back(k);
  return out;
}

std::vector<Contour> retain_closed_contours(const std::vector<Contour>& contours) {
  std::vector<Contour> out;
  for (const Contour& c : contours)
    if (c.closed) out.push_back(c);
  return out;
}

std::vector<PressureSpan> soft_pressure_profile(const Contour& stroke) {
  const std::vector<Segment> segs = contour_segments(stroke);
  const std::size_t n = segs.size();
  if (n == 0) return {};
  const std::vector<double> P =
      segment_start_pressures(segs, stroke.nodes, node_pressure(stroke.nodes[segs.back().end_index]));
  const std::vector<double> h = segment_lengths(segs);
  const std::vector<double> delta = segment_pressure_slopes(P, h, 0, n);
  auto is_line = [&](std::size_t k) { return segs[k].kind == SegmentKind::Line; };
  const std::vector<std::size_t> corners = stroke_corners(stroke);

  bool loop = false;
  // A stroke whose ends nearly touch, with equal pressure and no sharp turn there, is smoothed
  // across the join like an inner joint.
  if (n > 1 && corners.empty() && distance(segs.front().start, pos(stroke.nodes[segs.back().end_index])) < 2.0 &&
      std::fabs(P[0] - P[n]) < 1e-6) {
    const Point te = segment_tangent(segs.back(), 1), ts = segment_tangent(segs.front(), 0);
    loop = length(te) > 1e-9 && length(ts) > 1e-9 && cosine(te, ts) >= kCos25;
  }

  // The weighted harmonic mean of two secants, 0 when they differ in sign.
  auto interior = [](double d0, double d1, double h0, double h1) {
    if (!(d0 * d1 > 0)) return 0.0;
    // Slopes of 0.01 and 0.03 over equal lengths give 0.015, below the plain mean of 0.02: the
    // gentler slope weighs more, which works against overshoot.
    const double w1 = h0 + 2 * h1, w2 = h1 + 2 * h0;
    return (w1 + w2) / (w1 / d0 + w2 / d1);
  };
  // The three-point end rule, with the end segment's values first.
  auto end_slope = [](double h0, double h1, double d0, double d1) {
    // For equal lengths, 0.01 followed by -0.06 gives 0.045, cut to 0.03; 0.01 followed by 0.04
    // gives -0.005, which becomes 0.
    const double d = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (d * d0 <= 0) return 0.0;
    if (d0 * d1 < 0 && std::fabs(d) > 3 * std::fabs(d0)) return 3 * d0;
    return d;
  };

  std::vector<std::size_t> bounds{0};
  for (std::size_t k : segments_ending_at(segs, corners, 1, n)) bounds.push_back(k);
  bounds.push_back(n);

  std::vector<PressureSpan> spans(n);
  for (std::size_t r = 0; r + 1 < bounds.size(); ++r) {
    const std::size_t a = bounds[r], b = bounds[r + 1];
    // Slopes start afresh for each run, so a corner can have one slope before it and another
    // after.
    std::vector<double> d(n + 1, 0.0);
    for (std::size_t k = a + 1; k < b; ++k) d[k] = interior(delta[k - 1], delta[k], h[k - 1], h[k]);
    if (loop) {
      d[0] = d[n] = interior(delta[n - 1], delta[0], h[n - 1], h[0]);
    } else if (b - a < 2) {
      d[a] = d[b] = delta[a];
    } else {
      d[a] = end_slope(h[a], h[a + 1], delta[a], delta[a + 1]);
      d[b] = end_slope(h[b - 1], h[b - 2], delta[b - 1], delta[b - 2]);
    }
    for (std::size_t u = a; u <= b; ++u) {
      std::optional<std::size_t> before, after;
      if (u > a) before = u - 1;
      else if (loop) before = n - 1;
      if (u < b) after = u;
      else if (loop) after = 0;
      const bool bl = before && is_line(*before), al = after && is_line(*after);
      if (before && after) {
        // Where a line meets a curve the line's constant slope wins, so the curve takes it up at
        // the joint; between two of a kind the slope stays.
        if (bl != al) d[u] = delta[bl ? *before : *after];
      } else if (bl) {
        d[u] = delta[*before];
      } else if (al) {
        d[u] = delta[*after];
      }
    }
    for (std::size_t k = a; k < b; ++k) {
      PressureSpan& s = spans[k];
      s.p0 = P[k];
      s.p1 = P[k + 1];
      const double D = P[k + 1] - P[k];
      if (is_line(k)) {
        // Equal end slopes of D reduce the cubic to p0 + s·D.
        s.m0 = s.m1 = D;
      } else if (std::fabs(D) < 1e-12) {
        s.m0 = s.m1 = 0;
      } else {
        // alpha and beta are the end slopes as multiples of the segment's mean slope; one of
        // contrary sign becomes 0. Keeping the pair within a circle of radius 3 makes the cubic
        // monotone: 4 and 3 give q = 25 and tau = 0.6, so 2.4 and 1.8.
        const double alpha = std::max(d[k] * h[k] / D, 0.0), beta = std::max(d[k + 1] * h[k] / D, 0.0);
        const double q = alpha * alpha + beta * beta;
        const double tau = q > 9 ? 3 / std::sqrt(q) : 1;
        s.m0 = D * alpha * tau;
        s.m1 = D * beta * tau;
      }
    }
  }
  return spans;
}

}  // namespace quillora
