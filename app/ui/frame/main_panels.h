#pragma once
// The panels of the main window around the central area: the top bar, the
// strip under it, the status line, the left rail and the dock. Whether a view
// has a strip or a left rail is its line of the table of views.
#include <optional>

#include "app/shell/app_state.h"
#include "app/shell/geometry.h"

namespace quillora {

// The panels of the main window around the central area, in window points.
struct MainPanels {
  ui::Rect top_bar;
  std::optional<ui::Rect> strip;  // boards and posters
  ui::Rect status_line;
  std::optional<ui::Rect> left_rail;
  std::optional<ui::Rect> right_dock;
  ui::Rect central;
};
MainPanels main_panel_layout(float width, float height, bool welcome_due, View view);

}  // namespace quillora
