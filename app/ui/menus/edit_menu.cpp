// Edit: undo and redo, the alignment of the selected nodes, and a reminder of
// the clipboard keys.
#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/shell/lang_text.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

// Turns menu choices into calls on the app state: edit_menu calls undo and redo itself and hands
// node alignment to align_nodes_menu, which reads its labels and mode numbers from kAlignNodes.
// Both run in every MenuCtx mode, so entries are declared unconditionally and only the direct
// drawing calls are tied to Show.
struct AlignNodesEntry {
  TextPair label;
  uint8_t mode;
};
constexpr AlignNodesEntry kAlignNodes[] = {
    {{"À gauche", "Left"}, 0},          {{"Centrer en largeur", "Center horizontally"}, 1},
    {{"À droite", "Right"}, 2},         {{"En haut", "Top"}, 3},
    {{"Centrer en hauteur", "Center vertically"}, 4}, {{"En bas", "Bottom"}, 5},
};

}  // namespace

void align_nodes_menu(AppState& s, MenuCtx& ctx) {
  // The table supplies modes 0 to 5, and the two distribute entries below pass 6 and 7 directly.
  // The action follows the stored number, so rows can be reordered without changing what they do.
  for (const auto& e : kAlignNodes)
    if (menu_item(ctx, e.label.in(s.lang))) align_or_distribute_nodes(s, e.mode);
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Répartir en largeur", "Distribute horizontally"))) align_or_distribute_nodes(s, 6);
  if (menu_item(ctx, tr(s.lang, "Répartir en hauteur", "Distribute vertically"))) align_or_distribute_nodes(s, 7);
}

void edit_menu(AppState& s, MenuCtx& ctx) {
  // With nothing to undo (or redo) the entry is greyed.
  const bool shown = ctx.mode == MenuMode::Show;
  // A running filter preview keeps the entry enabled even when the stack is empty. BeginDisabled
  // and EndDisabled must stay paired under the same test, because ImGui keeps them on a stack.
  if (shown) ImGui::BeginDisabled(doc(s).undo.empty() && !s.filter_preview);
  if (menu_item(ctx, tr(s.lang, "Annuler", "Undo"), "Ctrl+Z")) undo_command(s);
  if (shown) ImGui::EndDisabled();
  if (shown) ImGui::BeginDisabled(doc(s).redo.empty() && !s.filter_preview);
  if (menu_item(ctx, tr(s.lang, "Rétablir", "Redo"), "Ctrl+Shift+Z")) redo_command(s);
  if (shown) ImGui::EndDisabled();
  menu_separator(ctx);
  submenu(ctx, tr(s.lang, "Aligner les nœuds", "Align nodes"), [&](MenuCtx& c) { align_nodes_menu(s, c); });
  menu_separator(ctx);
  if (ctx.mode == MenuMode::Show)
    muted_label(s.palette,
                tr(s.lang, "Couper, copier, coller : raccourcis habituels", "Cut, copy, paste: usual shortcuts"));
}

}  // namespace quillora::ui
