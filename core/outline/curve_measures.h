#pragma once
// Measures of contour segments (derivatives, tangents, signed curvature), the
// curvature comb, the tension of cubic segments, the report of
// tangent-continuous joins whose curvature jumps, and the least-squares fit of
// one cubic to a run of points with given end tangents.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/font.h"
#include "core/model/outline.h"
#include "core/outline/path.h"

namespace quillora {

// A cubic Bézier by its four control points.
struct Cubic {
  Point p0;
  Point p1;
  Point p2;
  Point p3;
  bool operator==(const Cubic&) const = default;
};

struct SegmentDerivatives {
  Point d1;
  Point d2;
};

// First and second derivative at t (not clamped).
SegmentDerivatives segment_derivatives_at(const Segment& segment, double t);
// The unit tangent at t (clamped to [0, 1]); a vanishing derivative is retried
// up to 0.003 toward the middle, then the chord is used, then (1, 0).
Point segment_tangent_at(const Segment& segment, double t);
// Signed curvature at t, positive where the curve turns left; 0 where the
// derivative vanishes even after the retries.
double segment_curvature_at(const Segment& segment, double t);

// Both at once, as the two functions above give them, for one evaluation.
struct TangentAndCurvature {
  Point tangent;
  double curvature = 0;
};
TangentAndCurvature segment_tangent_and_curvature_at(const Segment& segment, double t);

struct CombSample {
  double x = 0;
  double y = 0;
  double nx = 0;  // unit normal: the tangent turned a quarter turn left
  double ny = 0;
  double k = 0;   // signed curvature
};

// For every curved segment, max(n, 2) + 1 samples at evenly spaced parameters.
std::vector<std::vector<CombSample>> curvature_comb_samples(const Contour& contour, unsigned n);

// Where the lines of the two handles of a cubic segment meet, and how far
// along those lines the handles reach.
struct SegmentTension {
  double x = 0;
  double y = 0;
  double first_ratio = 0;   // |H1 − P0| / |X − P0|
  double second_ratio = 0;  // |H2 − P3| / |X − P3|
};

// The cubic made of nodes a … a+3 (on-curve, handle, handle, on-curve),
// wrapping on a closed contour; none when those nodes do not form one.
std::optional<Cubic> cubic_at_node(const Contour& contour, std::size_t a);

std::optional<SegmentTension> segment_tension(const Contour& contour, std::size_t a);
// Places both handles of the cubic at node a at the ratios (each clamped to
// [0.02, 1.5]) along their own lines; false, and nothing changed, without a tension.
bool set_segment_tension(Contour& contour, std::size_t a, double first_ratio,
                         double second_ratio);
// Moves both ratios by the same amount so that their mean follows the pointer
// along the line from the chord's middle to the tension point.
bool drag_segment_tension(Contour& contour, std::size_t a, Point pointer);
// The middle of the two handles of the cubic at node a, when it has a tension.
std::optional<Point> tension_handle_position(const Contour& contour, std::size_t a);

struct ContinuityJump {
  std::uint64_t contour = 0;
  std::uint64_t node = 0;
  double x = 0;
  double y = 0;
  double k_in = 0;
  double k_out = 0;
  bool line_join = false;  // one side is a straight line
};

// The tangent-continuous on-curve nodes of the contour whose curvature jumps
// by more than a quarter of the larger side, in node order.
std::vector<ContinuityJump> continuity_report(const Contour& contour, std::uint64_t contour_index);
std::vector<ContinuityJump> layer_continuity_report(const Layer& layer);

// One cubic from the first to the last point whose handles lie along the unit
// tangents t1 (leaving) and t2 (arriving), their lengths fitted by least
// squares in four passes with reparametrisation. `points` must not be empty.
Cubic fit_cubic_with_tangents(const std::vector<Point>& points, Point t1, Point t2);

// The same cubic as a contour segment and as a path segment.
Segment segment_of(const Cubic& c);
geom::PathSegment path_segment_of(const Cubic& c);

// The cubic's point at t, and its nearest parameter to p (to within 1e-6).
Point cubic_point(const Cubic& c, double t);
double cubic_nearest_t(const Cubic& c, Point p);

}  // namespace quillora
