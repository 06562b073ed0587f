#include "app/ui/canvas/compare_window.h"
#include "app/shell/lang_text.h"
#include "app/ui/placement.h"

#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/edit/line_layout.h"
#include "app/ui/widgets.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/unicode/unicode.h"

namespace quillora::ui {
namespace {

bool is_space(char32_t c) {
  return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The window's content: heading, text field, note and buttons.
void glyph_pairs_panel(AppState& s, const std::optional<std::string>& glyph, std::string& text, bool& apply,
                       bool& cancel) {
  const Palette& p = s.palette;
  std::string heading = glyph ? tr(s.lang, "Glyphes à poser à côté de «\u00A0" + *glyph + "\u00A0»",
                                   "Glyphs to set beside “" + *glyph + "”")
                              : std::string(tr(s.lang, "Glyphes à poser côte à côte", "Glyphs to set side by side"));
  muted_label(p, heading);
  // The field asks for the keyboard from the window's first frame, even from
  // the menu search field that opened it; later it takes it back only while
  // nothing else holds it. The toolkit hands the focus over a frame or two
  // later: what is typed meanwhile is kept and given to the field once it holds
  // the focus, so that typing at once loses nothing.
  CompareFieldFocus& focus = doc(s).editor.compare_focus;
  std::string& typed_early = focus.typed_early;
  ImGuiID& field_id = focus.field_id;
  int& frames_open = focus.frames_open;
  frames_open = ImGui::IsWindowAppearing() ? 0 : frames_open + 1;
  if (ImGui::IsWindowAppearing()) typed_early.clear();
  if ((ImGui::IsWindowAppearing() || !ImGui::IsAnyItemActive()) && text.empty()) ImGui::SetKeyboardFocusHere();
  ImGuiIO& io = ImGui::GetIO();
  if (!typed_early.empty() && field_id != 0 && ImGui::GetActiveID() == field_id) {
    // Before what this frame brought, in the order typed.
    const ImVector<ImWchar> now = io.InputQueueCharacters;
    io.InputQueueCharacters.resize(0);
    io.AddInputCharactersUTF8(typed_early.c_str());
    for (ImWchar c : now) io.InputQueueCharacters.push_back(c);
    typed_early.clear();
  }
  const Response field = text_field(p, "compare-text", heading, text, "H", proportional(kBodyTextSize), 260);
  field_id = ImGui::GetItemID();
  constexpr int kFocusFrames = 8;  // the hand-over takes two frames; a margin for slow ones
  if (frames_open < kFocusFrames && !ImGui::IsItemActive() && text.empty()) {
    for (ImWchar c : io.InputQueueCharacters) {
      char utf8[5] = {};
      ImTextCharToUtf8(utf8, c);
      typed_early += utf8;
    }
    io.InputQueueCharacters.resize(0);
  }
  if (field.lost_focus && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) apply = true;
  muted_label(p, tr(s.lang,
                    "Lettres (« H », « Hn ») ou noms de glyphes séparés par des espaces. Un clic dans une case la "
                    "rend active ; copier-coller passe d’une case à l’autre.",
                    "Letters (“H”, “Hn”) or glyph names separated by spaces. Click a cell to make it active; copy "
                    "and paste go from one cell to another."));
  if (text_button(p, tr(s.lang, "Comparer", "Compare")).clicked) apply = true;
  ImGui::SameLine();
  if (text_button(p, tr(s.lang, "Annuler", "Cancel")).clicked) cancel = true;
}

}  // namespace

std::vector<std::string> parse_glyph_words(const Font& font, std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t c = unicode::next_utf8_char(text, i);
    if (is_space(c)) continue;
    std::size_t end = i;
    while (i < text.size()) {
      std::size_t at = i;
      c = unicode::next_utf8_char(text, i);
      if (is_space(c)) {
        i = at;
        break;
      }
      end = i;
    }
    const std::string_view word = text.substr(start, end - start);
    if (glyph_index(font, word)) {
      out.emplace_back(word);
    } else {
      for (auto& name : glyphs_for_text(font, word)) out.push_back(std::move(name));
    }
  }
  return out;
}

bool apply_compare_text(EditorState& e, const Font& font, std::string_view text) {
  const std::vector<std::string> names = parse_glyph_words(font, text);
  if (names.empty()) return false;
  const std::size_t at = std::min(e.tabs.size(), e.active_tab + 1);
  e.tabs.insert(e.tabs.begin() + long(at), names.begin(), names.end());
  e.writing_grid = false;
  e.side_by_side = true;
  e.fit_requested = true;
  clear_node_selection(e);  // the selections, the Pen contour and its handle preview, the drag
  return true;
}

void compare_window(AppState& s) {
  EditorState& e = doc(s).editor;
  if (!e.compare_text || !doc(s).font) return;
  std::string text = *e.compare_text;
  std::optional<std::string> glyph;
  if (e.active_tab < e.tabs.size() && glyph_index(*doc(s).font, e.tabs[e.active_tab])) glyph = e.tabs[e.active_tab];
  bool open = true, apply = false, cancel = false;
  if (begin_placed_window(
          std::string(tr(s.lang, "Comparer avec", "Compare with")) + "###compare-window", &open,
          ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings,
          {.y_fraction = 1.0f / 3}))
    glyph_pairs_panel(s, glyph, text, apply, cancel);
  ImGui::End();
  if (apply) {
    apply_compare_text(e, *doc(s).font, text);
    e.compare_text.reset();
  } else if (!cancel && open && !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
    e.compare_text = std::move(text);
  } else {
    e.compare_text.reset();
  }
}

}  // namespace quillora::ui
