#include "compiler/ttf/cu2qu.h"

#include <cmath>

namespace quillora::compiler {
namespace {

Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
// Whether |a| <= tol, decided as std::hypot decides it: the squared length
// settles every case but those within a hair of the tolerance, which go to hypot.
bool within(Pt a, double tol) {
  const double sq = a.x * a.x + a.y * a.y, t2 = tol * tol;
  if (sq < t2 * (1 - 1e-9)) return true;
  if (sq > t2 * (1 + 1e-9)) return false;
  return std::hypot(a.x, a.y) <= tol;
}

Pt point_at(const Cubic& c, double t) {
  double u = 1 - t;
  return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

Pt derivative_at(const Cubic& c, double t) {
  double u = 1 - t;
  return 3 * u * u * (c[1] - c[0]) + 6 * u * t * (c[2] - c[1]) + 3 * t * t * (c[3] - c[2]);
}

// Whether the cubic (a difference curve) stays within the tolerance of the
// origin: its control polygon bounds it; otherwise halve it and look again.
bool fits_inside(Pt d0, Pt d1, Pt d2, Pt d3, double tol, int depth) {
  if (within(d1, tol) && within(d2, tol)) return true;
  Pt mid = 0.125 * (d0 + 3 * (d1 + d2) + d3);
  if (!within(mid, tol)) return false;
  if (depth > 16) return false;
  Pt d01 = 0.5 * (d0 + d1), d12 = 0.5 * (d1 + d2), d23 = 0.5 * (d2 + d3);
  Pt d012 = 0.5 * (d01 + d12), d123 = 0.5 * (d12 + d23);
  return fits_inside(d0, d01, d012, mid, tol, depth + 1) && fits_inside(mid, d123, d23, d3, tol, depth + 1);
}

// The spline of n segments for the cubic, or nothing when it strays too far.
bool spline_of(const Cubic& c, int n, double tol, std::vector<Pt>& controls) {
  controls.resize(static_cast<size_t>(n));
  // The pieces between parameters i/n and (i+1)/n; neighbours share the point
  // and derivative at their common end, so each is worked out once. The slots
  // are filled before use and left uninitialised, as most splines are short.
  struct Slot {
    double x, y;
  };
  std::array<Slot, kMaxQuadraticSegments + 1> at_slots, slope_slots;
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const Pt a = point_at(c, t), d = derivative_at(c, t);
    at_slots[i] = {a.x, a.y};
    slope_slots[i] = {d.x, d.y};
  }
  auto at = [&](int i) { return Pt{at_slots[i].x, at_slots[i].y}; };
  auto slope = [&](int i) { return Pt{slope_slots[i].x, slope_slots[i].y}; };
  auto piece = [&](int i) {
    const double h = (static_cast<double>(i + 1) / n - static_cast<double>(i) / n) / 3;
    return Cubic{at(i), at(i) + h * slope(i), at(i + 1) - h * slope(i + 1), at(i + 1)};
  };
  for (int i = 0; i < n; ++i) {
    const Cubic p = piece(i);
    controls[i] = 0.25 * (3 * (p[1] + p[2]) - p[0] - p[3]);
  }
  for (int i = 0; i < n; ++i) {
    const Cubic p = piece(i);
    Pt a = i == 0 ? c[0] : 0.5 * (controls[i - 1] + controls[i]);
    Pt b = i == n - 1 ? c[3] : 0.5 * (controls[i] + controls[i + 1]);
    const Pt& q = controls[i];
    Pt e1 = a + (2.0 / 3.0) * (q - a), e2 = b + (2.0 / 3.0) * (q - b);
    Pt d0 = p[0] - a, d3 = p[3] - b;
    if (!within(d0, tol) || !within(d3, tol)) return false;
    if (!fits_inside(d0, p[1] - e1, p[2] - e2, d3, tol, 0)) return false;
  }
  return true;
}

int segments_needed(const Cubic& c, double tol) {
  std::vector<Pt> scratch;
  for (int n = 1; n < kMaxQuadraticSegments; ++n)
    if (spline_of(c, n, tol, scratch)) return n;
  return kMaxQuadraticSegments;
}

}  // namespace

std::vector<Pt> cubic_to_quadratic(const Cubic& cubic, double tolerance) {
  std::vector<Pt> controls;
  for (int n = 1; n < kMaxQuadraticSegments; ++n)
    if (spline_of(cubic, n, tolerance, controls)) return controls;
  spline_of(cubic, kMaxQuadraticSegments, tolerance, controls);
  return controls;
}

std::vector<std::vector<Pt>> cubics_to_quadratic(const std::vector<Cubic>& cubics, double tolerance) {
  int n = 1;
  for (const auto& c : cubics) n = std::max(n, segments_needed(c, tolerance));
  std::vector<std::vector<Pt>> out;
  for (const auto& c : cubics) {
    std::vector<Pt> controls;
    spline_of(c, n, tolerance, controls);
    out.push_back(std::move(controls));
  }
  return out;
}

}  // namespace quillora::compiler
