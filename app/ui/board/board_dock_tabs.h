#pragma once
// The Board view's dock bodies: the Objects list, the Board tab, the Export
// tab and the board export block they and the export window share, with the
// small rows of the board menu's windows (name field, delete question and
// buttons) and the PNG resolution row that the poster export shares.
#include <cstddef>
#include <optional>
#include <string>

#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "app/ui/widgets.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// Lower tab 0: the items of the current board, the top one first.
void board_objects_list(AppState& state, const Palette& palette);
// "No objects." under 8 points of space.
void no_objects_note(const Palette& palette, Lang lang);
// Upper tab 1: name, counts, the Place buttons and the export block.
void board_tab(AppState& state, const Palette& palette);
// Lower tab 1: the note on the page, then the export block.
void board_export_tab(AppState& state, const Palette& palette);
// The board export block: the selection's copies and exports, the whole
// board's, and the last message; what is chosen is carried out at once.
void board_export_menu(AppState& state);

// "Copy as PNG" and "Copy as SVG": "png", "svg" or none.
std::optional<std::string> selection_copy_buttons(const Palette& palette, Lang lang);
// The selection's "Export:" row and the whole board's PDF, SVG and PNG
// buttons: they only fill the slot.
void board_export_formats(const Palette& palette, Lang lang, std::optional<std::string>& slot);
void board_export_menu_items(const Palette& palette, std::optional<std::string>& slot);
// "PNG:" and the 150, 300 and 600 dpi choices on the field.
void png_export_options(const Palette& palette, Lang lang, double& dpi);

// The delete window's question and its two buttons; Delete removes the board
// (one step), Cancel closes the window.
std::string board_delete_question(std::string_view name, std::size_t items, Lang lang);
void board_delete_buttons(AppState& state, const Palette& palette);
// The rename window's field, 240 points wide, taking the focus once when asked.
Response board_name_field(const Palette& palette, Lang lang, std::string& buffer, bool& focus_request);

}  // namespace quillora::ui
