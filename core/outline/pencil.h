#pragma once
// The pieces of pencil stroke fitting: the guarded curve fitting with its
// per-thread failure count, Douglas–Peucker reduction of traces, and the
// merging of nodes that lie too close together.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/font.h"
#include "core/model/path.h"

namespace quillora {

// The curve fitting under the guard that keeps a failure inside the geometry
// from reaching the crash report: optimising first, then subdividing; none
// when both fail.
std::optional<Path> simplify_path_caught(const Path& path, double accuracy,
                                         double angle_threshold);

// Douglas–Peucker: appends the first point of every kept piece (the caller
// appends the last point).
void simplify_open_polyline(const std::vector<Point>& points, double tolerance,
                            std::vector<Point>& out);

// A closed polygon reduced by Douglas–Peucker in two halves split at the
// vertex farthest from the first point; at most 3 points come back unchanged.
std::vector<Point> simplify_closed_polygon(const std::vector<Point>& points, double tolerance);

// Absorbs every point closer than `min_distance` to the next one into its
// predecessor; the number of points removed.
std::uint64_t merge_close_nodes(Contour& contour, double min_distance);

}  // namespace quillora
