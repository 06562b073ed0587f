#pragma once
// The Font view's options: Add glyphs…, the search field, grid or list, the
// cell size or the list's columns, the selection with Open and Delete, and
// the font's summary when room is left. Drawn as one row in the current window.
namespace quillora {
struct AppState;
}

namespace quillora::ui {

void font_view_options(AppState& state);

}  // namespace quillora::ui
