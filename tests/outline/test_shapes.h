#pragma once
// Small closed shapes for the outline tests.
#include "outline/path.h"

namespace quillora::geom::test_shapes {

inline constexpr double kKappa = 0.5522847498307936;

inline Path rect(double x0, double y0, double x1, double y1, bool ccw = true) {
  Path p;
  move_to(p, {x0, y0});
  if (ccw) {
    line_to(p, {x1, y0});
    line_to(p, {x1, y1});
    line_to(p, {x0, y1});
  } else {
    line_to(p, {x0, y1});
    line_to(p, {x1, y1});
    line_to(p, {x1, y0});
  }
  close_path(p);
  return p;
}

// A circle of four cubics, counter-clockwise unless told otherwise.
inline Path circle(double cx, double cy, double r, bool ccw = true) {
  const double k = kKappa * r;
  Path p;
  move_to(p, {cx + r, cy});
  if (ccw) {
    cube_to(p, {cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
    cube_to(p, {cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
    cube_to(p, {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
    cube_to(p, {cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});
  } else {
    cube_to(p, {cx + r, cy - k}, {cx + k, cy - r}, {cx, cy - r});
    cube_to(p, {cx - k, cy - r}, {cx - r, cy - k}, {cx - r, cy});
    cube_to(p, {cx - r, cy + k}, {cx - k, cy + r}, {cx, cy + r});
    cube_to(p, {cx + k, cy + r}, {cx + r, cy + k}, {cx + r, cy});
  }
  close_path(p);
  return p;
}

// A bow tie: one contour crossing itself, its lobes winding +1 (left) and −1 (right).
inline Path bowtie() {
  Path p;
  move_to(p, {0, 0});
  line_to(p, {100, 100});
  line_to(p, {100, 0});
  line_to(p, {0, 100});
  close_path(p);
  return p;
}

}  // namespace quillora::geom::test_shapes
