#pragma once
// The Preview view's central area: the sample text set with the compiled
// preview font, its features and axis location, and the state of the build.
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
namespace ui {

void preview_view(AppState& state, Rect area);
// True when the Preview paints the central area's ground itself: around the
// specimen page, so that the page, which covers most of the area, is not
// painted over a ground nobody sees.
bool preview_paints_ground(const AppState& state, bool welcome);

}  // namespace ui
}  // namespace quillora
