#pragma once
// The silhouette of one stroke from its overlapping stamps: united, cut at
// flat ends, split into runs between corners and long edges, each run fitted
// with cubics, the fit checked against the polygon it came from, and the
// result rounded to whole units with the font's contour direction.
#include <cstddef>
#include <vector>

#include "core/model/brush.h"
#include "core/model/layer.h"
#include "core/model/path.h"
#include "core/stroke/stamp.h"

namespace quillora {

// A straight cut of a stroke end: the end point, the unit direction u along
// the cut line, the unit v pointing away from the stroke, the depth and the
// half length of the rectangle taken away.
struct InkCut {
  Point point;
  Point u;
  Point v;
  double depth = 0;
  double half_length = 0;
  bool operator==(const InkCut&) const = default;
};

// The tolerances a fit scale A and a thinnest width B give.
struct SilhouetteTolerances {
  double precision;  // T
  double coarse;     // S
  double long_edge;  // E
  double thinning;   // R
};
SilhouetteTolerances silhouette_tolerances(double fit_scale, double thinnest);

// The stroke's closed contours (no own brush), in the union's order. Not
// `clean` when a guarded boolean failed for good on the way: no contours when
// it was the union of the stamps, uncut ends when it was the cut of the caps.
struct StampSilhouette {
  std::vector<Contour> contours;
  bool clean = true;
};
StampSilhouette silhouette_from_stamps(const Path& stamps, double fit_scale, double thinnest, bool allow_optimised,
                                       const std::vector<InkCut>& cuts);

// The turning angle (radians) of a closed polygon at vertex i; 0 beside a
// zero-length edge.
double turning_angle_at(const std::vector<Point>& polygon, std::size_t i);

// Removes the contours with fewer than 2 on-curve nodes or an absolute area
// of 2 square units or less; the rest keep their order.
void drop_degenerate_silhouette_contours(std::vector<Contour>& contours);

// The fitted outline F of one contour checked against its reference points
// K: kept when it stays within max(3T, 2) of K and its raster differs from
// K's on at most 3 % of K's pixels; else refitted with more corners; else K's
// polygon. `union_elements` only feeds the trace line.
Path check_silhouette_fit(const Path& fitted, const std::vector<Point>& reference, double precision,
                          std::size_t union_elements);

// The test of a fit: deviation within max(3T, 2) and at most 3 % of the
// reference's pixels differing.
bool silhouette_fit_accepted(double deviation, double differing_share, double precision);

// The largest distance between the points of K and the flattened F, or from
// F's flattened points to K's polygon; √(largest double) when one side is empty.
double fit_deviation(const std::vector<Point>& reference, const Path& fitted);

// The raster grid of the check: pixels per unit, columns, rows, origin.
struct CheckGrid {
  double scale = 0.5;
  std::size_t columns = 1;
  std::size_t rows = 1;
  double x0 = 0;
  double y0 = 0;
};
CheckGrid check_grid(const Rect& box);

}  // namespace quillora
