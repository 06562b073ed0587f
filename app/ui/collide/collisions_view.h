#pragma once
// The Collisions view and its dock tabs: the table of colliding pairs of the
// current master with their answers, the settings strip (master, tolerance,
// filter, scan state), the Pair, Languages, Features and Log tabs.
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

// The whole central area of the Collisions view.
void collisions_view(AppState& state, Rect area);
// The options strip above the view: master, tolerance, filters, scan state.
void collisions_dock_panel(AppState& state);

// Dock tab bodies.
void pair_tab_panel(AppState& state, const Palette& palette);
void languages_tab(AppState& state, const Palette& palette);
void features_block_tab(AppState& state, const Palette& palette);
void log_tab(AppState& state, const Palette& palette);

}  // namespace quillora::ui
