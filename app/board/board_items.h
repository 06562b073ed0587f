#pragma once
// The edits the board canvas makes to the current board: its bootstrap, the
// undo helper every board edit records through, placing staves, text lines and
// guides, turning a glyph copy into a drawing, deleting, duplicating, opening a
// drawing in the free drawing and importing SVG text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/board.h"

namespace quillora {

struct AppState;

// The board at `board_index`, or none. The first asks the boards for
// writing, which makes every cache kept between frames check them again:
// what only reads takes the second (std::as_const).
Board* current_board(AppState& state);
const Board* current_board(const AppState& state);
// The current board's stamp while no writing was asked for since the frame
// began; none without a board.
std::optional<BoardStamp> current_board_stamp(const AppState& state);

// Empties the three selections and ends the gesture.
void clear_board_selections(AppState& state);

// Makes sure the font has a board ("Planche 1" / "Board 1", no undo step, not
// marked modified) and that `board_index` names one.
void ensure_board(AppState& state);

// One whole-font undo step under the label of the interface language; the
// caller changes the font afterwards and calls `touch`.
void record_font_undo_bilingual(AppState& state, TextPair label);

// A staff at (x, y) with the current master's metrics, selected alone.
void add_staff(AppState& state, double x, double y);
// Appends the line, or the guide; no selection change.
void add_text_line(AppState& state, TextPair label, TextLine line);
void add_board_guide(AppState& state, TextPair label, Guide guide);

// Replaces a glyph copy by a drawing of its outline named after the glyph; no
// undo step, no touch.
void convert_glyph_copy_to_drawing(AppState& state, std::size_t index);
// Deletes the selected nodes of the one selected drawing, else the selected
// items and free-drawing contours.
void board_delete_selection(AppState& state);
// Copies of the selected items, moved by (+20, −20), appended and selected.
void board_duplicate_selection(AppState& state);
// Moves a drawing item's contours into the free drawing and chooses the Select
// drawing tool; false when the index names no drawing.
bool open_drawing_in_free_drawing(AppState& state, std::size_t index);

// SVG text as one drawing centred on the view; true when one was added. The
// message goes to `board_status` and the status line.
bool import_svg_to_board(AppState& state, std::string_view text, const std::string& source);

}  // namespace quillora
