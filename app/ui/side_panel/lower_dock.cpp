// The Edit view's lower dock tabs, the canvas layers and the history of the
// active document, as the dock draws them.
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/ui/dock/dock_panels.h"
#include "app/ui/history_rows.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/side_panel/side_panel.h"

namespace quillora::ui {

void dock_layers_body(AppState& s, const Palette&) {
  BodyFrame frame;
  canvas_layers_panel(s);
}

void dock_history_body(AppState& s, const Palette&) {
  BodyFrame frame;
  history_panel(s);
}

}  // namespace quillora::ui
