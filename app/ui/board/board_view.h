#pragma once
// The Board view: the tool rail on its left edge and the board canvas beside
// it, where the current board's items are shown, picked, moved and scaled.
#include <string>
#include <vector>

#include "app/board/board_rail.h"
#include "app/board/board_state.h"
#include "app/edit/editor_state.h"
#include "app/shell/geometry.h"
#include "app/shell/settings.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// The edit rail's rows without Liquid, Text, Hand and Zoom, in their order.
std::vector<ToolRailRow> rail_drawing_tools();

// The rail's row pitch for a rail of that height: (height − 24) shared by the
// rows, within 22 … 34 points.
float board_rail_pitch(float rail_height);

// "Objets (V deux fois depuis un outil de tracé) (V V)".
std::string board_rail_tooltip(const BoardRailRow& row, Lang lang);

// Draws the view in the rectangle for one frame and handles its input.
void board_view(AppState& state, Rect view);

}  // namespace quillora::ui
