#pragma once
// The Preview's options bar, in the tool-bar row above the view: text size,
// specimen sheet and paper, tracking, direction, screen rendering and its
// sizes, waterfall, named instances, and the state of the compiled preview
// font at its right end. It also keeps the preview font current.
#include <optional>
#include <string>
#include <vector>

#include "app/ui/preview/preview_options.h"

namespace quillora {

struct AppState;

// The build facts of the loaded preview font.
std::optional<BuildFacts> preview_build_facts(const AppState& state);
// The full summary of the loaded preview font; empty without one.
std::string preview_build_summary(const AppState& state);

namespace ui {

void preview_options_bar(AppState& state);
// The build status at the right end of the bar, in the room left on the row.
void preview_build_status(AppState& state);
// A small turning arc while something runs; asks for the next frame.
void busy_spinner(AppState& state, float radius = 7);
// The width each instance toggle would take, named as `names` gives.
std::vector<float> instance_button_widths(const std::vector<std::string>& names);

}  // namespace ui
}  // namespace quillora
