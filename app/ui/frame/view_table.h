#pragma once
// The table of views: for each view its name in scripts, options and
// reports, the function that paints its central area and the tabs of its
// dock's upper and lower panels. The central area, the dock, the `--view=`
// option and the scenario word `view` read it; a new view adds its value to
// `View` and its line to the table (view_table.cpp).
#include <span>

#include "app/shell/app_state.h"
#include "app/ui/dock/dock_tabs.h"

namespace quillora::ui {

struct ViewEntry {
  View view;
  const char* name;   // "font", "edit", ...
  const char* alias;  // a second name the scripts may use ("planche"), or null
  void (*central)(AppState& state, Rect area);
  std::span<const DockTab> dock_top, dock_bottom;
  // The upper tabs while the Liquid tool is chosen outside a board drawing;
  // when empty, `dock_top`.
  std::span<const DockTab> dock_top_liquid;
};

// Every view, in the order of `View`.
std::span<const ViewEntry> view_table();

// The view's line of the table.
const ViewEntry& view_entry(View view);

}  // namespace quillora::ui
