// Path: the outline operations on the target glyphs' edited layers, the
// combination of chosen contours, node actions, ink, and the seam, curvature
// and skeleton submenus.
#include <cmath>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/commands/seams.h"
#include "app/filters/filters_dialog.h"
#include "app/shell/touch.h"
#include "app/ui/menu_bodies.h"
#include "model/outline.h"
#include "outline/combine.h"
#include "outline/handles.h"
#include "outline/node_edit.h"
#include "outline/overlap.h"
#include "outline/tidy.h"
#include "stroke/skeletonize.h"

namespace quillora {

// The per-layer operations of the Path menu that the core has no name for.
void reverse_contours(Layer& layer, const NodeSelection& selection) {
  for (std::size_t i = 0; i < layer.contours.size(); ++i) {
    const bool chosen = selection.empty() || std::any_of(selection.begin(), selection.end(),
                                                         [&](const NodeRef& r) { return r.contour == i; });
    if (chosen) reverse_contour(layer.contours[i]);
  }
}

void round_coordinates(Layer& layer) {
  for (Contour& c : layer.contours)
    for (Node& n : c.nodes) n.x = std::round(n.x), n.y = std::round(n.y);
  for (Anchor& a : layer.anchors) a.x = std::round(a.x), a.y = std::round(a.y);
  layer.width = std::round(layer.width);
}

void make_node_first(Layer& layer, std::size_t c, std::size_t n) {
  if (c >= layer.contours.size()) return;
  Contour& contour = layer.contours[c];
  if (!contour.closed || n >= contour.nodes.size() || contour.nodes[n].kind == NodeKind::Off) return;
  std::rotate(contour.nodes.begin(), contour.nodes.begin() + std::ptrdiff_t(n), contour.nodes.end());
}

void combine_chosen_contours(AppState& s, uint8_t operation) {
  const bool en = english(s);
  const auto g = active_glyph(s);
  if (!g)
    return set_status(s, en ? "Open a glyph in the Edit view and select nodes of the contour to combine."
                            : "Ouvrez un glyphe dans la vue Édition et sélectionnez des nœuds du contour à combiner.");
  const std::set<std::size_t> chosen = selected_contours(s);
  if (chosen.empty())
    return set_status(s, en ? "Select at least one node of the contour to combine with the others."
                            : "Sélectionnez au moins un nœud du contour à combiner avec les autres.");
  const std::string nothing = en ? "Nothing to combine: closed contours are needed on both sides."
                                 : "Rien à combiner\u00a0: il faut des contours fermés des deux côtés.";
  if (!s.font->glyphs[*g]->layers.count(edited_layer_key(s))) return set_status(s, nothing);
  // A combination that cannot be made leaves the layer as it was, so no step
  // is taken and the redo list stays.
  bool combined = false;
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

void frame(AppState& s, const Op& op) {
  apply_to_target_layers(s, LayerScope::Edited, false, [&](Layer& layer, const NodeSelection& sel) {
    op(layer, sel);
    return uint64_t(0);
  });
}

void first_node(AppState& s) {
  if (s.editor.node_selection.size() != 1)
    return set_status(s, english(s) ? "Select a single node of a closed contour."
                                    : "Sélectionnez un seul nœud d’un contour fermé.");
  const NodeRef r = *s.editor.node_selection.begin();
  frame(s, [&](Layer& l, const NodeSelection&) { make_node_first(l, r.contour, r.node); });
}

void retract(AppState& s) {
  const FrameResult r = apply_to_target_layers(s, LayerScope::Edited, false, [](Layer& l, const NodeSelection& sel) {
    return uint64_t(retract_handles(l, sel));
  });
  set_status(s, counted(r.total, {"nœud aux poignées rétractées", "node with retracted handles"},
                        {"nœuds aux poignées rétractées", "nodes with retracted handles"}, english(s)));
}

void ink_open_paths(AppState& s) {
  const Brush brush = s.settings.brush;
  frame(s, [&](Layer& l, const NodeSelection&) {
    l.ink = brush;
    for (Contour& c : l.contours) c.ink.reset();
  });
}

void convert_to_spiro(AppState& s) {
  const std::set<std::size_t> chosen = selected_contours(s);
  if (chosen.empty())
    return set_status(s, english(s) ? "Select a node of the contour to convert." : "Sélectionnez un nœud du contour à convertir.");
  for (std::size_t c : chosen) sew_seam(s, SeamSpiro{c});
}

}  // namespace

void repair_edited_layers(AppState& s, LayerRepair repair) {
  switch (repair) {
    case LayerRepair::Direction: return frame(s, [](Layer& l, const NodeSelection&) { correct_contour_direction(l); });
    case LayerRepair::Overlap: return frame(s, [](Layer& l, const NodeSelection&) { remove_overlap(l); });
    case LayerRepair::Smooth: return frame(s, [](Layer& l, const NodeSelection& sel) { smooth_nodes(l, sel); });
    case LayerRepair::Tidy: return frame(s, [](Layer& l, const NodeSelection&) { tidy_layer(l); });
    case LayerRepair::Extremes: return frame(s, [](Layer& l, const NodeSelection&) { add_extremes(l); });
  }
}

void seam_submenu(AppState& s, MenuCtx& ctx) {
  const bool en = english(s);
  if (menu_item(ctx, en ? "Sew the selection" : "Coudre la sélection", {},
                en ? "Two ends of open paths: Bridge. A node of each of two closed contours: Edge to edge (joined, "
                     "filleted junction). Settings in the Seam panel."
                   : "Deux bouts de tracés ouverts\u00a0: Pont. Un nœud de chacun de deux contours fermés\u00a0: Bord à "
                     "bord (réunis, jonction en congés). Réglages dans le panneau Couture."))
    sew_from_selection(s);
  if (menu_item(ctx, en ? "Unsew" : "Découdre")) unsew_seam(s);
  if (menu_item(ctx, en ? "Convert to Spiro" : "Convertir en Spiro", {},
                en ? "The selected contours keep their points; their handles are recalculated for continuous "
                     "curvature and follow every edit. Unsew makes them ordinary."
                   : "Les contours sélectionnés gardent leurs points\u00a0; leurs poignées sont recalculées pour une "
                     "courbure continue, et suivent chaque retouche. Découdre les rend ordinaires."))
    convert_to_spiro(s);
  if (menu_item(ctx, en ? "Spiro tool" : "Outil Spiro", "O",
                en ? "Click: smooth point · Alt + click: corner point · handles are computed."
                   : "Clic\u00a0: point lisse · Alt + clic\u00a0: point d’angle · les poignées sont calculées.")) {
    s.view = View::Edit;
    s.editor.tool = Tool::Spiro;
  }
  if (menu_item(ctx, en ? "Seam tool" : "Outil Couture", "J",
                en ? "Click a point, then another end (Bridge) or another path (Tangent)."
                   : "Clic sur un point, puis sur un autre bout (Pont) ou sur un autre tracé (Tangence).")) {
    s.view = View::Edit;
    s.editor.tool = Tool::Seam;
  }
}

void curvature_submenu(AppState& s, MenuCtx& ctx) {
  const bool en = english(s);
  if (menu_item(ctx, en ? "Harmonize" : "Harmoniser", {},
                en ? "Same curvature on both sides of the smooth nodes between two curves (selection, else the whole "
                     "glyph); mode and fidelity in the Curvature panel."
                   : "Même courbure de part et d’autre des nœuds lisses entre deux courbes (sélection, sinon tout le "
                     "glyphe)\u00a0; mode et fidélité dans le panneau Courbure."))
    harmonize_nodes(s);
  if (menu_item(ctx, en ? "Balance handles (Tunni)" : "Équilibrer les poignées (Tunni)", {},
                en ? "Both handles of a segment take the same proportion: the Tunni line becomes parallel to the chord."
                   : "Les deux poignées d’un segment prennent la même proportion\u00a0: la ligne de Tunni devient "
                     "parallèle à la corde."))
    balance_handles_command(s);
  if (menu_item(ctx, en ? "Curve to line without a kink" : "Courbe vers droite sans à-coup", {},
                en ? "Where a line runs on into a curve, the curve starts with zero curvature."
                   : "Là où une droite se prolonge en courbe, la courbe naît avec une courbure nulle."))
    smooth_joins_command(s);
  menu_separator(ctx);
  bool changed = menu_checkbox(ctx, en ? "Curvature comb" : "Peigne de courbure", s.settings.show_comb);
  changed = menu_checkbox(ctx, en ? "Tunni lines" : "Lignes de Tunni", s.settings.show_tunni) || changed;
  if (changed) save_settings(s.settings);
}

void skeleton_submenu(AppState& s, MenuCtx& ctx) {
  struct Entry {
    TextPair label, tooltip;
    SkeletonPreset preset;
  };
  static constexpr Entry kEntries[] = {
      {{"Éditable (nœuds rares)", "Editable (few nodes)"},
       {"Peu de nœuds, bien placés\u00a0: le squelette se retouche à la main. Recouvrement de l’ordre de 90\u00a0%.",
        "Few nodes, well placed: the skeleton is easy to rework. Overlap around 90%."},
       SkeletonPreset::Editable},
      {{"Fidèle", "Faithful"},
       {"Plus de nœuds, les pleins et déliés suivis de près. Recouvrement de l’ordre de 93\u00a0%.",
        "More nodes, thicks and thins followed closely. Overlap around 93%."},
       SkeletonPreset::Faithful},
      {{"Exact", "Exact"},
       {"Le dessin d’origine au plus près, au prix de nombreux nœuds.",
        "As close as possible to the original drawing, at the cost of many nodes."},
       SkeletonPreset::Exact},
  };
  for (const Entry& e : kEntries)
    if (menu_item(ctx, pick_text(s, e.label), {}, pick_text(s, e.tooltip))) skeletonise(s, skeleton_preset(e.preset));
}

void path_menu(AppState& s, MenuCtx& ctx) {
  const bool en = english(s);
  if (menu_item(ctx, en ? "Star node (continuous curvature)" : "Nœud étoile (courbure continue)")) toggle_star_nodes(s);
  if (menu_item(ctx, en ? "Correct contour direction" : "Corriger le sens des contours", "Ctrl+Shift+R"))
    repair_edited_layers(s, LayerRepair::Direction);
  if (menu_item(ctx, en ? "Remove overlap" : "Fusionner les chevauchements", "Ctrl+Shift+O"))
    repair_edited_layers(s, LayerRepair::Overlap);
  if (menu_item(ctx, en ? "Subtract the chosen contours" : "Soustraire les contours choisis"))
    combine_chosen_contours(s, 1);
  if (menu_item(ctx, en ? "Intersect with the chosen contours" : "Intersection avec les contours choisis"))
    combine_chosen_contours(s, 2);
  if (menu_item(ctx, en ? "Exclusive or with the chosen contours" : "Ou exclusif avec les contours choisis"))
    combine_chosen_contours(s, 3);
  if (menu_item(ctx, en ? "Reverse contours" : "Inverser les contours")) frame(s, reverse_contours);
  if (menu_item(ctx, en ? "Add extremes" : "Ajouter les extrêmes")) repair_edited_layers(s, LayerRepair::Extremes);
  if (menu_item(ctx, en ? "Round coordinates" : "Arrondir les coordonnées"))
    frame(s, [](Layer& l, const NodeSelection&) { round_coordinates(l); });
  menu_separator(ctx);
  if (menu_item(ctx, en ? "Smooth nodes" : "Lisser les nœuds", "Ctrl+Shift+L"))
    repair_edited_layers(s, LayerRepair::Smooth);
  submenu(ctx, en ? "Seam" : "Couture", [&](MenuCtx& c) { seam_submenu(s, c); });
  submenu(ctx, en ? "Curvature" : "Courbure", [&](MenuCtx& c) { curvature_submenu(s, c); });
  submenu(ctx, en ? "Open and join" : "Ouvrir et joindre", [&](MenuCtx& c) { stroke_commands(s, c); });
  if (menu_item(ctx, en ? "Make the selected node first" : "Nœud sélectionné en premier")) first_node(s);
  if (menu_item(ctx, en ? "Retract handles" : "Rétracter les poignées", {},
                en ? "Curved segments ending at the selected nodes become straight."
                   : "Les segments courbes qui aboutissent aux nœuds sélectionnés deviennent droits."))
    retract(s);
  if (menu_item(ctx, en ? "Duplicate the selected contours" : "Dupliquer les contours sélectionnés", "Ctrl+Alt+D"))
    duplicate_contours(s);
  submenu(ctx, en ? "Align contours" : "Aligner les contours", [&](MenuCtx& c) { align_contours_submenu(s, c); });
  menu_separator(ctx);
  if (menu_item(ctx, en ? "Tidy up paths" : "Mettre au net", "Ctrl+Alt+Shift+T"))
    repair_edited_layers(s, LayerRepair::Tidy);
  // The same two filters as the Filters menu's, in the Filters dialog.
  if (menu_item(ctx, en ? "Simplify path…" : "Simplifier le tracé…")) open_filter_dialog(s, FilterKind::Simplify);
  if (menu_item(ctx, en ? "Redraw scan…" : "Redessiner le scan…")) open_filter_dialog(s, FilterKind::Redraw);
  menu_separator(ctx);
  submenu(ctx, en ? "Skeletonise the drawing" : "Squelettiser le dessin", [&](MenuCtx& c) { skeleton_submenu(s, c); });
  if (menu_item(ctx, en ? "Ink open paths" : "Encrer les tracés ouverts")) ink_open_paths(s);
  // The same baking as the brush tool's button: skeletons become filled contours, the brush goes.
  if (menu_item(ctx, en ? "Bake the ink" : "Figer l’encrage")) apply_brush(s);
  menu_separator(ctx);
  submenu(ctx, en ? "Flip" : "Miroir", [&](MenuCtx& c) { flip_submenu(s, c); });
}

}  // namespace quillora::ui
