#include "app/ui/preview/preview_view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/services/preview_build.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/canvas/tool_options.h"
#include "app/ui/preview/preview_bar.h"
#include "app/ui/preview/preview_painters.h"
#include "app/ui/preview/screen_rendering.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

// The screen-rendering panel's least width: its margins, the size labels'
// column (150) and 120 points of samples.
constexpr float kScreenPanelLeast = 32 + 150 + 16 + 120;

// The screen-rendering panel on the right, dragged wider or narrower by its
// left edge. Until it is dragged it leaves the text mode the room of its
// widest word, so that no line of the sample is cut at the panel's edge.

Rect screen_rendering_side(AppState& s, Rect whole) {
  float& width = s.preview_options.screen_panel_width;
  float preferred = width > 0 ? width : std::max(whole.width() * 0.55f, 160.0f);
  const PreviewOptions& o = s.preview_options;
  const bool text_mode = !o.specimen_sheet && !(o.waterfall && doc(s).preview.preview_font &&
                                                !doc(s).preview.preview_font->axis_ranges.empty());
  if (width <= 0 && text_mode && doc(s).preview.preview_font && usable_units_per_em(doc(s).preview.preview_font->units_per_em))
    preferred = std::min(preferred, whole.width() - text_mode_least_width(s));
  // Never narrower than its size labels and a column of samples beside them:
  // a long text in the sample field gives way to the panel.
  const float panel = std::clamp(preferred, std::min(kScreenPanelLeast, whole.width()),
                                 std::max(whole.width() - 120, kScreenPanelLeast));
  const float edge = whole.max.x - std::min(panel, whole.width());
  ImGui::SetCursorScreenPos(ImVec2(edge - 3, whole.min.y));
  ImGui::InvisibleButton("##screen-rendering-edge", ImVec2(6, std::max(whole.height(), 1.0f)));
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  if (ImGui::IsItemActive()) width = std::max(whole.max.x - ImGui::GetIO().MousePos.x, kScreenPanelLeast);
  const Rect right{{edge, whole.min.y}, whole.max};
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(edge, whole.min.y), ImVec2(edge + 1, whole.max.y),
                                            packed(s.palette.border));
  return right;
}

// The message broken at spaces into lines that fit the area (a long build
// error would run under the next panel).
void preview_message(AppState& s, Rect area, const std::string& text, Rgba colour) {
  CanvasPainter painter(ImGui::GetWindowDrawList(), area);
  const FontId font = proportional(kSmallTextSize);
  const float room = std::max(area.width() - 48, 80.0f);
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
    if (!lines.back().empty() && text_size(font, joined).x > room) lines.push_back(word);
    else lines.back() = joined;
    at = end + 1;
  }
  float y = area.min.y + 18;
  for (const std::string& line : lines) {
    painter.text({area.min.x + 24, y}, TextAnchor::LeftTop, font, colour, line);
    y += text_size(font, line).y + 3;
  }
}

// The view's content; the specimen page's shown part in `page`.
void preview_content(AppState& s, Rect whole, std::optional<Rect>& page) {
  ImGui::SetCursorScreenPos(ImVec2(whole.min.x, whole.min.y));
  // As many rows as the bar's groups of controls need at this width.
  const float height = kToolBarHeight + BarRows::extra_height("preview-options");
  ImGui::BeginChild("preview-options", ImVec2(std::max(whole.width(), 1.0f), height), false,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
  ImGui::SetCursorPos(ImVec2(10, 5));
  {
    BarRows rows("preview-options", whole.max.x - 10);
    preview_options_bar(s);
  }
  ImGui::EndChild();
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(whole.min.x, whole.min.y + height - 1),
                                            ImVec2(whole.max.x, whole.min.y + height), packed(s.palette.border));
  Rect area = whole;
  area.min.y = std::min(whole.max.y, whole.min.y + height);
  if (area.empty()) return;
  if (s.preview_options.screen_rendering) {
    const Rect right = screen_rendering_side(s, area);
    area.max.x = right.min.x;
    screen_rendering_panel(s, right);
  }
  const PreviewState& p = doc(s).preview;
  if (!p.preview_font) {
    if (p.building())
      preview_message(s, area, tr(s.lang, "Compilation de l’aperçu…", "Building the preview…"), s.palette.text_muted);
    else if (p.build_error)
      preview_message(
          s, area,
          (tr(s.lang, "L’aperçu ne peut pas être compilé\u00a0: ", "The preview cannot be built: ")) + *p.build_error,
          s.palette.warning);
    return;
  }
  if (!usable_units_per_em(p.preview_font->units_per_em)) {
    // No scale comes from such a font: nothing is drawn.
    preview_message(
        s, area,
        tr(s.lang, "La fonte compilée n’a pas d’unités par em utilisables\u00a0: rien ne peut être dessiné.",
           "The compiled font has no usable units per em: nothing can be drawn."),
        s.palette.warning);
    return;
  }
  s.preview_paint.shapes.pending = false;
  if (s.preview_options.specimen_sheet) page = paint_specimen_sheet(s, area);
  else if (s.preview_options.waterfall && !p.preview_font->axis_ranges.empty()) paint_waterfall(s, area);
  else paint_text_mode(s, area);
  // A glyph slow to fill is left out until its fill comes.
  if (s.preview_paint.shapes.pending)
    CanvasPainter(ImGui::GetForegroundDrawList(), area)
        .text({area.min.x + 16, area.max.y - 16}, TextAnchor::LeftCentre, proportional(12), s.palette.text_muted,
              fill_pending_text(s.lang));
}

}  // namespace

void preview_view(AppState& s, Rect whole) {
  // The ground is the window's clear, showing through the central panel.
  std::optional<Rect> page;
  preview_content(s, whole, page);
}

}  // namespace quillora::ui
