/*
 * Draws the editing and output panels of the scripts window and the inside of the command console.
 * The functions keep no state between frames: texts, focus flags and requests belong to the caller
 * and come in by reference. Request flags are only ever raised here, so the caller has to start
 * them cleared. The console's body draws its log in a scrolling child and then its input row,
 * which hands a submitted command back through `pending_command`.
 */
#include "app/ui/scripts/script_panels.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/shell/lang_text.h"
#include "app/theme/theme.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

// Ctrl+Enter runs the script: the line feed it would type is dropped.
int drop_ctrl_enter(ImGuiInputTextCallbackData* data) {
  // A non-zero result makes ImGui discard the character; a line feed typed without Ctrl still goes
  // in.
  return data->EventChar == '\n' && ImGui::GetIO().KeyCtrl ? 1 : 0;
}

bool enter_pressed() {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
}

// Reads ImGui's last item, so it has to run before another widget is submitted after the field.
// Popping a font or drawing straight into the draw list in between does no harm.
void record_text_field(std::string label) {
  RecordedWidget w;
  w.role = WidgetRole::TextField;
  w.label = std::move(label);
  w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  w.hovered = ImGui::IsItemHovered();
  w.focused = ImGui::IsItemFocused();
  w.id = ImGui::GetItemID();
  record_widget(std::move(w));
}

}  // namespace

bool script_code_section(std::string& source, const std::string& output, bool output_is_error, bool running,
                         bool& run_request, Lang lang, const Palette& p) {
  ImFont* mono = interface_font(monospace(11.5f));
  ImGui::PushFont(mono);
  // Measured with the monospace font already pushed, since the line height follows the current
  // font: lines of 14 and a padding of 3 give 16 * 14 + 6 = 230.
  const float height = ImGui::GetTextLineHeight() * 16 + ImGui::GetStyle().FramePadding.y * 2;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool changed = ImGui::InputTextMultiline("##script-code", &source, ImVec2(-FLT_MIN, height),
                                                 ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_AllowTabInput,
                                                 drop_ctrl_enter);
  const bool focused = ImGui::IsItemActive();
  // ImGui 1.86 draws hints on single-line fields only: this one is drawn over.
  if (source.empty() && !focused) {
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    ImGui::GetWindowDrawList()->AddText(mono, mono->FontSize, ImVec2(at.x + pad.x, at.y + pad.y), packed(p.text_muted),
                                        "print(font.family, #font.glyphs)");
  }
  ImGui::PopFont();
  record_text_field(tr(lang, "Code Lua du script", "Lua code of the script"));
  if (focused && !running && ImGui::GetIO().KeyCtrl && enter_pressed()) run_request = true;
  ImGui::Dummy(ImVec2(1, 4));
  muted_label(p, tr(lang, "Sortie", "Output"));
  ImGui::PushFont(interface_font(monospace(11)));
  // Measured in the same font and size as `script_output_label` draws with. Ten lines of 13 with a
  // padding of 8 want 146 and get 140, the rest being scrolled to; a single line still gets 64.
  const float wanted = ImGui::CalcTextSize(output.c_str()).y + ImGui::GetStyle().WindowPadding.y * 2;
  ImGui::PopFont();
  ImGui::BeginChild("##script-output", ImVec2(std::max(ImGui::GetContentRegionAvail().x, 64.0f), std::clamp(wanted, 64.0f, 140.0f)),
                    false);
  script_output_label(output, output_is_error, p.text, p.error);
  ImGui::EndChild();
  return changed;
}

void script_output_label(const std::string& output, bool is_error, Rgba text_colour, Rgba error_colour) {
  // An empty output paints nothing (an empty label would be a nameless text).
  if (!output.empty()) coloured_label(monospace(11), is_error ? error_colour : text_colour, output);
}

void script_stop_button(const Palette& p, Lang lang, bool& stop_request) {
  if (text_button(p, tr(lang, "Arrêter le script", "Stop the script")).clicked) stop_request = true;
}

void console_help_label(const Palette& p, Lang lang, const std::vector<ConsoleLine>& log, std::string& input,
                        std::optional<std::string>& pending_command, bool& refocus) {
  muted_label(p,
              tr(lang,
                 "Une commande par ligne, comme quillora --batch ; chaque commande s'annule avec Ctrl+Z. Tapez ? pour "
                 "la liste.",
                 "One command per line, as with quillora --batch; each command undoes with Ctrl+Z. Type ? for the "
                 "list."));
  const ImVec2 room = ImGui::GetContentRegionAvail();
  // Leaves 36 pixels below the log for the input row: of 300, the log takes 264. The floors of 64
  // matter because ImGui reads a zero or negative child size as "fill what is left".
  ImGui::BeginChild("##console-log", ImVec2(std::max(room.x, 64.0f), std::max(room.y - 36, 64.0f)), false);
  console_log_lines(log, p.text_strong, p.text, p.error);
  // The log follows its last line while it was already at the bottom.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
  console_input_row(input, refocus, lang, pending_command, p);
}

void console_log_lines(const std::vector<ConsoleLine>& log, Rgba strong, Rgba text, Rgba error) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    const ConsoleLine& line = log[i];
    // An error keeps its colour even if it starts with ">". Searching backwards from position 0
    // tests the first character only, so "> save" is strong and "a > b" is not.
    const Rgba colour = line.is_error ? error : line.text.rfind(">", 0) == 0 ? strong : text;
    ImGui::PushID(int(i));
    coloured_label(monospace(11.5f), colour, line.text);
    ImGui::PopID();
  }
}

void console_input_row(std::string& input, bool& refocus, Lang lang, std::optional<std::string>& pending_command,
                       const Palette& p) {
  // The focus call applies to the next widget, so it must come right before the field; the
  // exchange makes it happen once per request.
  if (std::exchange(refocus, false)) ImGui::SetKeyboardFocusHere();
  const Response field =
      text_field(p, "console-input", tr(lang, "Commande", "Command"), input, tr(lang, "commande", "command"),
                 monospace(12), std::max(ImGui::GetContentRegionAvail().x - 130, 60.0f));
  // Losing the focus is not enough, as a click elsewhere does that too; Enter must be down in the
  // same frame.
  bool submit = field.lost_focus && enter_pressed();
  ImGui::SameLine(0, 8);
  if (accent_button(p, tr(lang, "Exécuter", "Run")).clicked) submit = true;
  ImGui::SameLine(0, 6);
  if (text_button(p, "?").clicked) pending_command = "?";
  if (submit) {
    // Moves the text out and leaves the field empty. An empty input is submitted as well, as an
    // empty command. The focus is asked for again because Enter or the click on the button took it
    // from the field.
    pending_command = std::exchange(input, std::string());
    refocus = true;
  }
}

}  // namespace quillora::ui
