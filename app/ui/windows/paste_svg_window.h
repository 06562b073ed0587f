#pragma once
// The "Paste an SVG" window: what the pending SVG holds, the scale to import
// it at (a preference saved at once), Paste and Cancel.
namespace quillora {
struct AppState;
namespace ui {

void paste_svg_window(AppState& state);

}  // namespace ui
}  // namespace quillora
