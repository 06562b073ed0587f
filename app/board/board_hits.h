#pragma once
// What lies under a point of the current board and how large the selection
// is: read-only queries in board units, every tolerance in board units.
#include <cstddef>
#include <optional>
#include <vector>

#include "core/model/board.h"
#include "core/model/geometry.h"

namespace quillora {

struct AppState;
struct Font;

// The topmost unlocked item of `items` hit at (x, y).
std::optional<std::size_t> hit_board_item(const AppState& state, const std::vector<BoardItem>& items, double x,
                                          double y, double tolerance);
// The topmost contour of the current board's free drawing hit at (x, y).
std::optional<std::size_t> hit_canvas_contour(const AppState& state, double x, double y, double tolerance);
// The exact bounds of a free-drawing contour widened by its ink half-width.
std::optional<Rect> canvas_contour_bounds(const Board& board, std::size_t index);
// The item's bounds as board_item_bounds gives them; a text line's from the
// state's kept extents, laid out again only after an edit of the font.
std::optional<Rect> board_item_extent(const AppState& state, const BoardItem& item);
// The bounds of every selected item and free-drawing contour.
std::optional<Rect> board_selection_bounds(const AppState& state);
// The unselected staff the selection lies on, the topmost first.
std::optional<Staff> staff_under_selection(const AppState& state);

// Half the larger of 1 and the brush's widest width, the brush being the
// contour's own or else the layer's; 0 without brush and for a closed contour.
double contour_ink_half_width(const Contour& contour, const Layer& layer);
// Whether a rectangle contains the point (minimum side in, maximum side out).
bool board_rect_contains(const Rect& r, double x, double y);
// Whether b overlaps r with a positive area or has its centre in r.
bool board_rect_takes(const Rect& r, const Rect& b);

}  // namespace quillora
