#include "app/editor_state.h"

namespace quillora {

// The Edit view lays its text line out from the tabs every frame, so there
// is nothing to mark.
void layout_reading_line(EditorState&) {}

}  // namespace quillora
