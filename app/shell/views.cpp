// The shell's side of the main window: the panels' layout around the central
// area and the colour the window is cleared to. The frame that paints them
// lives in app/ui/frame.
#include "app/shell/app_state.h"

#include <algorithm>

#include "app/shell/documents.h"

namespace quillora {
namespace {

constexpr float kStripHeight = 32;
constexpr float kStatusHeight = 24;
constexpr float kRailWidth = 38;
constexpr float kDockWidth = 284;

// The views whose strip holds their lists or options (Poster, Board,
// Collisions, Cross) or the Lab's apply panel; the others start right under
// the tab bar, with no empty band.
bool view_has_strip(View view) {
  return view == View::Poster || view == View::Board || view == View::Collisions || view == View::Cross ||
         view == View::Lab;
}

}  // namespace

std::array<float, 4> window_clear_colour(const AppState& s) {
  const ui::Rgba c = s.panel_ground.cleared_to_panel_fill ? s.palette.panel_alt : s.palette.panel;
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

MainPanels main_panel_layout(float width, float height, bool welcome, View view) {
  MainPanels m;
  m.top_bar = {{0, 0}, {width, kTopBarHeight}};
  float top = kTopBarHeight;
  if (!welcome && view_has_strip(view)) {
    m.strip = ui::Rect{{0, top}, {width, top + kStripHeight}};
    top += kStripHeight;
  }
  m.status_line = {{0, height - kStatusHeight}, {width, height}};
  const float bottom = height - kStatusHeight;
  float left = 0, right = width;
  if (!welcome) {
    if (view == View::Font || view == View::Edit) {
      m.left_rail = ui::Rect{{0, top}, {kRailWidth, bottom}};
      left = kRailWidth;
    }
    m.right_dock = ui::Rect{{width - kDockWidth, top}, {width, bottom}};
    right = width - kDockWidth;
  }
  m.central = {{left, top}, {std::max(left, right), std::max(top, bottom)}};
  return m;
}

bool welcome_due(const AppState& s) {
  return s.show_welcome && s.view == View::Font && active_document_untouched(s);
}

}  // namespace quillora
