#include "app/ui/preview/preview_view.h"

#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/services/preview_build.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/preview/screen_rendering.h"
#include "binary/shaping.h"

namespace quillora::ui {
namespace {

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size() && lines.size() < 40) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

void preview_view(AppState& s, Rect whole) {
  refresh_preview_font(s);
  Rect area = whole;
  if (s.screen_rendering.on) {
    // The screen rendering takes the right part, with a line at its edge.
    const float panel = std::min(std::max(whole.width() * 0.55f, 160.0f), whole.width());
    area.max.x = whole.max.x - panel;
    const Rect right{{area.max.x, whole.min.y}, whole.max};
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(right.min.x, right.min.y), ImVec2(right.min.x + 1, right.max.y),
                                              packed(s.palette.border));
    screen_rendering_panel(s, right);
  }
  const PreviewState& p = s.preview;
  const bool en = s.lang == Lang::En;
  CanvasPainter painter(ImGui::GetWindowDrawList(), area);
  const Point2 origin{area.min.x + 24, area.min.y + 18};
  std::string state_line;
  if (p.building()) state_line = en ? "Building the preview…" : "Compilation de l’aperçu…";
  else if (p.build_error) state_line = (en ? "The preview cannot be built: " : "L’aperçu ne peut pas être compilé : ") + *p.build_error;
  else if (p.preview_font) state_line = fmt::format("{} {} ms", en ? "Built in" : "Compilé en", p.build_millis);
  painter.text(origin, TextAnchor::LeftTop, proportional(kSmallTextSize), p.build_error ? s.palette.warning : s.palette.text_muted,
               state_line);
  if (!p.preview_font) return;
  const LoadedFont& font = *p.preview_font;
  std::vector<FeatureSetting> features;
  for (const auto& f : p.features) features.push_back({f.first, f.second});
  std::vector<AxisSetting> location;
  for (const auto& a : p.axis_values) location.push_back({a.first, a.second});
  const float size = std::clamp(s.settings.preview_size, 8.0f, 400.0f);
  const float scale = float(size / font.units_per_em);
  const auto [ascender, descender] = loaded_font_extents(font);
  const float line_height = float((ascender - descender) * scale * 1.2);
  float baseline = origin.y + 30 + float(ascender * scale);
  const std::string text = s.preview_text_override ? *s.preview_text_override : s.settings.sample;
  painter.push_clip(area);
  for (const std::string& line : text_lines(text)) {
    if (baseline - float(ascender * scale) > area.max.y) break;
    float x = origin.x;
    for (const ShapedGlyph& g : shape_run(font, line, features, location)) {
      const Path path = compiled_glyph_path(font, g.glyph_id, location);
      painter.fill_path(path, x + float(g.x_offset * scale), baseline - float(g.y_offset * scale), scale, s.palette.text);
      x += float(g.x_advance * scale);
      if (x > area.max.x) break;
    }
    baseline += line_height;
  }
  painter.pop_clip();
}

}  // namespace quillora::ui
