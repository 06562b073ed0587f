#include "app/shell/opaque_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <imgui.h>

namespace quillora {
namespace {

ClearRectCallback g_clear_rect = nullptr;

bool on_whole_pixels(float v, float scale) {
  const float px = v * scale;
  return std::fabs(px - std::round(px)) < 1e-3f;
}

}  // namespace

void set_clear_rect_callback(ClearRectCallback callback) { g_clear_rect = callback; }

void fill_opaque_rect(ImDrawList* list, ui::Rect r, uint32_t colour) {
  if (!list) return;
  const ImVec2 lo = list->GetClipRectMin(), hi = list->GetClipRectMax();
  const float x0 = std::max(r.min.x, lo.x), y0 = std::max(r.min.y, lo.y);
  const float x1 = std::min(r.max.x, hi.x), y1 = std::min(r.max.y, hi.y);
  if (!(x1 > x0 && y1 > y0)) return;
  const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
  const bool whole = on_whole_pixels(x0, scale.x) && on_whole_pixels(x1, scale.x) && on_whole_pixels(y0, scale.y) &&
                     on_whole_pixels(y1, scale.y);
  if (!g_clear_rect || (colour & IM_COL32_A_MASK) != IM_COL32_A_MASK || !whole) {
    list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), colour);
    return;
  }
  list->PushClipRect(ImVec2(x0, y0), ImVec2(x1, y1));
  list->AddCallback(g_clear_rect, reinterpret_cast<void*>(std::uintptr_t(colour)));
  list->PopClipRect();
}

}  // namespace quillora
