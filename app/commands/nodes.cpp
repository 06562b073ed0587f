// Commands on the selected nodes of the edited glyph: alignment and
// distribution, sliding along the curve, star nodes.
#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "core/outline/curve_joins.h"
#include "core/outline/node_align.h"
#include "core/outline/node_edit.h"

namespace quillora {
namespace {

constexpr TextPair kNodesOpenGlyph{"Ouvrez un glyphe dans la vue Édition.", "Open a glyph in the Edit view."};
constexpr TextPair kNoActiveGlyph{"Aucun glyphe actif.", "No active glyph."};
constexpr TextPair kNodeMoved{"nœud déplacé", "node moved"};
constexpr TextPair kNodesMoved{"nœuds déplacés", "nodes moved"};
constexpr TextPair kAlignHint{"il faut au moins deux nœuds (trois pour répartir)",
                              "at least two nodes are needed (three to distribute)"};
constexpr TextPair kSlideLabel{"Glisser le long de la courbe", "Slide along the curve"};
constexpr TextPair kSlideDone{
    "Nœud glissé le long de sa courbe, dessin inchangé (Ctrl + Alt + ← →, Maj\u00a0: par 10).",
    "Node slid along its curve, drawing unchanged (Ctrl + Alt + ← →, Shift: by 10)."};
constexpr TextPair kSlideRefused{"Glisser\u00a0: sélectionnez un nœud lisse entre deux courbes.",
                                 "Slide: select a smooth node between two curves."};
constexpr TextPair kStarToggled{"nœud étoile basculé", "star node toggled"};
constexpr TextPair kStarsToggled{"nœuds étoile basculés", "star nodes toggled"};
constexpr TextPair kStarRefused{"Sélectionnez un nœud entre deux courbes (deux poignées de chaque côté).",
                                "Select a node between two curves (a handle on each side)."};

}  // namespace

// `mode` picks the operation: 0 to 5 are cast to AlignMode, 6 and 7 distribute, and anything
// higher leaves the layer as it is and counts nothing.
void align_or_distribute_nodes(AppState& s, uint8_t mode) {
  if (!active_glyph(s)) return set_status(s, std::string(kNodesOpenGlyph.in(s.lang)));
  const auto result = edit_active_layer(s, [mode](Layer& layer, const NodeSelection& selection) -> uint64_t {
    if (mode <= 5) return align_selected_nodes(layer, selection, AlignMode(mode));
    // 6 passes true and 7 passes false, which selects between the two ways of distributing.
    if (mode <= 7) return distribute_selected_nodes(layer, selection, mode == 6);
    return 0;
  });
  // Nothing moved: no step is kept; the selections are cleared as an undo would.
  if (result && !result->changed) clear_node_selection(doc(s).editor);
  // The count is trusted only if the layer changed; otherwise, or when there was no layer to edit,
  // the message reports 0.
  const uint64_t moved = result && result->changed ? result->count : 0;
  set_status(s, counted(moved, kNodeMoved, kNodesMoved, s.lang) + " \u00b7 " + std::string(kAlignHint.in(s.lang)));
}

// Each selected node is slid on its own contour, all within one layer step named after the
// command. The layer comparison in edit_active_layer, not the number of slides, decides whether
// the step is kept.
void slide_node_command(AppState& s, double distance) {
  const auto result = edit_active_layer(
      s,
      [distance](Layer& layer, const NodeSelection& selection) -> uint64_t {
        uint64_t slid = 0;
        for (const NodeRef& r : selection)
          if (r.contour < layer.contours.size() && slide_along_curve(layer.contours[r.contour], r.node, distance))
            ++slid;
        return slid;
      },
      std::string(kSlideLabel.in(s.lang)));
  // Unlike the other two commands here, this one stays silent when there is no active glyph or
  // edited layer.
  if (!result) return;
  // The choice follows `changed`, not the count: a slide that leaves the layer identical gives the
  // refusal text, which tells the user what to select.
  set_status(s, std::string((result->changed ? kSlideDone : kSlideRefused).in(s.lang)));
}

// A missing glyph and an unsuitable selection get different messages, so the active glyph is
// tested before the edit is tried.
void toggle_star_nodes(AppState& s) {
  if (!active_glyph(s)) return set_status(s, std::string(kNoActiveGlyph.in(s.lang)));
  const auto result = edit_active_layer(
      s, [](Layer& layer, const NodeSelection& selection) -> uint64_t { return toggle_star_node(layer, selection); });
  // Success needs both a changed layer and a count above zero. The same refusal also covers a
  // glyph that lacks the edited layer, for which `result` is empty.
  if (!result || !result->changed || result->count == 0) return set_status(s, std::string(kStarRefused.in(s.lang)));
  set_status(s, counted(result->count, kStarToggled, kStarsToggled, s.lang, kCountExactlyOne));
}

}  // namespace quillora
