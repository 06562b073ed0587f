/*
 * Holds the drawing pieces the Lab's panels share: a stepped slider, the placing of a glyph in a
 * box, the filling and painting of its outline, and a spinner. The origin and scale from
 * lab_glyph_fit have the form lab_paint_mesh takes, and the fill comes from lab_cached_mesh, whose
 * null result lab_paint_mesh turns into a note. Fills stay in a cache hung on the application
 * state, made at first use.
 */
#include "app/ui/lab/lab_widgets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/lab/lab.h"
#include "app/shell/app_state.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/glyph_extent.h"
#include "app/ui/widget_record.h"

namespace quillora {

// Holds one fill per document, place and preview key. A new hash or tolerance overwrites the slot,
// so editing a glyph does not add entries.
struct LabMeshCache {
  struct Slot {
    std::uint64_t hash = 0;
    double tolerance = 0;
    SharedTessellation mesh;
  };
  std::map<std::tuple<std::uint64_t, ui::LabMeshPlace, PreviewKey>, Slot> slots;
  OutlineFillJobs jobs;
};

}  // namespace quillora

namespace quillora::ui {

const Tessellation* lab_cached_mesh(const AppState& s, LabMeshPlace place, PreviewKey key, std::uint64_t hash,
                                    double tolerance, const std::function<Path()>& outline) {
  if (!s.lab.meshes) s.lab.meshes = std::make_shared<LabMeshCache>();
  auto& meshes = s.lab.meshes->slots;
  OutlineFillJobs& jobs = s.lab.meshes->jobs;
  // The whole map is dropped past 4096 entries, before the slot reference below is taken. The
  // pointer returned is borrowed from its slot, so use it before a later call can clear or replace
  // that slot.
  if (meshes.size() > 4096) meshes.clear();
  LabMeshCache::Slot& slot = meshes[{doc(s).id, place, key}];
  if (!slot.mesh || slot.hash != hash || slot.tolerance != tolerance) {
    const std::string job = fmt::format("{} {} {} {}", doc(s).id, int(place), int(key.kind), key.value);
    SharedTessellation mesh = outline_fill_off_thread(jobs, job, outline(), tolerance);
    // The slot keeps its old hash while the fill is pending, so the next frame misses again and
    // asks for the same job.
    if (!mesh) return nullptr;
    slot = {hash, tolerance, std::move(mesh)};
  }
  return slot.mesh.get();
}

void lab_paint_mesh(const AppState& s, CanvasPainter& painter, const Tessellation* fill, float ox, float oy,
                    float scale, Rgba colour, Rect box) {
  if (fill) {
    painter.mesh(*fill, ox, oy, scale, colour);
    return;
  }
  // A box too narrow for the words (an effect's button) shows an ellipsis.
  const char* note = fill_pending_text(s.lang);
  if (measure_text(proportional(10), note).x > box.width() + 12) note = "…";
  painter.text(box.centre(), TextAnchor::CentreCentre, proportional(10), s.palette.text_muted, note);
}

bool lab_slider(AppState& s, std::string_view id, std::string_view label, double& value, double lo, double hi,
                double step, std::string_view suffix, float width, std::string_view hover) {
  std::string format = step >= 1 ? "%.0f" : "%.2f";
  // The suffix becomes part of a printf format, so a percent sign must be doubled: "%" gives
  // "%.0f%%".
  for (char c : suffix) format += c == '%' ? std::string("%%") : std::string(1, c);
  ImGui::SetNextItemWidth(std::max(width, 40.0f));
  double shown = value;
  const std::string key = "##" + std::string(id);
  bool changed = ImGui::SliderScalar(key.c_str(), ImGuiDataType_Double, &shown, &lo, &hi, format.c_str());
  if (changed) {
    // Steps count from lo, and the clamp comes after the rounding: with lo 0, hi 12 and step 8, 12
    // rounds to 16 and returns to 12. A move that lands on the old value reports no change.
    shown = std::clamp(lo + std::round((shown - lo) / step) * step, lo, hi);
    changed = shown != value;
    value = shown;
  }
  RecordedWidget w;
  w.role = WidgetRole::TextField;
  w.label = std::string(label);
  w.id = ImGui::GetItemID();
  w.hovered = ImGui::IsItemHovered();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  w.rect = {{a.x, a.y}, {b.x, b.y}};
  char text[64];
  ImGui::DataTypeFormatString(text, sizeof text, ImGuiDataType_Double, &value, format.c_str());
  w.value = text;
  if (!hover.empty()) {
    w.tooltip = std::string(hover);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", w.tooltip.c_str());
  }
  record_widget(std::move(w));
  if (ImGui::IsItemActivated()) begin_lab_gesture(s);
  if (ImGui::IsItemDeactivated()) end_lab_gesture(s);
  return changed;
}

// A 120 by 120 box at the origin with margin 10, a top of 800, a bottom of −200 and a width of 500
// gives scale 0.1, ox 35 and baseline 90.
LabGlyphFit lab_glyph_fit(const AppState& s, std::size_t glyph, Rect box, float m) {
  double asc = 800, desc = -200;
  for (const Master& ms : doc(s).font->masters)
    if (ms.id == doc(s).current_master) asc = ms.ascender, desc = ms.descender;
  // Accents above the capitals stay inside the box, as in the Font view.
  asc = glyphs_top(s, float(asc), float(desc));
  const double extent = std::max(asc - desc, 1.0);
  double width = 500;
  const auto& layers = doc(s).font->glyphs[glyph]->layers;
  if (const auto it = layers.find(doc(s).current_master); it != layers.end()) width = it->second.width;
  // A zero-width mark would otherwise divide by zero in the scale below.
  width = std::max(width, extent / 2);
  const Rect in{{box.min.x + m, box.min.y + m}, {box.max.x - m, box.max.y - m}};
  const float scale = float(std::min(in.width() / width, in.height() / extent));
  return {in.min.x + (in.width() - float(width) * scale) / 2,
          in.min.y + (in.height() - float(extent) * scale) / 2 + float(asc) * scale, scale};
}

void lab_spinner(CanvasPainter& painter, Point2 centre, float size, Rgba colour) {
  const float r = size / 2;
  // Five radians a second; without an ImGui context the arc stands still.
  const double start = ImGui::GetCurrentContext() ? ImGui::GetTime() * 5 : 0;
  std::vector<Point2> arc;
  for (int i = 0; i <= 12; ++i) {
    const double t = start + i * (4.5 / 12);
    arc.push_back({centre.x + r * float(std::cos(t)), centre.y + r * float(std::sin(t))});
  }
  painter.polyline(arc, false, {1.5f, colour});
}

}  // namespace quillora::ui
