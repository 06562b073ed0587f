#pragma once
// One run of a stroke's union polygon (a chain of short edges between two
// corners or long edges) made into cubic Bézier segments: thinned, smoothed
// by a four-point subdivision that respects local corners and short edges,
// fitted through a polyline source, and every cubic with misbehaving handles
// repaired.
#include <utility>
#include <vector>

#include "core/model/path.h"
#include "core/outline/curve_fit.h"

namespace quillora {

// A polyline as a parametric curve on [0, 1] by arc length; its tangent at a
// vertex is the bisector of its two edges.
class PolylineFitSource : public geom::FitSource {
 public:
  explicit PolylineFitSource(std::vector<Point> points);
  std::pair<Point, Point> point_and_tangent(double t) const override;

 private:
  std::vector<Point> q_;
  std::vector<double> a_;  // cumulative arc lengths
  std::vector<Point> dir_;  // unit direction of each segment, (1, 0) for one too short
  double total_ = 1e-9;
};

// A move to `start` and one cubic to `end` whose handles leave along the
// polyline's first and last edges, a third of the chord long.
Path run_chord_cubic(const std::vector<Point>& points, Point start, Point end);

// Whether a cubic's handles keep to its chord: neither points backwards, and
// they do not cross by more than their lengths allow.
bool cubic_handles_good(Point p0, Point p1, Point p2, Point p3);

struct RunFit {
  std::vector<PathElement> cubics;  // from run[0] (implicit) to run.back()
  std::vector<Point> points;        // the smoothed, thinned run
};

// `before` and `after` stand before run[0] and after run.back(); R thins the
// run first; the fit keeps within T / 2; `optimised` picks the fewest-cubics
// fit, else the recursive subdivision.
RunFit fit_run(const std::vector<Point>& run, Point before, Point after, double R, double T,
               bool optimised);

// Douglas–Peucker on an open polyline, both ends kept.
std::vector<Point> simplify_polyline(const std::vector<Point>& points, double tolerance);

}  // namespace quillora
