#pragma once
// The Bézier path every outline operation draws into and reads from: move,
// line, quadratic, cubic and close elements, possibly several subpaths.
// Geometry libraries meet it in their own sources, never in this header.
#include <cstddef>
#include <optional>
#include <vector>

#include "model/geometry.h"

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

// Maps every point of the path through t.
void transform_path(Path& path, const Affine& t);
// Appends `from` mapped through t.
void append_path(Path& to, const Path& from, const Affine& t);

// The exact bounding box: curves contribute their extreme points, not their
// control points. None for a path without points.
std::optional<Rect> path_bounds(const Path& path);

// The signed area (counter-clockwise positive, y up), curves counted exactly.
// A subpath without a close element gets no closing line.
double path_area(const Path& path);

}  // namespace quillora
