#pragma once
// Vector arithmetic on points for the outline algorithms.
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/model/geometry.h"
#include "core/model/layer.h"

namespace quillora::point_ops {

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator-(Point a) { return {-a.x, -a.y}; }
inline Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
inline Point operator*(double k, Point a) { return {a.x * k, a.y * k}; }
inline Point operator/(Point a, double k) { return {a.x / k, a.y / k}; }
inline double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
inline double length(Point a) { return std::hypot(a.x, a.y); }
inline double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
inline Point lerp(Point a, Point b, double t) { return a + (b - a) * t; }
inline bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
// The unit vector, or zero for a vector shorter than `eps`.
inline Point unit_or_zero(Point a, double eps = 1e-9) {
  const double l = length(a);
  return l > eps ? a / l : Point{};
}

// Node index i + k: wrapping on a closed contour, none past an open one's ends.
inline std::optional<std::size_t> node_offset(const Contour& c, std::size_t i, long k) {
  const long n = long(c.nodes.size());
  const long j = long(i) + k;
  if (c.closed) {
    if (n == 0) return std::nullopt;
    return std::size_t(((j % n) + n) % n);
  }
  if (j < 0 || j >= n) return std::nullopt;
  return std::size_t(j);
}

inline Point pos(const Node& n) { return {n.x, n.y}; }
inline void set_pos(Node& n, Point p) {
  n.x = p.x;
  n.y = p.y;
}
// Both coordinates rounded to integers, halves away from zero.
inline Point rounded(Point p) { return {std::round(p.x), std::round(p.y)}; }
inline void round_node(Node& n) {
  n.x = std::round(n.x);
  n.y = std::round(n.y);
}

}  // namespace quillora::point_ops
