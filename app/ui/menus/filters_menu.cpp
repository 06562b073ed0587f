// Filters and Automations: the outline filters, the 45° tangent nodes, the
// font-wide generators, connection anchors and initial and final forms.
#include "app/commands/command_names.h"
#include "app/shell/app_state.h"
#include "app/services/automations.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/filters/filters_dialog.h"
#include "app/fontbrush/font_brush.h"
#include "app/shell/lang_text.h"
#include "app/ui/menu_bodies.h"
#include "core/outline/handles.h"

namespace quillora::ui {
namespace {

constexpr TextPair kFilters[] = {
    {"Arrondir les coins…", "Round corners…"},
    {"Décaler le contour…", "Offset curve…"},
    {"Ajuster les courbes…", "Fit curve…"},
    {"Simplifier le tracé…", "Simplify path…"},
    {"Redessiner le scan…", "Redraw scan…"},
    {"Transformer…", "Transform…"},
    {"Interpoler avec l’arrière-plan…", "Interpolate with background…"},
    {"Vectoriser l’image de fond…", "Trace the background image…"},
    {"Déformer…", "Warp…"},
    {"Enveloppe…", "Envelope…"},
};

constexpr TextPair kMasterAutomations[] = {
    {"Master plus gras ou plus maigre…", "Bolder or lighter master…"},
    {"Master italique…", "Italic master…"},
    {"Master condensé ou étendu…", "Condensed or extended master…"},
};
constexpr TextPair kGlyphAutomations[] = {
    {"Petites capitales…", "Small caps…"},
    {"Chiffres tabulaires", "Tabular figures"},
    {"Exposants, indices, fractions…", "Superiors, inferiors, fractions…"},
};
constexpr TextPair kSpacingAutomations[] = {
    {"Espacement automatique…", "Automatic spacing…"},
    {"Crénage automatique…", "Automatic kerning…"},
};

}  // namespace

void filters_menu(AppState& s, MenuCtx& ctx) {
  for (std::size_t i = 0; i < std::size(kFilters); ++i)
    if (menu_item(ctx, kFilters[i].in(s.lang))) open_filter_dialog(s, FilterKind(i));
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Ajouter les nœuds tangents à 45°", "Add 45° tangent nodes")))
    apply_to_target_layers(s, LayerScope::Edited, false, [](Layer& l, const NodeSelection&) {
      add_tangent_nodes(l, {45.0, 135.0});
      return uint64_t(0);
    });
}

void automations_menu(AppState& s, MenuCtx& ctx) {
  if (menu_item(ctx, tr(s.lang, "Pinceau de la fonte…", "Font brush…"))) open_font_brush(s);
  if (menu_item(ctx, command_names::kWeightAxisFromBrush.in(s.lang)))
    create_weight_axis(s);
  // The automation dialogs, in the order of their kinds.
  auto automation = [&](const TextPair& a, size_t kind) {
    if (menu_item(ctx, a.in(s.lang))) begin_automation(s, AutomationKind(kind));
  };
  for (size_t i = 0; i < std::size(kMasterAutomations); ++i) automation(kMasterAutomations[i], i);
  menu_separator(ctx);
  for (size_t i = 0; i < std::size(kGlyphAutomations); ++i) automation(kGlyphAutomations[i], 3 + i);
  menu_separator(ctx);
  for (size_t i = 0; i < std::size(kSpacingAutomations); ++i) automation(kSpacingAutomations[i], 6 + i);
  if (menu_item(ctx, tr(s.lang, "Console de commandes…", "Command console…"), "Ctrl+Shift+K"))
    s.scripts.console_open = true;
  if (menu_item(ctx, command_names::kPlaceConnectionAnchors.in(s.lang)))
    add_connection_anchors(s);
  if (menu_item(ctx, command_names::kRecomputeConnectionAnchors.in(s.lang)))
    recompute_connection_anchors(s);
  if (menu_item(ctx, command_names::kRemoveConnectionAnchors.in(s.lang)))
    remove_connection_anchors(s);
  if (menu_item(ctx, command_names::kInitialFinalForms.in(s.lang)))
    create_initial_final_forms(s);
}

}  // namespace quillora::ui
