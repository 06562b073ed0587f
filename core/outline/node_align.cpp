/*
 * The align and distribute functions measure first and move afterwards: positions or bounding
 * boxes are gathered into a list, the targets are worked out from that list, and only then is the
 * layer changed. Nodes go through move_nodes one at a time, so smooth junctions are corrected,
 * while contours are shifted rigidly with all their nodes. Items already in place are neither
 * moved nor counted, so a result of zero means the layer is unchanged.
 */
#include "core/outline/node_align.h"

#include <algorithm>
#include <cmath>

#include "core/model/outline.h"
#include "core/outline/node_move.h"

namespace quillora {

namespace {

// The coordinates are copies taken before anything moves, so the targets do not drift while nodes
// are being shifted.
struct NodePosition {
  NodeRef ref;
  double x = 0;
  double y = 0;
};

// Handles and references that selected_node cannot resolve are dropped. The result keeps the
// selection's order, which the stable sort in distribute_selected_nodes falls back on for equal
// coordinates.
std::vector<NodePosition> selected_on_curve(const Layer& layer, const NodeSelection& selection) {
  std::vector<NodePosition> out;
  for (NodeRef ref : selection) {
    const Node* n = selected_node(layer, ref);
    if (n && is_on_curve(n->kind)) out.push_back({ref, n->x, n->y});
  }
  return out;
}

// With a selection of one, move_nodes treats the other on-curve nodes as staying put, so each node
// can have its own delta.
void move_one(Layer& layer, NodeRef ref, double dx, double dy) {
  move_nodes(layer, NodeSelection{ref}, dx, dy);
}

// The contour's index travels with its box because unmeasurable contours are left out and
// distribution reorders the list.
struct ContourBox {
  std::size_t contour = 0;
  Rect box;
};

// Indices past the contour list, empty paths and paths without bounds are skipped, so the list can
// be shorter than the set. Callers therefore test the size of the list.
std::vector<ContourBox> contour_boxes(const Layer& layer, const std::set<std::size_t>& set) {
  std::vector<ContourBox> out;
  for (std::size_t i : set) {
    if (i >= layer.contours.size()) continue;
    const Path p = contour_path(layer.contours[i]);
    if (p.empty()) continue;
    if (const auto box = path_bounds(p)) out.push_back({i, *box});
  }
  return out;
}

void translate_contour(Contour& c, double dx, double dy) {
  for (Node& n : c.nodes) {
    n.x += dx;
    n.y += dy;
  }
}

double low(const Rect& r, bool horizontal) { return horizontal ? r.x_min : r.y_min; }
double high(const Rect& r, bool horizontal) { return horizontal ? r.x_max : r.y_max; }

}  // namespace

std::size_t align_selected_nodes(Layer& layer, const NodeSelection& selection, AlignMode mode) {
  const std::vector<NodePosition> nodes = selected_on_curve(layer, selection);
  if (nodes.size() < 2) return 0;
  // The box starts at the first node, since a zero rectangle would pull the origin into it.
  Rect box{nodes[0].x, nodes[0].y, nodes[0].x, nodes[0].y};
  for (const NodePosition& n : nodes) {
    box.x_min = std::min(box.x_min, n.x);
    box.y_min = std::min(box.y_min, n.y);
    box.x_max = std::max(box.x_max, n.x);
    box.y_max = std::max(box.y_max, n.y);
  }
  // Nodes at x = 0 and x = 5 have their middle at 2.5, so CenterX puts both at 3.
  const double cx = std::round((box.x_min + box.x_max) / 2);
  const double cy = std::round((box.y_min + box.y_max) / 2);
  std::size_t moved = 0;
  for (const NodePosition& n : nodes) {
    double x = n.x, y = n.y;
    switch (mode) {
      case AlignMode::Left: x = box.x_min; break;
      case AlignMode::CenterX: x = cx; break;
      case AlignMode::Right: x = box.x_max; break;
      case AlignMode::Top: y = box.y_max; break;
      case AlignMode::CenterY: y = cy; break;
      case AlignMode::Bottom: y = box.y_min; break;
    }
    if (x == n.x && y == n.y) continue;
    move_one(layer, n.ref, x - n.x, y - n.y);
    ++moved;
  }
  return moved;
}

std::size_t distribute_selected_nodes(Layer& layer, const NodeSelection& selection,
                                      bool horizontal) {
  std::vector<NodePosition> nodes = selected_on_curve(layer, selection);
  if (nodes.size() <= 2) return 0;
  auto coordinate = [horizontal](const NodePosition& n) { return horizontal ? n.x : n.y; };
  std::stable_sort(nodes.begin(), nodes.end(), [&](const NodePosition& a, const NodePosition& b) {
    return coordinate(a) < coordinate(b);
  });
  // The sort has put the extremes at the ends. Three or more nodes guarantee that steps is at
  // least 2, so the division below is defined.
  const double first = coordinate(nodes.front()), last = coordinate(nodes.back());
  const double steps = double(nodes.size() - 1);
  std::size_t moved = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Nodes at 0, 10 and 100 get the targets 0, 50 and 100, so only the middle one moves, by 40.
    // An end node with a fractional coordinate is rounded too.
    const double target = std::round(first + double(i) / steps * (last - first));
    const double delta = target - coordinate(nodes[i]);
    if (delta == 0) continue;
    move_one(layer, nodes[i].ref, horizontal ? delta : 0, horizontal ? 0 : delta);
    ++moved;
  }
  return moved;
}

std::size_t align_contours(Layer& layer, const std::set<std::size_t>& contours, AlignMode mode,
                           const std::optional<Rect>& reference) {
  const std::vector<ContourBox> boxes = contour_boxes(layer, contours);
  Rect ref;
  // A given reference lets even a single contour be aligned. Without one, a lone box would be its
  // own reference.
  if (reference) {
    ref = *reference;
  } else {
    if (boxes.size() < 2) return 0;
    ref = boxes[0].box;
    for (const ContourBox& b : boxes) {
      ref.x_min = std::min(ref.x_min, b.box.x_min);
      ref.y_min = std::min(ref.y_min, b.box.y_min);
      ref.x_max = std::max(ref.x_max, b.box.x_max);
      ref.y_max = std::max(ref.y_max, b.box.y_max);
    }
  }
  std::size_t moved = 0;
  for (const ContourBox& b : boxes) {
    double dx = 0, dy = 0;
    switch (mode) {
      case AlignMode::Left: dx = ref.x_min - b.box.x_min; break;
      case AlignMode::CenterX:
        // The shift is rounded here, not the resulting position: a box from 0 to 5 centred on a
        // reference from 0 to 20 needs 7.5 and moves by 8, and its nodes keep any fractions they
        // had.
        dx = std::round((ref.x_min + ref.x_max) / 2 - (b.box.x_min + b.box.x_max) / 2);
        break;
      case AlignMode::Right: dx = ref.x_max - b.box.x_max; break;
      case AlignMode::Top: dy = ref.y_max - b.box.y_max; break;
      case AlignMode::CenterY:
        dy = std::round((ref.y_min + ref.y_max) / 2 - (b.box.y_min + b.box.y_max) / 2);
        break;
      case AlignMode::Bottom: dy = ref.y_min - b.box.y_min; break;
    }
    if (dx == 0 && dy == 0) continue;
    translate_contour(layer.contours[b.contour], dx, dy);
    ++moved;
  }
  return moved;
}

std::size_t distribute_contours(Layer& layer, const std::set<std::size_t>& contours,
                                bool horizontal) {
  std::vector<ContourBox> boxes = contour_boxes(layer, contours);
  if (boxes.size() < 3) return 0;
  std::stable_sort(boxes.begin(), boxes.end(), [&](const ContourBox& a, const ContourBox& b) {
    return low(a.box, horizontal) < low(b.box, horizontal);
  });
  double total = 0;
  for (const ContourBox& b : boxes) total += high(b.box, horizontal) - low(b.box, horizontal);
  const double start = low(boxes.front().box, horizontal);
  const double end = high(boxes.back().box, horizontal);
  // Boxes 0 to 10, 20 to 30 and 90 to 100 total 30, which leaves gaps of (100 - 0 - 30) / 2 = 35,
  // and the middle box moves to 45. The gap is negative when the boxes are wider together than the
  // span, and they then overlap evenly.
  const double gap = (end - start - total) / double(boxes.size() - 1);
  double v = start;
  std::size_t moved = 0;
  for (const ContourBox& b : boxes) {
    const double offset = std::round(v - low(b.box, horizontal));
    if (offset != 0) {
      translate_contour(layer.contours[b.contour], horizontal ? offset : 0,
                        horizontal ? 0 : offset);
      ++moved;
    }
    // The position advances by the unrounded size and gap, so the rounding of one offset does not
    // carry over to the next contour.
    v += high(b.box, horizontal) - low(b.box, horizontal) + gap;
  }
  return moved;
}

std::vector<std::size_t> duplicate_contours_core(Layer& layer, const std::set<std::size_t>& contours,
                                                 double dx, double dy) {
  std::vector<std::size_t> added;
  // The count is taken before any copy is added. With three contours and the set {0, 3}, index 3
  // would otherwise name the copy of contour 0.
  const std::size_t existing = layer.contours.size();
  for (std::size_t i : contours) {
    if (i >= existing) continue;
    // The copy is a separate object because push_back may reallocate the contour list.
    Contour copy = layer.contours[i];
    translate_contour(copy, dx, dy);
    layer.contours.push_back(std::move(copy));
    added.push_back(layer.contours.size() - 1);
  }
  return added;
}

}  // namespace quillora
