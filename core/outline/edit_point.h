#pragma once
// The working form of a contour, in which every on-curve node carries its own
// incoming and outgoing handle, and the node selection every outline
// operation receives. Operations split a contour with contour_points, edit the
// points and write it back with contour_from_points, which derives the node
// kinds again from the handles.
#include <compare>
#include <cstddef>
#include <optional>
#include <set>
#include <vector>

#include "core/model/font.h"
#include "core/model/geometry.h"

namespace quillora {

struct EditPoint {
  Node node;  // the on-curve node with all its fields; its kind means nothing here
  std::optional<Point> in_handle;   // last handle of the cubic that ends here
  std::optional<Point> out_handle;  // first handle of the cubic that starts here
  bool operator==(const EditPoint&) const = default;
};

// One node of a layer: the index of its contour and its index in that
// contour's node list.
struct NodeRef {
  std::size_t contour = 0;
  std::size_t node = 0;
  auto operator<=>(const NodeRef&) const = default;
};

// Ordered by contour, then node, without duplicates. Pairs that name no node
// are ignored by every operation; an empty selection selects nothing.
using NodeSelection = std::set<NodeRef>;

// The node a pair names, or null when there is none.
const Node* selected_node(const Layer& layer, NodeRef ref);

// The selection's existing nodes plus the handles standing right before and
// after each selected on-curve node (wrapping in a closed contour of two or
// more nodes): the nodes that travel when the selection moves.
NodeSelection selection_with_handles(const Layer& layer, const NodeSelection& selection);

// One point per on-curve node, with the first and last handle of each cubic
// segment; quadratic segments come out straight.
std::vector<EditPoint> contour_points(const Contour& contour);

// A contour with that closed flag and no ink brush: a cubic wherever either
// side has a handle (the missing one on its own node), a line elsewhere.
Contour contour_from_points(const std::vector<EditPoint>& points, bool closed);

// The box of the selected nodes' positions (handles included, curve extremes
// not); with an empty selection the exact box of the layer's outline.
std::optional<Rect> selection_bounds(const Layer& layer, const NodeSelection& selection);

// Maps the selected nodes and the handles beside selected on-curve nodes
// through t; an empty selection moves the whole layer. While the
// backdrop-follows switch is on, a selection of the whole outline takes the
// pictures along.
void transform_selection(Layer& layer, const NodeSelection& selection, const Affine& t);

}  // namespace quillora
