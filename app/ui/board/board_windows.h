#pragma once
// The board view's floating windows: rename the board, delete it, send the
// selection to a glyph (with its preview), place a glyph and export the
// board. Panels and menus only raise their flags; the windows are drawn at
// the end of the board view's frame and carry out what they confirm.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "core/model/board.h"
#include "core/model/font.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

void board_windows(AppState& state);

// The place window's body; `place` is raised by "Place" or Enter when the text
// names a glyph of the font.
void place_glyph_window_body(const Palette& palette, Lang lang, const Font& font, std::string& name, bool& open,
                             bool& place);
// The send window's body on the board view state; `send` is raised by "Send".
void send_window_body(const Palette& palette, Lang lang, AppState& state, const std::optional<Staff>& staff,
                      const std::vector<std::size_t>& items, bool& send);

// The rows the send window is built of.
void send_layer_mode_choice(const Palette& palette, Lang lang, bool& replace);
void send_scale_choice(const Palette& palette, Lang lang, bool& on_staff, const std::optional<Staff>& staff);

}  // namespace quillora::ui
