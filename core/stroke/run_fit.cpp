/*
 * Turns one run of points into cubics in stages: simplify, up to three subdivision passes,
 * simplify again, drop points closer than 0.5, fit the rest by arc length, then check each cubic's
 * handles against its chord. When only two points remain, or the fit fails or yields something
 * other than cubics, a single cubic over the chord takes its place. The run must not be empty,
 * since its first and last points are read in every case.
 */
#include "core/stroke/run_fit.h"

#include <algorithm>
#include <cmath>

#include "core/outline/pencil.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

std::vector<Point> simplify_polyline(const std::vector<Point>& points, double tolerance) {
  if (points.size() < 3) return points;
  std::vector<Point> out;
  simplify_open_polyline(points, tolerance, out);
  out.push_back(points.back());
  return out;
}

PolylineFitSource::PolylineFitSource(std::vector<Point> points) : q_(std::move(points)) {
  a_.assign(q_.size(), 0.0);
  for (std::size_t k = 1; k < q_.size(); ++k) {
    const Point d = q_[k] - q_[k - 1];
    const double l = length(d);
    a_[k] = a_[k - 1] + l;
    dir_.push_back(l < 1e-9 ? Point{1, 0} : d / l);
  }
  total_ = std::max(q_.empty() ? 0.0 : a_.back(), 1e-9);
}

std::pair<Point, Point> PolylineFitSource::point_and_tangent(double t) const {
  const std::size_t n = q_.size();
  if (n == 0) return {Point{}, Point{1, 0}};
  if (n == 1) return {q_[0], Point{1, 0}};
  const double s = std::clamp(t, 0.0, 1.0) * total_;
  std::size_t j = std::size_t(std::upper_bound(a_.begin(), a_.end(), s) - a_.begin());
  // At t = 1 the search runs past the last entry, so the index is held to an existing segment, j -
  // 1 to j.
  j = std::clamp<std::size_t>(j, 1, n - 1);
  const double u = std::clamp((s - a_[j - 1]) / std::max(a_[j] - a_[j - 1], 1e-9), 0.0, 1.0);
  const Point p = q_[j - 1] + u * (q_[j] - q_[j - 1]);
  auto dir = [&](long k) { return dir_[std::size_t(std::clamp<long>(k, 0, long(n) - 2))]; };
  Point g, h;
  double f;
  // The tangent turns gradually from mid-segment to mid-segment: at u = 0, f is 0.5, halfway
  // between the previous direction and this one; at u = 0.5 it is this segment's own. At the
  // polyline's ends the clamped index blends a direction with itself.
  if (u < 0.5) {
    g = dir(long(j) - 2);
    h = dir(long(j) - 1);
    f = u + 0.5;
  } else {
    g = dir(long(j) - 1);
    h = dir(long(j));
    f = u - 0.5;
  }
  Point tan = g + f * (h - g);
  // Opposite directions cancel at a hairpin vertex, which would leave nothing to normalise.
  if (length(tan) < 1e-9) tan = dir(long(j) - 1);
  return {p, tan / length(tan)};
}

Path run_chord_cubic(const std::vector<Point>& points, Point start, Point end) {
  Path path;
  path.move_to(start);
  const double c = distance(end, start) / 3;
  Point h1 = start + (end - start) / 3, h2 = end + (start - end) / 3;
  if (points.size() >= 2) {
    const Point d1 = points[1] - start, d2 = points[points.size() - 2] - end;
    if (length(d1) >= 1e-9) h1 = start + c * (d1 / length(d1));
    if (length(d2) >= 1e-9) h2 = end + c * (d2 / length(d2));
  }
  path.cubic_to(h1, h2, end);
  return path;
}

bool cubic_handles_good(Point p0, Point p1, Point p2, Point p3) {
  const Point c = p3 - p0;
  const double cc = dot(c, c);
  if (cc < 1e-12) return true;
  const double t1 = dot(p1 - p0, c) / cc, t2 = dot(p2 - p0, c) / cc;
  // Under these conditions progress along the chord never reverses. Handles at t1 = 0.6 and t2 =
  // 0.4 overlap but pass, as 0.04 ≤ 0.36; 1.5 and -0.5 fail, as 4 > 2.25.
  return t1 >= -1e-9 && 1 - t2 >= -1e-9 && (t2 - t1 >= 0 || (t2 - t1) * (t2 - t1) <= t1 * (1 - t2));
}

namespace {

double turn(Point a, Point b) {
  if (length(a) < 1e-9 || length(b) < 1e-9) return 0;
  return std::acos(std::clamp(dot(a, b) / (length(a) * length(b)), -1.0, 1.0));
}

// One pass of the four-point subdivision that keeps local corners and eases
// soft vertices next to short edges.
std::vector<Point> subdivide(const std::vector<Point>& Q, Point before, Point after) {
  const std::size_t n = Q.size();
  std::vector<bool> C(n, false), S(n, false);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Point in = Q[i] - Q[i - 1], out = Q[i + 1] - Q[i];
    const double a = length(in), b = length(out), th = turn(in, out);
    // Turns are in radians: about 57 degrees between edges of at least 3 makes a corner, kept in
    // place; about 20 degrees beside an edge under 6 makes a soft vertex, replaced by points a
    // quarter of the way along its edges. The two ends are never flagged, so they stay.
    C[i] = a >= 3 && th >= 1 && b >= 3;
    S[i] = (a < 6 || b < 6) && !C[i] && th >= 0.35;
  }
  std::vector<Point> next;
  next.reserve(2 * n + 2);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Point e = Q[i + 1] - Q[i];
    next.push_back(S[i] ? Q[i] + 0.25 * e : Q[i]);
    if (C[i] || C[i + 1] || S[i] || S[i + 1]) {
      next.push_back(Q[i] + 0.5 * e);
    } else {
      Point P = i == 0 ? before : Q[i - 1];
      Point N = i + 2 < n ? Q[i + 2] : after;
      const double le = length(e);
      const double lp = distance(P, Q[i]), ln = distance(N, Q[i + 1]);
      // A distant neighbour is drawn in to the edge's own length. For points at -1, 0, 1 and 9 the
      // new one would land at 0.06; with 9 brought in to 2 it lands at 0.5.
      if (lp > le && lp > 1e-9) P = Q[i] + (P - Q[i]) * (le / lp);
      if (ln > le && ln > 1e-9) N = Q[i + 1] + (N - Q[i + 1]) * (le / ln);
      next.push_back((9 * Q[i] + 9 * Q[i + 1] - P - N) / 16);
    }
    if (S[i + 1]) next.push_back(Q[i] + 0.75 * e);
  }
  next.push_back(Q[n - 1]);
  return next;
}

}  // namespace

RunFit fit_run(const std::vector<Point>& run, Point before, Point after, double R, double T,
               bool optimised) {
  RunFit result;
  std::vector<Point> Q = simplify_polyline(run, R);
  for (int pass = 0; pass < 3 && Q.size() >= 3; ++pass) Q = subdivide(Q, before, after);
  Q = simplify_polyline(Q, 0.3);
  std::vector<Point> thin;
  for (const Point& p : Q)
    if (thin.empty() || !(distance(p, thin.back()) < 0.5)) thin.push_back(p);
  if (thin.size() < 2) thin = {run.front(), run.back()};
  // The thinning may have dropped the true end as too close to its predecessor; moving the last
  // kept point there restores it without adding a short edge.
  thin.back() = run.back();
  result.points = thin;

  auto chord = [&] {
    const Path c = run_chord_cubic(thin, run.front(), run.back());
    result.cubics.assign(c.elements.begin() + 1, c.elements.end());
    return result;
  };
  if (thin.size() == 2) return chord();
  const PolylineFitSource source(thin);
  Result<Path> fitted =
      geom::fit_source_cubics(source, T / 2, optimised ? geom::FitLevel::Optimising : geom::FitLevel::Subdividing);
  if (!fitted || fitted.value().elements.size() < 2) return chord();
  Path path = std::move(fitted).value();
  for (std::size_t i = 0; i < path.elements.size(); ++i) {
    const PathVerb v = path.elements[i].verb;
    if ((i == 0) != (v == PathVerb::Move) || (i > 0 && v != PathVerb::Cubic)) return chord();
  }
  path.elements.front().p1 = run.front();
  path.elements.back().p3 = run.back();
  Point p0 = run.front();
  for (std::size_t i = 1; i < path.elements.size(); ++i) {
    PathElement& e = path.elements[i];
    const Point c = e.p3 - p0;
    if (dot(c, c) >= 1e-12 && !cubic_handles_good(p0, e.p1, e.p2, e.p3)) {
      // Each handle keeps its direction if that leads along the chord, else takes the chord's. At
      // this length it covers at most a third of the chord, so the two cannot cross.
      const double h = length(c) / 3;
      const Point cu = c / length(c);
      const Point d1 = e.p1 - p0, d2 = e.p2 - e.p3;
      const Point first = length(d1) > 1e-9 && dot(d1, c) > 0 ? d1 / length(d1) : cu;
      const Point second = length(d2) > 1e-9 && dot(d2, c) < 0 ? d2 / length(d2) : -cu;
      const Point h1 = p0 + h * first, h2 = e.p3 + h * second;
      if (cubic_handles_good(p0, h1, h2, e.p3)) {
        e.p1 = h1;
        e.p2 = h2;
      } else {
        e.p1 = p0 + c / 3;
        e.p2 = e.p3 - c / 3;
      }
    }
    p0 = e.p3;
  }
  result.cubics.assign(path.elements.begin() + 1, path.elements.end());
  return result;
}

}  // namespace quillora
