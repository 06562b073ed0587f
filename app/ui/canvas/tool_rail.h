#pragma once
// The strip of tool buttons beside the glyph canvas: one square icon button
// per canvas tool in rail order, the current one highlighted, a click making
// its tool current. It keeps no state: the tool lives in the editor state.
#include <string>

#include "app/edit/editor_state.h"
#include "app/theme/theme.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// The rail's vertical gap between buttons, in points.
inline constexpr float kToolRailSpacing = 2;

// The side of every rail button for `available` points of height and
// `spacing` between buttons: the 22 buttons and their 21 gaps share the
// height, floored, never under 24 nor over 30 points.
float tool_rail_button_side(float available, float spacing);

// "Plume (P)" / "Pen (P)".
std::string tool_rail_tooltip(const ToolRailRow& row, Lang lang);
// The row of a tool in the rail table.
const ToolRailRow& tool_rail_row(Tool tool);

// Draws the rail in the current window, top to bottom, and applies a click.
void tool_rail(AppState& state);

}  // namespace quillora::ui
