#pragma once
// The tabs of the dock: for every view, the list of its upper panel and of
// its lower panel, each tab a label, the function that draws its body and
// the frame the body is drawn in. A view hangs a tab on the dock by pointing
// its line of the table of views (app/ui/frame/view_table.cpp) at its own
// body. The table holds no drawing code, so that tests read it without a
// window.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app/dock/dock_state.h"
#include "core/common/text.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

enum class DockPanel : uint8_t { Top, Bottom };

// The frame a body is drawn in: no fill, no stroke, inner margins
// (left, right, top, bottom) in points.
enum class DockFrame : uint8_t {
  None,      // edge to edge
  Standard,  // 10, 10, 0, 12
  Board,     // 14, 14, 0, 12
  Crossing,  // 10, 10, 8, 8
};
struct DockMargins {
  float left = 0, right = 0, top = 0, bottom = 0;
};
DockMargins dock_frame_margins(DockFrame frame);

// A body starts with its own pre-step (bringing a board or a poster into
// range, refreshing an analysis) and draws into the current window.
using DockBody = void (*)(AppState& state, const Palette& palette);

struct DockTab {
  TextPair label;
  DockBody body;
  DockFrame frame;
};

// The tabs of the view's panel; the Edit view has its own upper list while
// the Liquid tool is chosen outside a board drawing.
std::span<const DockTab> dock_tabs(View view, bool liquid, DockPanel panel);
std::span<const DockTab> dock_tabs(const AppState& state, DockPanel panel);
// Whether the Edit view shows its liquid upper tabs.
bool dock_liquid_mode(const AppState& state);

// Lowers the current slot's two stored indices to the last tab of their
// panel; a lowered index stays lowered.
void clamp_dock_tabs(AppState& state);

// "dock 1 haut 2 « Masters » · bas 1 « Historique »": the state report's line.
std::string dock_report_line(const AppState& state);

}  // namespace quillora::ui
