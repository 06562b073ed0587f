/*
 * Draws the tool strip from the rail table: it sizes the buttons from the window's remaining
 * height, highlights the row matching the editor's tool, and hands a click to the canvas.
 */
#include "app/ui/canvas/tool_rail.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/edit_canvas.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

// 600 points with a spacing of 2 leave 558 for 22 buttons, a share of 25.4, so the side is 25.
float tool_rail_button_side(float available, float spacing) {
  const float share = (available - float(kToolCount - 1) * spacing) / float(kToolCount);
  return std::floor(std::min(30.0f, std::max(24.0f, share)));
}

std::string tool_rail_tooltip(const ToolRailRow& row, Lang lang) {
  return std::string(tr(lang, row.fr, row.en)) + " (" + row.shortcut + ")";
}

const ToolRailRow& tool_rail_row(Tool tool) {
  for (const auto& row : tool_rail_table)
    if (row.tool() == tool) return row;
  // A tool without a row gets the first one, so the reference is valid.
  return tool_rail_table[0];
}

void tool_rail(AppState& s) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, kToolRailSpacing));
  const float side = tool_rail_button_side(ImGui::GetContentRegionAvail().y, kToolRailSpacing);
  for (const auto& row : tool_rail_table) {
    const Response r =
        rail_button(s.palette, IconKind(row.icon()), doc(s).editor.tool == row.tool(), tool_rail_tooltip(row, s.lang), side);
    // Without a font no canvas context is built and the choice is just stored.
    if (r.clicked && doc(s).font) {
      std::optional<std::size_t> edited;
      CanvasContext c = app_canvas_context(s, edited);
      select_tool(c, row.tool());
    } else if (r.clicked) {
      doc(s).editor.tool = row.tool();
    }
  }
  ImGui::PopStyleVar();
}

}  // namespace quillora::ui
