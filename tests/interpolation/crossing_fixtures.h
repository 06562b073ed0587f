#pragma once
// Small outlines for the crossing tests: boxes and four-node ellipses in
// either direction, and layers made of them.
#include <vector>

#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora::test {

// A closed box of straight sides; counter-clockwise unless asked otherwise.
inline Contour box_contour(double x0, double y0, double x1, double y1, bool ccw = true) {
  Contour c;
  c.closed = true;
  c.nodes = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (!ccw) c.nodes = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return c;
}

// A closed ellipse of four smooth cubic segments, starting at its bottom.
inline Contour ellipse_contour(double cx, double cy, double rx, double ry, bool ccw = true) {
  const double k = 0.5523;
  const double s = ccw ? 1 : -1;
  auto at = [](double x, double y, Point in, Point out) {
    EditPoint e;
    e.node.x = x;
    e.node.y = y;
    e.node.smooth = true;
    e.in_handle = in;
    e.out_handle = out;
    return e;
  };
  std::vector<EditPoint> points = {
      at(cx, cy - ry, {cx - s * k * rx, cy - ry}, {cx + s * k * rx, cy - ry}),
      at(cx + s * rx, cy, {cx + s * rx, cy - k * ry}, {cx + s * rx, cy + k * ry}),
      at(cx, cy + ry, {cx + s * k * rx, cy + ry}, {cx - s * k * rx, cy + ry}),
      at(cx - s * rx, cy, {cx - s * rx, cy + k * ry}, {cx - s * rx, cy - k * ry}),
  };
  return contour_from_points(points, true);
}

inline Layer layer_of(std::vector<Contour> contours, double width = 600) {
  Layer l;
  l.width = width;
  l.contours = std::move(contours);
  return l;
}

// An "o": an outer ellipse and its counter turning the other way.
inline Layer o_layer(double cx, double rx, double ry, double stem, double width) {
  return layer_of({ellipse_contour(cx, ry, rx, ry), ellipse_contour(cx, ry, rx - stem, ry - stem / 2, false)},
                  width);
}

}  // namespace quillora::test
