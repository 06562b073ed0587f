/*
 * Draws the Text tool's controls in the options bar and carries out their clicks on the open
 * document's editor state. Each frame the automatic direction is worked out first; the button
 * shows the forced direction if there is one, else the automatic one, and a click passes the
 * automatic value on so that the toggle can tell when forcing is no longer needed. A sentence
 * picked in the list is turned into glyphs of the current font, so without a font a pick does
 * nothing.
 */
#include "app/ui/canvas/text_options.h"

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/edit/line_layout.h"
#include "app/shell/lang_text.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

bool automatic_line_rtl(EditorState& e, const Font& font, const std::string& master) {
  // The forced direction and both view flags are taken out of the state for the test, because
  // line_is_rtl receives the whole editor state; all three must be put back before returning.
  const std::optional<bool> forced = std::exchange(e.line_rtl, std::nullopt);
  const bool side = std::exchange(e.side_by_side, false), grid = std::exchange(e.writing_grid, false);
  const bool rtl = line_is_rtl(LineContext{font, e, master, TextDirection::Auto});
  e.side_by_side = side;
  e.writing_grid = grid;
  e.line_rtl = forced;
  return rtl;
}

void toggle_line_direction(EditorState& e, bool automatic_rtl) {
  const bool shown = e.line_rtl.value_or(automatic_rtl);
  // With automatic false and nothing forced, a first click stores true; a second finds true shown,
  // inverts it to false, which equals the automatic value, and clears the override.
  const bool inverted = !shown;
  if (inverted == automatic_rtl) e.line_rtl.reset();
  else e.line_rtl = inverted;
  e.fit_requested = true;
}

void set_test_sentence(EditorState& e, const Font& font, const std::string& sentence) {
  open_glyph_tab(e, glyphs_for_text(font, sentence));
  e.tool = Tool::Text;
  e.text_cursor = e.tabs.size();
  // The caret may stand one past the last tab, but the active tab must be an existing one; with no
  // tabs, size() - 1 would wrap around, hence the 0.
  e.active_tab = e.tabs.empty() ? 0 : e.tabs.size() - 1;
}

void text_tool_options(AppState& s) {
  EditorState& e = doc(s).editor;
  const bool automatic = doc(s).font && automatic_line_rtl(e, *doc(s).font, doc(s).current_master);
  const bool rtl = e.line_rtl.value_or(automatic);
  ImGui::SameLine();
  Response dir = choice_button(s.palette, tr(s.lang, "Droite à gauche", "Right to left"), rtl);
  dir = with_hover_text(
      dir,
      tr(s.lang,
         "Pose la ligne depuis la droite\u00A0; s’allume seule pour un texte arabe ou hébreu. Les mots de l’autre "
         "direction et les chiffres restent dans leur sens, les lettres arabes tapées prennent leurs formes "
         "contextuelles (fonte compilée)",
         "Lays the line out from the right; turns on by itself for Arabic or Hebrew text. Words in the other "
         "direction and digits keep their own direction, typed Arabic letters take their contextual forms "
         "(compiled font)"));
  if (dir.clicked) toggle_line_direction(e, automatic);
  ImGui::SameLine();
  toolbar_divider(s.palette);
  ImGui::SameLine();
  muted_label(s.palette, tr(s.lang, "Phrase d’essai", "Test sentence"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(220);
  const char* choose = tr(s.lang, "choisir…", "choose…");
  const bool open = ImGui::BeginCombo("##ev-sample", choose);
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = std::string(tr(s.lang, "Phrase d’essai", "Test sentence")) + (tr(s.lang, "\u00A0: ", ": ")) + choose;
  w.selected = open;
  w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  record_widget(std::move(w));
  if (open) {
    for (std::size_t i = 0; i < std::size(kTestSentences); ++i) {
      const TestSentence& t = kTestSentences[i];
      // The index keeps the entries' ImGui ids apart even if two labels are equal.
      ImGui::PushID(int(i));
      const bool chosen = selectable_button(false, std::string(t.label.in(s.lang))).clicked;
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(t.sentence.in(s.lang)).c_str());
      ImGui::PopID();
      if (chosen && doc(s).font) set_test_sentence(e, *doc(s).font, std::string(t.sentence.in(s.lang)));
    }
    ImGui::EndCombo();
  }
}

}  // namespace quillora::ui
