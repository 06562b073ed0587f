#include "seam/segment_walk.h"

namespace quillora::seam_walk {

std::optional<std::size_t> first_segment_node(const Contour& contour) {
  if (contour.nodes.empty()) return std::nullopt;
  if (!contour.closed) return is_on_curve(contour.nodes[0].kind) ? std::optional<std::size_t>(0) : std::nullopt;
  for (std::size_t i = 0; i < contour.nodes.size(); ++i)
    if (is_on_curve(contour.nodes[i].kind)) return i;
  return std::nullopt;
}

std::optional<SegmentNodes> segment_ending_at(const Contour& contour, std::size_t end) {
  std::optional<SegmentNodes> found;
  for_each_segment(contour, [&](const SegmentNodes& s) {
    if (s.end != end) return true;
    found = s;
    return false;
  });
  return found;
}

std::optional<SegmentNodes> segment_starting_at(const Contour& contour, std::size_t start) {
  std::optional<SegmentNodes> found;
  for_each_segment(contour, [&](const SegmentNodes& s) {
    if (s.start != start) return true;
    found = s;
    return false;
  });
  return found;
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
