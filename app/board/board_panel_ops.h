#pragma once
// What the board windows and the board's Object tab do, apart from drawing:
// renaming the board, placing the typed glyph beside the selection, the
// send window's reading of the typed name, the Object tab's edits of one item
// and the conditions of its buttons. Without the toolkit, so tests drive them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/board/board_state.h"
#include "core/model/board.h"
#include "core/model/font.h"
#include "core/model/geometry.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;

// The Objects list's rows for the current board, one an item in stacking
// order: made again only when the board may have changed (no stamp, or
// another), or the language or a master's name.
const std::vector<BoardObjectRows::Row>& board_object_rows(AppState& state);

// The rename window's confirmation: the trimmed text becomes the board's
// name (one step) unless empty or unchanged; the window closes either way.
void confirm_board_rename(AppState& state, std::string_view text);

// Where the place window puts a glyph: 100 units right of the selection's
// bounds, on their bottom edge; (0, 0) without a selection.
Point place_glyph_position(const AppState& state);
// Places `board_place_name` there; the window closes when it was placed.
bool place_glyph_from_window(AppState& state);
// The place window's line under the name: the glyph found, or
// "{name} · not in the font"; empty while the text resolves to nothing.
std::string place_glyph_line(const Font& font, std::string_view text, Lang lang);
bool place_glyph_found(const Font& font, std::string_view text);

// The send window's reading of the typed text.
struct SendTarget {
  std::string line;         // the muted line; empty for an empty name
  bool acceptable = false;  // an existing glyph, or a valid new name
  bool empty = true;        // the resolved name is empty
};
SendTarget send_target(const Font& font, std::string_view text, Lang lang);

// The Object tab's edits of the item at an index, one undo step each.
void set_board_item_locked(AppState& state, std::size_t index, bool locked);
// Moves the item so that its bounds start at (x, y).
void move_board_item_to(AppState& state, std::size_t index, double x, double y);
// Width at least 10.
void set_staff_metrics(AppState& state, std::size_t index, const Staff& values);
void set_guide_values(AppState& state, std::size_t index, const Guide& values);

// Whether the selection holds something to send (a drawing, a text line or a
// glyph copy), and a staff and a guide for the guide buttons.
bool selection_can_be_sent(const AppState& state);
bool selection_has_staff_and_guides(const AppState& state);
// Empties the typed name, then opens the send window (which fills it again
// from the selection).
void new_glyph_from_selection(AppState& state);

// One undo step per interaction with a dock row: a change while the same
// widget stays held keeps only the step of its first change. `held` is
// whether the widget is active this frame.
void board_row_edit(AppState& state, std::uint32_t widget, bool held, bool changed, const std::function<void()>& edit);

}  // namespace quillora

namespace quillora {

// The delete window's confirmation: removes the current board (one step),
// shows the previous one and closes the window; a font left without boards
// gets a fresh one.
void delete_current_board(AppState& state);

}  // namespace quillora
