#include "seam/segment_walk.h"

namespace quillora::seam_walk {

std::optional<std::size_t> first_segment_node(const Contour& contour) {
  if (contour.nodes.empty()) return std::nullopt;
  if (!contour.closed) return is_on_curve(contour.nodes[0].kind) ? std::optional<std::size_t>(0) : std::nullopt;
  for (std::size_t i = 0; i < contour.nodes.size(); ++i)
    if (is_on_curve(contour.nodes[i].kind)) return i;
  return std::nullopt;
}

namespace {

// The segment between an on-curve node and the on-curve node next to it
// after it (forward) or before it. Only the nodes between the two are looked
// at: the segments of contour_segments are those between consecutive
// on-curve nodes, all of them on a closed contour, and on an open one those
// after node 0 when it is on-curve.
std::optional<SegmentNodes> segment_beside(const Contour& contour, std::size_t node, bool forward) {
  const auto& nodes = contour.nodes;
  const std::size_t n = nodes.size();
  if (!first_segment_node(contour) || node >= n || !is_on_curve(nodes[node].kind)) return std::nullopt;
  const std::size_t steps = contour.closed ? n : forward ? n - 1 - node : node;
  // The handles met, the first and the last in walking order.
  std::size_t handles = 0, nearest = 0, farthest = 0;
  for (std::size_t step = 1; step <= steps; ++step) {
    const std::size_t i = forward ? (node + step) % n : (node + n - step) % n;
    if (!is_on_curve(nodes[i].kind)) {
      if (handles++ == 0) nearest = i;
      farthest = i;
      continue;
    }
    // A closed contour's only on-curve node, without handles, has no segment.
    if (handles == 0 && i == node) return std::nullopt;
    SegmentNodes s;
    s.start = forward ? node : i;
    s.end = forward ? i : node;
    s.handles = handles;
    if (handles != 0) {
      s.first_handle = forward ? nearest : farthest;
      s.last_handle = forward ? farthest : nearest;
    }
    return s;
  }
  return std::nullopt;
}

}  // namespace

std::optional<SegmentNodes> segment_ending_at(const Contour& contour, std::size_t end) {
  return segment_beside(contour, end, false);
}

std::optional<SegmentNodes> segment_starting_at(const Contour& contour, std::size_t start) {
  return segment_beside(contour, start, true);
}

Segment segment_geometry(const Contour& contour, const SegmentNodes& s) {
  const auto at = [&](std::size_t i) { return Point{contour.nodes[i].x, contour.nodes[i].y}; };
  Segment g;
  g.start = at(s.start);
  g.start_index = s.start;
  g.end_index = s.end;
  if (s.handles == 0) {
    g.kind = SegmentKind::Line;
    g.p1 = at(s.end);
  } else if (s.handles == 1) {
    g.kind = SegmentKind::Quad;
    g.p1 = at(s.first_handle);
    g.p2 = at(s.end);
  } else {
    g.kind = SegmentKind::Cubic;
    g.p1 = at(s.first_handle);
    g.p2 = at(s.last_handle);
    g.p3 = at(s.end);
  }
  return g;
}

}  // namespace quillora::seam_walk
