#pragma once
// The board canvas's keys (fit, duplicate, select all, Escape, Delete, tool
// letters, arrow nudges) and its clipboard: copy and cut write a clip text,
// paste reads one back or imports SVG text.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/board/board_pointer.h"
#include "app/board/board_state.h"
#include "app/edit/editor_state.h"
#include "core/model/board.h"

namespace quillora {

struct AppState;

// Pasted text above this size is ignored.
inline constexpr std::size_t kMaxBoardPasteBytes = std::size_t(64) << 20;

// Chooses a board tool: drawing mode ends.
void choose_board_tool(AppState& state, BoardTool tool);
// Chooses a drawing tool for the free drawing: the selections are emptied.
void choose_board_draw_tool(AppState& state, Tool tool);

// Copies of the selected items in index order; indexes past the end skipped.
std::vector<BoardItem> selected_board_items(const Board& board, const std::set<std::size_t>& selection);
// Every unlocked item's index, ascending.
std::set<std::size_t> selectable_item_indices(const Board& board);

// The clip text of the selection: the selected items, the selected free-drawing
// contours as one drawing, and all their outlines. None with nothing selected.
std::optional<std::string> board_copy_text(const AppState& state);
// Pastes clipboard text: SVG goes to the SVG import, a clip's items (or its
// outlines as one drawing) are appended and selected; anything else is ignored.
void board_paste_text(AppState& state, std::string_view text);

// Nudges the selection by (dx, dy) board units, one undo step.
void nudge_board_selection(AppState& state, double dx, double dy);

// The frame's keys and clipboard events, when no text field has the focus and
// the canvas is hovered or something is selected. Gives the text to put on the
// clipboard, if any.
std::optional<std::string> board_keys_and_clipboard(AppState& state, const BoardInput& input);

}  // namespace quillora
