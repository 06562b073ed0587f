/*
 * Draws the window that offers fonts kept as rescue copies and carries out what the user picks for
 * them. The rows are built from `s.rescue_offers`, and a click only notes a row number in a
 * `RescueRowRequests`. The reopening, deleting or postponing is done after the window has ended,
 * so those calls cannot disturb the list while the loop holds a reference into it. With no offers
 * nothing is drawn.
 */
#include "app/ui/recovery_dialog.h"
#include "app/ui/placement.h"

#include <cfloat>
#include <optional>
#include <string>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/services/rescue.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

constexpr float kColumn = 460;

void tooltip_when_hovered(const Response& r, const std::string& text) {
  if (r.hovered) ImGui::SetTooltip("%s", text.c_str());
}

}  // namespace

void rescue_row_buttons(const Palette& p, Lang lang, std::size_t row, float right_x, RescueRowRequests& requests) {
  const char* remove = tr(lang, "Supprimer", "Delete");
  const char* reopen = tr(lang, "Rouvrir", "Reopen");
  // Laid out from the right: Delete at the far right, Reopen to its left.
  const float pad = ImGui::GetStyle().FramePadding.x * 2;
  // Each button is as wide as its text plus the frame padding on both sides. With texts of 40 and
  // 50, a padding of 4 and a spacing of 8 this gives 40 + 50 + 16 + 8 = 114, so with `right_x` 460
  // the pair starts at 346.
  const float widths = text_size(proportional(kButtonTextSize), remove).x + text_size(proportional(kButtonTextSize), reopen).x +
                       2 * pad + ImGui::GetStyle().ItemSpacing.x;
  const float window_x = ImGui::GetWindowPos().x - ImGui::GetScrollX();
  // The maximum keeps the buttons from sliding left over the row's text; when room is short they
  // run past `right_x` instead.
  ImGui::SetCursorScreenPos(ImVec2(std::max(window_x + right_x - widths, ImGui::GetCursorScreenPos().x),
                                   ImGui::GetCursorScreenPos().y));
  // The optional is tested for presence, not for its number, since row 0 is a valid request.
  if (accent_button(p, reopen).clicked && !requests.reopen) requests.reopen = row;
  ImGui::SameLine();
  if (text_button(p, remove).clicked && !requests.remove) requests.remove = row;
}

void recovery_dialog(AppState& s) {
  if (s.rescue_offers.empty()) return;
  const Palette& p = s.palette;
  RescueRowRequests requests;
  bool later = false;
  const std::string title = std::string(tr(s.lang, "Fontes à récupérer", "Fonts to recover")) + "###recovery";
  if (begin_placed_window(title, nullptr,
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize,
                          {.min_width = kColumn + 20, .max_width = kColumn + 20})) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kColumn);
    note_paragraph(p, tr(s.lang,
                         "Quillora s’est fermé sans que ces fontes soient enregistrées. Une copie de secours a été "
                         "gardée : rouvrez-la, puis enregistrez-la.",
                         "Quillora closed before these fonts were saved. A backup copy was kept: reopen it, then "
                         "save it."));
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0, 6));
    for (size_t i = 0; i < s.rescue_offers.size(); ++i) {
      const RescueEntry& e = s.rescue_offers[i];
      // The button labels repeat on each row, so the row number must be part of their ImGui IDs.
      ImGui::PushID(int(i));
      const float left_x = ImGui::GetCursorPosX();
      const float column = std::max(kColumn - 200, 120.0f);
      ImGui::BeginGroup();
      ImGui::PushTextWrapPos(left_x + column);
      tooltip_when_hovered(strong_label(p, e.meta.family), e.meta.family);
      const std::string detail = saved_label(e.meta, s.lang) + " · " + rescue_copy_age(e.meta.saved, s.lang);
      tooltip_when_hovered(muted_label(p, detail), detail);
      ImGui::PopTextWrapPos();
      ImGui::EndGroup();
      ImGui::SameLine();
      rescue_row_buttons(p, s.lang, i, left_x + kColumn, requests);
      ImGui::Dummy(ImVec2(0, 6));
      ImGui::PopID();
    }
    const Response r = text_button(p, tr(s.lang, "Plus tard", "Later"));
    tooltip_when_hovered(r, tr(s.lang, "Les copies restent ; elles seront proposées au prochain lancement.",
                               "The copies stay; they will be offered at the next launch."));
    later = r.clicked;
  }
  ImGui::End();
  // One action at most per frame: reopening goes before deleting, and both go before "Later".
  if (requests.reopen) reopen_rescue_offer(s, *requests.reopen);
  else if (requests.remove) discard_rescue_offer(s, *requests.remove);
  else if (later) postpone_rescue_offers(s);
}

}  // namespace quillora::ui
