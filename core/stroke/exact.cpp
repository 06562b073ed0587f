/*
 * Turns each open stroke into closed outlines made of offset cubics and unites them with the
 * layer's closed shapes. Strokes are split into pieces first; each piece gets a left and a right
 * chain of offset curves, which are then joined by caps at both ends or, for a loop, left as two
 * opposed rings. The radius along a segment comes from the pressures of its end nodes or from a
 * soft pressure profile, and it sets both the offset distance and the handles. Overlaps are
 * removed only after every piece has been added, and short leftover edges are tidied last.
 */
#include "core/stroke/exact.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/model/outline.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"
#include "core/stroke/segments.h"

namespace quillora {

using namespace point_ops;

namespace {

using Cubic = std::array<Point, 4>;

Point cubic_at(const Cubic& c, double t) {
  const double u = 1 - t;
  return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

Point cubic_d1(const Cubic& c, double t) {
  const double u = 1 - t;
  return 3 * u * u * (c[1] - c[0]) + 6 * u * t * (c[2] - c[1]) + 3 * t * t * (c[3] - c[2]);
}

// The exact piece of the cubic between two parameters.
Cubic sub_cubic(const Cubic& c, double t0, double t1) {
  auto split_left = [](const Cubic& b, double t) {  // [0, t]
    const Point a = lerp(b[0], b[1], t), m = lerp(b[1], b[2], t), d = lerp(b[2], b[3], t);
    const Point e = lerp(a, m, t), f = lerp(m, d, t);
    return Cubic{b[0], a, e, lerp(e, f, t)};
  };
  auto split_right = [](const Cubic& b, double t) {  // [t, 1]
    const Point a = lerp(b[0], b[1], t), m = lerp(b[1], b[2], t), d = lerp(b[2], b[3], t);
    const Point e = lerp(a, m, t), f = lerp(m, d, t);
    return Cubic{lerp(e, f, t), f, d, b[3]};
  };
  if (t1 >= 1) return t0 <= 0 ? c : split_right(c, t0);
  const Cubic left = split_left(c, t1);
  // The left part again runs from 0 to 1, so t0 is rescaled: the piece from 1/3 to 2/3 is cut at
  // 0.5 of what remains.
  return t0 <= 0 ? left : split_right(left, t0 / t1);
}

// A quarter turn counterclockwise with y up. A zero vector would divide by zero, so callers test
// the length first.
Point left_normal(Point d) { return Point{-d.y, d.x} / length(d); }

// A vanishing end derivative makes the curvature infinite or undefined; zero then leaves the
// handle length unscaled.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0; }

// Width law and soft pressure over one segment.
struct SegmentRadius {
  const Brush& brush;
  const Segment& seg;
  const PressureSpan* span;  // soft segments only
  // Radii at the segment's two ends, and its arc length. L stays 0 without a span, which makes
  // soft() false.
  double r0, r1, L = 0;

  // Share of the segment's length covered at parameter t. It divides by L, so radius() and slope()
  // check soft() before calling it.
  double fraction(double t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const geom::PathSegment g = to_path_segment(seg);
    const double s = geom::segment_length(geom::segment_portion(g, 0, t), 0.01) / L;
    return std::isfinite(s) ? std::clamp(s, 0.0, 1.0) : t;
  }
  bool soft() const { return span && L > 1e-9; }
  double radius(double t) const {
    if (soft()) return brush_width_at(brush, span->at(fraction(t))) / 2;
    return r0 + (r1 - r0) * t;
  }
  double slope(double t) const {
    if (!soft()) return 0;
    const double s = fraction(t);
    const double p = span->at(s);
    // Central difference of the width law, kept within pressures 0 to 1. At p = 1 it becomes
    // one-sided, over 1e-4 instead of 2e-4; the 0.5 turns width into radius.
    const double hi = std::min(p + 1e-4, 1.0), lo = std::max(p - 1e-4, 0.0);
    const double dW = hi > lo ? (brush_width_at(brush, hi) - brush_width_at(brush, lo)) / (hi - lo) * 0.5 : 0;
    // Chain rule for the radius per unit of t: length covered per t over L, times pressure per
    // length share, times radius per pressure.
    return length(cubic_d1(segment_cubic(seg), t)) * span->hermite_slope(s) * dW / L;
  }
};

// Outlines one stroke piece into `out`.
void outline_piece(const Contour& piece, const Brush& brush, std::vector<Contour>& out) {
  const std::vector<Segment> segs = contour_segments(piece);
  if (segs.empty()) return;
  std::vector<PressureSpan> spans;
  if (brush.soft_pressure) spans = soft_pressure_profile(piece);
  auto radius_of = [&](const Node& n) { return brush_width_at(brush, node_pressure(n)) / 2; };
  std::vector<OffsetPiece> left, right;
  // Last usable normal, kept across segments, so that a piece with a zero-length end handle still
  // has a side to offset towards.
  Point carried{0, 1};
  for (std::size_t k = 0; k < segs.size(); ++k) {
    const Segment& seg = segs[k];
    const Cubic C = segment_cubic(seg);
    const bool is_line = seg.kind == SegmentKind::Line;
    // A line gets no span even with a soft brush: its radius runs straight from one end to the
    // other, as its straight sides require.
    SegmentRadius R{brush, seg, (!is_line && k < spans.size()) ? &spans[k] : nullptr,
                    radius_of(piece.nodes[seg.start_index]), radius_of(piece.nodes[seg.end_index])};
    if (R.span) R.L = segment_arc_length(seg, 0.01);
    // A curve is offset in three parts of equal parameter length, because one cubic follows the
    // offset of a whole segment less closely.
    const int m = is_line ? 1 : 3;
    for (int i = 0; i < m; ++i) {
      const double t0 = double(i) / m, t1 = double(i + 1) / m;
      const Cubic P = sub_cubic(C, t0, t1);
      const double ra = R.radius(t0), rb = R.radius(t1);
      const Point d0 = 3 * (P[1] - P[0]), d1 = 3 * (P[3] - P[2]);
      const Point ns = length(d0) < 1e-6 ? carried : left_normal(d0);
      const Point ne = length(d1) < 1e-6 ? ns : left_normal(d1);
      carried = ne;
      double k0 = 0, k1 = 0;
      if (!is_line) {
        const Point b0 = 6 * (P[2] - 2 * P[1] + P[0]), b1 = 6 * (P[3] - 2 * P[2] + P[1]);
        // Signed curvature, positive where the stroke bends towards its left normal.
        k0 = finite_or_zero(cross(d0, b0) / std::pow(length(d0), 3));
        k1 = finite_or_zero(cross(d1, b1) / std::pow(length(d1), 3));
      }
      OffsetPiece L{{}, is_line}, Rt{{}, is_line};
      L.q[0] = P[0] + ra * ns;
      L.q[3] = P[3] + rb * ne;
      // An offset at distance r on the inside of a bend moves 1 - r * k times as fast as the
      // centre. With r = 10 and k = 0.05 the left handle is halved and the right one grows by 1.5.
      // The lower bound keeps a handle from flipping when r exceeds the bend's own radius.
      L.q[1] = L.q[0] + std::clamp(1 - ra * k0, 0.02, 4.0) * (P[1] - P[0]);
      L.q[2] = L.q[3] + std::clamp(1 - rb * k1, 0.02, 4.0) * (P[2] - P[3]);
      Rt.q[0] = P[0] - ra * ns;
      Rt.q[3] = P[3] - rb * ne;
      Rt.q[1] = Rt.q[0] + std::clamp(1 + ra * k0, 0.02, 4.0) * (P[1] - P[0]);
      Rt.q[2] = Rt.q[3] + std::clamp(1 + rb * k1, 0.02, 4.0) * (P[2] - P[3]);
      if (R.soft()) {
        // The slope is per t of the whole segment, while a handle is a third of the derivative
        // over this part, so for a part one third long it is divided by 9. The end handle takes
        // the opposite sign because it lies before its end point.
        const double g0 = R.slope(t0) * (t1 - t0) / 3, g1 = R.slope(t1) * (t1 - t0) / 3;
        L.q[1] = L.q[1] + g0 * ns;
        L.q[2] = L.q[2] - g1 * ne;
        Rt.q[1] = Rt.q[1] - g0 * ns;
        Rt.q[2] = Rt.q[2] + g1 * ne;
      }
      left.push_back(L);
      right.push_back(Rt);
    }
  }
  auto draw = [](Path& path, const OffsetPiece& p) {
    if (p.line) path.line_to(p.q[3]);
    else path.cubic_to(p.q[1], p.q[2], p.q[3]);
  };
  auto reversed = [](OffsetPiece p) {
    std::reverse(p.q.begin(), p.q.end());
    return p;
  };
  const std::size_t first_on = segs.front().start_index, last_on = segs.back().end_index;
  const Node& first = piece.nodes[first_on];
  const Node& last = piece.nodes[last_on];
  // Ends less than 2 units apart make a loop: the two sides become separate rings and no cap is
  // drawn.
  if (distance(pos(last), pos(first)) < 2.0) {
    Path path;
    path.move_to(left.front().q[0]);
    for (const OffsetPiece& p : left) draw(path, p);
    path.close();
    path.move_to(right.front().q[0]);
    for (const OffsetPiece& p : right) draw(path, p);
    path.close();
    std::vector<Contour> rings = contours_from_path(path);
    if (rings.size() == 2) {
      // Both sides were drawn in the stroke's direction, so one must turn for the inner ring to be
      // a hole. Reversing the left one makes the outer ring counterclockwise whichever way the
      // loop runs: left is the inner side of a counterclockwise loop and the outer side of a
      // clockwise one.
      reverse_contour(rings[0]);
    } else {
      for (Contour& c : rings)
        if (contour_area(c) < 0) reverse_contour(c);
    }
    for (Contour& c : rings) {
      c.closed = true;
      c.ink.reset();
      out.push_back(std::move(c));
    }
    return;
  }
  // Outward directions at both ends, perpendicular to the line joining the sides.
  auto outward = [](Point l, Point r, bool forward) {
    // For a stroke going right with sides at (0, 5) and (0, -5), n is (0, 10) and the forward
    // direction (1, 0). Coinciding sides give no direction, hence the horizontal fallback.
    const Point n = l - r;
    if (length(n) <= 1e-9) return forward ? Point{1, 0} : Point{-1, 0};
    const Point f = Point{n.y, -n.x} / length(n);
    return forward ? f : -f;
  };
  const Point t_end = outward(left.back().q[3], right.back().q[3], true);
  const Point t_start = outward(left.front().q[0], right.front().q[0], false);
  // The cut normal of an end's cap, when the end is cut.
  auto cut_normal = [](const Node& node, Point t) -> std::optional<Point> {
    if (!node.cap()) return std::nullopt;
    const double th = *node.cap() * std::numbers::pi / 180.0;
    const double sn = std::sin(th), cs = std::cos(th);
    // The cut line has direction (cs, sn); of its two normals, this picks the one pointing out of
    // the stroke. A cap of 90 on an end facing (1, 0) gives the normal (1, 0).
    const Point n = sn * t.x > cs * t.y ? Point{sn, -cs} : Point{-sn, cs};
    // Below 0.17 the cut runs within about 10 degrees of the stroke's own direction and would
    // slice far along it; the end is drawn round instead.
    if (dot(n, t) < 0.17) return std::nullopt;
    return n;
  };
  const std::optional<Point> n_end = cut_normal(last, t_end), n_start = cut_normal(first, t_start);
  Point end_left, end_right, start_left, start_right;
  if (n_end) {
    // Trims the stored pieces in place, so the cuts must come before the sides are drawn. A stroke
    // of one line has the same piece cut at both ends.
    end_left = cut_offset_piece(left.back(), pos(last), *n_end, t_end, true);
    end_right = cut_offset_piece(right.back(), pos(last), *n_end, t_end, true);
  }
  if (n_start) {
    start_left = cut_offset_piece(left.front(), pos(first), *n_start, t_start, false);
    start_right = cut_offset_piece(right.front(), pos(first), *n_start, t_start, false);
  }
  auto round_cap = [](Path& path, Point from, Point to, Point C, double r, Point t) {
    const double k = 0.5523 * r, rr = std::max(r, 1e-9);
    // Two quarter arcs meet at M, the cap's farthest point; 0.5523 is the usual handle ratio for a
    // quarter circle. The floor on rr avoids dividing by zero at zero pressure width.
    const Point M = C + r * t;
    path.cubic_to(from + k * t, M + k * (from - C) / rr, M);
    path.cubic_to(M + k * (to - C) / rr, to + k * t, to);
  };
  Path path;
  // An end: straight through the two cut points, or round from `from` to `to`.
  auto cap = [&](const std::optional<Point>& cut, Point cut_a, Point cut_b, Point from, Point to, const Node& node,
                 Point t) {
    if (cut) {
      // A trimmed side already ends at its cut point; one that fell short is prolonged to it by
      // this line.
      path.line_to(cut_a);
      path.line_to(cut_b);
      path.line_to(to);
    } else {
      round_cap(path, from, to, pos(node), radius_of(node), t);
    }
  };
  path.move_to(left.front().q[0]);
  for (const OffsetPiece& p : left) draw(path, p);
  cap(n_end, end_left, end_right, left.back().q[3], right.back().q[3], last, t_end);
  // The way back: pieces in reverse order, each with its points reversed, so that every piece
  // starts where the path stands.
  for (std::size_t i = right.size(); i-- > 0;) draw(path, reversed(right[i]));
  cap(n_start, start_right, start_left, right.front().q[0], left.front().q[0], first, t_start);
  path.close();
  for (Contour& c : contours_from_path(path)) {
    // Out along the left and back along the right runs clockwise with y up; reversing gives the
    // direction of the outer ring of a loop.
    reverse_contour(c);
    c.closed = true;
    c.ink.reset();
    out.push_back(std::move(c));
  }
}

bool declines(const std::optional<Brush>& b) {
  return b && (b->nib == Nib::Broad || b->taper > 0 || b->melt > 0);
}

// Drops short line edges the union leaves between line nodes.
void tidy_short_lines(Contour& c) {
  std::size_t i = 0;
  while (c.nodes.size() >= 4 && i < c.nodes.size()) {
    const std::size_t n = c.nodes.size();
    const std::size_t qi = (i + n - 1) % n;
    const Node &q = c.nodes[qi], &node = c.nodes[i];
    if (q.kind != NodeKind::Off && node.kind == NodeKind::Line && distance(pos(q), pos(node)) < 4.5) {
      // The short edge goes only if a neighbouring edge is also a line, because moving the start
      // of a curve would change its shape. Here the node itself lies between two lines.
      if (c.nodes[(i + 1) % n].kind == NodeKind::Line) {
        c.nodes.erase(c.nodes.begin() + std::ptrdiff_t(i));
        continue;
      }
      if (q.kind == NodeKind::Line) {
        c.nodes.erase(c.nodes.begin() + std::ptrdiff_t(qi));
        // Erasing the node before shifts this one down by one; at i = 0 the erased node was the
        // last, and nothing shifts.
        if (i > 0) --i;
        continue;
      }
    }
    ++i;
  }
}

}  // namespace

Point cut_offset_piece(OffsetPiece& piece, Point C, Point n, Point t, bool at_end) {
  const Point E = at_end ? piece.q[3] : piece.q[0];
  const double w = dot(n, E - C);
  if (w <= 0) {
    const double nt = dot(n, t);
    // The end stops short of the cut line, so the point slides along t until it meets it: w = -2
    // with nt = 0.5 moves it 4 units. The piece itself is unchanged.
    return std::fabs(nt) < 1e-6 ? E : E + t * (-w / nt);
  }
  // Bisection between a parameter before the line and one beyond it.
  double inside = at_end ? 0 : 1, beyond = at_end ? 1 : 0;
  for (int step = 0; step < 40; ++step) {
    const double mid = (inside + beyond) / 2;
    if (dot(n, cubic_at(piece.q, mid) - C) > 0) beyond = mid;
    else inside = mid;
  }
  piece.q = at_end ? sub_cubic(piece.q, 0, beyond) : sub_cubic(piece.q, beyond, 1);
  return at_end ? piece.q[3] : piece.q[0];
}

Layer stroke_offset_outline(const Layer& layer, const std::optional<std::vector<std::vector<std::size_t>>>& splits) {
  if (!layer.ink) return layer;
  Layer out = layer;
  out.ink.reset();
  out.contours.clear();
  // These point into the input layer, not into out, whose contours grow below.
  std::vector<const Contour*> strokes;
  for (const Contour& c : layer.contours) {
    if (c.closed) {
      out.contours.push_back(c);
      out.contours.back().ink.reset();
    } else {
      strokes.push_back(&c);
    }
  }
  // A split list whose count differs from the open strokes is ignored as a whole, and corners are
  // used.
  const bool use_splits = splits && splits->size() == strokes.size();
  for (std::size_t s = 0; s < strokes.size(); ++s) {
    const Contour& stroke = *strokes[s];
    const std::vector<Contour> pieces =
        use_splits ? split_stroke(stroke, (*splits)[s]) : split_stroke_at_corners(stroke);
    for (const Contour& piece : pieces) outline_piece(piece, piece.ink ? *piece.ink : *layer.ink, out.contours);
  }
  return out;
}

std::optional<Layer> ink_layer_exact(const Layer& layer) {
  if (!layer.ink || declines(layer.ink)) return std::nullopt;
  // Closed contours are checked too, although their own brush is dropped rather than drawn with.
  for (const Contour& c : layer.contours)
    if (declines(c.ink)) return std::nullopt;
  Layer out = stroke_offset_outline(layer);
  if (!remove_overlap(out)) return std::nullopt;
  for (Contour& c : out.contours)
    if (c.closed && c.nodes.size() > 3) tidy_short_lines(c);
  return out;
}

}  // namespace quillora
