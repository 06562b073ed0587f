/*
 * Records the clipped rectangles a view leaves to the clear, then splits the area around them into
 * horizontal slabs whose uncovered stretches are the pieces to paint.
 */
#include "app/shell/panel_ground.h"

#include <algorithm>
#include <utility>

namespace quillora {
namespace {

ui::Rect intersection(ui::Rect a, ui::Rect b) {
  return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
          {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
}

}  // namespace

void add_ground_hole(PanelGround& ground, ui::Rect r, ui::Rect clip, float rounding) {
  const ui::Rect kept = intersection(r, clip);
  if (kept.empty()) return;
  // max and min return one of their arguments unchanged, so exact equality tells whether the clip
  // cut a side. A corner stays rounded only when both its sides are uncut.
  const bool left = kept.min.x == r.min.x, right = kept.max.x == r.max.x;
  const bool top = kept.min.y == r.min.y, bottom = kept.max.y == r.max.y;
  ground.holes.push_back({kept, rounding, {left && top, right && top, right && bottom, left && bottom}});
}

std::vector<ui::Rect> ground_pieces(ui::Rect area, const std::vector<GroundHole>& holes) {
  std::vector<ui::Rect> cut;
  std::vector<float> ys{area.min.y, area.max.y};
  for (const GroundHole& h : holes) {
    const ui::Rect r = intersection(h.rect, area);
    if (r.empty()) continue;
    cut.push_back(r);
    ys.push_back(r.min.y);
    ys.push_back(r.max.y);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::sort(cut.begin(), cut.end(), [](const ui::Rect& a, const ui::Rect& b) { return a.min.x < b.min.x; });
  // Slab by slab between the holes' edges: the stretches that no hole
  // crossing the whole slab covers.
  std::vector<ui::Rect> out;
  // For an area from 0 to 10 both ways and a hole at x 2 to 5, y 3 to 6, the slabs 0-3 and 6-10
  // give full-width pieces, and slab 3-6 gives x 0-2 and 5-10.
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const float y0 = ys[i], y1 = ys[i + 1];
    float x = area.min.x;
    for (const ui::Rect& r : cut) {
      if (r.min.y > y0 || r.max.y < y1) continue;
      if (r.min.x > x) out.push_back({{x, y0}, {r.min.x, y1}});
      // Holes may overlap, so x must not move back.
      x = std::max(x, r.max.x);
    }
    if (x < area.max.x) out.push_back({{x, y0}, {area.max.x, y1}});
  }
  return out;
}

}  // namespace quillora
