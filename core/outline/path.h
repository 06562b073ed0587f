#pragma once
// The curve geometry every outline algorithm uses on the model's Path record
// (model/path.h, which also has transforms, exact bounds and signed area):
// segments, flattening, winding, nearest point, arc length and SVG path data.
// The geometry library behind some of these stays in the .cpp files.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "core/model/path.h"

namespace quillora::geom {


// One drawn piece of a path with its start point: a line (p[0], p[1]), a
// quadratic (p[0..2]) or a cubic (p[0..3]).
struct PathSegment {
  PathVerb verb = PathVerb::Line;  // Line, Quad or Cubic
  std::array<Point, 4> p{};
  std::size_t subpath = 0;   // index of the subpath it belongs to, from 0
  bool closing = false;      // the implied line back to the subpath's start
  friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

Point segment_end(const PathSegment& segment);

// The box of the segment's control points, which holds the whole segment.
Rect segment_control_box(const PathSegment& segment);

// The segments of a path. With `close_all`, every subpath gets the straight
// closing segment back to its start (when its end differs from its start),
// whether or not it ends with close-path; otherwise only closed subpaths do.
std::vector<PathSegment> path_segments(const Path& path, bool close_all);

// Whether every coordinate is a finite number.
bool path_is_finite(const Path& path);

// Winding number of the path (every subpath closed) around a point.
int path_winding(const Path& path, Point p);

// A flattened subpath: its points in order; `closed` when it ended with close-path.
struct Polyline {
  std::vector<Point> points;
  bool closed = false;
};

// Every curve replaced by straight pieces whose distance to the curve stays
// below `tolerance` font units (at most 4096 pieces a curve).
std::vector<Polyline> flatten_path(const Path& path, double tolerance);

// Number of uniform parameter steps that keep a curve within `tolerance` of its chords.
int segment_flatten_steps(const PathSegment& segment, double tolerance);

// Segment geometry.
Point segment_point(const PathSegment& segment, double t);
Point segment_derivative(const PathSegment& segment, double t);
// The piece of the segment between two parameters (t0 > t1 gives it reversed).
PathSegment segment_portion(const PathSegment& segment, double t0, double t1);
// Parameters in (0, 1) where x' = 0 or y' = 0, sorted, without duplicates.
std::vector<double> segment_extrema(const PathSegment& segment);
// Arc length within `tolerance`, and the parameter at which the arc length from
// the start reaches `length` (clamped to [0, 1]).
double segment_length(const PathSegment& segment, double tolerance);
double segment_time_at_length(const PathSegment& segment, double length, double tolerance);

// Crossings of a segment with the line segment a–b: parameter on the segment and on a–b.
struct SegmentCrossing {
  double t = 0;
  double u = 0;
  Point point;
};
std::vector<SegmentCrossing> segment_line_crossings(const PathSegment& segment, Point a,
                                                    Point b);

// The smallest and largest x at which the segments cross the horizontal line
// at height y (from x = −1 000 000 to 1 000 000); none when nothing crosses.
// Segments whose points all lie above or below the line are passed over
// without solving.
std::optional<std::pair<double, double>> horizontal_extent(const std::vector<PathSegment>& segments, double y);
// The same over every segment of the path, each subpath closed.
std::optional<std::pair<double, double>> horizontal_extent(const Path& path, double y);
// horizontal_extent at each of the heights, given in increasing order, with
// the same results: each segment is solved only at the heights its points
// span, rather than every segment tested at every height.
std::vector<std::optional<std::pair<double, double>>> horizontal_extents(const std::vector<PathSegment>& segments,
                                                                         const std::vector<double>& heights);

// The point of the path nearest to p: which segment of path_segments(path,
// true), its parameter, the point and the distance. Absent for a path without segments.
struct NearestPoint {
  std::size_t segment = 0;
  double t = 0;
  Point point;
  double distance = 0;
};
std::optional<NearestPoint> nearest_point(const Path& path, Point p);
std::optional<NearestPoint> nearest_point_on_segment(const PathSegment& segment, Point p);

// Total arc length of the drawn segments (closing segments of closed subpaths included).
double path_length(const Path& path, double tolerance);

// SVG path data: written with absolute commands (M L Q C Z) and the shortest
// number spelling that reads back exactly; read with the full SVG grammar
// (relative commands, shorthands; arcs become cubics).
std::string path_to_svg(const Path& path);
Result<Path> path_from_svg(std::string_view data);

}  // namespace quillora::geom
