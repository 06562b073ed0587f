/*
 * Numbers the views' dock slots and computes the bottom dock's height within limits.
 */
#include "app/dock/dock_state.h"

#include <algorithm>
#include <cmath>

#include "app/shell/app_state.h"

namespace quillora {

std::size_t dock_slot(View view) {
  switch (view) {
    case View::Font: return 0;
    case View::Edit: return 1;
    case View::Preview: return 2;
    case View::Cross: return 3;
    case View::Collisions: return 4;
    case View::Lab: return 5;
    case View::Poster: return 6;
    case View::Board: return 8;
  }
  return 0;
}

DockSplit dock_split(float h, View view) {
  const bool tall_upper = view == View::Preview || view == View::Cross;
  const float upper = tall_upper ? std::max(0.7f * h, 200.0f) : std::max(0.56f * h, 220.0f);
  DockSplit s;
  s.min_height = 90;
  // Never below min_height, as std::clamp requires. For h = 800 in Preview the limits are 90 and
  // 680, the default 240.
  s.max_height = std::max(h - 120, 90.0f);
  s.default_height = std::clamp(h - upper, s.min_height, s.max_height);
  return s;
}

float dock_bottom_height(const DockSplit& split, float stored) {
  // A negative or non-finite stored height selects the default.
  const float h = stored >= 0 && std::isfinite(stored) ? stored : split.default_height;
  return std::clamp(h, split.min_height, split.max_height);
}

}  // namespace quillora
