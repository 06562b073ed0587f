#include "app/fontview/shell_link.h"

#include "app/app_state.h"
#include "model/font.h"

namespace quillora {

// The undo history is not part of the shell yet: until it is, steps are not
// kept and `touch` only moves the edit generation on and marks the document.

Font& font_view_font(AppState& s) {
  if (!s.font) s.font = std::make_shared<Font>();
  return *s.font;
}

void font_view_record_font_step(AppState&, const std::string&) {}

void font_view_record_action_step(AppState&) {}

void font_view_record_layer_step(AppState&, size_t, const std::string&, const std::string&) {}

void font_view_touch(AppState& s) {
  s.edit_generation += 1;
  s.modified = true;
}

void font_view_open_glyphs(AppState& s, const std::vector<size_t>& glyphs) {
  std::vector<std::string> names;
  for (size_t g : glyphs)
    if (s.font && g < s.font->glyphs.size()) names.push_back(s.font->glyphs[g]->name);
  if (names.empty()) return;
  open_glyph_tab(s.editor, names);
  s.view = View::Edit;
}

}  // namespace quillora
