#pragma once
// The options bar of the Board view: the board picker, rename and delete, the
// settings of the current board tool, the grid and snapping, and the zoom.
namespace quillora {
struct AppState;
}

namespace quillora::ui {

void board_options(AppState& state);

}  // namespace quillora::ui
