#pragma once
// Reading a one-pixel skeleton as a graph and tracing it into centre lines in
// pixel units: line ends and junction clusters become nodes, the pixel paths
// between them branches; short spurs are pruned, branches that continue each
// other across a junction are joined into chains, and every chain gets the
// stroke radius along it. Also the small list routines the tracer, the
// recentring and the liquid builder share.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/geometry.h"
#include "core/model/layer.h"
#include "core/stroke/skeleton_pixels.h"
#include "core/stroke/stamp.h"

namespace quillora {

// One traced line in pixels of the input window (x right, y down).
struct PixelLine {
  std::vector<Point> points;
  std::vector<double> radii;  // stroke radius per point, pixels
  bool closed = false;        // a loop: the last point equals the first
  bool blob = false;          // a dot or a short isolated piece
};

// One pixel path of the skeleton between two nodes.
struct SkeletonBranch {
  std::vector<std::pair<long, long>> pixels;  // (column, row), first and last on the nodes
  long start = -1, end = -1;                  // node numbers
  bool alive = true;
};

// The candidate pixels that may continue a branch: not the branch's pixel
// before its last one, and either a node pixel or not yet visited.
std::vector<std::pair<long, long>> branch_step_candidates(const std::vector<std::pair<long, long>>& candidates,
                                                          const std::vector<std::pair<long, long>>& branch,
                                                          const std::vector<long>& node_grid,
                                                          const std::vector<std::uint8_t>& visited,
                                                          std::size_t columns);
// The first candidate neither visited nor a node pixel.
std::optional<std::pair<long, long>> first_free_pixel(const std::vector<std::pair<long, long>>& candidates,
                                                      const std::vector<long>& node_grid,
                                                      const std::vector<std::uint8_t>& visited,
                                                      std::size_t columns);
// The unit direction of a branch leaving `node`, measured up to five pixels in.
Point branch_direction_from(const SkeletonBranch& branch, bool from_start);
// One direction per other alive branch that starts or ends at the node.
std::vector<Point> branch_directions_at(const std::vector<SkeletonBranch>& branches, long node, long left_out);

// Length along the points and mean radius of a line.
double polyline_length(const std::vector<Point>& points);
double mean_of(const std::vector<double>& values);
// Per line: not a blob and shorter than 1.5 times its mean radius.
std::vector<bool> short_line_flags(const std::vector<PixelLine>& lines);
// One radius per point, each measured at its rounded pixel within `limit`.
std::vector<double> ink_radii(const std::vector<Point>& points, const PixelGrid& mask,
                              const EmptyDistanceField& field, double limit);
// The point at a signed index: wrapped on a closed line, clamped on an open one.
Point point_at_index(const std::vector<Point>& points, long index, bool closed);
// The indices whose flag is 1, increasing, and their consecutive pairs
// (the last with the first on a closed line).
std::vector<std::size_t> kept_indices(const std::vector<std::uint8_t>& flags);
std::vector<std::pair<std::size_t, std::size_t>> consecutive_pairs(const std::vector<std::size_t>& indices, bool closed);
// Every edge of every closed polygon as a pair of points.
std::vector<std::pair<Point, Point>> cyclic_edges(const std::vector<std::vector<Point>>& polygons);

// Closes, thins and traces the window: chains in creation order, then
// dots, then ink pieces that thinned away.
std::vector<PixelLine> trace_skeleton(const MaskWindow& window, const SkeletonParams& params);

}  // namespace quillora
