#include "core/outline/curve_fit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "core/outline/path.h"
#include "core/outline/point_ops.h"

namespace quillora::geom {

using namespace point_ops;

namespace {

// The cooperative deadline of a fit and whether it was reached; the fit then
// stops splitting and merging.
struct FitDeadline {
  std::chrono::steady_clock::time_point at;
  bool reached = false;
  bool passed() {
    if (!reached && std::chrono::steady_clock::now() >= at) reached = true;
    return reached;
  }
};

bool deadline_passed(FitDeadline* deadline) { return deadline && deadline->passed(); }

struct Bezier {
  Point p0, p1, p2, p3;
};

// A cubic in power form, B(t) = ((a·t + b)·t + c)·t + d: its point and
// derivatives by Horner's rule, a few multiplications each, for the loops
// that evaluate every sample's parameter.
struct CubicPoly {
  Point a, b, c, d;
  explicit CubicPoly(const Bezier& z)
      : a{-z.p0.x + 3 * (z.p1.x - z.p2.x) + z.p3.x, -z.p0.y + 3 * (z.p1.y - z.p2.y) + z.p3.y},
        b{3 * (z.p0.x - 2 * z.p1.x + z.p2.x), 3 * (z.p0.y - 2 * z.p1.y + z.p2.y)},
        c{3 * (z.p1.x - z.p0.x), 3 * (z.p1.y - z.p0.y)},
        d(z.p0) {}
  Point at(double t) const {
    return {((a.x * t + b.x) * t + c.x) * t + d.x, ((a.y * t + b.y) * t + c.y) * t + d.y};
  }
  Point d1(double t) const {
    return {(3 * a.x * t + 2 * b.x) * t + c.x, (3 * a.y * t + 2 * b.y) * t + c.y};
  }
  Point d2(double t) const { return {6 * a.x * t + 2 * b.x, 6 * a.y * t + 2 * b.y}; }
};

// Where samples run one way along x (or y), a cubic that turns back in that
// coordinate has a turning point the samples do not. It cannot while its
// control points follow one another along that coordinate, an order that
// rounding them all keeps; shortening both handles by one factor restores
// it.
Bezier without_false_turns(const Bezier& c, const std::vector<Point>& pts, std::size_t first,
                           std::size_t last) {
  double scale = 1;
  for (int axis = 0; axis < 2; ++axis) {
    auto k = [&](Point p) { return axis == 0 ? p.x : p.y; };
    const double d = k(c.p3) - k(c.p0);
    if (d == 0) continue;
    bool monotone = true;
    for (std::size_t i = first; i < last && monotone; ++i) monotone = (k(pts[i + 1]) - k(pts[i])) * d >= 0;
    if (!monotone) continue;
    const double a = (k(c.p1) - k(c.p0)) / d, b = (k(c.p3) - k(c.p2)) / d;  // relative to d
    if (a < 0 || b < 0) continue;  // a handle pointing back: shortening cannot help
    if (a + b > 1) scale = std::min(scale, 1 / (a + b));
  }
  if (scale == 1) return c;
  return {c.p0, c.p0 + scale * (c.p1 - c.p0), c.p3 + scale * (c.p2 - c.p3), c.p3};
}

// One fitting job: the samples of a run and the tolerance.
struct Fitter {
  const std::vector<Point>& pts;
  const std::vector<bool>& vertex;  // which samples are polyline vertices
  double accuracy;
  FitLevel level;
  std::vector<Bezier> out;
  // The source's own unit tangents at the samples, when the samples come
  // from a parametric source rather than a polyline.
  const std::vector<Point>* tangents = nullptr;
  FitDeadline* deadline = nullptr;  // none: the fit runs to its end

  // The polyline vertex strictly inside (first, last) nearest to sample i,
  // or 0 when there is none: the polyline turns only at its vertices.
  std::size_t nearest_vertex(std::size_t i, std::size_t first, std::size_t last) const {
    for (std::size_t d = 0; d < last - first; ++d) {
      if (i >= first + 1 + d && vertex[i - d]) return i - d;
      if (i + d + 1 <= last && vertex[i + d]) return i + d;
    }
    return 0;
  }

  // Unit tangent at sample i estimated over a few samples on both sides; a
  // coordinate in which the samples on the two sides do not go the same way
  // is level there.
  Point tangent_at(std::size_t i) const {
    if (tangents) return (*tangents)[i];
    const std::size_t k = 3;
    const std::size_t a = i >= k ? i - k : 0, b = std::min(i + k, pts.size() - 1);
    const Point in = pts[i] - pts[i > 0 ? i - 1 : 0];
    const Point out = pts[std::min(i + 1, pts.size() - 1)] - pts[i];
    Point t = pts[b] - pts[a];
    if (!(in.x * out.x > 0)) t.x = 0;
    if (!(in.y * out.y > 0)) t.y = 0;
    t = unit_or_zero(t);
    if (t == Point{}) t = unit_or_zero(pts[b] - pts[a]);
    return t;
  }

  // The least-squares handle lengths for fixed parameters; the chord third
  // where they come out unusable.
  Bezier solve(std::size_t first, std::size_t last, const std::vector<double>& u, Point t1,
               Point t2) const {
    const Point p0 = pts[first], p3 = pts[last];
    // The sums of the normal equations with the tangents taken out of the
    // loop: c11 = |t1|²·Σb1², c12 = −(t1·t2)·Σb1·b2, c22 = |t2|²·Σb2²,
    // x1 = t1·Σb1·r, x2 = −t2·Σb2·r.
    double s11 = 0, s12 = 0, s22 = 0;
    Point r1{}, r2{};
    for (std::size_t i = first; i <= last; ++i) {
      const double t = u[i - first], s = 1 - t;
      const double b1 = 3 * s * s * t, b2 = 3 * s * t * t;
      const Point r = pts[i] - ((s * s * s + b1) * p0 + (b2 + t * t * t) * p3);
      s11 += b1 * b1;
      s12 += b1 * b2;
      s22 += b2 * b2;
      r1 = r1 + b1 * r;
      r2 = r2 + b2 * r;
    }
    const double c11 = dot(t1, t1) * s11, c12 = -dot(t1, t2) * s12, c22 = dot(t2, t2) * s22;
    const double x1 = dot(t1, r1), x2 = -dot(t2, r2);
    const double chord = distance(p0, p3);
    const double det = c11 * c22 - c12 * c12;
    double l1 = chord / 3, l2 = chord / 3;
    if (std::fabs(det) > 1e-12) {
      const double a1 = (c22 * x1 - c12 * x2) / det, a2 = (c11 * x2 - c12 * x1) / det;
      // Handles far longer than the chord mean a loop; negative ones a wrong turn.
      if (a1 > 1e-3 * chord && a2 > 1e-3 * chord && a1 < 3 * chord && a2 < 3 * chord) {
        l1 = a1;
        l2 = a2;
      }
    }
    return {p0, p0 + l1 * t1, p3 - l2 * t2, p3};
  }

  // Largest distance of a sample to its parameter's point, and where. The
  // loop compares squared distances: one square root at the end, not one
  // per sample.
  double error(const Bezier& c, std::size_t first, std::size_t last, const std::vector<double>& u,
               std::size_t& worst) const {
    const CubicPoly poly(c);
    double e2 = 0;
    worst = (first + last) / 2;
    for (std::size_t i = first + 1; i < last; ++i) {
      const Point d = poly.at(u[i - first]) - pts[i];
      const double d2 = dot(d, d);
      if (d2 > e2) {
        e2 = d2;
        worst = i;
      }
    }
    return std::sqrt(e2);
  }

  // Chord-length parameters of samples first … last.
  std::vector<double> chord_parameters(std::size_t first, std::size_t last) const {
    const std::size_t n = last - first + 1;
    std::vector<double> u(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
      const Point d = pts[first + i] - pts[first + i - 1];
      u[i] = u[i - 1] + std::sqrt(dot(d, d));
    }
    const double total = u[n - 1];
    for (double& v : u) v = total > 0 ? v / total : 0;
    return u;
  }

  // One Newton step of every inner sample's parameter toward its nearest
  // point on the cubic.
  void newton_step(const Bezier& c, std::size_t first, std::vector<double>& u) const {
    const CubicPoly poly(c);
    for (std::size_t i = 1; i + 1 < u.size(); ++i) {
      const Point q = poly.at(u[i]) - pts[first + i];
      const Point d1 = poly.d1(u[i]), d2 = poly.d2(u[i]);
      const double den = dot(d1, d1) + dot(q, d2);
      if (std::fabs(den) > 1e-12) u[i] = std::clamp(u[i] - dot(q, d1) / den, 0.0, 1.0);
    }
  }

  // One cubic for samples first … last, with its error; `worst` the sample
  // farthest from it.
  Bezier fit_one(std::size_t first, std::size_t last, Point t1, Point t2, double& err,
                 std::size_t& worst) const {
    // Chord-length parameters are a poor start for a round piece (the passes
    // below then crawl along a valley); where the end directions meet in
    // front, the parameters of the round arc they describe serve better.
    Bezier best;
    err = 1e300;
    // The least-squares cubic for parameters u, kept when it is the best yet.
    auto consider = [&](const std::vector<double>& u) {
      const Bezier c = solve(first, last, u, t1, t2);
      std::size_t w = 0;
      const double e = error(c, first, last, u, w);
      const bool better = e < err;
      if (better) {
        err = e;
        best = c;
        worst = w;
      }
      return std::pair{c, better};
    };
    std::vector<double> u = chord_parameters(first, last);
    Bezier c = consider(u).first;
    const Point p0 = pts[first], p3 = pts[last];
    const double den = cross(t1, t2);
    if (err > accuracy && std::fabs(den) > 1e-9) {
      const double s = cross(p3 - p0, t2) / den, r = cross(t1, p3 - p0) / den;
      if (s > 0 && r > 0) {
        std::vector<double> v = projected({p0, p0 + 0.5523 * s * t1, p3 - 0.5523 * r * t2, p3},
                                          first, last);
        const auto [arc, better] = consider(v);
        if (better) {
          c = arc;
          u = std::move(v);
        }
      }
    }
    const int rounds = level == FitLevel::Optimising ? 12 : 6;
    double before = err;
    for (int round = 1; round <= rounds && err > accuracy; ++round) {
      newton_step(c, first, u);
      c = consider(u).first;
      // Most pieces that miss the accuracy miss it by far and creep toward it:
      // when even twice the last round's gain in every round left would not
      // reach it, the piece is given up (and split) now rather than after
      // every round.
      const int left = rounds - round;
      if (round >= 2 && err > 1.1 * accuracy && err - 2 * left * (before - err) > accuracy) break;
      before = err;
    }
    return best;
  }

  // The parameter of every sample's nearest point on the cubic: the nearest
  // of a coarse table, then Newton steps. Samples follow one another along
  // the curve, so each starts from where the one before it ended and walks
  // the table downhill; only a sample left farther from the table than its
  // widest step (where the walk may have stopped in the wrong valley) is
  // compared with the whole table.
  std::vector<double> projected(const Bezier& c, std::size_t first, std::size_t last) const {
    constexpr int kSteps = 32;
    const CubicPoly poly(c);
    Point table[kSteps + 1];
    for (int k = 0; k <= kSteps; ++k) table[k] = poly.at(double(k) / kSteps);
    double widest = 0;
    for (int k = 0; k < kSteps; ++k) {
      const Point d = table[k + 1] - table[k];
      widest = std::max(widest, dot(d, d));
    }
    std::vector<double> u(last - first + 1, 0.0);
    int best = 0;
    for (std::size_t i = first; i <= last; ++i) {
      auto dd = [&](int k) {
        const Point d = table[k] - pts[i];
        return dot(d, d);
      };
      double best_d = dd(best);
      for (bool moved = true; moved;) {
        moved = false;
        for (const int k : {best - 1, best + 1})
          if (k >= 0 && k <= kSteps && dd(k) < best_d) {
            best_d = dd(k);
            best = k;
            moved = true;
          }
      }
      if (i == first || best_d > widest) {
        for (int k = 0; k <= kSteps; ++k)
          if (dd(k) < best_d) {
            best_d = dd(k);
            best = k;
          }
      }
      u[i - first] = double(best) / kSteps;
    }
    u.back() = 1;
    for (int round = 0; round < 3; ++round) newton_step(c, first, u);
    return u;
  }


  // fit_one without turning points the samples do not have, with the error
  // measured again when that changed the cubic.
  Bezier fit_checked(std::size_t first, std::size_t last, Point t1, Point t2, double& err,
                     std::size_t& worst) const {
    const Bezier c = fit_one(first, last, t1, t2, err, worst);
    const Bezier m = without_false_turns(c, pts, first, last);
    if (m.p1 == c.p1 && m.p2 == c.p2) return c;
    err = distance_to(m, first, last, worst);
    return m;
  }

  // Largest distance of a sample to the cubic, and where.
  double distance_to(const Bezier& c, std::size_t first, std::size_t last,
                     std::size_t& worst) const {
    return error(c, first, last, projected(c, first, last), worst);
  }

  void fit(std::size_t first, std::size_t last, Point t1, Point t2, int depth) {
    const std::size_t n = last - first + 1;
    const double chord = distance(pts[first], pts[last]);
    if (n < 4) {
      out.push_back(without_false_turns(
          {pts[first], pts[first] + chord / 3 * t1, pts[last] - chord / 3 * t2, pts[last]}, pts,
          first, last));
      return;
    }
    double err = 0;
    std::size_t worst = 0;
    const Bezier c = fit_checked(first, last, t1, t2, err, worst);
    if (err <= accuracy || depth > 40 || deadline_passed(deadline)) {
      out.push_back(c);
      return;
    }
    std::size_t split = nearest_vertex(std::clamp(worst, first + 1, last - 1), first, last);
    if (split == 0) {
      // One straight edge: a node inside it would split the line, unless the
      // end directions leave no other way.
      const Bezier third = without_false_turns(
          {pts[first], pts[first] + chord / 3 * t1, pts[last] - chord / 3 * t2, pts[last]}, pts,
          first, last);
      std::size_t w = 0;
      if (distance_to(third, first, last, w) <= accuracy) {
        out.push_back(third);
        return;
      }
      split = std::clamp(worst, first + 1, last - 1);
    }
    Point ts = tangent_at(split);
    // A side that is one straight edge nearly along ts will come out as a
    // line; the other side then meets it along the edge.
    const double flat = std::min(accuracy / 2, 1.0);
    for (const auto [a, b] : {std::pair{first, split}, std::pair{split, last}}) {
      if (nearest_vertex(a + 1, a, b) != 0) continue;
      const Point e = unit_or_zero(pts[b] - pts[a]);
      if (distance(pts[a], pts[b]) / 3 * std::fabs(cross(ts, e)) <= flat) ts = e;
    }
    fit(first, split, t1, ts, depth + 1);
    fit(split, last, ts, t2, depth + 1);
  }
};

// The samples a run's fitting works on: its vertices and points on its edges
// no farther apart than `step`.
std::vector<Point> densify(const std::vector<Point>& run, double step, std::vector<bool>& vertex) {
  std::vector<Point> out{run.front()};
  vertex.assign(1, true);
  for (std::size_t i = 1; i < run.size(); ++i) {
    const double len = distance(run[i - 1], run[i]);
    const int pieces = std::max(1, int(std::min(std::ceil(len / step), 4096.0)));
    for (int k = 1; k <= pieces; ++k) {
      out.push_back(lerp(run[i - 1], run[i], double(k) / pieces));
      vertex.push_back(k == pieces);
    }
  }
  return out;
}

// Appends the cubics to the path; a cubic whose handles stay close to its
// chord is drawn as the line it nearly is.
void emit_cubics(const std::vector<Bezier>& cubics, double accuracy, Path& path) {
  const double flat = std::min(accuracy / 2, 1.0);
  for (const Bezier& c : cubics) {
    const Point d = c.p3 - c.p0;
    const double len = length(d);
    const bool straight = len > 1e-9 && std::fabs(cross(d, c.p1 - c.p0)) / len <= flat &&
                          std::fabs(cross(d, c.p2 - c.p0)) / len <= flat &&
                          dot(c.p1 - c.p0, d) >= 0 && dot(c.p3 - c.p2, d) >= 0;
    if (straight)
      path.line_to(c.p3);
    else
      path.cubic_to(c.p1, c.p2, c.p3);
  }
}

// Refits neighbouring cubics (which meet at samples) as one wherever that
// still keeps within the accuracy: the optimising level's fewest cubics.
void merge_neighbours(Fitter& f, const std::vector<Point>& samples) {
  std::vector<std::size_t> ends;  // sample index where each cubic ends
  {
    std::size_t s = 0;
    for (const Bezier& c : f.out) {
      while (s < samples.size() && !(samples[s] == c.p3)) ++s;
      ends.push_back(s);
    }
  }
  // failed[i]: cubics i and i + 1 did not merge and neither has changed
  // since, so fitting them again would only fail again.
  std::vector<char> failed(f.out.size(), 0);
  bool merged = true;
  while (merged && f.out.size() > 1 && ends.back() == samples.size() - 1 && !deadline_passed(f.deadline)) {
    merged = false;
    for (std::size_t i = 0; i + 1 < f.out.size(); ++i) {
      if (failed[i]) continue;
      const std::size_t first = i == 0 ? 0 : ends[i - 1], last = ends[i + 1];
      const Point a = unit_or_zero(f.out[i].p1 - f.out[i].p0);
      const Point b = unit_or_zero(f.out[i + 1].p3 - f.out[i + 1].p2);
      if (a == Point{} || b == Point{}) {
        failed[i] = 1;
        continue;
      }
      double err = 0;
      std::size_t worst = 0;
      const Bezier c = f.fit_checked(first, last, a, b, err, worst);
      if (err > f.accuracy) {
        failed[i] = 1;
        continue;
      }
      f.out[i] = c;
      f.out.erase(f.out.begin() + std::ptrdiff_t(i + 1));
      ends.erase(ends.begin() + std::ptrdiff_t(i));
      failed.erase(failed.begin() + std::ptrdiff_t(i + 1));
      failed[i] = 0;
      if (i > 0) failed[i - 1] = 0;
      merged = true;
    }
  }
}

// Fits the vertices of one piece between two joins into `path`, leaving its
// first vertex along t1 and arriving at its last along t2 (unit vectors).
void fit_piece(const std::vector<Point>& run, Point t1, Point t2, double accuracy,
               FitLevel level, FitDeadline* deadline, Path& path) {
  if (run.size() == 2) {
    // A lone edge between two joins: the arc its end directions describe.
    const double third = distance(run[0], run[1]) / 3;
    emit_cubics({without_false_turns({run[0], run[0] + third * t1, run[1] - third * t2, run[1]},
                                     run, 0, 1)},
                accuracy, path);
    return;
  }
  std::vector<bool> vertex;
  const std::vector<Point> samples = densify(run, std::max(accuracy / 2, 0.05), vertex);
  Fitter f{samples, vertex, accuracy, level, {}, nullptr, deadline};
  f.fit(0, samples.size() - 1, t1, t2, 0);
  if (level == FitLevel::Optimising) merge_neighbours(f, samples);
  emit_cubics(f.out, accuracy, path);
}

// Where the fitted outline must have a node, and its direction there. The
// fitting joins its pieces at corners, at both ends of straight stretches
// and at the turning points of x and y, where outlines keep their nodes.
struct Joins {
  std::vector<bool> corner;  // a node without a direction (also an open end)
  std::vector<bool> line;    // edge i (vertex i to the next) stays a line
  std::vector<bool> join;
  std::vector<Point> tangent;  // for joins that are not corners
  // Joins where a straight stretch meets the node's direction at an angle:
  // the stretch is drawn as a cubic that turns within `reach` of the node.
  std::vector<bool> bend;
  std::vector<double> reach;
  std::vector<double> turn;  // how far the polyline turns at each vertex (radians)
};

int sign(double v) { return (v > 0) - (v < 0); }

// The direction in which a curve through a, b and c leaves a: the chord ab
// turned back by the share of the turn at b that belongs to the arc ab (arcs
// taken in proportion to their chords), but not back across x or y nor off
// a level or upright chord.
Point end_direction(Point a, Point b, Point c) {
  const Point u = unit_or_zero(b - a);
  const Point w = c - b;
  const double l1 = distance(a, b), l2 = length(w);
  if (u == Point{} || !(l2 > 1e-9)) return u;
  const double turn = std::atan2(cross(u, w), dot(u, w));
  const double back = -turn * l1 / (l1 + l2);
  const double cs = std::cos(back), sn = std::sin(back);
  Point t{u.x * cs - u.y * sn, u.x * sn + u.y * cs};
  if (!(t.x * u.x > 0)) t.x = 0;
  if (!(t.y * u.y > 0)) t.y = 0;
  return unit_or_zero(t);
}

Joins find_joins(const std::vector<Point>& v, bool closed, double accuracy, double angle) {
  const std::size_t n = v.size();
  const std::size_t edges = closed ? n : n - 1;
  Joins j;
  j.corner.assign(n, false);
  j.line.assign(edges, false);
  j.join.assign(n, false);
  j.tangent.assign(n, Point{});
  j.bend.assign(n, false);
  j.reach.assign(n, 0.0);
  auto edge = [&](std::size_t e) { return v[(e + 1) % n] - v[e]; };
  auto interior = [&](std::size_t i) { return closed || (i > 0 && i + 1 < n); };
  std::vector<double> len(edges), turn(n, 0.0);
  for (std::size_t e = 0; e < edges; ++e) len[e] = length(edge(e));
  for (std::size_t i = 0; i < n; ++i) {
    if (!interior(i)) {
      j.corner[i] = true;
      continue;
    }
    const Point in = edge((i + n - 1) % n), out = edge(i);
    turn[i] = std::fabs(std::atan2(cross(in, out), dot(in, out)));
    j.corner[i] = turn[i] > angle;
  }
  // A smooth curve cut into chords that stay within half the accuracy leaves
  // the line of a chord of length l slowly: a point x beyond its end lies at
  // most about 2·accuracy·x / l off that line. The outline leaving an edge's
  // line four times as fast within the next two vertices is where a straight
  // stretch ends.
  auto leaves = [&](std::size_t e, bool forward) {
    const std::size_t end = forward ? (e + 1) % n : e;
    if (j.corner[end]) return true;
    const Point a = v[forward ? e : (e + 1) % n], b = v[end];
    const Point d = unit_or_zero(b - a);
    std::size_t k = end;
    for (int step = 0; step < 2; ++step) {
      if (!closed && (forward ? k + 1 >= n : k == 0)) break;
      k = forward ? (k + 1) % n : (k + n - 1) % n;
      const double x = dot(v[k] - b, d), off = std::fabs(cross(d, v[k] - b));
      if (x > 0 && off > 8 * accuracy * x / len[e]) return true;
      if (j.corner[k]) break;
    }
    return false;
  };
  for (std::size_t e = 0; e < edges; ++e)
    j.line[e] = len[e] >= 2 * accuracy && leaves(e, true) && leaves(e, false);
  j.turn = turn;
  for (std::size_t i = 0; i < n; ++i) {
    if (j.corner[i]) {
      j.join[i] = true;
      continue;
    }
    const std::size_t before = (i + n - 1) % n, after = i % edges;
    if (j.line[before] || j.line[after]) {
      // Two straight stretches meet in a bend along the mean of their ways. A
      // curve meeting a stretch keeps the way it has at the vertex (which
      // lies on the curve, a little past the end of the straight part), and
      // the stretch bends to it. A way that would turn back along x or y is
      // kept level with that axis, so that no bend makes a turning point of
      // its own.
      const Point in_way = unit_or_zero(edge(before)), out_way = unit_or_zero(edge(after));
      auto at = [&](std::size_t k) { return v[k % n]; };
      auto has = [&](std::size_t k) { return closed || k < n; };
      Point t;
      if (j.line[before] && j.line[after])
        t = in_way + out_way;
      else if (j.line[before])
        t = end_direction(v[i], at(i + 1), has(i + 2) ? at(i + 2) : at(i + 1));
      else
        t = -end_direction(v[i], at(i + n - 1), (closed || i >= 2) ? at(i + n - 2) : at(i + n - 1));
      // A stretch that is all but level (or upright) counts as level.
      auto level = [&](double a, double b, bool line_a, bool line_b) {
        return !(a * b > 0) || (line_a && std::fabs(a) < 0.05) || (line_b && std::fabs(b) < 0.05);
      };
      if (level(in_way.x, out_way.x, j.line[before], j.line[after])) t.x = 0;
      if (level(in_way.y, out_way.y, j.line[before], j.line[after])) t.y = 0;
      t = unit_or_zero(t);
      const Point line_way = j.line[after] ? out_way : in_way;
      if (t == Point{}) t = line_way;
      // A curve that meets a stretch almost along it leaves along it: a bend
      // that small would not outlast rounding.
      if (!(j.line[before] && j.line[after]) && std::fabs(cross(t, line_way)) < 0.1) t = line_way;
      j.join[i] = true;
      j.tangent[i] = t;
      // The stretches bend within `reach` of the node, by at most about half
      // the accuracy.
      double off = 0;
      if (j.line[before]) off = std::max(off, std::fabs(cross(t, in_way)));
      if (j.line[after]) off = std::max(off, std::fabs(cross(t, out_way)));
      if (off > 1e-9) {
        j.bend[i] = true;
        j.reach[i] = accuracy / off;
      }
      continue;
    }
    // A turning point of y (or x): the edges on both sides go opposite ways in
    // it; a level edge takes the way of the next edge that is not level.
    const Point in = edge(before);
    for (int axis = 0; axis < 2 && !j.join[i]; ++axis) {
      auto along = [&](Point p) { return axis == 0 ? p.y : p.x; };
      const int s_in = sign(along(in));
      if (s_in == 0) continue;
      int s_out = 0;
      for (std::size_t k = 0, e = after; k < edges && s_out == 0; ++k, e = (e + 1) % edges) {
        s_out = sign(along(edge(e)));
        if (!closed && e + 1 == edges) break;
      }
      if (s_out != -s_in) continue;
      const Point out = edge(after);
      if (along(out) != 0 && sign(along(out)) != s_out) continue;
      const double travel = axis == 0 ? in.x + out.x : in.y + out.y;
      if (travel == 0) continue;
      j.join[i] = true;
      j.tangent[i] = axis == 0 ? Point{double(sign(travel)), 0} : Point{0, double(sign(travel))};
    }
  }
  // A turning point right beside a corner or the end of a straight stretch
  // belongs to it: a node of its own would only make a sliver of a curve.
  auto fixed = [&](std::size_t i) {
    return j.corner[i] || (i > 0 && j.line[i - 1]) || (i < edges && j.line[i]) ||
           (closed && i == 0 && j.line[edges - 1]);
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (!j.join[i] || fixed(i)) continue;
    const std::size_t prev = (i + n - 1) % n, next = (i + 1) % n;
    if ((fixed(prev) && distance(v[prev], v[i]) < 2 * accuracy) ||
        (fixed(next) && distance(v[next], v[i]) < 2 * accuracy))
      j.join[i] = false;
  }
  return j;
}

// Polylines cut a curve's turning points of x and y short: where a vertex
// is the highest (lowest, leftmost, rightmost) of its neighbours, or starts
// a level edge at the top, the parabola through it and its neighbours marks
// where the curve turns. That point joins
// the polyline when it lies within half the accuracy of it, so that the
// fitted node lands on the turning point rather than on the nearest vertex.
std::vector<Point> with_turning_points(const std::vector<Point>& v, bool closed, double accuracy,
                                       double angle) {
  const std::size_t n = v.size();
  std::vector<Point> out;
  out.reserve(n + n / 4);
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<Point> before, after;  // a point to put before or after v[i]
    if (closed || (i > 0 && i + 1 < n)) {
      const Point a = v[(i + n - 1) % n], b = v[i], c = v[(i + 1) % n];
      const bool corner = std::fabs(std::atan2(cross(b - a, c - b), dot(b - a, c - b))) > angle;
      for (int axis = 0; !corner && axis < 2 && !before && !after; ++axis) {
        // u runs along the curve, w across it (w turns at b).
        auto u = [&](Point p) { return axis == 0 ? p.x : p.y; };
        auto w = [&](Point p) { return axis == 0 ? p.y : p.x; };
        // Either w turns at b, or a level edge from b to c lies at the top
        // (the turning point is then its middle).
        const Point d = v[(i + 2) % n];
        const bool level = w(c) == w(b) && (closed || i + 2 < n) && (w(b) - w(a)) * (w(d) - w(c)) < 0;
        if (!((w(b) - w(a)) * (w(c) - w(b)) < 0) && !level) continue;
        if (!((u(b) - u(a)) * (u(c) - u(b)) > 0)) continue;
        // w = w(b) + s·(u − u(b)) + q·(u − u(b))², through a and c.
        const double ua = u(a) - u(b), uc = u(c) - u(b);
        const double wa = w(a) - w(b), wc = w(c) - w(b);
        const double den = ua * uc * (uc - ua);
        if (den == 0) continue;
        const double q = (wc * ua - wa * uc) / den;
        const double sl = (wa * uc * uc - wc * ua * ua) / den;
        if (q == 0) continue;
        const double du = -sl / (2 * q), dw = sl * du + q * du * du;
        const bool toward_a = du * ua > 0;
        const double reach = toward_a ? ua : uc;
        if (!(std::fabs(du) > 1e-6 && std::fabs(du) < std::fabs(reach))) continue;
        const Point p = axis == 0 ? Point{b.x + du, b.y + dw} : Point{b.x + dw, b.y + du};
        // Its distance from the edge it is put into.
        const Point e0 = toward_a ? a : b, e1 = toward_a ? b : c;
        const double off = std::fabs(cross(e1 - e0, p - e0)) / std::max(distance(e0, e1), 1e-12);
        // Next to a vertex, the vertex serves.
        if (off > accuracy / 2 || distance(p, e0) < 2 * accuracy ||
            distance(p, e1) < 2 * accuracy)
          continue;
        (toward_a ? before : after) = p;
      }
    }
    if (before) out.push_back(*before);
    out.push_back(v[i]);
    if (after) out.push_back(*after);
  }
  return out;
}

void fit_polyline(std::vector<Point> pts, bool closed, double accuracy, double angle,
                  FitLevel level, FitDeadline* deadline, Path& path) {
  // Repeated points have no direction.
  std::vector<Point> clean;
  for (Point p : pts)
    if (clean.empty() || distance(clean.back(), p) > 1e-9) clean.push_back(p);
  if (closed && clean.size() > 1 && distance(clean.back(), clean.front()) <= 1e-9) clean.pop_back();
  if (clean.empty()) return;
  if (clean.size() == 1 || (closed && clean.size() == 2)) {
    path.move_to(clean[0]);
    if (clean.size() == 2) path.line_to(clean[1]);
    if (closed) path.close();
    return;
  }
  clean = with_turning_points(clean, closed, accuracy, angle);
  Joins joins = find_joins(clean, closed, accuracy, angle);
  const std::size_t n = clean.size();
  // A closed outline keeps at least three nodes: a loop gets more joins in
  // the middle of its longest pieces, along the polyline there.
  auto joins_at = [&] {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < n; ++i)
      if (joins.join[i]) at.push_back(i);
    return at;
  };
  std::vector<std::size_t> at = joins_at();
  while (closed && at.size() < 3) {
    std::size_t mid = 0;
    if (!at.empty()) {
      std::size_t longest = 0, start = 0;
      for (std::size_t r = 0; r < at.size(); ++r) {
        const std::size_t span = (at[(r + 1) % at.size()] + n - at[r] - 1) % n + 1;
        if (span > longest) {
          longest = span;
          start = at[r];
        }
      }
      mid = (start + longest / 2) % n;
    }
    joins.join[mid] = true;
    joins.tangent[mid] = unit_or_zero(clean[(mid + 1) % n] - clean[(mid + n - 1) % n]);
    at = joins_at();
  }
  path.move_to(clean[at[0]]);
  const std::size_t pieces = closed ? at.size() : at.size() - 1;
  for (std::size_t r = 0; r < pieces; ++r) {
    const std::size_t a = at[r], b = at[(r + 1) % at.size()];
    if ((a + 1) % n == b && joins.line[a]) {
      if (!joins.bend[a] && !joins.bend[b]) {
        path.line_to(clean[b]);
        continue;
      }
      // A straight stretch ending in a bend: a cubic that keeps straight
      // until close to the bend.
      const Point d = clean[b] - clean[a];
      const double third = length(d) / 3;
      const Point u = d / length(d);
      const Point h1 = joins.bend[a] ? clean[a] + std::min(third, joins.reach[a]) * joins.tangent[a]
                                     : clean[a] + third * u;
      const Point h2 = joins.bend[b] ? clean[b] - std::min(third, joins.reach[b]) * joins.tangent[b]
                                     : clean[b] - third * u;
      const std::vector<Point> ends{clean[a], clean[b]};
      const Bezier c = without_false_turns({clean[a], h1, h2, clean[b]}, ends, 0, 1);
      path.cubic_to(c.p1, c.p2, c.p3);
      continue;
    }
    std::vector<Point> run{clean[a]};
    for (std::size_t i = (a + 1) % n;; i = (i + 1) % n) {
      run.push_back(clean[i]);
      if (i == b) break;
    }
    const std::size_t m = run.size();
    // At a corner the curve leaves along its own way; at a corner barely
    // sharper than the threshold, along the chord, so that the corner stays
    // that sharp.
    auto sharp = [&](std::size_t i) { return joins.turn[i] > angle + 0.35; };
    const Point t1 = !joins.corner[a] ? joins.tangent[a]
                     : sharp(a) ? end_direction(run[0], run[1], m > 2 ? run[2] : run[1])
                                : unit_or_zero(run[1] - run[0]);
    const Point t2 =
        !joins.corner[b] ? joins.tangent[b]
        : sharp(b) ? -end_direction(run[m - 1], run[m - 2], m > 2 ? run[m - 3] : run[m - 2])
                   : unit_or_zero(run[m - 1] - run[m - 2]);
    if (joins.corner[a] && joins.corner[b] && m == 2) {
      path.line_to(clean[b]);
      continue;
    }
    fit_piece(run, t1, t2, accuracy, level, deadline, path);
  }
  if (closed) path.close();
}

Result<Path> fit_path_within(const Path& path, double accuracy, double angle_threshold, FitLevel level,
                             FitDeadline* deadline) {
  if (!path_is_finite(path) || !std::isfinite(accuracy) || !std::isfinite(angle_threshold))
    return fail("the path to fit has a coordinate that is not a number");
  accuracy = std::max(accuracy, 1e-3);
  Path out;
  for (const Polyline& line : flatten_path(path, accuracy / 10))
    fit_polyline(line.points, line.closed, accuracy, angle_threshold, level, deadline, out);
  if (!path_is_finite(out)) return fail("the fitted path has a coordinate that is not a number");
  return out;
}

}  // namespace

Result<Path> fit_path_cubics(const Path& path, double accuracy, double angle_threshold,
                             FitLevel level, std::chrono::steady_clock::time_point deadline) {
  FitDeadline within{deadline};
  Result<Path> r = fit_path_within(path, accuracy, angle_threshold, level, &within);
  if (within.reached) return fail("the curve fit ran past its deadline");
  return r;
}

Result<Path> fit_source_cubics(const FitSource& source, double accuracy, FitLevel level) {
  if (!std::isfinite(accuracy)) return fail("the fitting accuracy is not a number");
  accuracy = std::max(accuracy, 1e-3);
  // The length of the source, from a coarse walk, sets how densely it is sampled.
  double length_estimate = 0;
  Point prev = source.point_and_tangent(0).first;
  for (int k = 1; k <= 64; ++k) {
    const Point p = source.point_and_tangent(k / 64.0).first;
    length_estimate += distance(p, prev);
    prev = p;
  }
  if (!std::isfinite(length_estimate)) return fail("the curve to fit has a point that is not a number");
  // A smooth source needs no samples closer than the accuracy (nor than one
  // unit): the error between them stays well within it.
  const std::size_t n = std::size_t(std::clamp(std::ceil(length_estimate / std::max(accuracy, 1.0)), 8.0, 1024.0)) + 1;
  std::vector<Point> pts, tangents;
  pts.reserve(n);
  tangents.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto [p, t] = source.point_and_tangent(double(i) / double(n - 1));
    pts.push_back(p);
    tangents.push_back(unit_or_zero(t));
  }
  const std::vector<bool> vertex(n, true);
  Fitter f{pts, vertex, accuracy, level, {}, &tangents};
  f.fit(0, n - 1, tangents.front(), tangents.back(), 0);
  if (level == FitLevel::Optimising) merge_neighbours(f, pts);
  Path out;
  out.move_to(pts.front());
  for (const Bezier& c : f.out) out.cubic_to(c.p1, c.p2, c.p3);
  if (!path_is_finite(out)) return fail("the fitted path has a coordinate that is not a number");
  return out;
}

Result<Path> fit_path_cubics(const Path& path, double accuracy, double angle_threshold,
                             FitLevel level) {
  return fit_path_within(path, accuracy, angle_threshold, level, nullptr);
}

}  // namespace quillora::geom
