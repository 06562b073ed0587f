// Path: the outline operations on the target glyphs' edited layers, the
// combination of chosen contours, node actions, ink, and the seam, curvature
// and skeleton submenus.
#include <cmath>

#include "app/shell/app_state.h"
#include "app/commands/command_names.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/commands/seams.h"
#include "app/filters/filters_dialog.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/ui/menu_bodies.h"
#include "core/model/outline.h"
#include "core/outline/combine.h"
#include "core/outline/handles.h"
#include "core/outline/node_edit.h"
#include "core/outline/overlap.h"
#include "core/outline/tidy.h"
#include "core/stroke/skeletonize.h"

namespace quillora {

// The per-layer operations of the Path menu that the core has no name for.
void reverse_contours(Layer& layer, const NodeSelection& selection) {
  // An empty selection means every contour; otherwise one selected node is enough to choose its
  // contour. With three contours and nodes selected in 0 and 2, contour 1 keeps its direction.
  for (std::size_t i = 0; i < layer.contours.size(); ++i) {
    const bool chosen = selection.empty() || std::any_of(selection.begin(), selection.end(),
                                                         [&](const NodeRef& r) { return r.contour == i; });
    if (chosen) reverse_contour(layer.contours[i]);
  }
}

// Off-curve handles are rounded too, since they are stored among the contour's nodes, and so are
// the anchors and the advance width. std::round takes halves away from zero: 10.5 becomes 11 and
// -10.5 becomes -11. Handles may therefore shift slightly against their nodes. Components are left
// alone.
void round_coordinates(Layer& layer) {
  for (Contour& c : layer.contours)
    for (Node& n : c.nodes) n.x = std::round(n.x), n.y = std::round(n.y);
  for (Anchor& a : layer.anchors) a.x = std::round(a.x), a.y = std::round(a.y);
  layer.width = std::round(layer.width);
}

// Rotates the node list without moving a point: nodes A B C D with n = 2 become C D A B. The
// contour must be closed, because rotating an open one would change which nodes are its ends, and
// an off-curve node is refused so that the list never starts on a handle. Indices out of range
// return silently, which lets callers apply one reference to several layers.
void make_node_first(Layer& layer, std::size_t c, std::size_t n) {
  if (c >= layer.contours.size()) return;
  Contour& contour = layer.contours[c];
  if (!contour.closed || n >= contour.nodes.size() || contour.nodes[n].kind == NodeKind::Off) return;
  std::rotate(contour.nodes.begin(), contour.nodes.begin() + std::ptrdiff_t(n), contour.nodes.end());
}

// The operation is the number given by path_menu: 1 subtracts, 2 intersects, 3 is exclusive or.
// The contours holding selected nodes form one side and the others the second. Each missing
// condition has its own status message and returns before any edit starts.
void combine_chosen_contours(AppState& s, uint8_t operation) {
  const auto g = active_glyph(s);
  if (!g)
    return set_status(
        s, tr(s.lang, "Ouvrez un glyphe dans la vue Édition et sélectionnez des nœuds du contour à combiner.",
              "Open a glyph in the Edit view and select nodes of the contour to combine."));
  const std::set<std::size_t> chosen = selected_contours(s);
  if (chosen.empty())
    return set_status(s, tr(s.lang, "Sélectionnez au moins un nœud du contour à combiner avec les autres.",
                            "Select at least one node of the contour to combine with the others."));
  const std::string nothing = tr(s.lang, "Rien à combiner\u00a0: il faut des contours fermés des deux côtés.",
                                 "Nothing to combine: closed contours are needed on both sides.");
  // The glyph may have no layer under the edited key. Testing here gives the message without
  // entering edit_active_layer.
  if (!doc(s).font->glyphs[*g]->layers.count(edited_layer_key(s))) return set_status(s, nothing);
  // A combination that cannot be made leaves the layer as it was, so no step
  // is taken and the redo list stays.
  bool combined = false;
  // The callback reports back through `combined`, which is read right after this call, so
  // edit_active_layer has to run it before returning. If the callback is not run, the flag stays
  // false and the message is shown.
  edit_active_layer(s, [&](Layer& layer, const NodeSelection&) {
    combined = boolean_menu_operation(layer, chosen, operation);
    return uint64_t(0);
  });
  if (!combined) set_status(s, nothing);
}

}  // namespace quillora

namespace quillora::ui {
namespace {

using Op = std::function<void(Layer&, const NodeSelection&)>;

// The history step is named as the menu entry that took it.
void frame(AppState& s, TextPair label, const Op& op) {
  // Adapts an operation without a result to apply_to_target_layers, whose callback must return a
  // number; 0 is returned as no caller of this helper reads a total. An operation that has to
  // report a count, as in retract, calls apply_to_target_layers itself.
  apply_to_target_layers(
      s, LayerScope::Edited, false,
      [&](Layer& layer, const NodeSelection& sel) {
        // `op` is captured by reference, which holds as long as the callback is used only during
        // this call.
        op(layer, sel);
        return uint64_t(0);
      },
      std::string(label.in(s.lang)));
}

// Exactly one node must be selected, since a contour has one first node; none or several give the
// message instead.
void first_node(AppState& s) {
  if (doc(s).editor.node_selection.size() != 1)
    return set_status(
        s, tr(s.lang, "Sélectionnez un seul nœud d’un contour fermé.", "Select a single node of a closed contour."));
  // The reference is copied out of the selection before the edit begins. The same contour and node
  // numbers then go to each target layer, and make_node_first skips a layer where they do not fit.
  const NodeRef r = *doc(s).editor.node_selection.begin();
  frame(s, {"Nœud sélectionné en premier", "Make the selected node first"}, [&](Layer& l, const NodeSelection&) { make_node_first(l, r.contour, r.node); });
}

void retract(AppState& s) {
  const FrameResult r = apply_to_target_layers(s, LayerScope::Edited, false, [](Layer& l, const NodeSelection& sel) {
    // retract_handles returns a number for the layer, and the total over the layers feeds the
    // status message, whose singular or plural wording is picked by `counted`.
    return uint64_t(retract_handles(l, sel));
  });
  set_status(s, counted(r.total, {"nœud aux poignées rétractées", "node with retracted handles"},
                        {"nœuds aux poignées rétractées", "nodes with retracted handles"}, s.lang));
}

// Takes a copy of the brush from the settings, so every target layer gets the same one. The
// contours' own ink is cleared so that none remains beside the layer's; the loop covers all
// contours, closed ones included. No node is moved.
void ink_open_paths(AppState& s) {
  const Brush brush = s.settings.brush;
  frame(s, {"Encrer les tracés ouverts", "Ink open paths"}, [&](Layer& l, const NodeSelection&) {
    l.ink = brush;
    for (Contour& c : l.contours) c.ink.reset();
  });
}

// Calls sew_seam once for each contour that holds a selected node, however many of its nodes are
// selected. The set is a local copy, so the loop does not depend on the selection staying
// unchanged while seams are added.
void convert_to_spiro(AppState& s) {
  const std::set<std::size_t> chosen = selected_contours(s);
  if (chosen.empty())
    return set_status(
        s, tr(s.lang, "Sélectionnez un nœud du contour à convertir.", "Select a node of the contour to convert."));
  for (std::size_t c : chosen) sew_seam(s, SeamSpiro{c});
}

}  // namespace

// Passes the same command name to the history that path_menu uses for the entry, so both read
// alike. Of the five repairs only Smooth looks at the node selection; the others work on the whole
// layer.
void repair_edited_layers(AppState& s, LayerRepair repair) {
  using namespace command_names;
  // There is no default case, so a compiler that checks switches over enums can point out a repair
  // added without a branch here.
  switch (repair) {
    case LayerRepair::Direction: return frame(s, kCorrectDirection, [](Layer& l, const NodeSelection&) { correct_contour_direction(l); });
    case LayerRepair::Overlap: return frame(s, kRemoveOverlap, [](Layer& l, const NodeSelection&) { remove_overlap(l); });
    case LayerRepair::Smooth: return frame(s, kSmoothNodes, [](Layer& l, const NodeSelection& sel) { smooth_nodes(l, sel); });
    case LayerRepair::Tidy: return frame(s, kTidyUp, [](Layer& l, const NodeSelection&) { tidy_layer(l); });
    case LayerRepair::Extremes: return frame(s, kAddExtremes, [](Layer& l, const NodeSelection&) { add_extremes(l); });
  }
}

void seam_submenu(AppState& s, MenuCtx& ctx) {
  if (menu_item(ctx, tr(s.lang, "Coudre la sélection", "Sew the selection"), {},
                tr(s.lang,
                   "Deux bouts de tracés ouverts\u00a0: Pont. Un nœud de chacun de deux contours fermés\u00a0: Bord à "
                   "bord (réunis, jonction en congés). Réglages dans le panneau Couture.",
                   "Two ends of open paths: Bridge. A node of each of two closed contours: Edge to edge (joined, "
                   "filleted junction). Settings in the Seam panel.")))
    sew_from_selection(s);
  if (menu_item(ctx, tr(s.lang, "Découdre", "Unsew"))) unsew_seam(s);
  if (menu_item(ctx, tr(s.lang, "Convertir en Spiro", "Convert to Spiro"), {},
                tr(s.lang,
                   "Les contours sélectionnés gardent leurs points\u00a0; leurs poignées sont recalculées pour une "
                   "courbure continue, et suivent chaque retouche. Découdre les rend ordinaires.",
                   "The selected contours keep their points; their handles are recalculated for continuous "
                   "curvature and follow every edit. Unsew makes them ordinary.")))
    convert_to_spiro(s);
  if (menu_item(ctx, tr(s.lang, "Outil Spiro", "Spiro tool"), "O",
                tr(s.lang, "Clic\u00a0: point lisse · Alt + clic\u00a0: point d’angle · les poignées sont calculées.",
                   "Click: smooth point · Alt + click: corner point · handles are computed."))) {
    // The view is set along with the tool, so choosing the entry from the font view, for example,
    // leads to the Edit view with the tool already active.
    doc(s).view = View::Edit;
    doc(s).editor.tool = Tool::Spiro;
  }
  if (menu_item(ctx, tr(s.lang, "Outil Couture", "Seam tool"), "J",
                tr(s.lang, "Clic sur un point, puis sur un autre bout (Pont) ou sur un autre tracé (Tangence).",
                   "Click a point, then another end (Bridge) or another path (Tangent)."))) {
    doc(s).view = View::Edit;
    doc(s).editor.tool = Tool::Seam;
  }
}

void curvature_submenu(AppState& s, MenuCtx& ctx) {
  if (menu_item(ctx, command_names::kHarmonize.in(s.lang), {},
                tr(s.lang,
                   "Même courbure de part et d’autre des nœuds lisses entre deux courbes (sélection, sinon tout le "
                   "glyphe)\u00a0; mode et fidélité dans le panneau Courbure.",
                   "Same curvature on both sides of the smooth nodes between two curves (selection, else the whole "
                   "glyph); mode and fidelity in the Curvature panel.")))
    harmonize_nodes(s);
  if (menu_item(
          ctx, command_names::kBalanceHandles.in(s.lang), {},
          tr(s.lang,
             "Les deux poignées d’un segment prennent la même proportion\u00a0: la ligne de Tunni devient "
             "parallèle à la corde.",
             "Both handles of a segment take the same proportion: the Tunni line becomes parallel to the chord.")))
    balance_handles_command(s);
  if (menu_item(ctx, command_names::kCurveToLine.in(s.lang), {},
                tr(s.lang, "Là où une droite se prolonge en courbe, la courbe naît avec une courbure nulle.",
                   "Where a line runs on into a curve, the curve starts with zero curvature.")))
    smooth_joins_command(s);
  menu_separator(ctx);
  bool changed = menu_checkbox(ctx, tr(s.lang, "Peigne de courbure", "Curvature comb"), s.settings.show_comb);
  // The checkbox call stands left of the || so that it runs every time. Written as `changed ||
  // menu_checkbox(...)`, the second entry would be skipped in the very run where the first was
  // toggled.
  changed = menu_checkbox(ctx, tr(s.lang, "Lignes de Tunni", "Tunni lines"), s.settings.show_tunni) || changed;
  // The checkboxes have already written the new values into the settings, so one save covers both,
  // and runs without a change write nothing.
  if (changed) save_settings(s.settings);
}

namespace {
// Pairs a preset with its tooltip only. The label and the numeric settings are fetched from the
// preset when the submenu runs, so a new row also needs skeleton_entry and skeleton_preset to know
// its preset.
struct SkeletonEntry {
  SkeletonPreset preset;
  TextPair tooltip;
};
constexpr SkeletonEntry kSkeletonEntries[] = {
    {SkeletonPreset::Editable,
     {"Peu de nœuds, bien placés\u00a0: le squelette se retouche à la main. Recouvrement de l’ordre de 90\u00a0%.",
      "Few nodes, well placed: the skeleton is easy to rework. Overlap around 90%."}},
    {SkeletonPreset::Faithful,
     {"Plus de nœuds, les pleins et déliés suivis de près. Recouvrement de l’ordre de 93\u00a0%.",
      "More nodes, thicks and thins followed closely. Overlap around 93%."}},
    {SkeletonPreset::Exact,
     {"Le dessin d’origine au plus près, au prix de nombreux nœuds.",
      "As close as possible to the original drawing, at the cost of many nodes."}},
};
}  // namespace

// The entries follow the order of the table, and the preset alone decides both the label and what
// skeletonise receives.
void skeleton_submenu(AppState& s, MenuCtx& ctx) {
  for (const SkeletonEntry& e : kSkeletonEntries)
    if (menu_item(ctx, command_names::skeleton_entry(e.preset).in(s.lang), {}, e.tooltip.in(s.lang)))
      skeletonise(s, skeleton_preset(e.preset));
}

// Declares the entries in display order and leaves the conditions to the commands:
// combine_chosen_contours, first_node and convert_to_spiro check the selection themselves and
// explain in the status line what is missing. Entries are therefore not greyed here.
void path_menu(AppState& s, MenuCtx& ctx) {
  if (menu_item(ctx, tr(s.lang, "Nœud étoile (courbure continue)", "Star node (continuous curvature)")))
    toggle_star_nodes(s);
  if (menu_item(ctx, command_names::kCorrectDirection.in(s.lang), "Ctrl+Shift+R"))
    repair_edited_layers(s, LayerRepair::Direction);
  if (menu_item(ctx, command_names::kRemoveOverlap.in(s.lang), "Ctrl+Shift+O"))
    repair_edited_layers(s, LayerRepair::Overlap);
  if (menu_item(ctx, tr(s.lang, "Soustraire les contours choisis", "Subtract the chosen contours")))
    combine_chosen_contours(s, 1);
  if (menu_item(ctx, tr(s.lang, "Intersection avec les contours choisis", "Intersect with the chosen contours")))
    combine_chosen_contours(s, 2);
  if (menu_item(ctx, tr(s.lang, "Ou exclusif avec les contours choisis", "Exclusive or with the chosen contours")))
    combine_chosen_contours(s, 3);
  // The label is written twice because menu_item needs one language while frame takes the pair for
  // the history step; both must be changed together. reverse_contours already has the signature of
  // Op and is passed as it is, unlike round_coordinates, which needs a lambda to drop the
  // selection.
  if (menu_item(ctx, tr(s.lang, "Inverser les contours", "Reverse contours"))) frame(s, {"Inverser les contours", "Reverse contours"}, reverse_contours);
  if (menu_item(ctx, command_names::kAddExtremes.in(s.lang)))
    repair_edited_layers(s, LayerRepair::Extremes);
  if (menu_item(ctx, tr(s.lang, "Arrondir les coordonnées", "Round coordinates")))
    frame(s, {"Arrondir les coordonnées", "Round coordinates"}, [](Layer& l, const NodeSelection&) { round_coordinates(l); });
  menu_separator(ctx);
  if (menu_item(ctx, command_names::kSmoothNodes.in(s.lang), "Ctrl+Shift+L"))
    repair_edited_layers(s, LayerRepair::Smooth);
  // The body receives its context as `c`, and the submenu's entries must be declared on that one
  // rather than on the outer `ctx`.
  submenu(ctx, tr(s.lang, "Couture", "Seam"), [&](MenuCtx& c) { seam_submenu(s, c); });
  submenu(ctx, tr(s.lang, "Courbure", "Curvature"), [&](MenuCtx& c) { curvature_submenu(s, c); });
  submenu(ctx, tr(s.lang, "Ouvrir et joindre", "Open and join"), [&](MenuCtx& c) { stroke_commands(s, c); });
  if (menu_item(ctx, tr(s.lang, "Nœud sélectionné en premier", "Make the selected node first"))) first_node(s);
  if (menu_item(ctx, tr(s.lang, "Rétracter les poignées", "Retract handles"), {},
                tr(s.lang, "Les segments courbes qui aboutissent aux nœuds sélectionnés deviennent droits.",
                   "Curved segments ending at the selected nodes become straight.")))
    retract(s);
  if (menu_item(ctx, tr(s.lang, "Dupliquer les contours sélectionnés", "Duplicate the selected contours"),
                "Ctrl+Alt+D"))
    duplicate_contours(s);
  submenu(ctx, tr(s.lang, "Aligner les contours", "Align contours"), [&](MenuCtx& c) { align_contours_submenu(s, c); });
  menu_separator(ctx);
  if (menu_item(ctx, command_names::kTidyUp.in(s.lang), "Ctrl+Alt+Shift+T"))
    repair_edited_layers(s, LayerRepair::Tidy);
  // The same two filters as the Filters menu's, in the Filters dialog.
  if (menu_item(ctx, tr(s.lang, "Simplifier le tracé…", "Simplify path…"))) open_filter_dialog(s, FilterKind::Simplify);
  if (menu_item(ctx, tr(s.lang, "Redessiner le scan…", "Redraw scan…"))) open_filter_dialog(s, FilterKind::Redraw);
  menu_separator(ctx);
  submenu(ctx, tr(s.lang, "Squelettiser le dessin", "Skeletonise the drawing"),
          [&](MenuCtx& c) { skeleton_submenu(s, c); });
  // Stores the brush as the layers' ink and keeps the paths as they are, so they can still be
  // edited as open paths until the ink is baked.
  if (menu_item(ctx, tr(s.lang, "Encrer les tracés ouverts", "Ink open paths"))) ink_open_paths(s);
  // The same baking as the brush tool's button: skeletons become filled contours, the brush goes.
  if (menu_item(ctx, tr(s.lang, "Figer l’encrage", "Bake the ink"))) apply_brush(s);
  menu_separator(ctx);
  submenu(ctx, tr(s.lang, "Miroir", "Flip"), [&](MenuCtx& c) { flip_submenu(s, c); });
}

}  // namespace quillora::ui
