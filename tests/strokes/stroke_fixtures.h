/*
 * Drawings are composed from the inside out: nodes go into contours, contours into a layer, and
 * the layer carries the brush as its ink. Two helpers read a layer back, as an area and as a check
 * on its coordinates. FailingBooleans stands apart, swapping the calling thread's boolean facility
 * while it lives.
 */
#pragma once
// Small stroke drawings for the stroke tests.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/model/brush.h"
#include "core/model/layer.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "core/outline/boolean.h"

namespace quillora::test {

inline Brush preset(const std::string& name) {
  for (const Brush& b : brush_presets())
    if (b.name == name) return b;
  // An unknown name gives a default brush, not an error.
  return Brush{};
}

inline Node stroke_node(double x, double y, NodeKind kind = NodeKind::Line, std::optional<double> w = {}) {
  Node n;
  n.x = x;
  n.y = y;
  n.kind = kind;
  n.set_w(w);
  return n;
}

// An open stroke through the points, straight segments.
inline Contour polyline_stroke(const std::vector<Point>& pts, std::optional<double> w = {}) {
  Contour c;
  // Only the first point is a Move; empty input gives a contour without nodes.
  for (std::size_t i = 0; i < pts.size(); ++i)
    c.nodes.push_back(stroke_node(pts[i].x, pts[i].y, i == 0 ? NodeKind::Move : NodeKind::Line, w));
  return c;
}

// An open cubic stroke a → b with handles h1, h2.
inline Contour cubic_stroke(Point a, Point h1, Point h2, Point b) {
  Contour c;
  c.nodes = {stroke_node(a.x, a.y, NodeKind::Move), stroke_node(h1.x, h1.y, NodeKind::Off),
             stroke_node(h2.x, h2.y, NodeKind::Off), stroke_node(b.x, b.y, NodeKind::Curve)};
  return c;
}

// No Move node here: the contour is closed, so the fourth side is implied.
inline Contour square_contour(double x, double y, double size) {
  Contour c;
  c.closed = true;
  c.nodes = {stroke_node(x, y), stroke_node(x + size, y), stroke_node(x + size, y + size),
             stroke_node(x, y + size)};
  return c;
}

inline Layer stroke_layer(const Brush& brush, std::vector<Contour> contours) {
  Layer l;
  l.ink = brush;
  l.contours = std::move(contours);
  return l;
}

// The guarded boolean of this thread fails for the lifetime of the object.
struct FailingBooleans {
  static Result<std::vector<Path>> refuse(const Path&, const Path&, std::uint8_t, std::uint8_t) {
    return fail("refused by the test");
  }
  // The installing call's result is kept and reinstalled on destruction, so nested objects must
  // end in reverse order, on the same thread.
  FailingBooleans() : former(geom::set_thread_boolean_facility(&refuse)) {}
  ~FailingBooleans() { geom::set_thread_boolean_facility(former); }
  // A copy would reinstall the former facility a second time.
  FailingBooleans(const FailingBooleans&) = delete;
  FailingBooleans& operator=(const FailingBooleans&) = delete;
  geom::BooleanFacility former;
};

inline double layer_area(const Layer& layer) { return path_area(contours_path(layer)); }

// Off-curve handles count too: a node at x = 10.5 rounds to 11 and fails. A layer without nodes
// passes.
inline bool whole_units(const Layer& layer) {
  for (const Contour& c : layer.contours)
    for (const Node& n : c.nodes)
      if (n.x != std::round(n.x) || n.y != std::round(n.y) || !std::isfinite(n.x)) return false;
  return true;
}

}  // namespace quillora::test
