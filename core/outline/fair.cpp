/*
 * Refits part of a contour with fresh cubics. fair_contour_run measures the segments, cuts the run
 * at its corners and samples each piece; fit_sample_chain then spaces the samples evenly, smooths
 * them when asked and hands them to ChainFit, which splits recursively until a cubic fits. The
 * fitted pieces become edit points again, with flat ones turned into lines. Fairing carries the
 * settings derived once per call, and its lengths must be filled before walk, is_corner or
 * sample_run is used. path_deviation stands apart and compares two outlines.
 */
#include "core/outline/fair.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/outline/curve_measures.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

struct FairSample {
  Point p;
  std::optional<double> w;
  std::optional<double> a;  // degrees in [0, 180)
};

struct Fitted {
  Cubic c;
  std::size_t end = 0;  // index in the fitted chain where the segment ends
};

double angle_mod(double a) {
  a = std::fmod(a, 180.0);
  return a < 0 ? a + 180 : a;
}

// The angle from a0 toward a1 the short way round modulo 180, at t.
double angle_lerp(double a0, double a1, double t) {
  // The shift by 90 brings the difference into [-90, 90). From 170 to 10 it becomes 20 instead of
  // -160, and halfway gives 180, which wraps to 0.
  double d = std::fmod(a1 - a0 + 90, 180.0);
  if (d < 0) d += 180;
  d -= 90;
  return angle_mod(a0 + d * t);
}

// With one value missing the other is used unchanged at every t; with both missing the result is
// empty.
std::optional<double> mix(std::optional<double> v0, std::optional<double> v1, double t,
                          bool angle) {
  if (v0 && v1) return angle ? angle_lerp(*v0, *v1, t) : *v0 + (*v1 - *v0) * t;
  return v0 ? v0 : v1;
}

double round_to(double v, double unit) { return std::round(v / unit) * unit; }

// The state of one call: the points, the derived parameters and the segment lengths.
struct Fairing {
  const std::vector<EditPoint>& pts;
  bool closed;
  std::size_t n;
  double tol, sample_step, corner_scale, corner_cos, resample_step;
  std::size_t window;
  double smoothing;
  // Indexed by starting node; on an open contour the last entry stays 0 because no segment starts
  // there.
  std::vector<double> lengths;

  Cubic segment(std::size_t i) const {
    const EditPoint& a = pts[i % n];
    const EditPoint& b = pts[(i + 1) % n];
    const Point p0 = pos(a.node), p3 = pos(b.node);
    return {p0, a.out_handle.value_or(p0), b.in_handle.value_or(p3), p3};
  }

  // Unit direction of arrival at node i, taken from the first candidate that differs from the
  // node: its own handle, the previous node's handle, then that node. Zero when all coincide. The
  // index wraps, so callers leave out the first node of an open contour.
  Point incoming(std::size_t i) const {
    const EditPoint& p = pts[i];
    const Point here = pos(p.node);
    if (p.in_handle && distance(here, *p.in_handle) > 1e-6) return unit_or_zero(here - *p.in_handle, 0);
    const EditPoint& prev = pts[(i + n - 1) % n];
    const Point h = prev.out_handle.value_or(pos(prev.node));
    if (distance(here, h) > 1e-6) return unit_or_zero(here - h, 0);
    if (distance(here, pos(prev.node)) > 1e-6) return unit_or_zero(here - pos(prev.node), 0);
    return {};
  }

  Point outgoing(std::size_t i) const {
    const EditPoint& p = pts[i];
    const Point here = pos(p.node);
    if (p.out_handle && distance(here, *p.out_handle) > 1e-6) return unit_or_zero(*p.out_handle - here, 0);
    const EditPoint& next = pts[(i + 1) % n];
    const Point h = next.in_handle.value_or(pos(next.node));
    if (distance(here, h) > 1e-6) return unit_or_zero(h - here, 0);
    if (distance(here, pos(next.node)) > 1e-6) return unit_or_zero(pos(next.node) - here, 0);
    return {};
  }

  // The point reached by walking d along the outline from node i, and the distance walked.
  std::pair<Point, double> walk(std::size_t i, double d, bool forward) const {
    double remaining = d;
    // One lap at most on a closed contour; on an open one, only the segments left in that
    // direction, so the distance returned can be less than d.
    const std::size_t limit = closed ? n : (forward ? n - 1 - i : i);
    std::size_t node = i;
    for (std::size_t step = 0; step < limit; ++step) {
      const std::size_t seg = forward ? node : (node + n - 1) % n;
      const double len = lengths[seg];
      if (remaining <= len) {
        // Lengths run from the segment's start, so a backward walk measures from the far end: 3
        // units back along a segment of 10 is 7 from its start.
        const double along = forward ? remaining : len - remaining;
        const geom::PathSegment ps = path_segment_of(segment(seg));
        const double t = along <= 0 ? 0 : along >= len ? 1 : geom::segment_time_at_length(ps, along, 0.05);
        return {geom::segment_point(ps, t), d};
      }
      remaining -= len;
      node = forward ? (node + 1) % n : (node + n - 1) % n;
    }
    return {pos(pts[node].node), d - remaining};
  }

  // A corner must show at two scales: the tangents at the node turn by more than the corner angle,
  // and so do the chords to points corner_scale away on each side. The second test drops small
  // kinks that vanish at the wider scale.
  bool is_corner(std::size_t i) const {
    if (pts[i].node.smooth) return false;
    const Point in = incoming(i), out = outgoing(i);
    if (length(in) < 0.5 || length(out) < 0.5 || !(dot(in, out) < corner_cos)) return false;
    const auto [back, db] = walk(i, corner_scale, false);
    const auto [fwd, df] = walk(i, corner_scale, true);
    if (db < corner_scale / 2 || df < corner_scale / 2 || !(distance(back, fwd) > 1.5)) return false;
    const Point here = pos(pts[i].node);
    const Point c1 = here - back, c2 = fwd - here;
    if (length(c1) < 1e-6 || length(c2) < 1e-6) return true;
    return dot(c1, c2) / (length(c1) * length(c2)) < corner_cos;
  }

  std::vector<FairSample> sample_run(std::size_t start, std::size_t count) const {
    std::vector<FairSample> out;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t seg = (start + k) % n;
      const Node& a = pts[seg].node;
      const Node& b = pts[(seg + 1) % n].node;
      const Cubic c = segment(seg);
      const int q = int(std::clamp(std::ceil(lengths[seg] / sample_step), 1.0, 4000.0));
      for (int j = 0; j < q; ++j) {
        const double t = double(j) / q;
        out.push_back({cubic_point(c, t), mix(a.w(), b.w(), t, false), mix(a.a(), b.a(), t, true)});
      }
    }
    // Each segment leaves out its t = 1, which the next one supplies as t = 0, so the last node is
    // appended once here.
    const Node& end = pts[(start + count) % n].node;
    out.push_back({pos(end), end.w(), end.a()});
    return out;
  }
};

// Spaces samples evenly by arc length, which the smoothing needs because it counts in samples. A
// closed chain comes in and goes out without a repeated first point. Input of no length is
// returned unchanged.
std::vector<FairSample> resample_chain(const std::vector<FairSample>& input, double step,
                                       bool closed) {
  std::vector<FairSample> s = input;
  if (closed && !s.empty()) s.push_back(s.front());
  if (s.size() < 2) return input;
  std::vector<double> cum(s.size(), 0.0);
  for (std::size_t i = 1; i < s.size(); ++i) cum[i] = cum[i - 1] + distance(s[i].p, s[i - 1].p);
  const double total = cum.back();
  if (total < 1e-9) return input;
  // Rounding up keeps the spacing at or below step: a length of 10.2 at 0.5 gives 21 intervals,
  // hence 22 samples when open and 21 when closed.
  const std::size_t h = std::max<std::size_t>(std::size_t(std::ceil(total / step)), closed ? 6 : 3);
  std::vector<FairSample> out;
  std::size_t piece = 0;
  const std::size_t count = closed ? h : h + 1;
  for (std::size_t v = 0; v < count; ++v) {
    const double at = double(v) * total / double(h);
    while (piece + 2 < s.size() && cum[piece + 1] < at) ++piece;
    const double len = cum[piece + 1] - cum[piece];
    const double u = std::clamp((at - cum[piece]) / std::max(len, 1e-12), 0.0, 1.0);
    out.push_back({lerp(s[piece].p, s[piece + 1].p, u), mix(s[piece].w, s[piece + 1].w, u, false),
                   mix(s[piece].a, s[piece + 1].a, u, true)});
  }
  if (!closed) out.back() = s.back();
  return out;
}

// Weighted average over three sigma on each side, with sigma counted in samples rather than units;
// below 0.3, or with fewer than three points, the input comes back as it is.
std::vector<Point> gaussian_smooth_points(const std::vector<Point>& p, double sigma, bool closed) {
  const long n = long(p.size());
  if (sigma < 0.3 || n < 3) return p;
  const long r = long(std::ceil(3 * sigma));
  std::vector<double> w(std::size_t(2 * r + 1));
  double wsum = 0;
  for (long j = -r; j <= r; ++j) wsum += w[std::size_t(j + r)] = std::exp(-double(j * j) / (2 * sigma * sigma));
  // The point at any index: wrapped on a closed chain, reflected through the ends otherwise.
  auto at = [&](long i) -> Point {
    if (closed) return p[std::size_t(((i % n) + n) % n)];
    Point offset{0, 0};
    double sign = 1;
    // Point reflection maps index -1 to 2 * p[0] - p[1], so the pairs around an end average to the
    // end itself and it stays put. A kernel longer than the chain reflects repeatedly, up to 64
    // times.
    for (int guard = 0; guard < 64 && (i < 0 || i >= n); ++guard) {
      if (i < 0) {
        offset = offset + sign * 2 * p[0];
        sign = -sign;
        i = -i;
      } else {
        offset = offset + sign * 2 * p[std::size_t(n - 1)];
        sign = -sign;
        i = 2 * (n - 1) - i;
      }
    }
    i = std::clamp(i, 0L, n - 1);
    return offset + sign * p[std::size_t(i)];
  };
  std::vector<Point> out(p.size());
  for (long i = 0; i < n; ++i) {
    Point acc{0, 0};
    for (long j = -r; j <= r; ++j) acc = acc + w[std::size_t(j + r)] * at(i + j);
    out[std::size_t(i)] = acc / wsum;
  }
  return out;
}

// The fitting of one chain, with the tangent context of the whole chain.
struct ChainFit {
  const std::vector<Point>& q;  // the whole chain (closing duplicate included when closed)
  std::size_t count;            // points in the context: without the closing duplicate
  std::size_t window;
  bool closed;
  double tol;
  std::vector<Fitted> out;

  // Takes the direction from the whole chain, window samples to each side, so the two pieces
  // meeting at g receive the same tangent and join smoothly. The fallback reads part on both sides
  // of e, so e must be an inner index.
  Point split_tangent(std::size_t g, const std::vector<Point>& part, std::size_t e) const {
    const long N = long(count), k = long(window), gi = long(g);
    Point v;
    if (closed)
      v = q[std::size_t(((gi + k) % N + N) % N)] - q[std::size_t(((gi - k) % N + N) % N)];
    else
      v = q[std::size_t(std::min(gi + k, N - 1))] - q[std::size_t(std::max(gi - k, 0L))];
    if (length(v) > 1e-9) return v / length(v);
    return unit_or_zero(part[e + 1] - part[e - 1]);
  }

  static Cubic third_chord(const std::vector<Point>& p, Point t1, Point t2) {
    const double c = distance(p.back(), p.front());
    return {p.front(), p.front() + t1 * (c / 3), p.back() - t2 * (c / 3), p.back()};
  }

  static double polyline_distance(const std::vector<Point>& p, Point x) {
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      const Point a = p[i], d = p[i + 1] - a;
      const double len = length(d);
      double dist;
      if (len < 1e-6) {
        dist = distance(x, a);
      } else {
        const double u = std::clamp(dot(x - a, d) / (len * len), 0.0, 1.0);
        dist = distance(x, a + d * u);
      }
      best = std::min(best, dist);
    }
    return best;
  }

  // Appends the cubics for p in chain order, left piece before right, which the junctions rely on.
  // offset is the chain index of p[0], and depth bounds the splitting.
  void fit(std::vector<Point> p, std::size_t offset, Point t1, Point t2, int depth) {
    while (true) {
      const std::size_t n = p.size();
      if (n < 4) {
        out.push_back({third_chord(p, t1, t2), offset + n - 1});
        return;
      }
      std::size_t b = 1;
      double far = -1;
      for (std::size_t i = 1; i + 1 < n; ++i) {
        const double d = distance(p[i], p[0]);
        if (d >= far) {
          far = d;
          b = i;
        }
      }
      // When the ends lie closer than a quarter of the greatest distance from the start, the piece
      // nearly closes and is cut at that farthest point before any fit is tried. A closed chain
      // begins and ends on one point, so its distance here is 0.
      if (!(depth <= 13 && n >= 6 && distance(p.back(), p.front()) < far / 4)) break;
      // Clamping to [2, n - 3] leaves at least three points on each side: with n = 6, cutting at 2
      // gives 3 and 4.
      const std::size_t e = std::clamp<std::size_t>(b, 2, n - 3);
      const Point te = split_tangent(offset + e, p, e);
      fit(std::vector<Point>(p.begin(), p.begin() + std::ptrdiff_t(e) + 1), offset, t1, te, depth + 1);
      p.erase(p.begin(), p.begin() + std::ptrdiff_t(e));
      offset += e;
      t1 = te;
      ++depth;
    }
    const std::size_t n = p.size();
    Cubic c = fit_cubic_with_tangents(p, t1, t2);
    if (!finite(c.p1) || !finite(c.p2)) c = third_chord(p, t1, t2);
    double ep = 0;
    std::size_t bw = n / 2;
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const double d = distance(cubic_point(c, cubic_nearest_t(c, p[i])), p[i]);
      if (d > ep) {
        ep = d;
        bw = i;
      }
    }
    double ec = 0;
    // The reverse check catches a curve that bulges between samples it passes close to, with a
    // looser limit of 1.5 tol.
    for (int j = 1; j <= 15; ++j) ec = std::max(ec, polyline_distance(p, cubic_point(c, j / 16.0)));
    // Past depth 13 or below 6 points the cubic is accepted whatever its error, so the recursion
    // ends.
    if ((ep <= tol && ec <= 1.5 * tol) || depth > 13 || n < 6) {
      out.push_back({c, offset + n - 1});
      return;
    }
    // Cuts at the worst sample; when only the reverse check failed, no sample is to blame and the
    // middle serves.
    const std::size_t f = ep > tol ? std::clamp<std::size_t>(bw, 2, n - 3) : n / 2;
    const Point tf = split_tangent(offset + f, p, f);
    fit(std::vector<Point>(p.begin(), p.begin() + std::ptrdiff_t(f) + 1), offset, t1, tf, depth + 1);
    fit(std::vector<Point>(p.begin() + std::ptrdiff_t(f), p.end()), offset + f, tf, t2, depth + 1);
  }
};

struct ChainResult {
  std::vector<Fitted> segments;
  std::vector<FairSample> junctions;  // one per segment but the last
};

std::optional<ChainResult> fit_sample_chain(const Fairing& f, const std::vector<FairSample>& input,
                                            std::optional<Point> start_tangent,
                                            std::optional<Point> end_tangent, bool closed) {
  const double S = f.smoothing, W = f.resample_step;
  std::vector<FairSample> s = resample_chain(input, W, closed);
  if (S > 0 && s.size() >= 4) {
    // Looks ahead for narrow loops and spurs over max(8S, 40) units of outline: S = 12 and W = 0.5
    // allow 192 samples.
    std::size_t z = std::size_t(std::ceil(std::max(8 * S, 40.0) / W));
    if (z < 5) z = 4;
    bool removed = false;
    for (std::size_t i = 0; i + 3 < s.size(); ++i) {
      for (std::size_t w = std::min(i + z, s.size() - 1); w >= i + 3; --w) {
        if (distance(s[i].p, s[w].p) > 1.5 * W) continue;
        double path = 0, area2 = 0;
        for (std::size_t j = i; j < w; ++j) {
          path += distance(s[j].p, s[j + 1].p);
          area2 += cross(s[j].p, s[j + 1].p);
        }
        area2 += cross(s[w].p, s[i].p);
        // Erased only when the detour is longer than 4W yet encloses little: area2 is twice the
        // area, and dividing it by the path estimates the width. Rounder loops stay.
        if (!(path > 4 * W) || std::fabs(area2) / std::max(path, 1e-9) > std::max(W, 1.0)) continue;
        s.erase(s.begin() + std::ptrdiff_t(i) + 1, s.begin() + std::ptrdiff_t(w));
        removed = true;
        break;
      }
    }
    // Erasing leaves gaps, and sigma = S / W holds only for even spacing.
    if (removed) s = resample_chain(s, W, closed);
  }
  std::vector<Point> p;
  for (const FairSample& x : s) p.push_back(x.p);
  if (S > 0) {
    const double sigma = S / W;
    // Smoothing the residual and adding it back restores much of the shrinkage that a single pass
    // causes on curves.
    const std::vector<Point> g = gaussian_smooth_points(p, sigma, closed);
    std::vector<Point> diff(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) diff[i] = p[i] - g[i];
    const std::vector<Point> r = gaussian_smooth_points(diff, sigma, closed);
    for (std::size_t i = 0; i < p.size(); ++i) {
      Point e = g[i] + r[i] - p[i];
      if (!closed) {
        // Smoothstep fade toward the ends of an open run: no shift at the end node, half at S / 2,
        // full from S inward, so neighbouring runs still meet.
        const double d = W * double(std::min(i, p.size() - 1 - i));
        const double gg = std::clamp(d / std::max(S, 1e-9), 0.0, 1.0);
        e = e * (gg * gg * (3 - 2 * gg));
      }
      if (length(e) > 0.75 * S) e = e * (0.75 * S / length(e));
      p[i] = p[i] + e;
    }
  }
  const std::size_t count = p.size();
  if (closed && !p.empty()) p.push_back(p.front());
  if (p.size() < 2) return std::nullopt;
  const std::size_t last = p.size() - 1;
  const long k = long(f.window);
  Point t1, t2;
  if (start_tangent && length(*start_tangent) > 0.5) {
    t1 = *start_tangent;
  } else if (closed) {
    const long N = long(count);
    // The central difference across the seam serves as both start and end tangent when none is
    // given, so the loop closes smoothly.
    t1 = unit_or_zero(p[std::size_t(k % N)] - p[std::size_t((N - k % N) % N)]);
  } else {
    t1 = unit_or_zero(p[std::min<std::size_t>(std::size_t(k), last)] - p[0]);
  }
  if (end_tangent && length(*end_tangent) > 0.5)
    t2 = *end_tangent;
  else if (closed)
    t2 = t1;
  else
    t2 = unit_or_zero(p[last] - p[std::size_t(std::max(long(last) - k, 0L))]);
  if (!finite(t1) || !finite(t2)) return std::nullopt;
  ChainFit fit{p, closed ? count : p.size(), f.window, closed, f.tol, {}};
  fit.fit(p, 0, t1, t2, 0);
  ChainResult result;
  result.segments = std::move(fit.out);
  for (std::size_t i = 0; i + 1 < result.segments.size(); ++i) {
    const std::size_t e = result.segments[i].end;
    // Smoothing moved positions only, so w and a still come from the sample with the same index.
    const FairSample& src = s[e % s.size()];
    result.junctions.push_back({p[e], src.w, src.a});
  }
  return result;
}

EditPoint junction_point(const FairSample& j, const Cubic& before, const Cubic& after) {
  EditPoint e;
  set_pos(e.node, rounded(j.p));
  e.node.smooth = true;
  if (j.w) e.node.set_w(round_to(*j.w, 0.01));
  if (j.a) e.node.set_a(round_to(*j.a, 0.1));
  e.in_handle = rounded(before.p2);
  e.out_handle = rounded(after.p1);
  return e;
}

// Drops the handles of fitted segments that lie along their chord; chain
// node i is joined to node i+1 by segment i.
void straighten_flat_segments(std::vector<EditPoint>& nodes, const std::vector<Cubic>& segs,
                              bool closed) {
  const std::size_t n = nodes.size();
  for (std::size_t i = 0; i < segs.size(); ++i) {
    if (!closed && i + 1 >= n) break;
    const Cubic& c = segs[i];
    const Point d = c.p3 - c.p0;
    const double f = length(d);
    if (f < 1e-6) continue;
    auto flat = [&](Point h) {
      const double along = dot(h - c.p0, d) / f;
      return along >= -0.5 && along <= f + 0.5 && std::fabs(cross(d, h - c.p0)) / f <= 0.5;
    };
    // Both handles must be flat, because contour_from_points draws a cubic as soon as either side
    // has one.
    if (!flat(c.p1) || !flat(c.p2)) continue;
    nodes[i % n].out_handle.reset();
    nodes[(i + 1) % n].in_handle.reset();
  }
  // A node with lines on both sides has no handle to align, so its smooth flag is cleared.
  for (EditPoint& e : nodes)
    if (!e.in_handle && !e.out_handle && !e.node.cap() && !e.node.seam()) e.node.smooth = false;
}

std::vector<Point> flatten_path_points(const Path& path) {
  std::vector<Point> out;
  for (const geom::Polyline& line : geom::flatten_path(path, 0.25))
    out.insert(out.end(), line.points.begin(), line.points.end());
  return out;
}

}  // namespace

std::optional<std::vector<EditPoint>> fair_contour_run(const std::vector<EditPoint>& points,
                                                       bool closed, std::size_t s,
                                                       std::size_t m, double S, double T,
                                                       double A) {
  const std::size_t n = points.size();
  if (m == 0 || n < 2 || (!closed && m > n - 1) || (closed && m > n)) return std::nullopt;
  if (!closed && s + m > n - 1) return std::nullopt;
  const double tol = std::max(T, 0.25);
  // The scales follow from S and tol: S = 12 and T = 1 give a sample step of 0.5, a corner scale
  // of 12, a resample step of 0.5 and then a window of 12 samples, or 6 units to each side.
  Fairing f{points, closed, n, tol,
            std::min(std::clamp(S / 12, 0.25, 1.0), tol / 2),
            std::max(S, 2 * tol),
            std::cos(A * std::numbers::pi / 180),
            std::min(std::clamp(S / 6, 0.5, 2.0), std::max(tol / 2, 0.25)),
            0, S, {}};
  f.window = std::size_t(std::max(std::round(std::max(2 * tol, S) / f.resample_step / 2), 1.0));
  const std::size_t segments = closed ? n : n - 1;
  f.lengths.resize(n, 0.0);
  for (std::size_t i = 0; i < segments; ++i)
    f.lengths[i] = geom::segment_length(path_segment_of(f.segment(i)), 0.05);

  const bool whole = closed && m == n;
  // Offsets from s, ascending. A partial run starts at 1 because its end nodes are kept anyway; a
  // full loop tests offset 0 too.
  std::vector<std::size_t> corners;
  for (std::size_t j = whole ? 0 : 1; j < (whole ? m : m); ++j)
    if (f.is_corner((s + j) % n)) corners.push_back(j);
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());

  // With no corner to hold on to, the loop is fitted as a closed chain and even its first node may
  // shift.
  if (whole && corners.empty()) {
    const std::vector<FairSample> all = [&] {
      auto v = f.sample_run(0, n);
      v.pop_back();
      return v;
    }();
    const auto fit = fit_sample_chain(f, all, std::nullopt, std::nullopt, true);
    if (!fit) return std::nullopt;
    const auto& segs = fit->segments;
    std::vector<EditPoint> nodes;
    EditPoint first;
    set_pos(first.node, rounded(segs[0].c.p0));
    first.node.smooth = true;
    if (all.front().w) first.node.set_w(round_to(*all.front().w, 0.01));
    if (all.front().a) first.node.set_a(round_to(*all.front().a, 0.1));
    nodes.push_back(first);
    for (const FairSample& j : fit->junctions) {
      EditPoint e;
      set_pos(e.node, rounded(j.p));
      e.node.smooth = true;
      if (j.w) e.node.set_w(round_to(*j.w, 0.01));
      if (j.a) e.node.set_a(round_to(*j.a, 0.1));
      nodes.push_back(e);
    }
    std::vector<Cubic> cubics;
    for (std::size_t i = 0; i < segs.size(); ++i) {
      nodes[i % nodes.size()].out_handle = rounded(segs[i].c.p1);
      nodes[(i + 1) % nodes.size()].in_handle = rounded(segs[i].c.p2);
      cubics.push_back(segs[i].c);
    }
    straighten_flat_segments(nodes, cubics, true);
    return nodes;
  }

  // The runs, as (first node relative to `start`, segment count).
  std::size_t start = s;
  std::vector<std::size_t> bounds;
  if (whole) {
    // Starting at the first corner makes each run go from corner to corner. With corners 1 and 3
    // of 4 segments, shift is 1 and bounds become 0, 2, 4.
    const std::size_t shift = corners.front();
    start = (s + shift) % n;
    for (std::size_t c : corners) bounds.push_back(c - shift);
    bounds.push_back(m);
  } else {
    bounds.push_back(0);
    bounds.insert(bounds.end(), corners.begin(), corners.end());
    bounds.push_back(m);
  }
  std::vector<EditPoint> chain;
  std::vector<Cubic> cubics;
  for (std::size_t r = 0; r + 1 < bounds.size(); ++r) {
    const std::size_t from = (start + bounds[r]) % n, to = (start + bounds[r + 1]) % n;
    const std::size_t count = bounds[r + 1] - bounds[r];
    // Where a partial run ends at a smooth node, the untouched neighbouring segment dictates the
    // tangent, so the join stays smooth. Ends of an open contour have no such neighbour.
    std::optional<Point> t_start, t_end;
    if (!whole && r == 0 && points[from].node.smooth && (closed || from != 0))
      t_start = f.incoming(from);
    if (!whole && r + 2 == bounds.size() && points[to].node.smooth && (closed || to != n - 1))
      t_end = f.outgoing(to);
    const auto fit = fit_sample_chain(f, f.sample_run(from, count), t_start, t_end, false);
    if (!fit) return std::nullopt;
    const auto& segs = fit->segments;
    if (chain.empty()) chain.push_back(points[from]);
    chain.back().out_handle = rounded(segs.front().c.p1);
    for (std::size_t i = 0; i < fit->junctions.size(); ++i)
      chain.push_back(junction_point(fit->junctions[i], segs[i].c, segs[i + 1].c));
    // End nodes are copied whole, so they keep their position and other fields unrounded, and the
    // last one keeps the outgoing handle of the segment that follows.
    EditPoint end = points[to];
    end.in_handle = rounded(segs.back().c.p2);
    chain.push_back(end);
    for (const Fitted& x : segs) cubics.push_back(x.c);
  }
  if (whole) {
    // The last node repeats the starting corner; only its incoming handle is new, so that moves to
    // the front.
    const std::optional<Point> in = chain.back().in_handle;
    chain.pop_back();
    chain.front().in_handle = in;
    straighten_flat_segments(chain, cubics, true);
    return chain;
  }
  straighten_flat_segments(chain, cubics, false);
  std::vector<EditPoint> out;
  // The list now starts at node s. With n = 6, s = 4 and m = 3 the chain covers 4, 5, 0, 1, and
  // nodes 2 and 3 follow.
  if (closed) {
    out = chain;
    for (std::size_t k = s + m + 1; k < s + n; ++k) out.push_back(points[k % n]);
    return out;
  }
  out.assign(points.begin(), points.begin() + std::ptrdiff_t(s));
  out.insert(out.end(), chain.begin(), chain.end());
  out.insert(out.end(), points.begin() + std::ptrdiff_t(s + m + 1), points.end());
  return out;
}

double path_deviation(const Path& a, const Path& b) {
  const std::vector<Point> pa = flatten_path_points(a), pb = flatten_path_points(b);
  if (pa.size() < 2 || pb.size() < 2) return std::numeric_limits<double>::max();
  auto one_way = [](const std::vector<Point>& from, const std::vector<Point>& to) {
    double worst = 0;
    for (Point x : from) {
      double best = std::numeric_limits<double>::max();
      for (std::size_t i = 0; i + 1 < to.size(); ++i) {
        const Point d = to[i + 1] - to[i];
        const double l2 = dot(d, d);
        const double u = l2 < 1e-12 ? 0 : std::clamp(dot(x - to[i], d) / l2, 0.0, 1.0);
        best = std::min(best, distance(x, to[i] + d * u));
      }
      worst = std::max(worst, best);
    }
    return worst;
  };
  // Both directions are needed: a line from 0 to 5 lies wholly on one from 0 to 10, distance 0,
  // while the reverse gives 5.
  return std::max(one_way(pa, pb), one_way(pb, pa));
}

}  // namespace quillora
