#include "core/seam/segment_walk.h"

namespace quillora::seam_walk {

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

}  // namespace quillora::seam_walk
