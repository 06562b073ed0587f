#pragma once
// Small outlines for the seam tests.
#include <cmath>
#include <initializer_list>

#include "core/model/layer.h"
#include "core/model/outline.h"
#include "core/outline/curve_measures.h"
#include "core/seam/seams.h"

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

// An open cubic arc from (x0, y0) to (x1, y1), its handles raised by `bulge`.
inline Contour arc_path(double x0, double y0, double x1, double y1, double bulge) {
  return contour({on(x0, y0, NodeKind::Move), off(x0 + (x1 - x0) / 3, y0 + bulge),
                  off(x0 + 2 * (x1 - x0) / 3, y1 + bulge), curve(x1, y1)},
                 false);
}

// A layer with four live seams on five contours: a one-piece and a two-piece
// curvature bridge (ids 1 and 2) between pairs of open arcs, a
// smooth-spline contour (id 3) and a node held on it (tangent seam, id 4).
// `shift` moves some ends, so that layers made with different shifts differ.
inline Layer four_seam_layer(double shift) {
  Layer layer;
  const SeamParams curvature{Continuity::Curvature, 0.2, 0, true};
  layer.contours.push_back(arc_path(0, 0, 100, 20 + shift, 30));
  layer.contours.push_back(arc_path(220, 60, 320, 40, -25));
  layer.contours.push_back(arc_path(0, 300, 100, 320, 30));
  layer.contours.push_back(arc_path(220, 380, 320, 340 + shift, 20));
  create_bridge_seam(layer, 0, 3, 1, 0, 1, curvature, 1);
  create_bridge_seam(layer, 1, 3, 2, 0, 2, curvature, 2);
  Contour loop;
  loop.closed = true;
  for (int i = 0; i < 6; ++i) {
    const double a = i * 3.14159265358979 / 3;
    loop.nodes.push_back(curve(500 + 120 * std::cos(a), 300 + 150 * std::sin(a) + shift, true));
    loop.nodes.push_back(off(0, 0));
    loop.nodes.push_back(off(0, 0));
  }
  layer.contours.push_back(loop);
  convert_contour_to_spiro(layer, 2, 3);
  layer.contours.push_back(arc_path(660, 200, 760, 260, 40));
  create_tangent_seam(layer, 3, 0, 2, 4, curvature);
  return layer;
}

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
