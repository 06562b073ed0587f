#pragma once
// Shapes the ink tests draw: rectangles, circles, letters built from them,
// and small one-master fonts.
#include <algorithm>
#include <vector>

#include "model/model_fixtures.h"
#include "core/model/outline.h"
#include "core/outline/ellipse.h"
#include "core/outline/shapes.h"

namespace quillora::testing {

// A closed rectangle of straight sides, counter-clockwise unless asked otherwise.
inline Contour rect(double x0, double y0, double x1, double y1, bool counter_clockwise = true) {
  Contour c = rect_contour(x0, y0, x1, y1);
  if (!counter_clockwise) reverse_contour(c);
  return c;
}

inline Contour circle(double cx, double cy, double r) { return ellipse_contour(cx - r, cy - r, cx + r, cy + r); }

inline Path path_of(const std::vector<Contour>& contours) {
  Path p;
  for (const Contour& c : contours) append_contour_path(c, p);
  return p;
}

// A glyph whose "m01" layer holds the contours.
inline Glyph drawn(std::string name, std::vector<Contour> contours, double width = 600) {
  Glyph g = new_glyph(std::move(name));
  g.layers["m01"].contours = std::move(contours);
  g.layers["m01"].width = width;
  return g;
}

// The contours mapped through t (a mirror reverses them to keep their fill).
inline std::vector<Contour> mapped(std::vector<Contour> contours, const Affine& t) {
  for (Contour& c : contours) {
    for (Node& n : c.nodes) {
      const Point p = apply(t, {n.x, n.y});
      n.x = p.x;
      n.y = p.y;
    }
    if (t.xx * t.yy - t.xy * t.yx < 0) reverse_contour(c);
  }
  return contours;
}

// A lowercase "n": two stems of the given widths and an arch bar on top.
inline std::vector<Contour> n_shape(double left_stem = 80, double right_stem = 80) {
  return {rect(50, 0, 50 + left_stem, 500), rect(350, 0, 350 + right_stem, 500), rect(50, 420, 350 + right_stem, 500)};
}

// A "b": a stem to the ascender and a round bowl (ring) on the right.
inline std::vector<Contour> b_shape() {
  Contour hole = circle(300, 250, 150);
  reverse_contour(hole);
  return {rect(50, 0, 130, 750), circle(300, 250, 250), hole};
}

// A bar drawn as two overlapping rectangles, one starting at the bottom left
// corner and one at the top right, so that with a width of a multiple of 3
// thousandths of the em both flat edges are resampled exactly from corner to
// corner.
inline std::vector<Contour> slab(double x0, double y0, double x1, double y1) {
  const double middle = (y0 + y1) / 2;
  Contour top = rect(x0, middle - 1, x1, y1);
  std::rotate(top.nodes.begin(), top.nodes.begin() + 2, top.nodes.end());
  return {rect(x0, y0, x1, middle + 1), top};
}

}  // namespace quillora::testing

// The shapes above under short names, for the ink tests' own namespaces.
namespace quillora::ink_shapes {
using testing::b_shape;
using testing::circle;
using testing::drawn;
using testing::font_with;
using testing::mapped;
using testing::n_shape;
using testing::path_of;
using testing::rect;
using testing::slab;
}  // namespace quillora::ink_shapes
