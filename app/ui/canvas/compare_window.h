#pragma once
// The "Compare with" window of the Edit view: the user types letters or glyph
// names, and applying sets those glyphs beside the edited one, each in its
// own cell, the canvas showing the cells side by side.
#include <string>
#include <string_view>
#include <vector>

#include "app/edit/editor_state.h"

namespace quillora {
struct AppState;
struct Font;
}

namespace quillora::ui {

// Words split at white space: a glyph's name gives that glyph, any other word
// the glyphs of its characters (characters without a glyph skipped).
std::vector<std::string> parse_glyph_words(const Font& font, std::string_view text);

// Inserts the text's glyphs just after the active cell and shows the cells
// side by side, the edited glyph unchanged; false, and nothing changed, when
// the text gives no glyph.
bool apply_compare_text(EditorState& editor, const Font& font, std::string_view text);

// Drawn every frame; exists while the editor state holds its text.
void compare_window(AppState& state);

}  // namespace quillora::ui
