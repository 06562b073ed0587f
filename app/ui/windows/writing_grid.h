#pragma once
// The writing-grid window: on the left the sheet at scale, or the imported
// picture with what was found on it; on the right the column of controls
// (save the PDF, fill in the app, import, the reading's settings, the read
// cells and the Create button). The panel only raises requests; the window
// carries them out after it is drawn.
#include "app/services/grid_actions.h"
#include "core/grid/sheet.h"
#include "base/lang_text.h"

namespace quillora {
struct AppState;
namespace ui {
struct Palette;

// Every frame: the picture's preview texture, the re-reading, then the
// window while it is open and the actions it asked for.
void writing_grid_window(AppState& state);

// The right column.
void writing_grid_panel(AppState& state, const Palette& palette, Lang lang, const WritingGridSheet& sheet,
                        GridState& grid, WritingGridRequests& requests);
// The left view: the sheet, or the picture with its markers and cells.
void writing_grid_sheet_panel(const Palette& palette, const WritingGridSheet& sheet, const GridState& grid);

}  // namespace ui
}  // namespace quillora
