#include "core/scan/vectorise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/model/outline.h"
#include "core/outline/path.h"
#include "core/outline/pencil.h"
#include "core/outline/point_ops.h"
#include "core/outline/precise_fit.h"
#include "core/scan/ink_segment.h"
#include "core/scan/scan_image.h"

namespace quillora {

using namespace point_ops;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

void append_closed(const Path& path, std::vector<Contour>& out) {
  for (Contour& c : contours_from_path(path)) {
    c.closed = true;
    out.push_back(std::move(c));
  }
}

void classic_engine(const std::vector<TracedPolygon>& traced, const VecParams& params, const MarkPlacement& place,
                    std::uint32_t pad, double upp, std::vector<Contour>& out) {
  const double accuracy = std::max(1.4 * upp * params.smooth, 2.0);
  const double angle = std::min(std::max(params.corner, 5.0), 170.0) * kRadiansPerDegree;
  for (const std::vector<Point>& poly : simplify_and_place_polygons(traced, params, place, pad)) {
    Path path;
    path.move_to(poly.front());
    for (std::size_t i = 1; i < poly.size(); ++i) path.line_to(poly[i]);
    path.close();
    std::optional<Path> fitted = simplify_path_caught(path, accuracy, angle);
    if (!fitted) std::fputs("vectorisation : ajustement impossible sur une silhouette, gardée sans lissage\n", stderr);
    append_closed(fitted ? *fitted : path, out);
  }
}

// The refit of a traced outline, in pixels. The outline is walked in steps
// of half a pixel; a corner is where it turns by more than the corner angle
// within a pixel on each side and hardly further within two (a small round
// counter or dot turns on and on, a corner turns once), and corners closer
// than a pixel and a half are one: the sharpest. Each corner stands where
// the straight runs beside it meet, within a pixel and a half. The runs
// between corners are smoothed over a pixel; their straight stretches stay
// lines, and the rest is fitted with tangent-continuous cubics within the
// tolerance, with a node at every extreme of x and y.
constexpr double kTracedStep = 0.5;

std::vector<Point> traced_samples(const Path& path) {
  std::vector<Point> out;
  const std::vector<geom::Polyline> lines = geom::flatten_path(path, 0.05);
  if (lines.empty() || lines[0].points.size() < 3) return out;
  std::vector<Point> q = lines[0].points;
  if (distance(q.front(), q.back()) < 1e-9) q.pop_back();
  q.push_back(q.front());
  double carry = 0;
  out.push_back(q[0]);
  for (std::size_t i = 1; i < q.size(); ++i) {
    const double len = distance(q[i - 1], q[i]);
    double at = kTracedStep - carry;
    while (at <= len) {
      out.push_back(lerp(q[i - 1], q[i], at / len));
      at += kTracedStep;
    }
    carry = len - (at - kTracedStep);
  }
  if (out.size() > 1 && distance(out.back(), out.front()) < 0.5 * kTracedStep) out.pop_back();
  return out;
}

double turn_between(Point a, Point b, Point c) {
  const Point u = b - a, v = c - b;
  return std::fabs(std::atan2(cross(u, v), dot(u, v)));
}

// Where the lines through a0–a1 and b0–b1 meet; none when they run parallel.
std::optional<Point> lines_meet(Point a0, Point a1, Point b0, Point b1) {
  const Point u = a1 - a0, v = b1 - b0;
  const double d = cross(u, v);
  if (std::fabs(d) < 1e-9 * length(u) * length(v)) return std::nullopt;
  return a0 + u * (cross(b0 - a0, v) / d);
}

// One cubic from p[0] to p.back() leaving along t0 and arriving along t1
// (unit directions of travel), its handle lengths fitted to the points by
// least squares over their parameters `u`, which are then improved by a
// Newton step; the largest distance of a point from it and where.
struct CubicFit {
  Point c1, c2;
  double error = 0;
  std::size_t worst = 0;
};

Point bezier_at(const std::array<Point, 4>& b, double t) {
  const double s = 1 - t;
  return b[0] * (s * s * s) + b[1] * (3 * s * s * t) + b[2] * (3 * s * t * t) + b[3] * (t * t * t);
}

CubicFit fit_cubic(const std::vector<Point>& p, Point t0, Point t1, std::vector<double>& u) {
  const Point a = p.front(), d = p.back();
  const double chord = distance(a, d);
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const double t = u[i], s = 1 - t;
    const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    const Point e1 = t0 * b1, e2 = t1 * (-b2);
    const Point rest = p[i] - (a * (b0 + b1) + d * (b2 + b3));
    c00 += dot(e1, e1), c01 += dot(e1, e2), c11 += dot(e2, e2);
    x0 += dot(e1, rest), x1 += dot(e2, rest);
  }
  const double det = c00 * c11 - c01 * c01;
  double l0 = chord / 3, l1 = chord / 3;
  if (std::fabs(det) > 1e-12) {
    const double m0 = (x0 * c11 - x1 * c01) / det, m1 = (c00 * x1 - c01 * x0) / det;
    if (m0 > 1e-3 * chord && m1 > 1e-3 * chord && m0 < chord && m1 < chord) l0 = m0, l1 = m1;
  }
  CubicFit f{a + t0 * l0, d - t1 * l1, 0, 0};
  const std::array<Point, 4> b{a, f.c1, f.c2, d};
  for (std::size_t i = 0; i < p.size(); ++i) {
    const double t = u[i], s = 1 - t;
    const Point q = bezier_at(b, t);
    const Point q1 = (b[1] - b[0]) * (3 * s * s) + (b[2] - b[1]) * (6 * s * t) + (b[3] - b[2]) * (3 * t * t);
    const Point q2 = (b[2] - b[1] * 2 + b[0]) * (6 * s) + (b[3] - b[2] * 2 + b[1]) * (6 * t);
    const double err = distance(q, p[i]);
    if (err > f.error) f.error = err, f.worst = i;
    const double den = dot(q1, q1) + dot(q - p[i], q2);
    if (i > 0 && i + 1 < p.size() && std::fabs(den) > 1e-12) u[i] = std::clamp(t - dot(q - p[i], q1) / den, 0.0, 1.0);
  }
  return f;
}

// The direction of travel through p[k], from the points about a pixel on
// either side.
Point travel_at(const std::vector<Point>& p, std::size_t k) {
  const std::size_t a = k >= 2 ? k - 2 : 0, b = std::min(k + 2, p.size() - 1);
  return unit_or_zero(p[b] - p[a]);
}

// The cubic a–c1–c2–d drawn into `out`, cut where it runs past both of its
// ends in x or y by more than three quarters of a pixel: a node stands at
// each such extreme, its handles level or upright, and no handle stands out
// beyond the ink. (A bowl's side with a straight stretch of edge at its
// extreme turns too little there to be cut before the fit, and one cubic
// from the bowl's top to a tail's foot can carry its handles pixels past
// the edge.)
void cubic_with_extremes(Point a, Point c1, Point c2, Point d, Path& out) {
  const geom::PathSegment cubic{PathVerb::Cubic, {a, c1, c2, d}};
  std::vector<double> cuts;
  for (double t : geom::segment_extrema(cubic)) {
    const Point p = geom::segment_point(cubic, t);
    const double past = std::max({std::min(a.x, d.x) - p.x, p.x - std::max(a.x, d.x), std::min(a.y, d.y) - p.y,
                                  p.y - std::max(a.y, d.y)});
    if (past > 0.75) cuts.push_back(t);
  }
  double from = 0;
  for (double t : cuts) {
    const geom::PathSegment piece = geom::segment_portion(cubic, from, t);
    out.cubic_to(piece.p[1], piece.p[2], piece.p[3]);
    from = t;
  }
  const geom::PathSegment last = geom::segment_portion(cubic, from, 1);
  out.cubic_to(last.p[1], last.p[2], d);
}

// The points fitted from p[0] to p.back() by tangent-continuous cubics within
// `tolerance`, split where the fit strays furthest; a line where they all
// lie within half the tolerance of their chord.
void fit_run(const std::vector<Point>& p, Point t0, Point t1, double tolerance, Path& out, int depth = 0) {
  const Point a = p.front(), d = p.back();
  const Point along = unit_or_zero(d - a);
  double off = 0;
  for (const Point& q : p) off = std::max(off, std::fabs(cross(q - a, along)));
  if (p.size() < 4 || along == Point{} || off <= 0.5 * tolerance) {
    out.line_to(d);
    return;
  }
  std::vector<double> u(p.size(), 0);
  double total = 0;
  for (std::size_t i = 1; i < p.size(); ++i) u[i] = total += distance(p[i - 1], p[i]);
  for (double& t : u) t /= total;
  CubicFit f;
  for (int pass = 0; pass < 4; ++pass) {
    f = fit_cubic(p, t0, t1, u);
    if (f.error <= tolerance) break;
  }
  if (f.error <= tolerance || depth > 10 || p.size() < 8) {
    cubic_with_extremes(a, f.c1, f.c2, d, out);
    return;
  }
  const std::size_t k = std::clamp<std::size_t>(f.worst, 3, p.size() - 4);
  const Point tm = travel_at(p, k);
  fit_run(std::vector<Point>(p.begin(), p.begin() + std::ptrdiff_t(k) + 1), t0, tm, tolerance, out, depth + 1);
  fit_run(std::vector<Point>(p.begin() + std::ptrdiff_t(k), p.end()), tm, t1, tolerance, out, depth + 1);
}

// The places of a run of points (or of a whole loop) where x or y turns, a
// node each with its handles level or upright: on points averaged over two
// pixels each way, so that the node of a flat stretch of the pixel edge
// stands in its middle, and only where the outline turns by a tenth of a
// pixel within five pixels on one side, and the same way on the other (an
// upright stem's edge wavers about its x without turning). Kept at least 1.5 pixels apart and from the
// run's ends. (index, direction of travel there).
std::vector<std::pair<std::size_t, Point>> run_extremes(const std::vector<Point>& p, bool loop) {
  const long n = long(p.size());
  auto at = [&](long i) { return loop ? p[std::size_t(((i % n) + n) % n)] : p[std::size_t(std::clamp(i, 0L, n - 1))]; };
  std::vector<Point> s(p.size());
  for (long i = 0; i < n; ++i) {
    Point sum{};
    for (long k = -4; k <= 4; ++k) sum = sum + at(i + k);
    s[std::size_t(i)] = sum / 9.0;
  }
  auto sm = [&](long i) { return loop ? s[std::size_t(((i % n) + n) % n)] : s[std::size_t(std::clamp(i, 0L, n - 1))]; };
  std::vector<std::pair<std::size_t, Point>> out;
  const long margin = loop ? 0 : 3;
  for (long i = margin; i < n - margin; ++i) {
    const Point d0 = sm(i) - sm(i - 1), d1 = sm(i + 1) - sm(i);
    for (int axis = 0; axis < 2; ++axis) {
      const double a0 = axis ? d0.y : d0.x, a1 = axis ? d1.y : d1.x;
      if (!(a0 * a1 < 0 || (a0 == 0 && a1 != 0))) continue;
      const double v = axis ? sm(i).y : sm(i).x;
      const double before = v - (axis ? sm(i - 10).y : sm(i - 10).x), after = v - (axis ? sm(i + 10).y : sm(i + 10).x);
      if (!(before * after > 0 && std::max(std::fabs(before), std::fabs(after)) >= 0.15 &&
            std::min(std::fabs(before), std::fabs(after)) >= 0.03))
        continue;
      if (!out.empty() && long(out.back().first) + 3 > i) continue;
      const Point way = sm(i + 2) - sm(i - 2);
      out.emplace_back(std::size_t(i), axis ? Point{way.x >= 0 ? 1.0 : -1.0, 0} : Point{0, way.y >= 0 ? 1.0 : -1.0});
    }
  }
  if (loop && out.size() > 1 && long(out.front().first) + n - long(out.back().first) < 3) out.pop_back();
  return out;
}

// The run from one corner to the next (ends included) as curves and lines:
// its straight stretches (ten pixels or more within a seventh of a pixel of
// a line) stay lines, the curves meeting them along them, and the curves
// between are cut at their extremes.
void fit_between_corners(const std::vector<Point>& run, double tolerance, Path& out) {
  const std::size_t m = run.size();
  auto leaving = [&](std::size_t from, std::size_t to) {
    std::size_t k = from + 1;
    while (k + 1 < to && distance(run[k], run[from]) < 1.5) ++k;
    return unit_or_zero(run[k] - run[from]);
  };
  auto arriving = [&](std::size_t from, std::size_t to) {
    std::size_t k = to - 1;
    while (k > from + 1 && distance(run[k], run[to]) < 1.5) --k;
    return unit_or_zero(run[to] - run[k]);
  };
  // Straight stretches, as (first, last) indices.
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  {
    std::vector<Point> kept;
    simplify_open_polyline(run, 0.15, kept);
    kept.push_back(run.back());
    std::size_t idx = 0;
    for (std::size_t k = 1; k < kept.size(); ++k) {
      std::size_t next = idx + 1;
      while (next < m && !(run[next] == kept[k])) ++next;
      if (next >= m) break;
      if (distance(run[idx], run[next]) >= 10) lines.emplace_back(idx, next);
      idx = next;
    }
  }
  struct Join {
    std::size_t at;
    std::optional<Point> way;  // none at a corner
  };
  std::vector<Join> joins{{0, std::nullopt}, {m - 1, std::nullopt}};
  for (const auto& [a, b] : lines) {
    const Point way = unit_or_zero(run[b] - run[a]);
    joins.push_back({a, a == 0 ? std::nullopt : std::optional<Point>(way)});
    joins.push_back({b, b == m - 1 ? std::nullopt : std::optional<Point>(way)});
  }
  for (const auto& [i, way] : run_extremes(run, false)) {
    bool free = true;
    for (const auto& [a, b] : lines) free = free && (i + 3 < a || i > b + 3);
    if (free) joins.push_back({i, way});
  }
  std::stable_sort(joins.begin(), joins.end(), [](const Join& x, const Join& y) { return x.at < y.at; });
  std::vector<Join> kept_joins;
  for (const Join& j : joins)
    if (kept_joins.empty() || j.at > kept_joins.back().at) kept_joins.push_back(j);
  for (std::size_t k = 0; k + 1 < kept_joins.size(); ++k) {
    const std::size_t a = kept_joins[k].at, b = kept_joins[k + 1].at;
    if (std::find(lines.begin(), lines.end(), std::make_pair(a, b)) != lines.end()) {
      out.line_to(run[b]);
      continue;
    }
    const Point t0 = kept_joins[k].way ? *kept_joins[k].way : leaving(a, b);
    const Point t1 = kept_joins[k + 1].way ? *kept_joins[k + 1].way : arriving(a, b);
    fit_run(std::vector<Point>(run.begin() + std::ptrdiff_t(a), run.begin() + std::ptrdiff_t(b) + 1), t0, t1,
            tolerance, out);
  }
}

std::optional<Path> refit_traced(const Path& traced, double tolerance, double corner) {
  const std::vector<Point> r = traced_samples(traced);
  const std::size_t n = r.size();
  if (n < 12) return std::nullopt;
  auto at = [&](long i) { return r[std::size_t(((i % long(n)) + long(n)) % long(n))]; };
  const long reach = 2, wide = 4, merge = 3;
  std::vector<double> turn(n, 0);
  std::vector<bool> sharp(n, false);
  for (long i = 0; i < long(n); ++i) {
    turn[i] = turn_between(at(i - reach), at(i), at(i + reach));
    sharp[i] = turn[i] > corner && turn[i] >= 0.7 * turn_between(at(i - wide), at(i), at(i + wide));
  }
  std::vector<long> corners;
  for (long i = 0; i < long(n); ++i) {
    if (!sharp[i]) continue;
    bool best = true;
    for (long k = -merge; k <= merge && best; ++k) {
      const std::size_t j = std::size_t(((i + k) % long(n) + long(n)) % long(n));
      if (k != 0 && sharp[j] && (turn[j] > turn[i] || (turn[j] == turn[i] && k < 0))) best = false;
    }
    if (best) corners.push_back(i);
  }
  // Samples from..to, ends excluded, averaged over a pixel without reaching
  // past a corner.
  auto smoothed = [&](long from, long to) {
    std::vector<Point> pts;
    for (long i = from + 1; i < to; ++i) {
      Point sum{};
      int count = 0;
      for (long k = -1; k <= 1; ++k) {
        if (!corners.empty() && (i + k <= from || i + k >= to)) continue;
        sum = sum + at(i + k);
        ++count;
      }
      pts.push_back(sum / double(count));
    }
    return pts;
  };
  Path out;
  if (corners.empty()) {
    // A round loop starts at one of its extremes and is cut at the others.
    std::vector<Point> loop = smoothed(-1, long(n));
    std::vector<std::pair<std::size_t, Point>> ext = run_extremes(loop, true);
    if (ext.size() < 2) return std::nullopt;
    const std::size_t first = ext[0].first;
    std::rotate(loop.begin(), loop.begin() + std::ptrdiff_t(first), loop.end());
    loop.push_back(loop.front());
    out.move_to(loop.front());
    for (auto& e : ext) e.first = (e.first + loop.size() - 1 - first) % (loop.size() - 1);
    ext.emplace_back(loop.size() - 1, ext[0].second);
    for (std::size_t k = 0; k + 1 < ext.size(); ++k) {
      const std::size_t a = ext[k].first, b = ext[k + 1].first;
      fit_run(std::vector<Point>(loop.begin() + std::ptrdiff_t(a), loop.begin() + std::ptrdiff_t(b) + 1), ext[k].second,
              ext[k + 1].second, tolerance, out);
    }
    out.close();
  } else {
    std::vector<Point> placed;
    for (long c : corners) {
      const Point p = at(c);
      const auto meet = lines_meet(at(c - 2 * reach), at(c - reach), at(c + reach), at(c + 2 * reach));
      placed.push_back(meet && distance(*meet, p) <= 1.5 ? *meet : p);
    }
    out.move_to(placed[0]);
    for (std::size_t k = 0; k < corners.size(); ++k) {
      const long a = corners[k];
      const long b = k + 1 < corners.size() ? corners[k + 1] : corners[0] + long(n);
      const Point pa = placed[k], pb = placed[(k + 1) % corners.size()];
      std::vector<Point> run{pa};
      for (const Point& p : smoothed(a, b))
        if (distance(p, pa) > 0.75 && distance(p, pb) > 0.75) run.push_back(p);
      run.push_back(pb);
      fit_between_corners(run, tolerance, out);
    }
    // The last piece ends on the first corner, where the contour closes.
    out.close();
  }
  if (!geom::path_is_finite(out)) return std::nullopt;
  return out;
}

// The straight pieces of a refitted outline set on the pixel edges they
// follow. A stem whose edge steps out by a pixel for a few rows (where a
// bracket or a tail leaves it) is traced as one line halfway across the
// step, half a pixel off the edge along most of its length, which costs a
// thin stroke a good share of its width. Each line of 10 pixels or more
// moves across itself to the mean offset of the traced boundary running
// along its middle (pieces running its way, within 0.8 pixel of it), when
// that is a quarter of a pixel or more, by no more than three quarters of
// one; its end nodes move with it, and the handles beside them, so the
// curves keep their tangents.
void settle_lines_on_edges(Path& path, const TracedPolygon& poly) {
  struct Piece {
    Point at, way;
  };
  std::vector<Piece> edge;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point a = poly[i], b = poly[(i + 1) % poly.size()];
    const double len = distance(a, b);
    if (len < 1e-9) continue;
    const int steps = std::max(1, int(std::ceil(len / 0.5)));
    for (int k = 0; k < steps; ++k) edge.push_back({lerp(a, b, (k + 0.5) / steps), (b - a) / len});
  }
  auto end_of = [](PathElement& e) -> Point& { return e.pt(verb_point_count(e.verb) - 1); };
  std::vector<PathElement>& el = path.elements;
  for (std::size_t s = 0; s < el.size();) {
    if (el[s].verb != PathVerb::Move) {
      ++s;
      continue;
    }
    std::size_t e = s + 1;
    while (e < el.size() && el[e].verb != PathVerb::Move && el[e].verb != PathVerb::Close) ++e;
    // The shift of each node: the end of element s + k.
    std::vector<Point> shift(e - s, Point{});
    for (std::size_t j = s + 1; j < e; ++j) {
      if (el[j].verb != PathVerb::Line) continue;
      const Point a = end_of(el[j - 1]), b = el[j].p1;
      const double len = distance(a, b);
      if (len < 10) continue;
      const Point u = (b - a) / len, n{-u.y, u.x};
      double sum = 0;
      std::size_t count = 0;
      for (const Piece& q : edge) {
        const double t = dot(q.at - a, u) / len, off = dot(q.at - a, n);
        if (t < 0.15 || t > 0.85 || std::fabs(off) >= 0.8 || dot(q.way, u) < 0.9) continue;
        sum += off, ++count;
      }
      if (double(count) < 0.5 * len) continue;
      const double o = std::clamp(sum / double(count), -0.75, 0.75);
      if (std::fabs(o) < 0.25) continue;
      shift[j - 1 - s] = shift[j - 1 - s] + n * o;
      shift[j - s] = shift[j - s] + n * o;
    }
    // A closed loop's last node is its first.
    if (e - s > 1 && distance(end_of(el[e - 1]), el[s].p1) < 1e-9) {
      const Point both = shift.front() + shift.back();
      shift.front() = shift.back() = both;
    }
    for (std::size_t j = s; j < e; ++j) {
      const Point d = shift[j - s];
      if (d == Point{}) continue;
      end_of(el[j]) = end_of(el[j]) + d;
      if (el[j].verb == PathVerb::Cubic) el[j].p2 = el[j].p2 + d;
      if (j + 1 < e && el[j + 1].verb == PathVerb::Cubic) el[j + 1].p1 = el[j + 1].p1 + d;
    }
    s = e;
  }
}

void precise_engine(const std::vector<TracedPolygon>& traced, const VecParams& params, const MarkPlacement& place,
                    std::uint32_t pad, double upp, std::vector<Contour>& out) {
  const double setting = params.corner > 0 ? params.corner : 33.0;
  const double alpha = std::min(setting / 33, 4.0 / 3.0);
  // Settings of 0 or less are the clean ones the specimen window starts with
  // (smoothing 1.1, corners 33°). The tolerance is in pixels: the threshold
  // moves an edge by up to half a pixel.
  const double tolerance = 0.3 + 0.15 * (params.smooth > 0 ? params.smooth : 1.1);
  const double corner = std::clamp(setting, 10.0, 90.0) * kRadiansPerDegree;
  const double straight = std::max(0.35 * upp, 0.5);
  // An outline too thin for the smooth fit but long (a dash one or two
  // pixels thick has no polygon of three vertices) is traced by the classic
  // engine rather than lost; a speck that small is dropped, as before. A
  // small hole that the cleaning kept is kept too (the eye of an e, a loop
  // of a script capital at 150 dpi, two or three pixels across): the glyph
  // would lose a counter printed on the paper. Holes turn the other way
  // from the mark's outer boundary, its largest loop.
  auto signed_area = [](const TracedPolygon& poly) {
    double a = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) a += cross(poly[i], poly[(i + 1) % poly.size()]);
    return a / 2;
  };
  double outer = 0;
  for (const TracedPolygon& poly : traced)
    if (const double a = signed_area(poly); std::fabs(a) > std::fabs(outer)) outer = a;
  std::vector<TracedPolygon> unfitted;
  for (const TracedPolygon& poly : traced) {
    std::optional<Path> fit = precise_fit_driver(poly, alpha, 60 * kRadiansPerDegree);
    if (!fit) {
      if (!poly.empty()) {
        double x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
        for (const Point& p : poly) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        const bool hole = signed_area(poly) * outer < 0;
        if (std::max(x1 - x0, y1 - y0) >= (hole ? 2 : 6)) unfitted.push_back(poly);
      }
      continue;
    }
    // A loop too small to refit (a speck, a dot of a few pixels) keeps the
    // precise fit.
    std::optional<Path> refit = refit_traced(*fit, tolerance, corner);
    Path path = refit ? std::move(*refit) : std::move(*fit);
    if (refit) settle_lines_on_edges(path, poly);
    // A loop of a few pixels across (a dot, a period, a small counter) is
    // held within the box of the pixels it traces: fitted, a dot three or
    // four pixels across becomes a triangle whose corners stand half a pixel
    // or more beyond its ink, which widens the i or the colon of a light
    // face at a low resolution by a fifth.
    if (!poly.empty()) {
      double x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
      for (const Point& p : poly) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      if (std::max(x1 - x0, y1 - y0) <= 6)
        for (PathElement& e : path.elements)
          for (int i = 0; i < verb_point_count(e.verb); ++i)
            e.pt(i) = {std::clamp(e.pt(i).x, x0, x1), std::clamp(e.pt(i).y, y0, y1)};
    }
    for (PathElement& e : path.elements)
      for (int i = 0; i < verb_point_count(e.verb); ++i) e.pt(i) = place({e.pt(i).x - pad, e.pt(i).y - pad});
    flat_cubics_to_lines(path, straight);
    append_closed(path, out);
  }
  if (!unfitted.empty()) classic_engine(unfitted, params, place, pad, upp, out);
}

}  // namespace

void flat_cubics_to_lines(Path& path, double limit) {
  Point current, start;
  for (PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
        current = start = e.p1;
        break;
      case PathVerb::Close:
        current = start;
        break;
      case PathVerb::Cubic: {
        const Point v = e.p3 - current;
        const double n = length(v);
        auto near_chord = [&](Point c) {
          const double t = dot(c - current, v) / (n * n);
          return t >= -0.02 && t <= 1.02 && std::abs(cross(c - current, v)) / n <= limit;
        };
        if (n >= 1e-9 && near_chord(e.p1) && near_chord(e.p2)) e = {PathVerb::Line, e.p3, {}, {}};
        current = e.end();
        break;
      }
      default:
        current = e.end();
        break;
    }
  }
}

std::vector<Contour> vectorise_marks(const InkMark& mark, const VecParams& params, const MarkPlacement& place,
                                     double upp) {
  const PreparedMark prepared = prepare_mark_bitmap(mark, params);
  const std::vector<TracedPolygon> traced = trace_outlines(prepared);
  std::vector<Contour> out;
  if (params.engine != VectorizeEngine::Precise)
    classic_engine(traced, params, place, prepared.pad, upp, out);
  else
    precise_engine(traced, params, place, prepared.pad, upp, out);
  drop_degenerate_scan_contours(out);
  straighten_lines(out, params.straighten);
  return out;
}

std::vector<Contour> background_vectorise(const ScanImage& image, bool manual_threshold, std::uint8_t threshold,
                                          bool light_ink, const VecParams& params) {
  std::optional<GreyImage> grey = decode_scan_image(image);
  if (!grey) return {};
  GreyScan scan{std::move(grey->pixels), grey->width, grey->height, light_ink};
  const std::uint8_t ink_threshold = manual_threshold ? threshold : otsu_threshold(scan);
  std::vector<Contour> out;
  for (const InkMark& mark : segment_marks(scan, ink_threshold)) {
    // Pixels relative to the mark's box, y down, to font units, y up.
    const double left = mark.x0, top = mark.y0;
    auto place = [&image, left, top](Point p) {
      return Point{image.x + (left + p.x) * image.scale, image.y - (top + p.y) * image.scale};
    };
    for (Contour& c : vectorise_marks(mark, params, place, image.scale)) out.push_back(std::move(c));
  }
  return out;
}

void drop_degenerate_scan_contours(std::vector<Contour>& contours) {
  std::erase_if(contours, [](const Contour& c) {
    const auto on_curve = std::count_if(c.nodes.begin(), c.nodes.end(),
                                        [](const Node& n) { return is_on_curve(n.kind); });
    return on_curve < 2 || !(std::abs(contour_area(c)) > 1);
  });
}

void straighten_lines(std::vector<Contour>& contours, double degrees) {
  if (!(degrees > 0)) return;
  const double h = degrees * kRadiansPerDegree;
  const double pi = std::acos(-1.0);
  for (Contour& c : contours) {
    for (const Segment& s : contour_segments(c)) {
      if (s.kind != SegmentKind::Line) continue;
      const double dx = s.p1.x - s.start.x, dy = s.p1.y - s.start.y;
      if (std::hypot(dx, dy) < 1e-6) continue;
      const double theta = std::abs(std::atan2(dy, dx));
      Node& a = c.nodes[s.start_index];
      Node& b = c.nodes[s.end_index];
      if (theta < h || pi - theta < h) {
        a.y = b.y = std::round((s.start.y + s.p1.y) / 2);
      } else if (std::abs(theta - pi / 2) < h) {
        a.x = b.x = std::round((s.start.x + s.p1.x) / 2);
      }
    }
  }
}

}  // namespace quillora
