#pragma once
// The Font view's body: the options bar, the glyph grid or list with its
// filter line, suggestion lines, empty state and measuring line; the Add
// glyphs dialog; the action strip of the left rail.
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "base/lang_text.h"

namespace quillora {

struct AppState;

namespace ui {

// The central area in the Font view: options bar, then the glyphs.
void font_view_body(AppState& state);
// The glyphs only, in the current window's remaining area.
void font_grid(AppState& state);
// The three buttons of the left rail in the Font view.
void font_view_action_strip(AppState& state);
// Drawn every frame; shows the window while the view's flag is set.
void add_glyphs_dialog(AppState& state);

// The preview line of the dialog's typed list: "3 nouveaux : a c x", at most
// 40 names then " … +n"; "Rien de nouveau" without new entries.
std::string add_glyphs_preview_text(Lang lang, const std::vector<std::string>& new_names);

}  // namespace ui
}  // namespace quillora
