#pragma once
// The central area between the side panels: the welcome screen, or the main
// view the active document shows. It keeps nothing between frames.
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

void central_view(bool welcome, AppState& state, Rect area);

}  // namespace quillora::ui
