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

void filters_menu(AppState& s, MenuCtx& ctx) {
  // Each entry is the filter's title, and opens its dialog.
  for (std::size_t i = 0; i < kFilterKinds; ++i)
    if (menu_item(ctx, filter_title(FilterKind(i), s.lang) + "…")) open_filter_dialog(s, FilterKind(i));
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
  // The automations, in the order of their kinds, each entry its title; all
  // but the tabular figures ask for their settings first.
  auto automation = [&](AutomationKind kind) {
    const std::string title = automation_title(kind, s.lang);
    if (menu_item(ctx, kind == AutomationKind::TabularFigures ? title : title + "…")) begin_automation(s, kind);
  };
  for (AutomationKind kind : {AutomationKind::BolderOrLighter, AutomationKind::Italic, AutomationKind::Width})
    automation(kind);
  menu_separator(ctx);
  for (AutomationKind kind : {AutomationKind::SmallCaps, AutomationKind::TabularFigures, AutomationKind::SmallForms})
    automation(kind);
  menu_separator(ctx);
  for (AutomationKind kind : {AutomationKind::AutoSpacing, AutomationKind::AutoKerning}) automation(kind);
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
