#pragma once
// The Objects tool: what a press on the board canvas grabs (a scale handle, a
// node of the edited drawing, a free-drawing contour, an item, or nothing),
// the marquee that ends a press on nothing, and the moves and scales of the
// selected free-drawing contours.
#include <cstddef>
#include <optional>
#include <set>
#include <vector>

#include "app/shell/geometry.h"
#include "core/model/board.h"
#include "core/model/geometry.h"
#include "core/outline/edit_point.h"

namespace quillora {

struct AppState;

// A press at (x, y) in board units; `selection_box` is the screen rectangle of
// the drawn selection frame, `pointer` the pointer in screen points. Sets the
// selections, records the gesture's undo step and sets `board_drag`.
void objects_tool_press(AppState& state, const std::vector<BoardItem>& items, double x, double y, double tolerance,
                        bool shift, std::optional<ui::Rect> selection_box, ui::Point2 pointer);
// The items and free-drawing contours a marquee rectangle takes, added or in
// place of the selection.
void finish_marquee(AppState& state, const std::vector<BoardItem>& items, const Rect& rect, bool additive);

void move_canvas_selection(AppState& state, double dx, double dy);
void scale_canvas_selection(AppState& state, Point anchor, double factor);

// The nearest on-curve node within the tolerance; on equal distances the first.
std::optional<NodeRef> nearest_on_curve_node(const std::vector<Contour>& contours, double x, double y,
                                             double tolerance);
// The on-curve nodes inside the rectangle (minimum side in, maximum side out).
NodeSelection on_curve_nodes_in_rect(const std::vector<Contour>& contours, const Rect& rect);

// The only selected item when it is a drawing or a glyph copy.
std::optional<std::size_t> sole_editable_item(const AppState& state);

}  // namespace quillora
