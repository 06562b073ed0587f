#pragma once
// What the shell keeps of the Edit view and the Font view per document: the
// glyph editor's state (app/edit) and the Font view's (app/fontview).
#include "app/edit/editor_state.h"
#include "app/fontview/view_state.h"

namespace quillora {

// The reading line is laid out again on the next frame that shows it.
void layout_reading_line(EditorState& editor);

}  // namespace quillora
