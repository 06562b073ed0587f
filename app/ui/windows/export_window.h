#pragma once
// The Export window: the outputs to build, the folder, the Export and Cancel
// buttons, the progress of a run and its log.
namespace quillora {
struct AppState;
namespace ui {

// Every frame: the window's work around its content, then the window while
// it is open.
void export_window(AppState& state);

}  // namespace ui
}  // namespace quillora
