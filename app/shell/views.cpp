// The shell's side of the main window: the colour the window is cleared to
// and whether the welcome screen shows. The frame that lays out and paints
// the panels lives in app/ui/frame.
#include "app/shell/app_state.h"

#include "app/shell/documents.h"

namespace quillora {

std::array<float, 4> window_clear_colour(const AppState& s) {
  const ui::Rgba c = s.panel_ground.cleared_to_panel_fill ? s.palette.panel_alt : s.palette.panel;
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

bool welcome_due(const AppState& s) {
  return s.show_welcome && doc(s).view == View::Font && active_document_untouched(s);
}

}  // namespace quillora
