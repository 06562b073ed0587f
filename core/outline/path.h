#pragma once
// The Bézier path record every outline algorithm reads and writes, and the
// curve geometry on it: segments, flattening, exact bounds, signed area,
// winding, nearest point, arc length, affine transforms and SVG path data.
// The geometry library behind some of these stays in the .cpp files.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace quillora::geom {

struct PathPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

enum class PathVerb : std::uint8_t { Move, Line, Quad, Cubic, Close };

// One element: move-to and line-to use pts[0]; quad-to pts[0] (control) and
// pts[1] (end); cube-to pts[0], pts[1] (controls) and pts[2] (end); close-path none.
struct PathElement {
  PathVerb verb = PathVerb::Move;
  std::array<PathPoint, 3> pts{};
  friend bool operator==(const PathElement&, const PathElement&) = default;
};

// How many points an element of this verb carries (0 for close-path).
int verb_point_count(PathVerb verb);

struct Path {
  std::vector<PathElement> elements;
  bool empty() const { return elements.empty(); }
  friend bool operator==(const Path&, const Path&) = default;
};

void move_to(Path& path, PathPoint p);
void line_to(Path& path, PathPoint p);
void quad_to(Path& path, PathPoint c, PathPoint p);
void cube_to(Path& path, PathPoint c1, PathPoint c2, PathPoint p);
void close_path(Path& path);

// Appends every element of `extra` to `path`.
void append_path(Path& path, const Path& extra);

// The end point of element i; close-path (and an element before any move-to)
// has none.
std::optional<PathPoint> element_end(const PathElement& element);

// One drawn piece of a path with its start point: a line (p[0], p[1]), a
// quadratic (p[0..2]) or a cubic (p[0..3]).
struct PathSegment {
  PathVerb verb = PathVerb::Line;  // Line, Quad or Cubic
  std::array<PathPoint, 4> p{};
  std::size_t subpath = 0;   // index of the subpath it belongs to, from 0
  bool closing = false;      // the implied line back to the subpath's start
  friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

PathPoint segment_end(const PathSegment& segment);

// The segments of a path. With `close_all`, every subpath gets the straight
// closing segment back to its start (when its end differs from its start),
// whether or not it ends with close-path; otherwise only closed subpaths do.
std::vector<PathSegment> path_segments(const Path& path, bool close_all);

// Whether every coordinate is a finite number.
bool path_is_finite(const Path& path);

// An affine transform [xx, xy, yx, yy, dx, dy]: (x, y) -> (xx·x + yx·y + dx, xy·x + yy·y + dy).
using Affine = std::array<double, 6>;
PathPoint transform_point(PathPoint p, const Affine& m);
Path transform_path(const Path& path, const Affine& m);

// Rectangle (min x, min y, max x, max y).
struct PathRect {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
  friend bool operator==(const PathRect&, const PathRect&) = default;
};

// The exact bounding box of the drawn curves (not of their control points);
// absent for a path without points.
std::optional<PathRect> path_bounds(const Path& path);

// Signed area, positive when the path runs counter-clockwise in y-up
// coordinates; exact for lines, quadratics and cubics. Subpaths without
// close-path are closed by a straight line unless `close_open_subpaths` is
// off: then they add only their own segments' areas about the origin.
double path_signed_area(const Path& path, bool close_open_subpaths = true);

// Winding number of the path (every subpath closed) around a point.
int path_winding(const Path& path, PathPoint p);

// A flattened subpath: its points in order; `closed` when it ended with close-path.
struct Polyline {
  std::vector<PathPoint> points;
  bool closed = false;
};

// Every curve replaced by straight pieces whose distance to the curve stays
// below `tolerance` font units (at most 4096 pieces a curve).
std::vector<Polyline> flatten_path(const Path& path, double tolerance);

// Number of uniform parameter steps that keep a curve within `tolerance` of its chords.
int segment_flatten_steps(const PathSegment& segment, double tolerance);

// Segment geometry.
PathPoint segment_point(const PathSegment& segment, double t);
PathPoint segment_derivative(const PathSegment& segment, double t);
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
  PathPoint point;
};
std::vector<SegmentCrossing> segment_line_crossings(const PathSegment& segment, PathPoint a,
                                                    PathPoint b);

// The point of the path nearest to p: which segment of path_segments(path,
// true), its parameter, the point and the distance. Absent for a path without segments.
struct NearestPoint {
  std::size_t segment = 0;
  double t = 0;
  PathPoint point;
  double distance = 0;
};
std::optional<NearestPoint> nearest_point(const Path& path, PathPoint p);
std::optional<NearestPoint> nearest_point_on_segment(const PathSegment& segment, PathPoint p);

// Total arc length of the drawn segments (closing segments of closed subpaths included).
double path_length(const Path& path, double tolerance);

// SVG path data: written with absolute commands (M L Q C Z) and the shortest
// number spelling that reads back exactly; read with the full SVG grammar
// (relative commands, shorthands; arcs become cubics).
std::string path_to_svg(const Path& path);
Result<Path> path_from_svg(std::string_view data);

}  // namespace quillora::geom
