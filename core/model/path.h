#pragma once
// The Bézier path every outline operation draws into and reads from: move,
// line, quadratic, cubic and close elements, possibly several subpaths.
// Geometry libraries meet it in their own sources, never in this header.
#include <cstddef>
#include <optional>
#include <vector>

#include "core/model/geometry.h"

namespace quillora {

enum class PathVerb : unsigned char { Move, Line, Quad, Cubic, Close };

// Move and Line use p1; Quad: p1 the control point, p2 the end; Cubic: p1 and
// p2 the control points, p3 the end; Close uses none.
struct PathElement {
  PathVerb verb = PathVerb::Move;
  Point p1;
  Point p2;
  Point p3;
  bool operator==(const PathElement&) const = default;

  // Point i of the element (0 to 2), in the order p1, p2, p3.
  Point& pt(int i) { return i == 0 ? p1 : i == 1 ? p2 : p3; }
  const Point& pt(int i) const { return i == 0 ? p1 : i == 1 ? p2 : p3; }

  // The point the element ends at (Close: none; callers track the subpath start).
  Point end() const {
    switch (verb) {
      case PathVerb::Quad: return p2;
      case PathVerb::Cubic: return p3;
      default: return p1;
    }
  }
};

struct Path {
  std::vector<PathElement> elements;
  bool operator==(const Path&) const = default;

  bool empty() const { return elements.empty(); }
  void move_to(Point p) { elements.push_back({PathVerb::Move, p, {}, {}}); }
  void line_to(Point p) { elements.push_back({PathVerb::Line, p, {}, {}}); }
  void quad_to(Point c, Point p) { elements.push_back({PathVerb::Quad, c, p, {}}); }
  void cubic_to(Point c1, Point c2, Point p) { elements.push_back({PathVerb::Cubic, c1, c2, p}); }
  void close() { elements.push_back({PathVerb::Close, {}, {}, {}}); }
};

// How many points an element of this verb carries (0 for Close).
int verb_point_count(PathVerb verb);

// Maps every point of the path through t.
void transform_path(Path& path, const Affine& t);
// A copy of the path with every point mapped through t.
Path transformed_path(Path path, const Affine& t);
// Appends `from`, mapped through t when one is given.
void append_path(Path& to, const Path& from, const Affine& t = Affine{});

// The exact bounding box: curves contribute their extreme points, not their
// control points. None for a path without points.
std::optional<Rect> path_bounds(const Path& path);

// The signed area (counter-clockwise positive, y up), curves counted exactly.
// A subpath without a close element gets a closing line only when
// `close_open_subpaths` is on; otherwise it adds its own segments' area about
// the origin.
double path_area(const Path& path, bool close_open_subpaths = false);

}  // namespace quillora
