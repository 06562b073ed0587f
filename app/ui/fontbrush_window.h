#pragma once
// The font brush's window: the draft brush, its size, the two switches, the
// sample line inked with the draft, Apply and Cancel. Drawn every frame after
// the main panels; nothing while the font brush is closed.
namespace quillora {
struct AppState;
}

namespace quillora::ui {

void font_brush_window(AppState& state);

}  // namespace quillora::ui
