#pragma once
// A clean, economical drawing of one closed contour's shape: straight lines
// where the outline is straight, few cubics elsewhere, true corners kept
// sharp and handles exactly horizontal or vertical at the curve extremes. It
// reads the flattened outline, not the nodes, so traced and over-noded
// contours come out clean. Coordinates are in a space of 1000 units per em.
#include <optional>
#include <vector>

#include "core/model/layer.h"
#include "core/outline/curve_measures.h"

namespace quillora {

struct RedrawSegment {
  bool line = false;  // a Line uses p0 and p3; a cubic all four
  Point p0;
  Point p1;
  Point p2;
  Point p3;
  bool operator==(const RedrawSegment&) const = default;
};

// Joined segments, the last ending where the first begins; none when the
// contour cannot be redrawn (nothing flattened, too short, fewer than two
// segments left). The tolerance is the largest distance from the sampled
// outline to a fitted curve.
std::optional<std::vector<RedrawSegment>> redraw_segments(const Contour& contour, double tolerance);

// Cubics through the points with the given end tangents (leaving t0,
// arriving t1), split at the worst point until each is within tolerance.
std::vector<Cubic> fit_cubics(const std::vector<Point>& points, Point t0, Point t1, double tolerance);

}  // namespace quillora
