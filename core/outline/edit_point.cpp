/*
 * Converts contours to on-curve points that carry their own handles and back, and finds, bounds
 * and moves selected nodes. Bounds and transforms treat an empty selection as the whole layer.
 * References beyond the layer are dropped on lookup, so a selection that outlives an edit does not
 * index out of range. A transform first widens the selection by the neighbouring handles and then
 * moves each node of that widened set.
 */
#include "core/outline/edit_point.h"

#include <algorithm>

#include "core/model/outline.h"

namespace quillora {

namespace {

Node handle_node(Point p) {
  Node n;
  n.x = p.x;
  n.y = p.y;
  n.kind = NodeKind::Off;
  return n;
}

Point position(const Node& n) { return {n.x, n.y}; }

// Appends the segment from `from` to `to`: a line when neither side has a
// handle, otherwise a cubic. Returns whether it was curved.
bool append_segment(std::vector<Node>& nodes, const EditPoint& from, const EditPoint& to) {
  if (!from.out_handle && !to.in_handle) return false;
  // A missing handle is placed on its own node, so a one-sided curve still gets two handles: from
  // (0, 0) without one to (90, 0) with (60, 30) appends (0, 0) and (60, 30). The caller adds the
  // end node itself.
  nodes.push_back(handle_node(from.out_handle.value_or(position(from.node))));
  nodes.push_back(handle_node(to.in_handle.value_or(position(to.node))));
  return true;
}

// Whether every on-curve node (or, in a contour without any, every node) is selected.
bool covers_whole_outline(const Layer& layer, const NodeSelection& selection) {
  for (std::size_t c = 0; c < layer.contours.size(); ++c) {
    const auto& nodes = layer.contours[c].nodes;
    const bool has_on_curve = std::any_of(nodes.begin(), nodes.end(), [](const Node& n) { return is_on_curve(n.kind); });
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (has_on_curve && !is_on_curve(nodes[i].kind)) continue;
      if (!selection.contains({c, i})) return false;
    }
  }
  return true;
}

}  // namespace

// The pointer leads into the layer's own node list and is valid only until that list changes.
const Node* selected_node(const Layer& layer, NodeRef ref) {
  if (ref.contour >= layer.contours.size()) return nullptr;
  const auto& nodes = layer.contours[ref.contour].nodes;
  return ref.node < nodes.size() ? &nodes[ref.node] : nullptr;
}

NodeSelection selection_with_handles(const Layer& layer, const NodeSelection& selection) {
  NodeSelection moved;
  for (NodeRef ref : selection) {
    const Node* n = selected_node(layer, ref);
    if (!n) continue;
    moved.insert(ref);
    // A selected handle moves alone; only an on-curve node brings its neighbours along.
    if (!is_on_curve(n->kind)) continue;
    const Contour& c = layer.contours[ref.contour];
    const std::size_t count = c.nodes.size();
    // A single node would otherwise count as its own neighbour.
    const bool wraps = c.closed && count >= 2;
    auto add_if_handle = [&](std::size_t i) {
      if (!is_on_curve(c.nodes[i].kind)) moved.insert({ref.contour, i});
    };
    if (ref.node > 0) add_if_handle(ref.node - 1);
    else if (wraps) add_if_handle(count - 1);
    if (ref.node + 1 < count) add_if_handle(ref.node + 1);
    else if (wraps) add_if_handle(0);
  }
  return moved;
}

std::vector<EditPoint> contour_points(const Contour& contour) {
  std::vector<EditPoint> points;
  // Index of the point made from each node; -1 for handles.
  std::vector<std::ptrdiff_t> point_of(contour.nodes.size(), -1);
  for (std::size_t i = 0; i < contour.nodes.size(); ++i) {
    if (!is_on_curve(contour.nodes[i].kind)) continue;
    // Segments name nodes by their index in the contour, so this table translates them to
    // positions in the shorter point list.
    point_of[i] = std::ptrdiff_t(points.size());
    points.push_back({contour.nodes[i], std::nullopt, std::nullopt});
  }
  for (const Segment& s : contour_segments(contour)) {
    if (s.handles.size() < 2) continue;  // lines and quadratics are straight here
    const std::ptrdiff_t from = point_of[s.start_index], to = point_of[s.end_index];
    // In a contour without on-curve nodes a segment has no point to attach its handles to.
    if (from < 0 || to < 0) continue;
    points[from].out_handle = position(contour.nodes[s.handles.front()]);
    points[to].in_handle = position(contour.nodes[s.handles.back()]);
  }
  return points;
}

// Node kinds are set from the handles present, whatever kind the points bring. The closing handles
// go at the end without repeating the first node: two closed points with all handles give six
// nodes.
Contour contour_from_points(const std::vector<EditPoint>& points, bool closed) {
  Contour out;
  out.closed = closed;
  if (points.empty()) return out;
  out.nodes.reserve(points.size() * 3);
  out.nodes.push_back(points[0].node);
  // A node's kind tells how the segment arriving at it is drawn, so the first node of a closed
  // contour starts as Line and becomes Curve only if the closing segment has a handle.
  out.nodes[0].kind = closed ? NodeKind::Line : NodeKind::Move;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const bool curved = append_segment(out.nodes, points[i - 1], points[i]);
    out.nodes.push_back(points[i].node);
    out.nodes.back().kind = curved ? NodeKind::Curve : NodeKind::Line;
  }
  if (closed && points.size() >= 2 && append_segment(out.nodes, points.back(), points[0]))
    out.nodes[0].kind = NodeKind::Curve;
  return out;
}

std::optional<Rect> selection_bounds(const Layer& layer, const NodeSelection& selection) {
  // Without a selection the box comes from the drawn outline; with one it spans bare node
  // positions. Selecting only the ends (0, 0) and (100, 0) of an arch gives a box of height 0.
  if (selection.empty()) return path_bounds(layer_outline_path(layer));
  std::optional<Rect> box;
  for (NodeRef ref : selection) {
    const Node* n = selected_node(layer, ref);
    if (!n) continue;
    if (!box) {
      box = Rect{n->x, n->y, n->x, n->y};
      continue;
    }
    box->x_min = std::min(box->x_min, n->x);
    box->y_min = std::min(box->y_min, n->y);
    box->x_max = std::max(box->x_max, n->x);
    box->y_max = std::max(box->y_max, n->y);
  }
  return box;
}

void transform_selection(Layer& layer, const NodeSelection& selection, const Affine& t) {
  if (selection.empty()) {
    transform_layer(layer, t);
    return;
  }
  const bool has_nodes = std::any_of(layer.contours.begin(), layer.contours.end(),
                                     [](const Contour& c) { return !c.nodes.empty(); });
  // The backdrop moves only with the entire outline, judged by the selection as given. has_nodes
  // is needed because an outline without nodes counts as covered.
  if (backdrop_follows_enabled() && has_nodes && covers_whole_outline(layer, selection))
    transform_layer_backdrop(layer, t);

  const NodeSelection moved = selection_with_handles(layer, selection);
  for (NodeRef ref : moved) {
    // No range check is needed, since selection_with_handles returns only references it has looked
    // up.
    Node& n = layer.contours[ref.contour].nodes[ref.node];
    const Point p = apply(t, {n.x, n.y});
    n.x = p.x;
    n.y = p.y;
  }
}

}  // namespace quillora
