#pragma once
// The convex hull of a point set by the monotone chain.
#include <vector>

#include "core/model/geometry.h"

namespace quillora::geom {

// Fewer than 2 points come back as given. Otherwise the points are sorted by
// x then y, neighbours within 1e-9 in both coordinates merged, and (from 3
// remaining points on) the hull is returned counter-clockwise in the y-up
// frame, starting at the smallest point; collinear points are left out, so
// collinear input gives its two ends.
std::vector<Point> convex_hull(std::vector<Point> points);

}  // namespace quillora::geom
