#include "app/shell/opaque_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <imgui.h>

namespace quillora {
namespace {

ClearRectCallback g_clear_rect = nullptr;
ClearRectCallback g_flat_fill = nullptr;

bool on_whole_pixels(float v, float scale) {
  const float px = v * scale;
  return std::fabs(px - std::round(px)) < 1e-3f;
}

// The edge of the whole pixels inside an edge at `v` points: `v` itself on a
// pixel's border (within a thousandth), else the next border inwards.
float inner_edge(float v, float scale, bool low) {
  const float px = v * scale;
  if (on_whole_pixels(v, scale)) return std::round(px) / scale;
  return (low ? std::ceil(px) : std::floor(px)) / scale;
}

}  // namespace

void set_clear_rect_callback(ClearRectCallback callback) { g_clear_rect = callback; }

void set_flat_fill_callback(ClearRectCallback callback) { g_flat_fill = callback; }

bool begin_flat_fill(ImDrawList* list, bool opaque) {
  if (!list || !g_flat_fill) return false;
  list->AddCallback(g_flat_fill, opaque ? reinterpret_cast<void*>(std::uintptr_t(1)) : nullptr);
  return true;
}

void end_flat_fill(ImDrawList* list) { list->AddCallback(ImDrawCallback_ResetRenderState, nullptr); }

void fill_opaque_rect(ImDrawList* list, ui::Rect r, uint32_t colour) {
  if (!list) return;
  const ImVec2 lo = list->GetClipRectMin(), hi = list->GetClipRectMax();
  if (!(std::min(r.max.x, hi.x) > std::max(r.min.x, lo.x) && std::min(r.max.y, hi.y) > std::max(r.min.y, lo.y))) return;
  const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
  // The pixels the rectangle covers whole, and the clip, in points.
  const float ix0 = inner_edge(r.min.x, scale.x, true), ix1 = inner_edge(r.max.x, scale.x, false);
  const float iy0 = inner_edge(r.min.y, scale.y, true), iy1 = inner_edge(r.max.y, scale.y, false);
  const float x0 = std::max(ix0, lo.x), y0 = std::max(iy0, lo.y), x1 = std::min(ix1, hi.x), y1 = std::min(iy1, hi.y);
  // A clip edge across those pixels must lie between pixels, as the
  // scissor that clips a filled rectangle does.
  const bool clip_whole = (lo.x <= ix0 || on_whole_pixels(lo.x, scale.x)) && (hi.x >= ix1 || on_whole_pixels(hi.x, scale.x)) &&
                          (lo.y <= iy0 || on_whole_pixels(lo.y, scale.y)) && (hi.y >= iy1 || on_whole_pixels(hi.y, scale.y));
  if (!g_clear_rect || (colour & IM_COL32_A_MASK) != IM_COL32_A_MASK || !clip_whole || !(x1 > x0 && y1 > y0)) {
    list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), colour);
    return;
  }
  list->PushClipRect(ImVec2(x0, y0), ImVec2(x1, y1));
  list->AddCallback(g_clear_rect, reinterpret_cast<void*>(std::uintptr_t(colour)));
  list->PopClipRect();
  // The edges between pixels as filled strips about the cleared pixels: each
  // sample of a pixel they cross is covered by a strip exactly when the
  // whole rectangle covers it, since no sample lies on a pixel's border.
  const auto strip = [&](float ax, float ay, float bx, float by) {
    if (bx > ax && by > ay) list->AddRectFilled(ImVec2(ax, ay), ImVec2(bx, by), colour);
  };
  strip(r.min.x, r.min.y, ix0, r.max.y);
  strip(ix1, r.min.y, r.max.x, r.max.y);
  strip(ix0, r.min.y, ix1, iy0);
  strip(ix0, iy1, ix1, r.max.y);
}

}  // namespace quillora
