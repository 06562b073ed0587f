// The lower dock of the Edit view, under the inspector: the canvas layers
// tab and the history of the active document.
#include <algorithm>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/ui/history_rows.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

float lower_dock_height(float column_height, View view) {
  const float h = column_height;
  const bool tall_upper = view == View::Preview || view == View::Cross;
  const float upper = tall_upper ? std::max(0.7f * h, 200.0f) : std::max(0.56f * h, 220.0f);
  return std::clamp(h - upper, 90.0f, std::max(h - 120.0f, 90.0f));
}

void edit_lower_dock(AppState& s) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  int& tab = s.side_panel.edit_bottom_tab;
  tab = std::clamp(tab, 0, 1);
  vertical_space(1);
  ImGui::SetCursorPosX(8);
  if (choice_button(p, tr(l, "Calques", "Layers"), tab == 0).clicked) tab = 0;
  ImGui::SameLine(0, 4);
  if (choice_button(p, tr(l, "Historique", "History"), tab == 1).clicked) tab = 1;
  ImGui::BeginChild("dock-bottom-edit", ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);
  {
    BodyFrame frame;
    if (tab == 1) history_panel(s);
    else canvas_layers_panel(s);
  }
  ImGui::EndChild();
}

}  // namespace quillora::ui
