#include "outline/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "outline/path.h"
#include "outline/point_ops.h"

namespace quillora::geom {

using namespace point_ops;

namespace {

struct Bezier {
  Point p0, p1, p2, p3;
};

Point bez_point(const Bezier& c, double t) {
  const double u = 1 - t;
  return u * u * u * c.p0 + 3 * u * u * t * c.p1 + 3 * u * t * t * c.p2 + t * t * t * c.p3;
}
Point bez_d1(const Bezier& c, double t) {
  const double u = 1 - t;
  return 3 * u * u * (c.p1 - c.p0) + 6 * u * t * (c.p2 - c.p1) + 3 * t * t * (c.p3 - c.p2);
}
Point bez_d2(const Bezier& c, double t) {
  return 6 * (1 - t) * (c.p2 - 2 * c.p1 + c.p0) + 6 * t * (c.p3 - 2 * c.p2 + c.p1);
}

// One fitting job: the samples of a run and the tolerance.
struct Fitter {
  const std::vector<Point>& pts;
  const std::vector<bool>& vertex;  // which samples are polyline vertices
  double accuracy;
  FitLevel level;
  std::vector<Bezier> out;

  // The polyline vertex strictly inside (first, last) nearest to sample i,
  // or i itself when there is none: the polyline turns only at its vertices.
  std::size_t nearest_vertex(std::size_t i, std::size_t first, std::size_t last) const {
    for (std::size_t d = 0; d < last - first; ++d) {
      if (i >= first + 1 + d && vertex[i - d]) return i - d;
      if (i + d + 1 <= last && vertex[i + d]) return i + d;
    }
    return i;
  }

  // Unit tangent at sample i estimated over a few samples on both sides.
  Point tangent_at(std::size_t i) const {
    const std::size_t k = 3;
    const std::size_t a = i >= k ? i - k : 0, b = std::min(i + k, pts.size() - 1);
    Point t = unit_or_zero(pts[b] - pts[a]);
    if (t == Point{}) t = unit_or_zero(pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0]);
    return t;
  }

  // The least-squares handle lengths for fixed parameters; the chord third
  // where they come out unusable.
  Bezier solve(std::size_t first, std::size_t last, const std::vector<double>& u, Point t1,
               Point t2) const {
    const Point p0 = pts[first], p3 = pts[last];
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (std::size_t i = first; i <= last; ++i) {
      const double t = u[i - first], s = 1 - t;
      const double b1 = 3 * s * s * t, b2 = 3 * s * t * t;
      const Point a1 = b1 * t1, a2 = -b2 * t2;
      const Point r = pts[i] - ((s * s * s + b1) * p0 + (b2 + t * t * t) * p3);
      c11 += dot(a1, a1);
      c12 += dot(a1, a2);
      c22 += dot(a2, a2);
      x1 += dot(a1, r);
      x2 += dot(a2, r);
    }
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

  // Largest distance of a sample to its parameter's point, and where.
  double error(const Bezier& c, std::size_t first, std::size_t last, const std::vector<double>& u,
               std::size_t& worst) const {
    double e = 0;
    worst = (first + last) / 2;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double d = distance(bez_point(c, u[i - first]), pts[i]);
      if (d > e) {
        e = d;
        worst = i;
      }
    }
    return e;
  }

  // One cubic for samples first … last, with its error; `worst` the sample
  // farthest from it.
  Bezier fit_one(std::size_t first, std::size_t last, Point t1, Point t2, double& err,
                 std::size_t& worst) const {
    const std::size_t n = last - first + 1;
    std::vector<double> u(n, 0.0);
    for (std::size_t i = 1; i < n; ++i)
      u[i] = u[i - 1] + distance(pts[first + i], pts[first + i - 1]);
    const double total = u[n - 1];
    for (double& v : u) v = total > 0 ? v / total : 0;
    Bezier best = solve(first, last, u, t1, t2);
    err = error(best, first, last, u, worst);
    Bezier c = best;
    const int rounds = level == FitLevel::Optimising ? 12 : 6;
    for (int round = 0; round < rounds && err > accuracy; ++round) {
      // Newton steps toward the nearest parameter of every sample.
      for (std::size_t i = 1; i + 1 < n; ++i) {
        const Point q = bez_point(c, u[i]) - pts[first + i];
        const Point d1 = bez_d1(c, u[i]), d2 = bez_d2(c, u[i]);
        const double den = dot(d1, d1) + dot(q, d2);
        if (std::fabs(den) > 1e-12) u[i] = std::clamp(u[i] - dot(q, d1) / den, 0.0, 1.0);
      }
      c = solve(first, last, u, t1, t2);
      std::size_t w = 0;
      const double e = error(c, first, last, u, w);
      if (e < err) {
        err = e;
        best = c;
        worst = w;
      }
    }
    return best;
  }

  void fit(std::size_t first, std::size_t last, Point t1, Point t2, int depth) {
    const std::size_t n = last - first + 1;
    const double chord = distance(pts[first], pts[last]);
    if (n < 4) {
      out.push_back({pts[first], pts[first] + chord / 3 * t1, pts[last] - chord / 3 * t2, pts[last]});
      return;
    }
    double err = 0;
    std::size_t worst = 0;
    const Bezier c = fit_one(first, last, t1, t2, err, worst);
    if (err <= accuracy || depth > 40) {
      out.push_back(c);
      return;
    }
    const std::size_t split = nearest_vertex(std::clamp(worst, first + 1, last - 1), first, last);
    const Point ts = tangent_at(split);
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

// Fits one run of polyline vertices (a straight edge stays a line) into `path`.
void fit_run(const std::vector<Point>& run, Point t1, Point t2, bool tangents_given,
             double accuracy, FitLevel level, Path& path) {
  if (run.size() == 2) {
    path.line_to(run[1]);
    return;
  }
  std::vector<bool> vertex;
  const std::vector<Point> samples = densify(run, std::max(accuracy / 2, 0.05), vertex);
  Fitter f{samples, vertex, accuracy, level, {}};
  if (!tangents_given) {
    t1 = unit_or_zero(run[1] - run[0]);
    t2 = unit_or_zero(run[run.size() - 1] - run[run.size() - 2]);
  }
  f.fit(0, samples.size() - 1, t1, t2, 0);
  if (level == FitLevel::Optimising) {
    // Neighbouring cubics meet at samples; refit pairs as one while that keeps
    // within the accuracy.
    std::vector<std::size_t> ends;  // sample index where each cubic ends
    {
      std::size_t s = 0;
      for (const Bezier& c : f.out) {
        while (s < samples.size() && !(samples[s] == c.p3)) ++s;
        ends.push_back(s);
      }
    }
    bool merged = true;
    while (merged && f.out.size() > 1 && ends.back() == samples.size() - 1) {
      merged = false;
      for (std::size_t i = 0; i + 1 < f.out.size(); ++i) {
        const std::size_t first = i == 0 ? 0 : ends[i - 1], last = ends[i + 1];
        const Point a = unit_or_zero(f.out[i].p1 - f.out[i].p0);
        const Point b = unit_or_zero(f.out[i + 1].p3 - f.out[i + 1].p2);
        if (a == Point{} || b == Point{}) continue;
        double err = 0;
        std::size_t worst = 0;
        const Bezier c = f.fit_one(first, last, a, b, err, worst);
        if (err > accuracy) continue;
        f.out[i] = c;
        f.out.erase(f.out.begin() + std::ptrdiff_t(i + 1));
        ends.erase(ends.begin() + std::ptrdiff_t(i));
        merged = true;
      }
    }
  }
  // A cubic whose handles stay close to its chord is drawn as the line it nearly is.
  const double flat = std::min(accuracy / 2, 1.0);
  for (const Bezier& c : f.out) {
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

void fit_polyline(std::vector<Point> pts, bool closed, double accuracy, double angle,
                  FitLevel level, Path& path) {
  // Repeated points have no direction.
  std::vector<Point> clean;
  for (Point p : pts)
    if (clean.empty() || distance(clean.back(), p) > 1e-9) clean.push_back(p);
  if (closed && clean.size() > 1 && distance(clean.back(), clean.front()) <= 1e-9) clean.pop_back();
  const std::size_t n = clean.size();
  if (n == 0) return;
  if (n == 1 || (closed && n == 2)) {
    path.move_to(clean[0]);
    if (n == 2) path.line_to(clean[1]);
    if (closed) path.close();
    return;
  }
  auto is_corner = [&](std::size_t i) {
    const Point a = clean[(i + n - 1) % n], b = clean[i], c = clean[(i + 1) % n];
    const Point in = b - a, out = c - b;
    return std::fabs(std::atan2(cross(in, out), dot(in, out))) > angle;
  };
  std::vector<std::size_t> corners;
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
    if (is_corner(i)) corners.push_back(i);
  if (!closed) {
    corners.insert(corners.begin(), 0);
    corners.push_back(n - 1);
    path.move_to(clean[0]);
    for (std::size_t r = 0; r + 1 < corners.size(); ++r) {
      std::vector<Point> run(clean.begin() + std::ptrdiff_t(corners[r]),
                             clean.begin() + std::ptrdiff_t(corners[r + 1]) + 1);
      fit_run(run, {}, {}, false, accuracy, level, path);
    }
    return;
  }
  if (corners.empty()) {
    // A smooth closed loop: one run from vertex 0 around to itself, leaving
    // and arriving along the direction through vertex 0.
    std::vector<Point> run = clean;
    run.push_back(clean[0]);
    const Point t = unit_or_zero(clean[1] - clean[n - 1]);
    path.move_to(clean[0]);
    fit_run(run, t, t, t != Point{}, accuracy, level, path);
    path.close();
    return;
  }
  path.move_to(clean[corners[0]]);
  for (std::size_t r = 0; r < corners.size(); ++r) {
    const std::size_t a = corners[r], b = corners[(r + 1) % corners.size()];
    std::vector<Point> run{clean[a]};
    for (std::size_t i = (a + 1) % n;; i = (i + 1) % n) {
      run.push_back(clean[i]);
      if (i == b) break;
    }
    fit_run(run, {}, {}, false, accuracy, level, path);
  }
  path.close();
}

}  // namespace

Result<Path> fit_path_cubics(const Path& path, double accuracy, double angle_threshold,
                             FitLevel level) {
  if (!path_is_finite(path) || !std::isfinite(accuracy) || !std::isfinite(angle_threshold))
    return fail("the path to fit has a coordinate that is not a number");
  accuracy = std::max(accuracy, 1e-3);
  Path out;
  for (const Polyline& line : flatten_path(path, accuracy / 10))
    fit_polyline(line.points, line.closed, accuracy, angle_threshold, level, out);
  if (!path_is_finite(out)) return fail("the fitted path has a coordinate that is not a number");
  return out;
}

}  // namespace quillora::geom
