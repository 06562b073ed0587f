#pragma once
// Points, rectangles and affine transforms shared by every record that places
// something in font units (components, scans, images, layer transforms).
#include <algorithm>
#include <cmath>
#include <optional>

namespace quillora {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// An axis-aligned box; callers never see an inverted one.
struct Rect {
  double x_min = 0;
  double y_min = 0;
  double x_max = 0;
  double y_max = 0;
  bool operator==(const Rect&) const = default;
};

// Grows the box to hold the point; no box becomes the point's own.
inline void extend_box(std::optional<Rect>& box, Point p) {
  if (!box) {
    box = Rect{p.x, p.y, p.x, p.y};
    return;
  }
  box->x_min = std::min(box->x_min, p.x);
  box->y_min = std::min(box->y_min, p.y);
  box->x_max = std::max(box->x_max, p.x);
  box->y_max = std::max(box->y_max, p.y);
}

// Six numbers [xx, xy, yx, yy, dx, dy] mapping (x, y) to
// (xx·x + yx·y + dx, xy·x + yy·y + dy). Default-constructed it is the identity.
struct Affine {
  double xx = 1;
  double xy = 0;
  double yx = 0;
  double yy = 1;
  double dx = 0;
  double dy = 0;
  bool operator==(const Affine&) const = default;
};

// Coefficients closer than this to the identity's count as the identity.
inline constexpr double kIdentityTolerance = 1e-9;

inline Affine translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

inline Point apply(const Affine& t, Point p) {
  return {t.xx * p.x + t.yx * p.y + t.dx, t.xy * p.x + t.yy * p.y + t.dy};
}

// The linear part only: for vectors, not positions.
inline Point apply_linear(const Affine& t, Point v) {
  return {t.xx * v.x + t.yx * v.y, t.xy * v.x + t.yy * v.y};
}

// t ∘ x: x applied first, then t.
inline Affine compose(const Affine& t, const Affine& x) {
  Point c1 = apply_linear(t, {x.xx, x.xy});
  Point c2 = apply_linear(t, {x.yx, x.yy});
  Point d = apply(t, {x.dx, x.dy});
  return {c1.x, c1.y, c2.x, c2.y, d.x, d.y};
}

inline bool is_identity(const Affine& t) {
  return std::abs(t.xx - 1) < kIdentityTolerance && std::abs(t.xy) < kIdentityTolerance &&
         std::abs(t.yx) < kIdentityTolerance && std::abs(t.yy - 1) < kIdentityTolerance &&
         std::abs(t.dx) < kIdentityTolerance && std::abs(t.dy) < kIdentityTolerance;
}

}  // namespace quillora
