#pragma once
// Shapes and measures the effect tests share.
#include <cmath>
#include <vector>

#include "core/effects/generate.h"
#include "model/model_fixtures.h"
#include "core/model/outline.h"
#include "core/outline/ellipse.h"

namespace quillora::testing {

inline Contour rect_contour(double x0, double y0, double x1, double y1, bool ccw = true) {
  Contour c;
  c.closed = true;
  std::vector<Point> pts = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (!ccw) std::swap(pts[1], pts[3]);
  for (Point p : pts) c.nodes.push_back({p.x, p.y, NodeKind::Line});
  return c;
}

// An "o": a ring of outer radius 300 and inner radius 180 about (300, 300).
inline std::vector<Contour> letter_o() {
  Contour outer = ellipse_contour(0, 0, 600, 600);
  Contour inner = ellipse_contour(120, 120, 480, 480);
  reverse_contour(inner);
  return {outer, inner};
}

// The total signed area (holes negative once directions are corrected).
inline double area_of(const std::vector<Contour>& contours) {
  double a = 0;
  for (const Contour& c : contours) a += contour_area(c);
  return a;
}

inline Rect bounds_of(const std::vector<Contour>& contours) {
  Path p;
  for (const Contour& c : contours) append_contour_path(c, p);
  return path_bounds(p).value_or(Rect{});
}

inline std::vector<Contour> run(EffectKind kind, const std::vector<Contour>& input,
                                void (*tweak)(EffectParams&) = nullptr) {
  EffectParams p = effect_defaults(kind);
  if (tweak) tweak(p);
  return generate_effect(input, p).contours;
}

}  // namespace quillora::testing
