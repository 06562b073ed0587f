#pragma once
// The Cross view of a font made by crossing two fonts: every crossed glyph
// with five previews of its morph and five of its swap, one click choosing
// between them; its dock tab (the swap advice) and its options (the filter and
// the swap point).
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

void cross_view(AppState& state, Rect area);
void crossing_tab(AppState& state, const Palette& palette);
// The Cross branch of the options bar.
void cross_options(AppState& state);

}  // namespace quillora::ui
