// Joining, opening and reconnecting strokes, and the stroke-end caps of
// selected nodes.
#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "core/outline/stroke_joins.h"

namespace quillora {
namespace {


constexpr TextPair kStrokeJoin{"fusion de traits", "stroke join"};
constexpr TextPair kStrokeJoins{"fusions de traits", "stroke joins"};
constexpr TextPair kNoTouchingEnd{"Aucun bout ne touche un autre bout.", "No end touches another end."};
constexpr TextPair kEndsJoined{"Bouts joints par un segment droit.", "Ends joined by a straight segment."};
constexpr TextPair kOpened{"Contour ouvert au nœud.", "Contour opened at the node."};
constexpr TextPair kOpenRefused{"Sélectionnez un seul nœud\u00a0: le contour s’ouvre là.",
                                "Select a single node: the contour opens there."};
constexpr TextPair kCornerOpened{"coin ouvert", "corner opened"};
constexpr TextPair kCornersOpened{"coins ouverts", "corners opened"};
constexpr TextPair kReconnectSelect{"Sélectionnez les deux nœuds voisins d’un coin ouvert.",
                                    "Select the two neighbouring nodes of an open corner."};
constexpr TextPair kReconnected{"Nœuds reconnectés en un coin.", "Nodes reconnected into a corner."};
constexpr TextPair kReconnectRefused{
    "Les deux nœuds doivent être voisins sur un même contour, avec des tangentes qui se croisent.",
    "The two nodes must be neighbours on one contour, with tangents that cross."};

// The tolerance goes to the search for touching ends, the extension to the opening of corners;
// both are fixed, not settings.
constexpr double kTouchTolerance = 4.0;
constexpr double kCornerExtension = 30.0;

// The two selected pairs in selection order, when exactly two nodes are
// selected on a drawing open in the editor.
std::optional<std::pair<NodeRef, NodeRef>> two_selected_nodes(const AppState& s) {
  if (doc(s).editor.node_selection.size() != 2 || !editing_drawing(s)) return std::nullopt;
  return std::pair{*doc(s).editor.node_selection.begin(), *std::next(doc(s).editor.node_selection.begin())};
}

}  // namespace

// Opening needs exactly one selected node; none or several give the hint and leave the drawing
// alone.
void open_at_selected_node(AppState& s) {
  if (doc(s).editor.node_selection.size() != 1) return set_status(s, std::string(kOpenRefused.in(s.lang)));
  // The reference is copied out and captured by value, so the edit does not depend on the live
  // selection.
  const NodeRef at = *doc(s).editor.node_selection.begin();
  apply_to_target_layers(s, LayerScope::Edited, false, [at](Layer& layer, const NodeSelection&) -> uint64_t {
    open_contour_at_node(layer, at.contour, at.node);
    return 0;
  });
  set_status(s, std::string(kOpened.in(s.lang)));
}

void open_selected_corners(AppState& s) {
  // The selection is saved because it may not survive the edit. It is put back only when no corner
  // opened, since opening corners can renumber nodes and make the saved indices point elsewhere.
  const NodeSelection kept = doc(s).editor.node_selection;
  const FrameResult r = apply_to_target_layers(s, LayerScope::Edited, false, [](Layer& layer, const NodeSelection& sel) {
    return uint64_t(open_corners(layer, sel, kCornerExtension));
  });
  if (r.total == 0) doc(s).editor.node_selection = kept;
  set_status(s, counted(r.total, kCornerOpened, kCornersOpened, s.lang));
}

// The layer callback reports through the captured flag, as its return value feeds only the frame's
// total. The flag starts false, so a run that visits no layer ends with the refusal text.
void reconnect_selected_corner(AppState& s) {
  const auto pair = two_selected_nodes(s);
  if (!pair) return set_status(s, std::string(kReconnectSelect.in(s.lang)));
  const NodeRef a = pair->first, b = pair->second;
  bool joined = false;
  apply_to_target_layers(s, LayerScope::Edited, false, [&](Layer& layer, const NodeSelection&) -> uint64_t {
    joined = reconnect_corner(layer, a.contour, a.node, b.contour, b.node);
    return 0;
  });
  set_status(s, std::string((joined ? kReconnected : kReconnectRefused).in(s.lang)));
}

// Takes no account of the selected nodes: the whole edited layer is searched for ends within the
// tolerance. The total returned by the frame is the number of joins and picks the message.
void join_touching_strokes(AppState& s) {
  const FrameResult r = apply_to_target_layers(s, LayerScope::Edited, false, [](Layer& layer, const NodeSelection&) {
    return join_touching_ends(layer, kTouchTolerance);
  });
  // Joining merges contours and shifts their indices, so the old selection is dropped. The hint
  // about touching ends goes too, whether or not a join was made.
  clear_node_selection(doc(s).editor);
  doc(s).editor.ends_touch_hint = false;
  set_status(s, r.total > 0 ? counted(r.total, kStrokeJoin, kStrokeJoins, s.lang, kCountExactlyOne)
                            : std::string(kNoTouchingEnd.in(s.lang)));
}

// A selected pair is first joined by a straight segment. Without a pair or a target glyph, or when
// that join is refused, the command falls back to joining the touching ends.
void join_selected_ends(AppState& s) {
  const auto pair = two_selected_nodes(s);
  if (!pair || target_glyphs(s).empty()) return join_touching_strokes(s);
  const NodeRef a = pair->first, b = pair->second;
  bool joined = false;
  apply_to_target_layers(s, LayerScope::Edited, false, [&](Layer& layer, const NodeSelection&) -> uint64_t {
    joined = join_ends_with_line(layer, a.contour, a.node, b.contour, b.node);
    return 0;
  });
  if (joined) return set_status(s, std::string(kEndsJoined.in(s.lang)));
  // After a refusal the status text comes from this second attempt, so the refused pair is not
  // mentioned.
  join_touching_strokes(s);
}

// When cut is false the cap is cleared and the angle is ignored.
void set_stroke_cap(AppState& s, bool cut, double angle) {
  // The callback works from this copy of the editor's selection, not from the one the frame hands
  // it.
  const NodeSelection chosen = doc(s).editor.node_selection;
  apply_to_target_layers(s, LayerScope::Edited, false, [&](Layer& layer, const NodeSelection&) -> uint64_t {
    for (const NodeRef& r : chosen) {
      // Stale or foreign references are skipped one by one, so the rest of the selection still
      // gets its cap.
      if (r.contour >= layer.contours.size()) continue;
      Contour& c = layer.contours[r.contour];
      // A closed contour has no stroke ends, so its nodes are passed over.
      if (c.closed || r.node >= c.nodes.size()) continue;
      c.nodes[r.node].set_cap(cut ? std::optional<double>(angle) : std::nullopt);
    }
    return 0;
  });
}

}  // namespace quillora
