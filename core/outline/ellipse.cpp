#include "core/outline/ellipse.h"

#include <cmath>

namespace quillora {

Contour ellipse_contour(double x0, double y0, double x1, double y1) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double rx = std::abs(x1 - x0) / 2, ry = std::abs(y1 - y0) / 2;
  const double kx = kEllipseHandle * rx, ky = kEllipseHandle * ry;
  auto on = [](double x, double y) { return Node{x, y, NodeKind::Curve, true}; };
  auto off = [](double x, double y) { return Node{x, y, NodeKind::Off}; };
  Contour c;
  c.closed = true;
  // Each quarter is: out handle of the previous point, in handle of the next,
  // the next point; the closing quarter's handles stand at the end.
  c.nodes = {
      on(cx + rx, cy),
      off(cx + rx, cy + ky), off(cx + kx, cy + ry), on(cx, cy + ry),
      off(cx - kx, cy + ry), off(cx - rx, cy + ky), on(cx - rx, cy),
      off(cx - rx, cy - ky), off(cx - kx, cy - ry), on(cx, cy - ry),
      off(cx + kx, cy - ry), off(cx + rx, cy - ky),
  };
  return c;
}

}  // namespace quillora
