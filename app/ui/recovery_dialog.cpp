#include "app/ui/recovery_dialog.h"

#include <cfloat>
#include <optional>
#include <string>

#include <imgui.h>

#include "app/app_state.h"
#include "app/rescue.h"
#include "app/ui/crash_windows.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

constexpr float kColumn = 460;

void tooltip_when_hovered(const Response& r, const std::string& text) {
  if (r.hovered) ImGui::SetTooltip("%s", text.c_str());
}

}  // namespace

void recovery_dialog(AppState& s) {
  if (s.rescue_offers.empty()) return;
  const Palette& p = s.palette;
  const bool fr = s.lang != Lang::En;
  std::optional<size_t> reopen, remove;
  bool later = false;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(kColumn + 20, 0), ImVec2(kColumn + 20, FLT_MAX));
  const std::string title = std::string(fr ? "Fontes à récupérer" : "Fonts to recover") + "###recovery";
  if (ImGui::Begin(title.c_str(), nullptr,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kColumn);
    note_paragraph(p, fr ? "Quillora s’est fermé sans que ces fontes soient enregistrées. Une copie de secours a été "
                           "gardée : rouvrez-la, puis enregistrez-la."
                         : "Quillora closed before these fonts were saved. A backup copy was kept: reopen it, then "
                           "save it.");
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0, 6));
    for (size_t i = 0; i < s.rescue_offers.size(); ++i) {
      const RescueEntry& e = s.rescue_offers[i];
      ImGui::PushID(int(i));
      const float left_x = ImGui::GetCursorPosX();
      const float column = std::max(kColumn - 200, 120.0f);
      ImGui::BeginGroup();
      ImGui::PushTextWrapPos(left_x + column);
      tooltip_when_hovered(strong_label(p, e.meta.family), e.meta.family);
      const std::string detail = saved_label(e.meta, fr) + " · " + rescue_copy_age(e.meta.saved, fr);
      tooltip_when_hovered(muted_label(p, detail), detail);
      ImGui::PopTextWrapPos();
      ImGui::EndGroup();
      const float delete_w = text_size(proportional(kButtonTextSize), fr ? "Supprimer" : "Delete").x + 16;
      const float reopen_w = text_size(proportional(kButtonTextSize), fr ? "Rouvrir" : "Reopen").x + 16;
      ImGui::SameLine(left_x + kColumn - delete_w - reopen_w - ImGui::GetStyle().ItemSpacing.x);
      if (text_button(p, fr ? "Supprimer" : "Delete").clicked && !remove) remove = i;
      ImGui::SameLine();
      if (accent_button(p, fr ? "Rouvrir" : "Reopen") && !reopen) reopen = i;
      ImGui::Dummy(ImVec2(0, 6));
      ImGui::PopID();
    }
    const Response r = text_button(p, fr ? "Plus tard" : "Later");
    tooltip_when_hovered(r, fr ? "Les copies restent ; elles seront proposées au prochain lancement."
                               : "The copies stay; they will be offered at the next launch.");
    later = r.clicked;
  }
  ImGui::End();
  if (reopen) reopen_rescue_offer(s, *reopen);
  else if (remove) discard_rescue_offer(s, *remove);
  else if (later) postpone_rescue_offers(s);
}

}  // namespace quillora::ui
