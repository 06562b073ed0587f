#pragma once
// The segments beside a node, found by walking the nodes without building the
// segment list: the seam solves that run after every edit look at a few
// segments of many contours and must not allocate for it. The segments and
// their order are those of contour_segments.
#include <cstddef>
#include <optional>

#include "core/model/layer.h"
#include "core/model/outline.h"

namespace quillora::seam_walk {

// The walk itself lives with the segments (model/outline.h).
using quillora::first_segment_node;
using quillora::for_each_segment;
using quillora::segment_geometry;
using quillora::SegmentNodes;

// The segment ending at node `end`, or starting at node `start`; none when
// the contour has no such segment.
std::optional<SegmentNodes> segment_ending_at(const Contour& contour, std::size_t end);
std::optional<SegmentNodes> segment_starting_at(const Contour& contour, std::size_t start);

}  // namespace quillora::seam_walk
