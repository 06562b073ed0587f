#pragma once
// Read-only searches over a layer's contours: the ends of open contours and
// the segment nearest to a point.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/geometry.h"
#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora {

// One end of an open contour: its first or last on-curve node.
struct OpenEnd {
  std::size_t contour = 0;
  std::size_t node = 0;
  double x = 0;
  double y = 0;
  bool operator==(const OpenEnd&) const = default;
};

// The segment nearest to a point: its index in contour_segments, the curve
// parameter of the nearest point (0 at its start node) and the distance.
struct SegmentHit {
  std::size_t contour = 0;
  std::size_t segment = 0;
  double t = 0;
  double distance = 0;
};

// First and last on-curve node of every open contour that has at least two.
std::vector<OpenEnd> open_contour_ends(const Layer& layer);

// Position of the open end nearest to (x, y) within max_distance, the end
// `except` left out; on equal distances the earlier end wins.
std::optional<Point> nearest_open_end(const Layer& layer, NodeRef except, double x, double y,
                                      double max_distance);

// Pairs of open ends at most `tolerance` apart, in list order; the two ends
// of one contour closer than 0.01 do not count as touching.
std::vector<std::pair<NodeRef, NodeRef>> touching_open_ends(const Layer& layer,
                                                            double tolerance);

// The nearest segment of the layer; ties keep the earlier contour and segment.
std::optional<SegmentHit> nearest_segment(const Layer& layer, double x, double y);

}  // namespace quillora
