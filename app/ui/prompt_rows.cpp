#include "app/ui/prompt_rows.h"

#include <imgui.h>
#include "app/shell/lang_text.h"

namespace quillora::ui {
namespace {

bool key_pressed_now(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}  // namespace

PasteDecision paste_decision(bool paste_clicked, bool cancel_clicked, bool enter, bool escape) {
  PasteDecision d = PasteDecision::Undecided;
  if (paste_clicked || enter) d = PasteDecision::Paste;
  if (cancel_clicked || escape) d = PasteDecision::Cancel;
  return d;
}

bool board_name_confirms(bool ok_clicked, bool field_lost_focus, bool enter) {
  return ok_clicked || (field_lost_focus && enter);
}

void svg_paste_buttons(const Palette& p, Lang l, PasteDecision& decision) {
  const bool paste = accent_button(p, tr(l, "Coller", "Paste")).clicked;
  ImGui::SameLine(0, 6);
  const bool cancel = text_button(p, tr(l, "Annuler", "Cancel")).clicked;
  decision = paste_decision(paste, cancel, key_pressed_now(ImGuiKey_Enter) || key_pressed_now(ImGuiKey_KeyPadEnter),
                            key_pressed_now(ImGuiKey_Escape));
}

void board_name_buttons(const Palette& p, const Response& name_field, bool& confirm, Lang l,
                        std::optional<std::string>& pending_name) {
  const bool ok = accent_button(p, "OK").clicked;
  const bool enter = key_pressed_now(ImGuiKey_Enter) || key_pressed_now(ImGuiKey_KeyPadEnter);
  if (board_name_confirms(ok, name_field.lost_focus, enter)) confirm = true;
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(l, "Annuler", "Cancel")).clicked) pending_name.reset();
}

}  // namespace quillora::ui
