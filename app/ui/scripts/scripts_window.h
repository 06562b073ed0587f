#pragma once
// The scripts window with its per-frame step (which owns every script run,
// window open or not), the dialog a running script opens, and the command
// console. Called once per frame by the frame body, the console first.
#include <string>
#include <vector>

namespace quillora {
struct AppState;
}

namespace quillora::ui {

void scripts_window(AppState& state);
void console_window(AppState& state);

// The report lines of a scripted run: the Scripts menu's entries, the window
// and the run, the output, and the console's last six lines.
std::vector<std::string> scripts_report_lines(const AppState& state);

}  // namespace quillora::ui
