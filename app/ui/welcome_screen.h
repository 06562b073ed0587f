#pragma once
// The welcome screen drawn in the central area in place of the Font view:
// three cards to start, the recent files that still exist, four links and a
// closing hint.
#include <cstddef>

#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// The layout's fixed part, from the central area alone.
struct WelcomeColumn {
  float x0 = 0, width = 0, y0 = 0;
  float card_top = 0, card_width = 0;
};
WelcomeColumn welcome_column(Rect area);
// How many recent rows fit in `room` points: floor(room / 34), at most 6,
// none below one row.
size_t welcome_recent_rows(float room);

void welcome_screen(AppState& state, Rect area);

}  // namespace quillora::ui
