#pragma once
// The Filters dialog's window: the open filter's settings, its help, the
// live-preview switch, Apply and Cancel. Drawn every frame after the main
// panels; nothing while no filter is open. The preview runs after drawing.
namespace quillora {
struct AppState;
}

namespace quillora::ui {

void filters_dialog(AppState& state);

}  // namespace quillora::ui
