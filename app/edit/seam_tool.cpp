/*
 * Makes a seam request out of two clicks, with the first pick held in the editor's seam_first_node
 * between calls. The first click stores a node, or a closed contour marked with kSeamOutlinePick,
 * and selects what it picked. The second click empties that field before it is judged, so whether
 * it sews, cancels or only shows a hint, the next click starts over.
 */
#include "app/edit/seam_tool.h"

#include "app/edit/canvas_ops.h"
#include "core/model/outline.h"

namespace quillora {
using namespace canvas_ops;
namespace {

// The contour the hit lies on when it is a node or an outline segment.
std::optional<std::size_t> hit_contour(const Hover& hit, const Layer& layer) {
  if (hit.kind != HoverKind::Node && hit.kind != HoverKind::Segment) return std::nullopt;
  if (hit.a >= layer.contours.size()) return std::nullopt;
  return hit.a;
}

// The on-curve node the hit names, if it names one.
std::optional<NodeRef> hit_on_curve(const Hover& hit, const Layer& layer) {
  if (hit.kind != HoverKind::Node || hit.a >= layer.contours.size()) return std::nullopt;
  const Contour& c = layer.contours[hit.a];
  if (hit.b >= c.nodes.size() || !is_on_curve(c.nodes[hit.b].kind)) return std::nullopt;
  return NodeRef{hit.a, hit.b};
}

// r.contour must be a valid index, since it is used unchecked; any answer other than 2 counts as
// an end.
bool is_end(const Layer& layer, NodeRef r) { return open_contour_end(layer.contours[r.contour], r.node) != 2; }

void first_pick(CanvasContext& c, const Hover& hit, const Layer& layer) {
  EditorState& e = c.editor;
  const auto contour = hit_contour(hit, layer);
  if (hit.kind == HoverKind::Segment && contour && layer.contours[*contour].closed) {
    e.seam_first_node = NodeRef{*contour, kSeamOutlinePick};
    clear_node_selection(e);
    const auto& nodes = layer.contours[*contour].nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (is_on_curve(nodes[i].kind)) e.node_selection.insert({*contour, i});
    return;
  }
  if (const auto node = hit_on_curve(hit, layer)) {
    e.seam_first_node = *node;
    clear_node_selection(e);
    e.node_selection = {*node};
    return;
  }
  c.status = tr(c.lang, "Cliquez d\u2019abord un nœud, ou le tracé d\u2019un contour fermé (Bord à bord).",
                "First click a node, or the outline of a closed contour (Edge to edge).");
}

// The request of the second click, none for a cancel; `hint` is set when the
// click fits no request.
std::optional<SeamRequest> second_pick(NodeRef first, const Hover& hit, const Layer& layer, bool& hint) {
  const std::size_t c = first.contour, j = first.node;
  const auto b = hit_contour(hit, layer);
  // A node of the other closed contour is accepted here too, not only its outline.
  if (j == kSeamOutlinePick && b && *b != c && layer.contours[*b].closed) return SeamEdge{c, *b};
  // Clicking the first node again cancels without a hint.
  if (hit.kind == HoverKind::Node && hit.a == c && hit.b == j) return std::nullopt;
  const auto node = hit_on_curve(hit, layer);
  // The first pick dates from an earlier click, so its indices are checked against the present
  // layer before is_end uses them.
  const bool first_is_end = j != kSeamOutlinePick && c < layer.contours.size() && j < layer.contours[c].nodes.size() &&
                            layer.contours[c].nodes.size() > 1 && is_end(layer, first);
  // Tested before the tangent, because an end node on another contour would fit both. The two ends
  // may belong to the same open contour.
  if (node && first_is_end && is_end(layer, *node)) return SeamBridge{c, j, node->contour, node->node};
  if (b && *b != c) return SeamTangent{*b, c, j};
  hint = true;
  return std::nullopt;
}

}  // namespace

void seam_tool_click(CanvasContext& c, const Hover& hit, const Layer& layer) {
  EditorState& e = c.editor;
  if (!e.seam_first_node) return first_pick(c, hit, layer);
  // Copied out, because the reset on the next line empties the field.
  const NodeRef first = *e.seam_first_node;
  e.seam_first_node.reset();
  bool hint = false;
  const auto request = second_pick(first, hit, layer, hint);
  if (hint)
    c.status = tr(c.lang,
                  "Second clic\u00A0: un autre bout ouvert (Pont), un autre contour (Tangence), ou un autre contour "
                  "fermé après un tracé (Bord à bord).",
                  "Second click: another open end (Bridge), another contour (Tangent), or another closed contour "
                  "after an outline (Edge to edge).");
  if (request && c.hooks.sew_seam) c.hooks.sew_seam(*request);
}

}  // namespace quillora
