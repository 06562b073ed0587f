#pragma once
// The two windows of caught internal errors: the dialog shown after one, and
// Help › Crash reports…, which lists the reports and sends or deletes them.
#include <vector>

#include "app/services/crash_reports.h"
#include "app/shell/settings.h"
#include "app/theme/palette.h"

namespace quillora {
struct AppState;
class GuiContext;
}  // namespace quillora

namespace quillora::ui {

struct CrashPanelFlags {
  bool open_folder = false, send_latest = false, delete_all = false;
};
// The crash reports window's body.
void crash_reports_panel(const Palette& palette, Lang lang, const std::vector<CrashReportEntry>& reports,
                         CrashPanelFlags& flags);

void internal_error_dialog(AppState& state);
void crash_reports_window(AppState& state);

}  // namespace quillora::ui
