#include "app/ui/canvas/compare_window.h"
#include "app/ui/placement.h"

#include <algorithm>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/edit/line_layout.h"
#include "app/ui/widgets.h"
#include "model/font.h"
#include "model/glyph_set.h"
#include "unicode/unicode.h"

namespace quillora::ui {
namespace {

bool is_space(char32_t c) {
  return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The window's content: heading, text field, note and buttons.
void glyph_pairs_panel(const AppState& s, const std::optional<std::string>& glyph, std::string& text, bool& apply,
                       bool& cancel) {
  const bool en = s.lang == Lang::En;
  const Palette& p = s.palette;
  std::string heading = glyph ? (en ? "Glyphs to set beside “" + *glyph + "”"
                                    : "Glyphes à poser à côté de «\u00A0" + *glyph + "\u00A0»")
                              : std::string(en ? "Glyphs to set side by side" : "Glyphes à poser côte à côte");
  muted_label(p, heading);
  if (!ImGui::IsAnyItemActive() && text.empty()) ImGui::SetKeyboardFocusHere();
  const Response field = text_field(p, "compare-text", heading, text, "H", proportional(kBodyTextSize), 260);
  if (field.lost_focus && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) apply = true;
  muted_label(p, en ? "Letters (“H”, “Hn”) or glyph names separated by spaces. Click a cell to make it active; copy "
                      "and paste go from one cell to another."
                    : "Lettres (« H », « Hn ») ou noms de glyphes séparés par des espaces. Un clic dans une case la "
                      "rend active ; copier-coller passe d’une case à l’autre.");
  if (text_button(p, en ? "Compare" : "Comparer").clicked) apply = true;
  ImGui::SameLine();
  if (text_button(p, en ? "Cancel" : "Annuler").clicked) cancel = true;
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
  EditorState& e = s.editor;
  if (!e.compare_text || !s.font) return;
  std::string text = *e.compare_text;
  std::optional<std::string> glyph;
  if (e.active_tab < e.tabs.size() && glyph_index(*s.font, e.tabs[e.active_tab])) glyph = e.tabs[e.active_tab];
  bool open = true, apply = false, cancel = false;
  const bool en = s.lang == Lang::En;
  if (begin_placed_window(std::string(en ? "Compare with" : "Comparer avec") + "###compare-window", &open,
                          ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings,
                          {.y_fraction = 1.0f / 3}))
    glyph_pairs_panel(s, glyph, text, apply, cancel);
  ImGui::End();
  if (apply) {
    apply_compare_text(e, *s.font, text);
    e.compare_text.reset();
  } else if (!cancel && open && !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
    e.compare_text = std::move(text);
  } else {
    e.compare_text.reset();
  }
}

}  // namespace quillora::ui
