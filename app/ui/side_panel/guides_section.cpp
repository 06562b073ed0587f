// The Guides section: the current master's guides and the layer's own, a
// click selecting one on the canvas, and the buttons that add and show them.
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"

namespace quillora {

std::string guide_label(const Guide& g) {
  if (std::fabs(g.angle) < 0.000001) return fmt::format("Horizontal \xC2\xB7 y {:.0f}", g.y);
  if (std::fabs(g.angle - 90) < 0.000001) return fmt::format("Vertical \xC2\xB7 x {:.0f}", g.x);
  return fmt::format("{:.1f}\xC2\xB0 \xC2\xB7 {:.0f}, {:.0f}", g.angle, g.x, g.y);
}

namespace ui {

void guides_section(AppState& s, const std::vector<Guide>& master_guides, const std::vector<Guide>& layer_guides) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  std::optional<GuideRef> clicked;
  auto rows = [&](const std::vector<Guide>& guides, GuideKind kind) {
    for (std::size_t i = 0; i < guides.size(); ++i) {
      std::string detail = kind == GuideKind::Master ? "global" : tr(l, "ce glyphe", "this glyph");
      if (guides[i].locked) detail += tr(l, " \xC2\xB7 verrouillé", " \xC2\xB7 locked");
      const GuideRef ref{kind, i};
      ImGui::PushID(int(kind) * 100000 + int(i));
      if (list_row(p, doc(s).editor.guide_selection == ref, guide_label(guides[i]), detail).clicked) clicked = ref;
      ImGui::PopID();
    }
  };
  rows(master_guides, GuideKind::Master);
  rows(layer_guides, GuideKind::Glyph);
  if (clicked) {
    clear_node_selection(doc(s).editor);
    doc(s).editor.guide_selection = clicked;
    doc(s).editor.guide_editor = clicked;
  }
  // A new guide of the glyph, through the centre of the selection, else across
  // the middle of the advance at half the x-height.
  std::optional<double> angle;
  if (text_button(p, "+ Horizontal").clicked) angle = 0;
  ImGui::SameLine();
  if (text_button(p, "+ Vertical").clicked) angle = 90;
  ImGui::SameLine();
  if (text_button(p, s.settings.show_guides ? tr(l, "Masquer", "Hide") : tr(l, "Afficher", "Show")).clicked) {
    s.settings.show_guides = !s.settings.show_guides;
    save_settings(s.settings);
  }
  if (angle) add_guide(s, false, *angle);
  note_paragraph(p, tr(l,
                       "Glissez depuis une règle pour poser un repère\xC2\xA0; Alt+glisser\xC2\xA0: repère global. "
                       "Double-cliquez un repère pour le régler.",
                       "Drag from a ruler to add a guide; Alt+drag: global guide. Double-click a guide to adjust it."));
}

}  // namespace ui
}  // namespace quillora
