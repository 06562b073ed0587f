#include "app/ui/rounded_fill.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace quillora::ui {

void fill_rounded_rect(ImDrawList* list, Rect r, uint32_t colour, float rounding) {
  if ((colour & IM_COL32_A_MASK) == 0) return;
  const ImVec2 a(r.min.x, r.min.y), b(r.max.x, r.max.y);
  // The toolkit's own clamp of the radius, so that the corners are its corners.
  const float radius = std::min({rounding, std::fabs(b.x - a.x) * 0.5f - 1.0f, std::fabs(b.y - a.y) * 0.5f - 1.0f});
  // Straight edges are left hard, which is what the toolkit's soft edge
  // gives only on whole pixels: elsewhere its own fill is kept.
  auto whole = [](float v) { return std::floor(v) == v; };
  if (!(radius > 0.5f) || !(list->Flags & ImDrawListFlags_AntiAliasedFill) || !(b.x > a.x) || !(b.y > a.y) ||
      !whole(a.x) || !whole(a.y) || !whole(b.x) || !whole(b.y)) {
    list->AddRectFilled(a, b, colour, rounding);
    return;
  }
  // Hard-edged: the middle column and the two sides between the corners.
  list->PrimReserve(18, 12);
  list->PrimRect(ImVec2(a.x + radius, a.y), ImVec2(b.x - radius, b.y), colour);
  list->PrimRect(ImVec2(a.x, a.y + radius), ImVec2(a.x + radius, b.y - radius), colour);
  list->PrimRect(ImVec2(b.x - radius, a.y + radius), ImVec2(b.x, b.y - radius), colour);
  // Each corner: a fan from the arc's centre over the arc drawn half a pixel
  // inwards, and a fringe fading out to half a pixel outwards, as the
  // toolkit's soft edge. Corners in the toolkit's order, in twelfths of a turn.
  const ImVec2 uv = list->_Data->TexUvWhitePixel;
  const ImU32 clear = colour & ~IM_COL32_A_MASK;
  const ImVec2 centres[4] = {{a.x + radius, a.y + radius}, {b.x - radius, a.y + radius},
                             {b.x - radius, b.y - radius}, {a.x + radius, b.y - radius}};
  const int from[4] = {6, 9, 0, 3};
  for (int k = 0; k < 4; ++k) {
    const ImVec2 c = centres[k];
    list->PathArcToFast(c, radius, from[k], from[k] + 3);
    const int n = list->_Path.Size;
    if (n < 2) {
      list->PathClear();
      continue;
    }
    list->PrimReserve((n - 1) * 9, 2 * n + 1);
    const auto base = ImDrawIdx(list->_VtxCurrentIdx);
    list->PrimWriteVtx(c, uv, colour);
    for (int i = 0; i < n; ++i) {
      const ImVec2 p = list->_Path[i];
      // The outward normal: along the axis at the arc's ends, so that the
      // corner meets the straight edges exactly; elsewhere the mean of the two
      // segments' normals, lengthened as the toolkit does for its joins.
      ImVec2 d(p.x - c.x, p.y - c.y);
      if (i > 0 && i + 1 < n) {
        auto normal = [](ImVec2 u, ImVec2 v) {
          const float dx = v.x - u.x, dy = v.y - u.y, l = std::sqrt(dx * dx + dy * dy);
          return l > 0 ? ImVec2(dy / l, -dx / l) : ImVec2(0, 0);
        };
        const ImVec2 n0 = normal(list->_Path[i - 1], p), n1 = normal(p, list->_Path[i + 1]);
        d = ImVec2((n0.x + n1.x) * 0.5f, (n0.y + n1.y) * 0.5f);
        const float d2 = d.x * d.x + d.y * d.y;
        if (d2 > 0.000001f) {
          const float inv = std::min(1.0f / d2, 100.0f);
          d = ImVec2(d.x * inv, d.y * inv);
        }
      } else {
        const float l = std::sqrt(d.x * d.x + d.y * d.y);
        d = l > 0 ? ImVec2(d.x / l, d.y / l) : ImVec2(0, 0);
      }
      d = ImVec2(d.x * 0.5f, d.y * 0.5f);
      list->PrimWriteVtx(ImVec2(p.x - d.x, p.y - d.y), uv, colour);
      list->PrimWriteVtx(ImVec2(p.x + d.x, p.y + d.y), uv, clear);
    }
    for (int i = 0; i + 1 < n; ++i) {
      const auto inner0 = ImDrawIdx(base + 1 + 2 * i), outer0 = ImDrawIdx(inner0 + 1);
      const auto inner1 = ImDrawIdx(inner0 + 2), outer1 = ImDrawIdx(inner0 + 3);
      list->PrimWriteIdx(base), list->PrimWriteIdx(inner0), list->PrimWriteIdx(inner1);
      list->PrimWriteIdx(inner0), list->PrimWriteIdx(outer0), list->PrimWriteIdx(outer1);
      list->PrimWriteIdx(inner0), list->PrimWriteIdx(outer1), list->PrimWriteIdx(inner1);
    }
    list->PathClear();
  }
}

}  // namespace quillora::ui
