#pragma once
// The Cross view of a font made by crossing two fonts: every crossed glyph
// with five previews of its morph and five of its swap, one click choosing
// between them; its dock tab (the swap advice) and its options (the filter and
// the swap point).
#include <string_view>

#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

void cross_view(AppState& state, Rect area);
// Whether the previews of the current list are still being made on a worker.
bool cross_previews_pending(const AppState& state);
// A muted label centred in the area (a view's empty or waiting state).
void centred_text_label(const Palette& palette, Rect area, std::string_view text);
void crossing_tab(AppState& state, const Palette& palette);
// The Cross branch of the options bar.
void cross_options(AppState& state);

}  // namespace quillora::ui
