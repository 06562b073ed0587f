#pragma once
// The filled shape measured as a type designer measures ink on paper: cuts
// along a horizontal or vertical line, the thinnest chord through a point,
// the corners of the shape and the end of a stroke between two corners. The
// ring resampling, its smoothing and the corner test also serve the contour
// redraw.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "core/ink/polylines.h"
#include "core/model/path.h"

namespace quillora {

struct InkThickness {
  double value = 0;  // length of the thinnest chord of ink through the point
  double angle = 0;  // its direction, in [0, 180)
  Point a;
  Point b;
};

struct InkCorner {
  std::size_t contour = 0;  // polyline number, from 0
  double x = 0;             // a vertex of the flattened outline
  double y = 0;
  double angle = 0;  // turning angle, 0 to 180
  Point dir_in;      // unit direction arriving at the corner
  Point dir_out;     // unit direction leaving it
  double along = 0;  // 3 × its sample index
  double ring_length = 0;
};

struct StrokeEnd {
  Point a;  // the earlier corner along the ring
  Point b;
  double width = 0;
  double angle = 0;  // direction from a to b, in [0, 180)
  double skew = 0;   // departure from square to the stroke, 0 to 90
};

// Spacing of the resampled rings, in font units.
inline constexpr double kRingSpacing = 3;
// A ring longer than this (or with a coordinate that is not finite) is
// refused: its samples would grow with damaged coordinates without bound.
inline constexpr double kLargestMeasuredSize = 1'000'000;

// Ink along the horizontal line y = c (x ranges) or the vertical line x = c (y ranges).
std::vector<InkInterval> ink_intervals_along_line(const Path& outline, bool vertical, double c);

// Absent when the point is not in ink.
std::optional<InkThickness> measure_ink_thickness(const Path& outline, double x, double y);

// Points every 3 units of arc length around the closed ring, from its first
// point; empty when the ring is longer than kLargestMeasuredSize.
std::vector<Point> resample_ring(const InkPolyline& ring);
// Each point replaced by the mean of itself and its two neighbours around the ring.
std::vector<Point> smooth_ring(const std::vector<Point>& ring);
// The turning angle at i when it is sharper than the threshold and not a
// smooth bend (it turns as much over ±2 samples as over ±5).
std::optional<std::pair<double, std::size_t>> corner_candidate(const std::vector<Point>& smoothed,
                                                               double threshold, std::size_t i);
// The candidates of a smoothed ring kept by non-maximum suppression (none
// within 5 samples of a sharper one), in increasing index.
std::vector<std::size_t> select_corners(const std::vector<Point>& smoothed, double threshold);

// Grouped by contour in polyline order, each contour's corners in increasing `along`.
std::vector<InkCorner> find_ink_corners(const Path& outline, double threshold);

// The short, nearly straight side between two longer ones nearest to the point.
std::optional<StrokeEnd> measure_stroke_end(const Path& outline, double x, double y);

}  // namespace quillora
