#pragma once
// The Preview's dock tabs: the test-sentence editor (Text), the axis sliders
// and feature toggles the preview shapes with (Axes and features), and the
// state of the preview build with the way to export (Build).
#include "app/theme/palette.h"

namespace quillora {
struct AppState;
namespace ui {

void preview_text_tab(AppState& state, const Palette& palette);
void preview_axes_features_tab(AppState& state, const Palette& palette);
void preview_build_tab(AppState& state, const Palette& palette);

}  // namespace ui
}  // namespace quillora
