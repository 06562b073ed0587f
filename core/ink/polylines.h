#pragma once
// The filled outline seen as flattened, implicitly closed polylines, and the
// stretches of a straight line that lie in its ink under the non-zero rule.
// Every ink measurement, the shape comparison and the contour redraw stand on
// these two primitives.
#include <cstdint>
#include <vector>

#include "core/model/path.h"

namespace quillora {

// A ring of at least three points: after the last comes the first; no two
// consecutive points (nor the last and the first) within 1e-6 of each other.
using InkPolyline = std::vector<Point>;

// A stretch of ink along a line, start < end, in the line's parameter (the
// signed distance from its origin along a unit direction).
struct InkInterval {
  double start = 0;
  double end = 0;
  bool operator==(const InkInterval&) const = default;
};

// One polyline per subpath that keeps three points, flattened within 0.1 unit.
std::vector<InkPolyline> outline_polylines(const Path& path);

// The ink intervals along the line through `origin` with unit direction `dir`,
// sorted and disjoint. A point exactly on the line counts on its s ≤ 0 side,
// so a line through a vertex crosses once and an edge along the line not at all.
std::vector<InkInterval> line_crossings(const std::vector<InkPolyline>& polylines, Point origin, Point dir);

// The crossings of every horizontal line y = 2k + 1 for k from first_row up to
// (not including) end_row, as line_crossings with origin (0, y) and direction
// (1, 0) gives them, found in one pass over the edges.
std::vector<std::vector<InkInterval>> ink_rows_along_horizontals(const std::vector<InkPolyline>& polylines,
                                                                 std::int64_t first_row, std::int64_t end_row);

}  // namespace quillora
