#pragma once
// The segments of a contour found by walking its nodes, without building the
// segment list: the seam solves that run after every edit look at a few
// segments of many contours and must not allocate for it. The segments and
// their order are those of contour_segments.
#include <cstddef>
#include <optional>

#include "model/layer.h"
#include "model/outline.h"

namespace quillora::seam_walk {

// One segment: its start and end node, its number of handles and the first
// and last of them.
struct SegmentNodes {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t handles = 0;
  std::size_t first_handle = 0;
  std::size_t last_handle = 0;
};

// The node the segment list starts at: the first on-curve node of a closed
// contour, node 0 of an open one when it is on-curve.
std::optional<std::size_t> first_segment_node(const Contour& contour);

// Calls visit(SegmentNodes) for each segment in contour_segments order; stops
// early when visit returns false. Returns the number of segments visited.
template <class Visit>
std::size_t for_each_segment(const Contour& contour, Visit&& visit) {
  const auto start = first_segment_node(contour);
  if (!start) return 0;
  const auto& nodes = contour.nodes;
  const std::size_t n = nodes.size();
  const std::size_t steps = contour.closed ? n : n - 1 - *start;
  std::size_t from = *start, count = 0;
  SegmentNodes s;
  s.start = from;
  for (std::size_t step = 1; step <= steps; ++step) {
    const std::size_t i = (*start + step) % n;
    if (!is_on_curve(nodes[i].kind)) {
      if (s.handles == 0) s.first_handle = i;
      s.last_handle = i;
      ++s.handles;
      continue;
    }
    if (s.handles == 0 && i == from) break;
    s.end = i;
    ++count;
    if (!visit(s)) return count;
    from = i;
    s = SegmentNodes{};
    s.start = from;
  }
  return count;
}

// The segment ending at node `end`, or starting at node `start`; none when
// the contour has no such segment.
std::optional<SegmentNodes> segment_ending_at(const Contour& contour, std::size_t end);
std::optional<SegmentNodes> segment_starting_at(const Contour& contour, std::size_t start);

// The segment in the form the curve measures take (its handle list empty).
Segment segment_geometry(const Contour& contour, const SegmentNodes& s);

}  // namespace quillora::seam_walk
