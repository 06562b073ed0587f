#pragma once
// The scanned-specimen window: the image with its marks on the left, the
// control column with the card section on the right.
namespace quillora {
struct AppState;
}

namespace quillora::ui {

// Polls the specimen jobs, then draws the window while it is open and acts
// on its requests.
void specimen_panel(AppState& state);

}  // namespace quillora::ui
