// The windows and dialogs of the views, drawn every frame after the panels in
// this order (a later one over an earlier); each draws nothing while closed.
#include "app/ui/frame/frame_parts.h"

#include "app/shell/app_state.h"
#include "app/ui/canvas/compare_window.h"
#include "app/ui/crash_windows.h"
#include "app/ui/dialogs/handwritten_font.h"
#include "app/ui/filters_dialog.h"
#include "app/ui/fontbrush_window.h"
#include "app/ui/fontview/font_grid.h"
#include "app/ui/info/font_info.h"
#include "app/ui/recovery_dialog.h"
#include "app/ui/scripts/scripts_window.h"
#include "app/ui/windows/automations_dialog.h"
#include "app/ui/windows/export_window.h"
#include "app/ui/windows/paste_svg_window.h"
#include "app/ui/windows/specimen_window.h"
#include "app/ui/windows/writing_grid.h"

namespace quillora {

void draw_windows_and_dialogs(AppState& s) {
  ui::open_font_info_window(s);
  ui::new_handwritten_font_dialog(s);
  ui::add_glyphs_dialog(s);
  ui::writing_grid_window(s);
  ui::specimen_panel(s);
  ui::compare_window(s);
  ui::export_window(s);
  ui::paste_svg_window(s);
  ui::automations_dialog(s);
  ui::console_window(s);
  ui::scripts_window(s);
  ui::font_brush_window(s);
  ui::filters_dialog(s);
  // The windows of caught errors, and the copies an earlier run left.
  ui::internal_error_dialog(s);
  ui::crash_reports_window(s);
  if (!(s.crash_notice & 1) && !s.rescue_offers.empty()) ui::recovery_dialog(s);
}

}  // namespace quillora
