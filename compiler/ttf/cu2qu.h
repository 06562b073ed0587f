#pragma once
// Cubic to quadratic conversion: each cubic segment becomes a quadratic spline
// (n off-curve points with implied on-curve points between them) that stays
// within a tolerance of the cubic. Segments that correspond across masters are
// converted together so every master gets the same number of points.
#include <array>
#include <vector>

namespace quillora::compiler {

struct Pt {
  double x = 0, y = 0;
};

using Cubic = std::array<Pt, 4>;

// The off-curve points of the spline for one cubic (the end points are the
// cubic's own), with the fewest segments whose distance from the cubic stays
// within `tolerance`; at most kMaxQuadraticSegments.
std::vector<Pt> cubic_to_quadratic(const Cubic& cubic, double tolerance);
// One spline per cubic, all with the same number of points.
std::vector<std::vector<Pt>> cubics_to_quadratic(const std::vector<Cubic>& cubics, double tolerance);

inline constexpr int kMaxQuadraticSegments = 64;

}  // namespace quillora::compiler
