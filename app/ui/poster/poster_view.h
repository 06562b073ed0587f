#pragma once
// The Poster view: the tool rail, the page with its grid, items and
// selection on the canvas, and the poster export window.
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// The whole view for one frame, in the central area.
void poster_view(AppState& state, Rect area);

}  // namespace quillora::ui
