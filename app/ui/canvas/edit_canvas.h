#pragma once
// The glyph canvas in the Edit view's central area: reads the toolkit's input
// once per frame into a snapshot, runs the canvas frame on the active
// document's editor state and paints it.
#include "app/edit/canvas_view.h"
#include "app/ui/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// Runs and paints the canvas in `area` (window points), inside the current window.
void edit_canvas(AppState& state, Rect area);

}  // namespace quillora::ui
