/*
 * Turns a contour into its working form of on-curve points with optional in and out handles, edits
 * that copy and rebuilds the contour from it. Callers name raw nodes or segments, so point_indices
 * first translates raw node indices into working-form ones. The ink is carried across to the
 * rebuilt contour, and a contour where nothing applies is left as it was.
 */
#include "core/outline/segment_toggle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/model/outline.h"

namespace quillora {

namespace {

Point toggle_pos(const Node& n) { return {n.x, n.y}; }

// The working-form index of every node; absent for handles.
std::vector<std::optional<std::size_t>> point_indices(const Contour& c) {
  // Each entry starts empty, so a handle stays without a number: nodes on, off, off, on give 0,
  // none, none, 1.
  std::vector<std::optional<std::size_t>> out(c.nodes.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < c.nodes.size(); ++i)
    if (is_on_curve(c.nodes[i].kind)) out[i] = k++;
  return out;
}

}  // namespace

void toggle_segment_curve(Contour& contour, std::size_t segment) {
  const std::vector<Segment> segments = contour_segments(contour);
  if (segment >= segments.size()) return;
  const Segment& s = segments[segment];
  const auto index = point_indices(contour);
  std::vector<EditPoint> points = contour_points(contour);
  const auto si = index[s.start_index], ei = index[s.end_index];
  if (!si || !ei) return;
  EditPoint& start = points[*si];
  EditPoint& end = points[*ei];
  // One handle is enough to count as a curve, and both ends are then cleared. The handles on the
  // far sides of the two points are not touched.
  if (!s.handles.empty()) {
    start.out_handle.reset();
    end.in_handle.reset();
  } else {
    const Point a = toggle_pos(start.node), b = toggle_pos(end.node);
    // A line from (0, 0) to (30, 0) gets its handles at (10, 0) and (20, 0), so it keeps its
    // straight shape until one is moved.
    start.out_handle = Point{a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3};
    end.in_handle = Point{b.x + (a.x - b.x) / 3, b.y + (a.y - b.y) / 3};
  }
  Contour rebuilt = contour_from_points(points, contour.closed);
  rebuilt.ink = std::move(contour.ink);
  contour = std::move(rebuilt);
}

std::size_t merge_nodes_into_neighbours(Layer& layer, const NodeSelection& selection,
                                        double tolerance) {
  std::map<std::size_t, std::vector<std::size_t>> by_contour;
  for (NodeRef ref : selection)
    if (ref.contour < layer.contours.size()) by_contour[ref.contour].push_back(ref.node);
  std::size_t merges = 0;
  for (auto& [ci, nodes] : by_contour) {
    Contour& contour = layer.contours[ci];
    const auto index = point_indices(contour);
    std::vector<std::size_t> selected;
    for (std::size_t n : nodes)
      if (n < index.size() && index[n]) selected.push_back(*index[n]);
    std::sort(selected.begin(), selected.end());
    // A node selected twice must be tried once only, since after its removal the same index names
    // the point that followed it.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::vector<EditPoint> pts = contour_points(contour);
    const std::size_t minimum = contour.closed ? 3 : 2;
    if (pts.size() < minimum || selected.empty()) continue;
    const std::size_t before = pts.size();
    // Working from the highest index down keeps the remaining selected indices valid after an
    // erase. Merges can chain: with 3 and 4 selected, 4 may go into 3 and then 3 into 2.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      const std::size_t g = *it;
      const std::size_t count = pts.size();
      if (g >= count) continue;
      const Point here = toggle_pos(pts[g].node);
      auto close_to = [&](std::size_t other) {
        const Point p = toggle_pos(pts[other].node);
        return other != g && std::hypot(p.x - here.x, p.y - here.y) < tolerance;
      };
      bool merged = false;
      if (g > 0 || contour.closed) {
        // Adding count first keeps the unsigned subtraction from wrapping below zero: point 0 of 5
        // gets neighbour 4.
        const std::size_t p = (count + g - 1) % count;
        if (close_to(p)) {
          // The short segment between the two points disappears, so the survivor keeps its own
          // handle on the other side and takes over the one leading onwards.
          pts[p].out_handle = pts[g].out_handle;
          pts[p].node.smooth = pts[p].node.smooth && pts[g].node.smooth;
          merged = true;
        }
      }
      if (!merged && (g + 1 < count || contour.closed)) {
        const std::size_t n = (g + 1) % count;
        if (close_to(n)) {
          pts[n].in_handle = pts[g].in_handle;
          pts[n].node.smooth = pts[n].node.smooth && pts[g].node.smooth;
          merged = true;
        }
      }
      if (!merged) continue;
      pts.erase(pts.begin() + std::ptrdiff_t(g));
      ++merges;
      if (pts.size() < minimum) break;
    }
    if (pts.size() == before) continue;
    Contour rebuilt = contour_from_points(pts, contour.closed);
    detect_smooth_nodes(rebuilt);
    rebuilt.ink = std::move(contour.ink);
    contour = std::move(rebuilt);
  }
  return merges;
}

}  // namespace quillora
