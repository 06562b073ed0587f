/*
 * Node edits work either directly on the node list, for flags and handle positions, or on the
 * working form of one EditPoint per on-curve node with optional handles, from which the contour is
 * then built again. Selections refer to node indices, so on_curve_indices is what links a
 * working-form point back to its node. Rebuilding can change the number of nodes, so node
 * references taken before deleting or smoothing may no longer fit afterwards.
 */
#include "core/outline/node_edit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/model/outline.h"
#include "core/outline/harmonize.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

// Neighbour of node i (−1 or +1), wrapping in a closed contour of two or more nodes.
std::optional<std::size_t> step(const Contour& c, std::size_t i, int dir) {
  // A closed contour with a single node has no neighbour, so a node is never reported as its own.
  const std::size_t n = c.nodes.size();
  if (dir < 0) {
    if (i > 0) return i - 1;
    if (c.closed && n >= 2) return n - 1;
    return std::nullopt;
  }
  if (i + 1 < n) return i + 1;
  if (c.closed && n >= 2) return 0;
  return std::nullopt;
}

bool is_handle(const Contour& c, std::optional<std::size_t> i) {
  return i && c.nodes[*i].kind == NodeKind::Off;
}

// The pointer leads into the layer's own node list and is valid only until that list is changed in
// size or replaced.
Node* on_curve_node(Layer& layer, NodeRef ref) {
  if (ref.contour >= layer.contours.size()) return nullptr;
  auto& nodes = layer.contours[ref.contour].nodes;
  if (ref.node >= nodes.size() || !is_on_curve(nodes[ref.node].kind)) return nullptr;
  return &nodes[ref.node];
}

// The selection is ordered by contour first, so the first reference not below {c, 0} belongs to
// contour c if any does.
bool contour_named(const NodeSelection& selection, std::size_t c) {
  auto it = selection.lower_bound({c, 0});
  return it != selection.end() && it->contour == c;
}

}  // namespace

Contour rebuilt_rounded(const std::vector<EditPoint>& points, const Contour& like) {
  // The nodes are rounded before detection so that the smooth flags describe the final
  // coordinates. The ink is copied separately because the points do not carry it.
  Contour out = contour_from_points(points, like.closed);
  for (Node& node : out.nodes) round_node(node);
  detect_smooth_nodes(out);
  out.ink = like.ink;
  return out;
}

std::vector<std::size_t> on_curve_indices(const Contour& contour, std::size_t first,
                                          std::size_t end) {
  std::vector<std::size_t> out;
  // An end past the node list is cut back, so callers may pass a larger one.
  end = std::min(end, contour.nodes.size());
  for (std::size_t i = first; i < end; ++i)
    if (is_on_curve(contour.nodes[i].kind)) out.push_back(i);
  return out;
}

// Flag k belongs to the k-th on-curve node, the same order as the points of contour_points.
// Selected handles set no flag.
std::vector<bool> selected_point_flags(const Contour& contour, std::size_t contour_index,
                                       const NodeSelection& selection) {
  const std::vector<std::size_t> on = on_curve_indices(contour, 0, contour.nodes.size());
  std::vector<bool> flags(on.size(), selection.empty());
  if (!selection.empty())
    for (std::size_t k = 0; k < on.size(); ++k)
      flags[k] = selection.contains({contour_index, on[k]});
  return flags;
}

void delete_selected_nodes(Layer& layer, const NodeSelection& selection) {
  std::vector<Contour> kept;
  kept.reserve(layer.contours.size());
  for (std::size_t c = 0; c < layer.contours.size(); ++c) {
    const Contour& contour = layer.contours[c];
    // Contours the selection does not name are copied as they are and do not pass through the
    // working form.
    if (!contour_named(selection, c)) {
      kept.push_back(contour);
      continue;
    }
    std::vector<EditPoint> points = contour_points(contour);
    const std::vector<std::size_t> on = on_curve_indices(contour, 0, contour.nodes.size());
    // Turns a node index into a point index. The binary search works because the on-curve indices
    // ascend.
    auto point_of = [&](std::size_t node) {
      return std::size_t(std::lower_bound(on.begin(), on.end(), node) - on.begin());
    };
    for (const Segment& s : contour_segments(contour)) {
      const bool handle_selected = std::any_of(s.handles.begin(), s.handles.end(), [&](std::size_t h) {
        return selection.contains({c, h});
      });
      if (!handle_selected) continue;
      // One selected handle removes both handles of its segment, as a curve with only one of them
      // gone would not be straight.
      points[point_of(s.start_index)].out_handle.reset();
      points[point_of(s.end_index)].in_handle.reset();
    }
    std::vector<EditPoint> left;
    // The neighbours of a removed point keep their handles, so the segment that closes the gap is
    // still shaped by them.
    for (std::size_t k = 0; k < points.size(); ++k)
      if (!selection.contains({c, on[k]})) left.push_back(std::move(points[k]));
    // A single point draws nothing, and two points of a closed contour without handles only make a
    // line that runs back over itself. With at least one handle the pair can enclose an area and
    // is kept.
    bool survives = left.size() >= 2;
    if (contour.closed && left.size() == 2)
      survives = std::any_of(left.begin(), left.end(), [](const EditPoint& p) {
        return p.in_handle || p.out_handle;
      });
    if (!survives) continue;
    Contour rebuilt = contour_from_points(left, contour.closed);
    rebuilt.ink = contour.ink;
    kept.push_back(std::move(rebuilt));
  }
  layer.contours = std::move(kept);
}

void toggle_smooth_nodes(Layer& layer, const NodeSelection& selection) {
  for (NodeRef ref : selection)
    if (Node* n = on_curve_node(layer, ref)) n->smooth = !n->smooth;
  for (NodeRef ref : selection) {
    Node* n = on_curve_node(layer, ref);
    if (!n || !n->smooth) continue;
    Contour& c = layer.contours[ref.contour];
    const auto prev = step(c, ref.node, -1), next = step(c, ref.node, 1);
    if (!is_handle(c, prev) || !is_handle(c, next)) continue;
    // Both handles turn onto the direction between them and keep their own lengths. With the node
    // at (0, 0) and handles at (-30, 0) and (0, 40), e is (-30, -40) with length 50, and the
    // handles land at (-18, -24) and (24, 32).
    const Point t = pos(*n), v = pos(c.nodes[*prev]) - t, w = pos(c.nodes[*next]) - t;
    const Point e = v - w;
    const double le = length(e);
    // Handles at the same place give no direction. The negated test also stops on NaN.
    if (!(le > 1e-6)) continue;
    set_pos(c.nodes[*prev], t + length(v) * e / le);
    set_pos(c.nodes[*next], t - length(w) * e / le);
  }
}

std::size_t toggle_star_node(Layer& layer, const NodeSelection& selection) {
  std::size_t count = 0;
  for (NodeRef ref : selection) {
    Node* m = on_curve_node(layer, ref);
    if (!m) continue;
    if (m->star) {
      m->star = false;
      ++count;
      continue;
    }
    Contour& c = layer.contours[ref.contour];
    const auto p1 = step(c, ref.node, -1), n1 = step(c, ref.node, 1);
    // Two handles are required on each side, so a node beside a line or a segment with one handle
    // is passed over without being counted.
    const auto p2 = p1 ? step(c, *p1, -1) : std::nullopt;
    const auto n2 = n1 ? step(c, *n1, 1) : std::nullopt;
    if (!is_handle(c, p1) || !is_handle(c, n1) || !is_handle(c, p2) || !is_handle(c, n2))
      continue;
    // The call inverts the flag, so it is made only for a node that is not yet smooth; a second
    // inversion would clear it.
    if (!m->smooth) toggle_smooth_nodes(layer, {ref});
    c.nodes[ref.node].star = true;
    apply_star_nodes(c);
    ++count;
  }
  return count;
}

std::size_t smooth_nodes(Layer& layer, const NodeSelection& selection) {
  std::size_t total = 0;
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    Contour& contour = layer.contours[ci];
    std::vector<EditPoint> points = contour_points(contour);
    const std::size_t n = points.size();
    if (n < 2) continue;
    const std::vector<bool> selected = selected_point_flags(contour, ci, selection);
    std::size_t smoothed = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (!selected[k]) continue;
      // The ends of an open contour have a neighbour on one side only and are left alone.
      if (!contour.closed && (k == 0 || k + 1 == n)) continue;
      EditPoint& p = points[k];
      const std::size_t yk = (k + n - 1) % n, xk = (k + 1) % n;
      const Point u = pos(p.node), y = pos(points[yk].node), x = pos(points[xk].node);
      // A handle lying on its node has no direction, so it counts as missing and is replaced.
      const bool in_counts = p.in_handle && distance(*p.in_handle, u) > 1e-6;
      const bool out_counts = p.out_handle && distance(*p.out_handle, u) > 1e-6;
      Point d;
      // With both handles the tangent is the sum of the unit directions along the curve. For a
      // node at (0, 0) with handles at (-30, 0) and (0, 40) it is (1, 1), and the handles become
      // about (-21, -21) and (28, 28). One handle alone sets the direction, and with none the
      // tangent runs parallel to the line from the previous point to the next.
      if (in_counts && out_counts)
        d = (*p.out_handle - u) / distance(*p.out_handle, u) -
            (*p.in_handle - u) / distance(*p.in_handle, u);
      else if (out_counts)
        d = *p.out_handle - u;
      else if (in_counts)
        d = u - *p.in_handle;
      else
        d = x - y;
      const double ld = length(d);
      if (!std::isfinite(ld) || ld < 1e-6) continue;
      // A usable handle keeps its length; a new one gets a third of the distance to the neighbour.
      const double f = in_counts ? distance(*p.in_handle, u) : distance(u, y) / 3;
      const double g = out_counts ? distance(*p.out_handle, u) : distance(x, u) / 3;
      const Point dir = d / ld;
      p.in_handle = u - f * dir;
      p.out_handle = u + g * dir;
      p.node.smooth = true;
      ++smoothed;
      // An unselected neighbour on a straight side gets a handle a third of the way along the old
      // line, so the segment has both handles and still leaves that neighbour in its old
      // direction.
      if (!in_counts && !points[yk].out_handle && !selected[yk])
        points[yk].out_handle = y + (u - y) / 3;
      if (!out_counts && !points[xk].in_handle && !selected[xk])
        points[xk].in_handle = x + (u - x) / 3;
    }
    // A contour in which nothing was smoothed is not rebuilt, so its coordinates are not rounded.
    if (smoothed == 0) continue;
    total += smoothed;
    Contour rebuilt = rebuilt_rounded(points, contour);
    const std::vector<std::size_t> on = on_curve_indices(rebuilt, 0, rebuilt.nodes.size());
    // Rounding can tilt the handles slightly out of line, so the flag is set again whatever
    // detection found on the rounded nodes.
    for (std::size_t k = 0; k < n && k < on.size(); ++k)
      if (selected[k] && points[k].node.smooth) rebuilt.nodes[on[k]].smooth = true;
    contour = std::move(rebuilt);
  }
  return total;
}

}  // namespace quillora
