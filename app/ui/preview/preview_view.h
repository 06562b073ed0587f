#pragma once
// The Preview view's central area: the sample text set with the compiled
// preview font, its features and axis location, and the state of the build.
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
namespace ui {

void preview_view(AppState& state, Rect area);

}  // namespace ui
}  // namespace quillora
