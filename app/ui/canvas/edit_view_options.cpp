/*
 * Draws the zoom part of the options row and works on the editor state: plus and minus change zoom
 * and pan at once, while Fit only raises fit_requested. The percentage is read after the plus
 * button has run, so it already shows that click.
 */
#include "app/ui/canvas/edit_view_options.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/edit/canvas_view.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/tool_options.h"
#include "app/ui/liquid/liquid_panels.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

std::string zoom_percent_text(float zoom, Lang lang) {
  const long pct = std::lround(double(zoom) * 100);
  return fmt::format(fmt::runtime(tr(lang, "{}\u00A0%", "{}%")), pct);
}

void zoom_about_centre(EditorState& e, float factor) {
  const float z = e.zoom;
  const float next = std::min(kMaxZoom, std::max(kMinZoom, z * factor));
  // A zero, negative or NaN zoom leaves both fields alone, as the ratio below would be
  // meaningless.
  if (!(z > 0) || !std::isfinite(next)) return;
  const Point2 c = e.canvas_half_size;
  // Scales the pan about the centre: with centre 400, pan 300 and zoom 1 to 1.25 it becomes 275.
  // The ratio uses the clamped zoom, so at a limit the pan stays put.
  e.pan = {(e.pan.x - c.x) * (next / z) + c.x, (e.pan.y - c.y) * (next / z) + c.y};
  e.zoom = next;
}

void zoom_controls(AppState& s) {
  const Palette& p = s.palette;
  const float h = ImGui::GetFrameHeight();
  if (rail_button(p, IconKind::Plus, false, tr(s.lang, "Zoom avant", "Zoom in"), h).clicked)
    zoom_about_centre(doc(s).editor, 1.25f);
  ImGui::SameLine();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const std::string pct = zoom_percent_text(doc(s).editor.zoom, s.lang);
  const Point2 size = text_size(proportional(11), pct);
  ImGui::SetCursorScreenPos(ImVec2(at.x + (52 - size.x) / 2, at.y + (h - size.y) / 2));
  coloured_label(proportional(11), p.text, pct);
  // Goes back and reserves a fixed 52 points, so that the minus button does not shift as the
  // figure's width changes.
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(ImVec2(52, h));
  ImGui::SameLine();
  // 0.8 is the inverse of 1.25, so plus then minus returns to the same zoom, unless a limit was
  // met.
  if (rail_button(p, IconKind::Minus, false, tr(s.lang, "Zoom arrière", "Zoom out"), h).clicked)
    zoom_about_centre(doc(s).editor, 0.8f);
  ImGui::SameLine();
  if (with_hover_text(text_button(p, tr(s.lang, "Ajuster", "Fit")), "Ctrl+0").clicked) doc(s).editor.fit_requested = true;
  ImGui::SameLine();
  edit_tool_panel(s);
}

void edit_view_options(AppState& s) {
  if (doc(s).editor.tool == Tool::Liquid && !doc(s).editor.board_drawing) liquid_apply_buttons(s);
  else zoom_controls(s);
}

}  // namespace quillora::ui
