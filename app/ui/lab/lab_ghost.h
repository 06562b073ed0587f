#pragma once
// The ghost behind the Lab's and the Liquid view's canvases: the proposed
// drawing of the glyph, filled faintly and outlined, with its label.
#include <cstddef>

namespace quillora {
struct AppState;
}

namespace quillora::ui {

class CanvasPainter;

// Paints the glyph's ghost, if it has one, with x' = origin_x + scale·x and
// y' = baseline_y − scale·y, and its label with its top-left corner at
// (label_x, label_y). A drawn glyph (contours or components in the current
// master) gets one only with "ghost also while drawing"; nothing at all while
// ghosts are hidden.
void lab_ghost_drawing(AppState& state, CanvasPainter& painter, std::size_t glyph, float origin_x, float baseline_y,
                       float scale, float label_x, float label_y);

}  // namespace quillora::ui
