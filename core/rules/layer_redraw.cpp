/*
 * Replaces closed contours by leaner redrawn ones, and separately snaps horizontal edges and
 * extremes to zone heights. For a redraw, a scaled copy goes through the fitter, its segments come
 * back as nodes on whole font units, and an ink comparison with the source decides whether the
 * result may be used. The layer pass then overwrites a contour only if the accepted result has
 * fewer nodes.
 */
#include "core/rules/layer_redraw.h"

#include <algorithm>
#include <cmath>

#include "core/ink/compare.h"
#include "core/model/outline.h"
#include "core/outline/point_ops.h"
#include "core/redraw/contour_redraw.h"

namespace quillora {

using namespace point_ops;

std::optional<Contour> redraw_contour(const Contour& contour, double tolerance, std::uint32_t upm) {
  if (!contour.closed || contour.ink) return std::nullopt;
  if (std::any_of(contour.nodes.begin(), contour.nodes.end(), [](const Node& n) { return n.seam().has_value(); }))
    return std::nullopt;
  // The fitter works at 1000 units per em, so the tolerance is scaled along with the nodes: at
  // 2000 upm, s is 0.5 and a tolerance of 4 becomes 2. An upm of 0 counts as 1 to avoid dividing
  // by zero.
  const double s = 1000.0 / std::max<double>(upm, 1);
  Contour scaled = contour;
  for (Node& n : scaled.nodes) {
    n.x *= s;
    n.y *= s;
  }
  const auto segments = redraw_segments(scaled, tolerance * s);
  if (!segments) return std::nullopt;
  Contour out;
  out.closed = true;
  auto node = [&](Point p, NodeKind kind) {
    Node n;
    n.x = std::round(p.x / s);
    n.y = std::round(p.y / s);
    n.kind = kind;
    out.nodes.push_back(n);
  };
  for (const RedrawSegment& seg : *segments) {
    if (seg.line) {
      node(seg.p3, NodeKind::Line);
    } else {
      node(seg.p1, NodeKind::Off);
      node(seg.p2, NodeKind::Off);
      node(seg.p3, NodeKind::Curve);
    }
  }
  // Segments add their end points, so the start of the first segment arrives last. Moving it to
  // the front puts an on-curve node ahead of that segment's handles.
  std::rotate(out.nodes.rbegin(), out.nodes.rbegin() + 1, out.nodes.rend());
  const std::size_t n = out.nodes.size();
  std::vector<bool> smooth(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const Node& prev = out.nodes[(i + n - 1) % n];
    const Node& here = out.nodes[i];
    const Node& next = out.nodes[(i + 1) % n];
    if (here.kind == NodeKind::Off || (prev.kind != NodeKind::Off && next.kind != NodeKind::Off)) continue;
    const Point a = Point{here.x, here.y} - Point{prev.x, prev.y}, b = Point{next.x, next.y} - Point{here.x, here.y};
    // 0.995 is the cosine of about 5.7 degrees, which tolerates small bends from rounding. The
    // length tests come first because a handle rounded onto its node has no direction to divide
    // by.
    if (length(a) > 1e-6 && length(b) > 1e-6 && dot(a / length(a), b / length(b)) > 0.995) smooth[i] = true;
  }
  for (std::size_t i = 0; i < n; ++i) out.nodes[i].smooth = smooth[i];
  const auto match = compare_ink(contour_path(contour), contour_path(out));
  if (!match || match->agreement < kRedrawMinAgreement) return std::nullopt;
  return out;
}

RedrawCounts redraw_layer(Layer& layer, const std::set<std::size_t>& contours, double tolerance, std::uint32_t upm) {
  RedrawCounts counts;
  for (std::size_t i = 0; i < layer.contours.size(); ++i) {
    if (!contours.empty() && !contours.contains(i)) continue;
    Contour& contour = layer.contours[i];
    const std::size_t before = contour.nodes.size();
    // Contours left as they were add the same number to both totals, so the totals differ by the
    // saving of the replaced ones alone.
    counts.points_before += before;
    auto redrawn = redraw_contour(contour, tolerance, upm);
    if (!redrawn) {
      ++counts.skipped;
      counts.points_after += before;
    } else if (redrawn->nodes.size() < before) {
      counts.points_after += redrawn->nodes.size();
      contour = std::move(*redrawn);
      ++counts.redrawn;
    } else {
      ++counts.unchanged;
      counts.points_after += before;
    }
  }
  return counts;
}

std::size_t align_layer_to_zones(Layer& layer, const std::vector<AlignmentZone>& zones, double margin) {
  std::size_t moved = 0;
  if (zones.empty()) return moved;
  for (Contour& contour : layer.contours) {
    if (!contour.closed) continue;
    // Tests and distances read this copy, so moving one end of a horizontal edge does not change
    // how its other end is judged.
    const std::vector<Node> nodes = contour.nodes;
    const std::size_t n = nodes.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Node& here = nodes[i];
      if (here.kind == NodeKind::Off) continue;
      const std::size_t p = (i + n - 1) % n, q = (i + 1) % n;
      const Node& prev = nodes[p];
      const Node& next = nodes[q];
      // A node's kind describes the segment arriving at it, so the edge leaving this node is a
      // line when the next node says so.
      const bool flat = (next.kind == NodeKind::Line && std::abs(next.y - here.y) < 3 && std::abs(next.x - here.x) > 15) ||
                        (here.kind == NodeKind::Line && prev.kind != NodeKind::Off && std::abs(prev.y - here.y) < 3 &&
                         std::abs(prev.x - here.x) > 15);
      const bool round = !flat && (here.kind != NodeKind::Line || prev.kind == NodeKind::Off) &&
                         prev.kind == NodeKind::Off && next.kind == NodeKind::Off && std::abs(prev.y - here.y) < 1 &&
                         std::abs(next.y - here.y) < 1;
      if (!flat && !round) continue;
      double target = flat ? zones.front().flat : zones.front().round;
      for (const AlignmentZone& z : zones) {
        const double h = flat ? z.flat : z.round;
        if (std::abs(h - here.y) < std::abs(target - here.y)) target = h;
      }
      const double g = target - here.y;
      if (g == 0 || std::abs(g) > margin) continue;
      contour.nodes[i].y += g;
      if (prev.kind == NodeKind::Off) contour.nodes[p].y += g;
      if (next.kind == NodeKind::Off) contour.nodes[q].y += g;
      ++moved;
    }
  }
  return moved;
}

}  // namespace quillora
