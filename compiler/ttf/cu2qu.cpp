#include "compiler/ttf/cu2qu.h"

#include <cmath>

namespace quillora::compiler {
namespace {

Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
Pt operator/(Pt a, double k) { return {a.x / k, a.y / k}; }
// Whether |a| <= tol, decided as std::hypot decides it: the squared length
// settles every case but those within a hair of the tolerance, which go to hypot.
bool within(Pt a, double tol) {
  const double sq = a.x * a.x + a.y * a.y, t2 = tol * tol;
  if (sq < t2 * (1 - 1e-9)) return true;
  if (sq > t2 * (1 + 1e-9)) return false;
  return std::hypot(a.x, a.y) <= tol;
}

// Whether the cubic (a difference curve) stays within the tolerance of the
// origin: its control polygon bounds it; otherwise halve it and look again.
bool fits_inside(Pt d0, Pt d1, Pt d2, Pt d3, double tol, int depth) {
  if (within(d1, tol) && within(d2, tol)) return true;
  Pt mid = 0.125 * (d0 + 3 * (d1 + d2) + d3);
  if (!within(mid, tol)) return false;
  if (depth > 32) return false;
  const Pt deriv3 = 0.125 * (d3 + d2 - d1 - d0);
  return fits_inside(d0, 0.5 * (d0 + d1), mid - deriv3, mid, tol, depth + 1) &&
         fits_inside(mid, mid + deriv3, 0.5 * (d2 + d3), d3, tol, depth + 1);
}

double dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }

// Where the tangent lines at the cubic's two ends cross, if they do.
bool tangent_intersection(const Cubic& c, Pt& out) {
  const Pt ab = c[1] - c[0], cd = c[3] - c[2];
  const Pt perp{-ab.y, ab.x};
  const double den = dot(perp, cd);
  if (den == 0) return false;
  const double h = dot(perp, c[0] - c[2]) / den;
  out = c[2] + h * cd;
  return std::isfinite(out.x) && std::isfinite(out.y);
}

// The control point of a quadratic for a piece of a spline: the first piece
// keeps the cubic's start tangent, the last its end tangent, the ones between
// lie between the two.
Pt piece_control(double t, const Cubic& p) {
  const Pt a = p[0] + 1.5 * (p[1] - p[0]);
  const Pt b = p[3] + 1.5 * (p[2] - p[3]);
  return a + t * (b - a);
}

// The cubic cut into n pieces of equal parameter length. Two and three
// pieces by direct formulas; more through the polynomial form, each piece's
// coefficients from the whole's.
std::vector<Cubic> split_into(const Cubic& c, int n) {
  const Pt p0 = c[0], p1 = c[1], p2 = c[2], p3 = c[3];
  if (n == 2) {
    const Pt mid = 0.125 * (p0 + 3 * (p1 + p2) + p3);
    const Pt deriv3 = 0.125 * (p3 + p2 - p1 - p0);
    return {Cubic{p0, 0.5 * (p0 + p1), mid - deriv3, mid}, Cubic{mid, mid + deriv3, 0.5 * (p2 + p3), p3}};
  }
  if (n == 3) {
    const double k = 1.0 / 27;
    const Pt mid1 = k * (8 * p0 + 12 * p1 + 6 * p2 + p3);
    const Pt deriv1 = k * (p3 + 3 * p2 - 4 * p0);
    const Pt mid2 = k * (p0 + 6 * p1 + 12 * p2 + 8 * p3);
    const Pt deriv2 = k * (4 * p3 - 3 * p1 - p0);
    return {Cubic{p0, (2 * p0 + p1) / 3.0, mid1 - deriv1, mid1}, Cubic{mid1, mid1 + deriv1, mid2 - deriv2, mid2},
            Cubic{mid2, mid2 + deriv2, (p2 + 2 * p3) / 3.0, p3}};
  }
  const Pt cc = 3.0 * (p1 - p0);
  const Pt b = 3.0 * (p2 - p1) - cc;
  const Pt d = p0;
  const Pt a = p3 - d - cc - b;
  const double dt = 1.0 / n, dt2 = dt * dt, dt3 = dt * dt2;
  std::vector<Cubic> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t1 = i * dt, t1_2 = t1 * t1;
    const Pt a1 = dt3 * a;
    // Products in the order that rounds as the common tool chain rounds them.
    const Pt b1 = dt2 * (t1 * (3 * a) + b);
    const Pt c1 = dt * (t1 * (2 * b) + cc + t1_2 * (3 * a));
    const Pt d1 = t1_2 * (t1 * a) + t1_2 * b + t1 * cc + d;
    const Pt q2 = c1 / 3.0 + d1;
    out.push_back({d1, q2, (b1 + c1) / 3.0 + q2, a1 + d1 + c1 + b1});
  }
  return out;
}

// The controls of the n-segment spline without the distance check.
std::vector<Pt> fallback_spline(const Cubic& c, int n) {
  std::vector<Pt> controls;
  for (const Cubic& p : split_into(c, n))
    controls.push_back(piece_control(controls.size() / static_cast<double>(n - 1), p));
  return controls;
}

// The spline of n segments for the cubic, or nothing when it strays too far.
bool spline_of(const Cubic& c, int n, double tol, std::vector<Pt>& controls) {
  if (n == 1) {
    Pt q1;
    if (!tangent_intersection(c, q1)) return false;
    const Pt c1 = c[0] + (2.0 / 3.0) * (q1 - c[0]);
    const Pt c2 = c[3] + (2.0 / 3.0) * (q1 - c[3]);
    if (!fits_inside({0, 0}, c1 - c[1], c2 - c[2], {0, 0}, tol, 0)) return false;
    controls.assign(1, q1);
    return true;
  }
  controls.resize(static_cast<size_t>(n));
  const std::vector<Cubic> pieces = split_into(c, n);
  auto piece = [&](int i) { return pieces[static_cast<size_t>(i)]; };
  for (int i = 0; i < n; ++i) controls[i] = piece_control(static_cast<double>(i) / (n - 1), piece(i));
  Pt d1{0, 0};
  for (int i = 0; i < n; ++i) {
    const Cubic p = piece(i);
    const Pt q0 = i == 0 ? c[0] : 0.5 * (controls[i - 1] + controls[i]);
    const Pt q2 = i == n - 1 ? c[3] : 0.5 * (controls[i] + controls[i + 1]);
    const Pt& q1 = controls[i];
    const Pt d0 = d1;
    d1 = q2 - p[3];
    if (!within(d1, tol)) return false;
    if (!fits_inside(d0, q0 + (2.0 / 3.0) * (q1 - q0) - p[1], q2 + (2.0 / 3.0) * (q1 - q2) - p[2], d1, tol, 0))
      return false;
  }
  return true;
}

}  // namespace

std::vector<Pt> cubic_to_quadratic(const Cubic& cubic, double tolerance) {
  return cubics_to_quadratic({cubic}, tolerance).front();
}

// The fewest segments with which every cubic fits.
std::vector<std::vector<Pt>> cubics_to_quadratic(const std::vector<Cubic>& cubics, double tolerance) {
  std::vector<std::vector<Pt>> out(cubics.size());
  for (int n = 1; n <= kMaxQuadraticSegments; ++n) {
    bool all = true;
    for (size_t i = 0; i < cubics.size() && all; ++i) all = spline_of(cubics[i], n, tolerance, out[i]);
    if (all || n == kMaxQuadraticSegments) {
      // At the limit, the spline of the most segments, however far it strays.
      if (!all)
        for (size_t i = 0; i < cubics.size(); ++i)
          if (!spline_of(cubics[i], n, tolerance, out[i])) out[i] = fallback_spline(cubics[i], n);
      return out;
    }
  }
  return out;
}

}  // namespace quillora::compiler
