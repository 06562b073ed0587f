#pragma once
// The table of views: for each view its name in scripts, options and
// reports, its tab in the top bar, the functions that paint its central area,
// its strip and its left rail, the tabs of its dock's upper and lower panels
// and the scenario word named like the view. The top bar, the main window's panels, the dock, the
// `--view=` option and the scenario words read it;
// a new view adds its value to `View` and its line to the table
// (view_table.cpp).
#include <span>
#include <string>
#include <vector>

#include "base/lang_text.h"

#include "app/shell/app_state.h"
#include "app/ui/dock/dock_tabs.h"

namespace quillora::ui {

struct ViewEntry {
  View view;
  const char* name;   // "font", "edit", ...
  const char* alias;  // a second name the scripts may use ("planche"), or null
  // Its tab in the top bar, French first, and the tab's place from the left.
  TextPair tab;
  int tab_place;
  // Offered and kept only while the font has crossing sources.
  bool needs_cross_sources;
  void (*central)(AppState& state, Rect area);
  // What the strip under the top bar and the rail left of the central area
  // show for the view; null: the view has no strip, no rail.
  void (*strip)(AppState& state);
  void (*left_rail)(AppState& state);
  std::span<const DockTab> dock_top, dock_bottom;
  // The upper tabs while the Liquid tool is chosen outside a board drawing;
  // when empty, `dock_top`.
  std::span<const DockTab> dock_top_liquid;
  // The scenario word `name` ("board add text …"), given the words after
  // it; null when the view has none.
  void (*scenario_word)(AppState& state, const std::vector<std::string>& words);
};

// Every view, in the order of `View`.
std::span<const ViewEntry> view_table();

// The view's line of the table.
const ViewEntry& view_entry(View view);

}  // namespace quillora::ui
