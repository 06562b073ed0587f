#pragma once
// The vertical range glyph boxes are laid out for, shared by the Font view's
// cells and the Lab's previews so that accents above the capitals fit in both.
#include "app/shell/app_state.h"

namespace quillora::ui {

// The top of the range: the current master's ascender, raised to the highest
// point of its glyphs (the accents of capitals rise above it), by at most half
// the ascender-to-descender height so that one very tall glyph does not shrink
// every box. Kept in the document's Font view state per edit and master.
float glyphs_top(const AppState& state, float ascender, float descender);

}  // namespace quillora::ui
