#pragma once
// Where a coordinate of a quadratic or cubic Bézier curve turns: the roots
// of its derivative inside the curve, for the exact box of an outline.
#include <algorithm>
#include <cmath>

namespace quillora {

// Calls f with each root in the open interval (0, 1) of a·t² + b·t + c, the
// derivative of one coordinate of a curve (a = 0 for a quadratic curve); the
// end points are in the box already.
template <class F>
void for_inner_roots(double a, double b, double c, F&& f) {
  auto inner = [&](double t) {
    if (t > 0 && t < 1) f(t);
  };
  const double scale = std::max({std::abs(a), std::abs(b), std::abs(c)});
  if (scale == 0) return;
  if (std::abs(a) <= 1e-12 * scale) {
    if (b != 0) inner(-c / b);
    return;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  // The numerically stable pair of roots.
  const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
  inner(q / a);
  if (q != 0) inner(c / q);
}

}  // namespace quillora
