#pragma once
// The Poster view's dock bodies beyond the Fill, Alignment, Colour and layer
// rows: the Element tab's own rows (empty state, sizes, outline, rectangle,
// duplicate and delete), the Page tab, the Export tab and the format buttons
// of the export window.
#include <cstddef>
#include <optional>
#include <string>

#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "core/model/board.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

void element_empty_state(const Palette& palette, Lang lang);
void font_size_row(AppState& state, const Palette& palette, const TextFrame& copy, std::size_t index);
void leading_row(AppState& state, const Palette& palette, const TextFrame& copy, std::size_t index);
void tracking_row(AppState& state, const Palette& palette, const TextFrame& copy, std::size_t index);
void stroke_row(AppState& state, const Palette& palette, const ShapeItem& copy, std::size_t index);
void position_row(AppState& state, const Palette& palette, const PosterItem& copy, std::size_t index);
void item_size_row(AppState& state, const Palette& palette, const PosterItem& copy, std::size_t index);
void item_actions(AppState& state, const Palette& palette, std::size_t index);

// Upper tab 1: name, page size, margins, the canon, background, the poster
// list actions and the closing note.
void poster_page_tab(AppState& state, const Palette& palette);
// Lower tab 1: the button that opens the export window, the note, the message.
void poster_export_tab(AppState& state, const Palette& palette);
void poster_export_note(const Palette& palette, Lang lang);
// The export window's PDF, SVG and PNG buttons; they only fill the slot.
void poster_export_format_buttons(const Palette& palette, std::optional<std::string>& slot);

}  // namespace quillora::ui
