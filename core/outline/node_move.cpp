/*
 * Two ways of moving nodes share this code. move_nodes shifts the nodes in place and then repairs
 * the tangents at smooth nodes that stayed, reading the positions already moved.
 * move_nodes_scaling_handles goes through the working form instead: it scales the handles of the
 * stretched curves from a snapshot, shifts the selected points and builds the contour again.
 */
#include "core/outline/node_move.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/model/outline.h"

namespace quillora {

namespace {

Point node_pos(const Node& n) { return {n.x, n.y}; }
void place(Node& n, Point p) {
  n.x = p.x;
  n.y = p.y;
}
double node_distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// None at the start of an open contour and in a contour of fewer than two nodes, where wrapping
// would lead back to the node itself.
std::optional<std::size_t> previous_index(const Contour& c, std::size_t i) {
  const std::size_t n = c.nodes.size();
  if (n < 2) return std::nullopt;
  if (i > 0) return i - 1;
  if (c.closed) return n - 1;
  return std::nullopt;
}

std::optional<std::size_t> next_index(const Contour& c, std::size_t i) {
  const std::size_t n = c.nodes.size();
  if (n < 2) return std::nullopt;
  if (i + 1 < n) return i + 1;
  if (c.closed) return 0;
  return std::nullopt;
}

// The neighbour of node i on the other side from node `from`.
std::optional<std::size_t> away_from(const Contour& c, std::size_t i, std::size_t from) {
  const auto prev = previous_index(c, i), next = next_index(c, i);
  if (prev && *prev == from) return next;
  if (next && *next == from) return prev;
  return std::nullopt;
}

// Here every node that is not on-curve counts as a handle.
bool is_handle(const Contour& c, std::size_t i) { return !is_on_curve(c.nodes[i].kind); }

// f placed at `anchor` plus its own length along the direction from `from` to `anchor`.
void continue_line(Node& f, Point anchor, Point from) {
  // With f at distance 10 from an anchor at (0, 0) and from at (-30, -40), f lands at (6, 8). When
  // anchor and from coincide there is no line to continue and f stays.
  const double along = node_distance(anchor, from);
  if (!(along > 1e-6)) return;
  const double length = node_distance(node_pos(f), anchor);
  place(f, {anchor.x + length * (anchor.x - from.x) / along,
            anchor.y + length * (anchor.y - from.y) / along});
}

// The handle h of a smooth node that stays put was dragged: the opposite handle
// turns to stay in line, or h slides along the straight segment's extension.
void keep_tangent_after_handle(Contour& c, std::size_t h, const NodeSelection& travelling,
                               std::size_t ci) {
  // The anchor is the on-curve node beside the handle. A handle with on-curve nodes on both sides
  // takes the previous one.
  std::optional<std::size_t> anchor;
  if (const auto prev = previous_index(c, h); prev && !is_handle(c, *prev)) anchor = prev;
  else if (const auto next = next_index(c, h); next && !is_handle(c, *next)) anchor = next;
  if (!anchor) return;
  const Node& a = c.nodes[*anchor];
  // A corner has no tangent to keep, and an anchor that travels has taken its handles along.
  if (!a.smooth || travelling.contains({ci, *anchor})) return;
  const auto opposite = away_from(c, *anchor, h);
  // An opposite node that is travelling was placed by the move itself and must not be turned or
  // used as a fixed line.
  if (!opposite || travelling.contains({ci, *opposite})) return;
  const Point ap = node_pos(a);
  if (is_handle(c, *opposite)) {
    continue_line(c.nodes[*opposite], ap, node_pos(c.nodes[h]));
    return;
  }
  const Point op = node_pos(c.nodes[*opposite]);
  const double along = node_distance(ap, op);
  if (!(along > 1e-6)) return;
  const Point u{(ap.x - op.x) / along, (ap.y - op.y) / along};
  const Point hp = node_pos(c.nodes[h]);
  // The dragged handle is projected onto the extension of the straight segment. With the segment
  // from (0, 0) to an anchor at (100, 0), a handle dragged to (130, 20) goes to (130, 0). One
  // dragged to (80, 20) would fall behind the anchor, so s becomes 0 and it rests on the anchor.
  const double s = std::max(0.0, (hp.x - ap.x) * u.x + (hp.y - ap.y) * u.y);
  place(c.nodes[h], {ap.x + s * u.x, ap.y + s * u.y});
}

// The on-curve node n moved: a smooth neighbour m joining the straight segment
// n–m to a curve turns its far handle to continue that line.
void keep_tangent_after_node(Contour& c, std::size_t n, const NodeSelection& travelling,
                             std::size_t ci) {
  const auto prev = previous_index(c, n), next = next_index(c, n);
  if (!prev || !next) return;
  // Only a neighbour that stays put is treated, and only if its far side is a handle that stays as
  // well. The handle keeps its length while it turns.
  for (std::size_t m : {*prev, *next}) {
    if (is_handle(c, m) || !c.nodes[m].smooth || travelling.contains({ci, m})) continue;
    const auto far = away_from(c, m, n);
    if (!far || !is_handle(c, *far) || travelling.contains({ci, *far})) continue;
    continue_line(c.nodes[*far], node_pos(c.nodes[m]), node_pos(c.nodes[n]));
  }
}

}  // namespace

void move_nodes(Layer& layer, const NodeSelection& selection, double dx, double dy) {
  // The set holds each node once, so a handle selected together with its on-curve node is moved by
  // one delta, not two.
  const NodeSelection travelling = selection_with_handles(layer, selection);
  for (NodeRef ref : travelling) {
    Node& n = layer.contours[ref.contour].nodes[ref.node];
    n.x += dx;
    n.y += dy;
  }
  // Tangents are repaired only after everything has travelled, because the corrections measure
  // from the new positions. Handles come first, then on-curve nodes.
  for (NodeRef ref : selection) {
    const Node* n = selected_node(layer, ref);
    if (n && !is_on_curve(n->kind))
      keep_tangent_after_handle(layer.contours[ref.contour], ref.node, travelling, ref.contour);
  }
  for (NodeRef ref : selection) {
    const Node* n = selected_node(layer, ref);
    if (n && is_on_curve(n->kind))
      keep_tangent_after_node(layer.contours[ref.contour], ref.node, travelling, ref.contour);
  }
}

void move_nodes_scaling_handles(Layer& layer, const NodeSelection& selection, double dx,
                                double dy) {
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    Contour& contour = layer.contours[ci];
    std::vector<EditPoint> points = contour_points(contour);
    if (points.empty()) continue;
    std::vector<bool> selected(points.size(), false);
    bool any = false;
    // k counts on-curve nodes only, which matches the order of the working-form points, while the
    // selection is asked with the full node index i.
    for (std::size_t i = 0, k = 0; i < contour.nodes.size(); ++i) {
      if (!is_on_curve(contour.nodes[i].kind)) continue;
      selected[k] = selection.contains({ci, i});
      any = any || selected[k];
      ++k;
    }
    if (!any) continue;
    // Scaling reads this snapshot, so its factors and handle offsets refer to the shape before the
    // move.
    const std::vector<EditPoint> q = points;
    const std::size_t count = q.size();
    const std::size_t segments = contour.closed ? count : count - 1;
    // The factor is the new extent over the old: an extent of 100 that grows by 20 gives 1.2, and
    // one moved by -150 would turn negative and is held at 0. An extent near zero has no ratio, so
    // handles keep their offset on that axis.
    auto factor = [](double delta, double extent) {
      if (std::abs(extent) < 1e-6) return 1.0;
      return std::clamp((delta + extent) / extent, 0.0, 4.0);
    };
    for (std::size_t k = 0; k < segments; ++k) {
      const std::size_t e = (k + 1) % count;
      // Curves with both ends selected or both unselected are not stretched, and segments lacking
      // a handle have nothing to scale.
      if (selected[k] == selected[e] || !q[k].out_handle || !q[e].in_handle) continue;
      const Point extent{q[e].node.x - q[k].node.x, q[e].node.y - q[k].node.y};
      // Moving the end by dx lengthens the extent, while moving the start by dx shortens it, hence
      // the sign.
      const double s = selected[e] ? 1.0 : -1.0;
      const double fx = factor(s * dx, extent.x), fy = factor(s * dy, extent.y);
      auto scaled = [&](Point node, Point handle) {
        return Point{node.x + (handle.x - node.x) * fx, node.y + (handle.y - node.y) * fy};
      };
      // Each handle is scaled about its own node at its old position. The loop below then carries
      // the handles of selected points along with their node, so shifting first would count the
      // delta twice.
      points[k].out_handle = scaled(node_pos(q[k].node), *q[k].out_handle);
      points[e].in_handle = scaled(node_pos(q[e].node), *q[e].in_handle);
    }
    auto shift = [&](std::optional<Point>& p) {
      if (p) *p = {p->x + dx, p->y + dy};
    };
    for (std::size_t k = 0; k < count; ++k) {
      if (!selected[k]) continue;
      points[k].node.x += dx;
      points[k].node.y += dy;
      shift(points[k].in_handle);
      shift(points[k].out_handle);
    }
    Contour rebuilt = contour_from_points(points, contour.closed);
    for (Node& n : rebuilt.nodes) {
      // Rounding comes before smooth detection, so the flags fit the stored coordinates.
      n.x = std::round(n.x);
      n.y = std::round(n.y);
    }
    detect_smooth_nodes(rebuilt);
    rebuilt.ink = std::move(contour.ink);
    contour = std::move(rebuilt);
  }
}

}  // namespace quillora
