#pragma once
// A closed polygon of `points` points on a circle of radius 300 about
// (350, 350), each joined to the one `step` places further: a step of 1 is a
// disc, about half the points a star whose every edge crosses most others.
#include <cmath>

#include "core/model/layer.h"

namespace quillora::testing_shapes {

inline Contour star_polygon(int points, int step) {
  Contour c;
  c.closed = true;
  for (int i = 0; i < points; ++i) {
    const double angle = 2 * M_PI * double((long(i) * step) % points) / points;
    Node n;
    n.x = 350 + 300 * std::cos(angle);
    n.y = 350 + 300 * std::sin(angle);
    n.kind = NodeKind::Line;
    c.nodes.push_back(n);
  }
  return c;
}

}  // namespace quillora::testing_shapes
