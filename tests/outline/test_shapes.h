#pragma once
// Small closed shapes for the outline tests.
#include "core/outline/path.h"

namespace quillora::geom::test_shapes {

inline constexpr double kKappa = 0.5522847498307936;

inline Path rect(double x0, double y0, double x1, double y1, bool ccw = true) {
  Path p;
  p.move_to({x0, y0});
  if (ccw) {
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
  } else {
    p.line_to({x0, y1});
    p.line_to({x1, y1});
    p.line_to({x1, y0});
  }
  p.close();
  return p;
}

// A circle of four cubics, counter-clockwise unless told otherwise.
inline Path circle(double cx, double cy, double r, bool ccw = true) {
  const double k = kKappa * r;
  Path p;
  p.move_to({cx + r, cy});
  if (ccw) {
    p.cubic_to({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
    p.cubic_to({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
    p.cubic_to({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
    p.cubic_to({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});
  } else {
    p.cubic_to({cx + r, cy - k}, {cx + k, cy - r}, {cx, cy - r});
    p.cubic_to({cx - k, cy - r}, {cx - r, cy - k}, {cx - r, cy});
    p.cubic_to({cx - r, cy + k}, {cx - k, cy + r}, {cx, cy + r});
    p.cubic_to({cx + k, cy + r}, {cx + r, cy + k}, {cx + r, cy});
  }
  p.close();
  return p;
}

// A bow tie: one contour crossing itself, its lobes winding +1 (left) and −1 (right).
inline Path bowtie() {
  Path p;
  p.move_to({0, 0});
  p.line_to({100, 100});
  p.line_to({100, 0});
  p.line_to({0, 100});
  p.close();
  return p;
}

}  // namespace quillora::geom::test_shapes
