/*
 * Moves nodes of a layer by geometric rules and rounds the results to whole coordinates. The two
 * selection filters first take the selection's box, give up below one unit of width or height, and
 * then map the nodes flagged by selected_node_flags according to their place in that box. An empty
 * selection stands for the whole layer. Copying and blending with the background work on contours
 * chosen by index instead.
 */
#include "core/outline/filter_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace quillora {

namespace {

void round_node(Node& node, Point p) {
  node.x = std::round(p.x);
  node.y = std::round(p.y);
}

// The selection box when it is at least one unit wide and high.
std::optional<Rect> usable_box(const Layer& layer, const NodeSelection& selection) {
  const auto box = selection_bounds(layer, selection);
  if (!box || box->x_max - box->x_min < 1 || box->y_max - box->y_min < 1) return std::nullopt;
  return box;
}

// Applies `move` to every flagged node of the layer and rounds the result.
template <class Move>
void move_flagged_nodes(Layer& layer, const NodeSelection& selection, Move move) {
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    const std::vector<bool> flags = selected_node_flags(layer, ci, selection);
    auto& nodes = layer.contours[ci].nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (flags[i]) round_node(nodes[i], move(Point{nodes[i].x, nodes[i].y}));
  }
}

}  // namespace

// Ascending order matters, since selected_node_flags runs a binary search on this list.
std::vector<std::size_t> on_curve_indices(const Contour& contour) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < contour.nodes.size(); ++i)
    if (is_on_curve(contour.nodes[i].kind)) out.push_back(i);
  return out;
}

std::vector<bool> selected_node_flags(const Layer& layer, std::size_t contour_index,
                                      const NodeSelection& selection) {
  const Contour& contour = layer.contours[contour_index];
  const std::size_t n = contour.nodes.size();
  if (selection.empty()) return std::vector<bool>(n, true);
  auto selected = [&](std::size_t i) { return selection.count(NodeRef{contour_index, i}) != 0; };
  std::vector<bool> flags(n, false);
  const std::vector<std::size_t> on = on_curve_indices(contour);
  for (std::size_t i = 0; i < n; ++i) {
    if (selected(i)) {
      flags[i] = true;
      continue;
    }
    if (is_on_curve(contour.nodes[i].kind) || on.empty()) continue;
    // The on-curve nodes before and after the handle, wrapping at the ends.
    const auto after = std::upper_bound(on.begin(), on.end(), i);
    const std::size_t next = after == on.end() ? on.front() : *after;
    const std::size_t prev = after == on.begin() ? on.back() : *(after - 1);
    // Either neighbour suffices: with on-curve nodes 0 and 3, selecting node 0 flags handles 1 and
    // 2 alike.
    flags[i] = selected(prev) || selected(next);
  }
  return flags;
}

std::vector<std::size_t> transform_copies(Layer& layer, const std::vector<std::size_t>& contours,
                                          const Affine& t, std::uint64_t copies) {
  // Copied up front because appending to layer.contours may move its elements. Indices out of
  // range are dropped.
  std::vector<Contour> clones;
  for (std::size_t i : contours)
    if (i < layer.contours.size()) clones.push_back(layer.contours[i]);
  std::vector<std::size_t> added;
  for (std::uint64_t round = 0; round < copies && !clones.empty(); ++round)
    for (Contour& clone : clones) {
      // Each round transforms the previous, already rounded copy: a shift of 10.4 from x = 0 lands
      // on 10, 20 and 30.
      for (Node& node : clone.nodes) round_node(node, apply(t, {node.x, node.y}));
      added.push_back(layer.contours.size());
      layer.contours.push_back(clone);
    }
  return added;
}

std::uint64_t interpolate_with_background(Layer& layer, double t) {
  std::uint64_t moved = 0;
  const std::size_t pairs = std::min(layer.contours.size(), layer.background.size());
  for (std::size_t c = 0; c < pairs; ++c) {
    Contour& drawn = layer.contours[c];
    const Contour& back = layer.background[c];
    // Nodes are paired by index, so contours that differ in closure, node count or on-curve
    // pattern stay as they are and are not counted.
    if (drawn.closed != back.closed || drawn.nodes.size() != back.nodes.size()) continue;
    bool same_pattern = true;
    for (std::size_t i = 0; i < drawn.nodes.size() && same_pattern; ++i)
      same_pattern = is_on_curve(drawn.nodes[i].kind) == is_on_curve(back.nodes[i].kind);
    if (!same_pattern) continue;
    for (std::size_t i = 0; i < drawn.nodes.size(); ++i) {
      Node& node = drawn.nodes[i];
      // t is not limited: 0.25 takes 100 toward 140 to 110, while values outside 0 to 1
      // extrapolate.
      round_node(node, {node.x + t * (back.nodes[i].x - node.x), node.y + t * (back.nodes[i].y - node.y)});
    }
    ++moved;
  }
  return moved;
}

bool warp_selection(Layer& layer, const NodeSelection& selection, WarpKind kind, double amount) {
  const auto box = usable_box(layer, selection);
  if (!box) return false;
  const double a = std::clamp(amount, -1.0, 1.0);
  const double w = box->x_max - box->x_min, h = box->y_max - box->y_min;
  const double mx = (box->x_min + box->x_max) / 2;
  move_flagged_nodes(layer, selection, [&](Point p) {
    // Flagged handles can lie outside the selection's box, so u and v are clamped.
    const double u = std::clamp((p.x - box->x_min) / w, 0.0, 1.0);
    const double v = std::clamp((p.y - box->y_min) / h, 0.0, 1.0);
    switch (kind) {
      // Zero at both sides and a * h / 2 in the middle: h = 700 and a = 0.5 raise the centre by
      // 175.
      case WarpKind::Arc: p.y += (1 - (2 * u - 1) * (2 * u - 1)) * a * h / 2; break;
      case WarpKind::Bulge: p.x = mx + (p.x - mx) * (1 + a * (1 - (2 * v - 1) * (2 * v - 1))); break;
      // The bottom scales by 1 - a and the top by 1 + a, so a = 1 draws the bottom edge into one
      // point.
      case WarpKind::Perspective: p.x = mx + (p.x - mx) * (1 + a * (2 * v - 1)); break;
      case WarpKind::Wave: p.y += std::sin(2 * std::numbers::pi * u) * a * h / 4; break;
      case WarpKind::Flag: p.y += (2 * u - 1) * a * h / 2; break;
    }
    return p;
  });
  return true;
}

bool envelope_selection(Layer& layer, const NodeSelection& selection, const EnvelopeOffsets& o) {
  const auto box = usable_box(layer, selection);
  if (!box) return false;
  const double w = box->x_max - box->x_min, h = box->y_max - box->y_min;
  const Point bl{box->x_min + o[0], box->y_min + o[1]};
  const Point br{box->x_max + o[2], box->y_min + o[3]};
  const Point tr{box->x_max + o[4], box->y_max + o[5]};
  const Point tl{box->x_min + o[6], box->y_max + o[7]};
  move_flagged_nodes(layer, selection, [&](Point p) {
    const double s = (p.x - box->x_min) / w, r = (p.y - box->y_min) / h;
    // The four weights sum to 1, so zero offsets leave a point in place apart from rounding.
    // Moving only tr by 40 in x shifts the centre by 10. Handles outside the box extrapolate, as s
    // and r are not clamped.
    const double k_bl = (1 - s) * (1 - r), k_br = s * (1 - r), k_tr = s * r, k_tl = (1 - s) * r;
    return Point{k_bl * bl.x + k_br * br.x + k_tr * tr.x + k_tl * tl.x,
                 k_bl * bl.y + k_br * br.y + k_tr * tr.y + k_tl * tl.y};
  });
  return true;
}

}  // namespace quillora
