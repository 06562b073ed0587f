#pragma once
// The glyph canvas in the Edit view's central area: reads the toolkit's input
// once per frame into a snapshot, runs the canvas frame on the active
// document's editor state and paints it.
#include <cstddef>
#include <optional>

#include "app/edit/canvas_frame.h"
#include "app/edit/canvas_view.h"
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// The canvas operations' view of the application: undo steps on the active
// document, touch after edits, the last action. `edited` receives the glyph
// whose undo step was recorded; both must outlive the context.
CanvasContext app_canvas_context(AppState& state, std::optional<std::size_t>& edited);

// Runs and paints the canvas in `area` (window points), inside the current window.
void edit_canvas(AppState& state, Rect area);

}  // namespace quillora::ui
