#pragma once
// The board's Object tab: an inspector of the current board's selection that
// names the selected item, edits its position, lock and own values, and
// offers sending to a glyph, applying guides, duplicating and deleting.
#include "app/theme/palette.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

void board_object_panel(AppState& state, const Palette& palette);

}  // namespace quillora::ui
