#pragma once
// Small outlines for the seam tests.
#include <cmath>
#include <initializer_list>

#include "model/layer.h"
#include "model/outline.h"
#include "outline/curve_measures.h"

namespace quillora::seam_test {

inline Node on(double x, double y, NodeKind kind = NodeKind::Line, bool smooth = false) {
  Node n;
  n.x = x;
  n.y = y;
  n.kind = kind;
  n.smooth = smooth;
  return n;
}
inline Node off(double x, double y) { return on(x, y, NodeKind::Off); }
inline Node curve(double x, double y, bool smooth = false) { return on(x, y, NodeKind::Curve, smooth); }

inline Contour contour(std::initializer_list<Node> nodes, bool closed) {
  Contour c;
  c.nodes = nodes;
  c.closed = closed;
  return c;
}

inline Contour square(double x0, double y0, double size) {
  return contour({on(x0, y0), on(x0 + size, y0), on(x0 + size, y0 + size), on(x0, y0 + size)}, true);
}

inline Point at(const Node& n) { return {n.x, n.y}; }
inline double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The signed curvature of the cubic from node i (on-curve, handle, handle,
// on-curve) at t, measured by finite differences of the evaluated curve.
inline double measured_curvature(Point p0, Point p1, Point p2, Point p3, double t) {
  const auto b = [&](double s) {
    const double u = 1 - s;
    return Point{u * u * u * p0.x + 3 * u * u * s * p1.x + 3 * u * s * s * p2.x + s * s * s * p3.x,
                 u * u * u * p0.y + 3 * u * u * s * p1.y + 3 * u * s * s * p2.y + s * s * s * p3.y};
  };
  const double h = 1e-4;
  double t0 = t - h, t1 = t, t2 = t + h;
  if (t0 < 0) {
    t0 = 0;
    t1 = h;
    t2 = 2 * h;
  } else if (t2 > 1) {
    t0 = 1 - 2 * h;
    t1 = 1 - h;
    t2 = 1;
  }
  const Point a = b(t0), m = b(t1), c = b(t2);
  const double dx = (c.x - a.x) / (2 * h), dy = (c.y - a.y) / (2 * h);
  const double ddx = (c.x - 2 * m.x + a.x) / (h * h), ddy = (c.y - 2 * m.y + a.y) / (h * h);
  return (dx * ddy - dy * ddx) / std::pow(dx * dx + dy * dy, 1.5);
}

}  // namespace quillora::seam_test
