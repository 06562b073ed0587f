/*
 * Stateless geometry tests and mappings: the rectangle tests differ in whether their upper edges
 * count, the selection tests are linear searches, and the screen mappings flip y because font
 * units grow upward.
 */
#include "app/edit/selection_tests.h"

#include <algorithm>
#include <cmath>

#include "core/model/outline.h"
#include "core/model/path.h"

namespace quillora {

bool on_curve_node_in_rect(const Node& n, const Rect& r) {
  return is_on_curve(n.kind) && n.x >= r.x_min && n.x < r.x_max && n.y >= r.y_min && n.y < r.y_max;
}

bool point_in_rect(Point p, double x_min, double y_min, double x_max, double y_max) {
  return p.x >= x_min && p.x <= x_max && p.y >= y_min && p.y <= y_max;
}

bool contour_touches_rect(const Layer& layer, std::size_t contour, const Rect& r) {
  // An index past the last contour gives false before the contour is read.
  if (contour >= layer.contours.size()) return false;
  const auto b = path_bounds(contour_path(layer.contours[contour]));
  if (!b) return false;
  // Width and height of the overlap, negative when there is a gap: 0..10 and 8..20 give 10 - 8 =
  // 2, while 0..10 and 12..20 give -2.
  const double w = std::min(b->x_max, r.x_max) - std::max(b->x_min, r.x_min);
  const double h = std::min(b->y_max, r.y_max) - std::max(b->y_min, r.y_min);
  if (w > 0 && h > 0) return true;
  const double cx = (b->x_min + b->x_max) / 2, cy = (b->y_min + b->y_max) / 2;
  return cx >= r.x_min && cx < r.x_max && cy >= r.y_min && cy < r.y_max;
}

bool open_contour_node(const Layer& layer, NodeRef ref) {
  return ref.contour < layer.contours.size() && !layer.contours[ref.contour].closed &&
         ref.node < layer.contours[ref.contour].nodes.size();
}

bool next_node_selected(NodeRef ref, const std::vector<NodeRef>& selection) {
  return std::find(selection.begin(), selection.end(), NodeRef{ref.contour, ref.node + 1}) != selection.end();
}

bool selected_or_all(std::size_t glyph, bool all, const std::vector<std::size_t>& selection) {
  return all || std::find(selection.begin(), selection.end(), glyph) != selection.end();
}

Rect union_rect(const Rect& a, const Rect& b) {
  // Comparisons with NaN are false, so std::min alone would give a result that depends on argument
  // order. When both are NaN the result stays NaN.
  auto lo = [](double x, double y) { return std::isnan(x) ? y : std::isnan(y) ? x : std::min(x, y); };
  auto hi = [](double x, double y) { return std::isnan(x) ? y : std::isnan(y) ? x : std::max(x, y); };
  return {lo(a.x_min, b.x_min), lo(a.y_min, b.y_min), hi(a.x_max, b.x_max), hi(a.y_max, b.y_max)};
}

bool nearer_to_point(Point a, Point b, Point p) {
  return std::hypot(a.x - p.x, a.y - p.y) < std::hypot(b.x - p.x, b.y - p.y);
}

ui::Point2 font_to_screen(ui::Point2 o, double s, Point p) {
  // With origin y 500 and scale 0.5, a point at y 700 lands at 500 - 350 = 150.
  return {float(o.x + p.x * s), float(o.y - p.y * s)};
}

ui::Point2 placed_glyph_to_screen(ui::Point2 o, double s, Point d, Point p) {
  return font_to_screen(o, s, {p.x + d.x, p.y + d.y});
}

}  // namespace quillora
