#pragma once
// The dock beside the central area: a column of two tabbed panels, the upper
// one above a lower one whose height the user drags (kept per view), each a
// strip of tabs above a scroll area holding the chosen tab's body. The tabs
// of each view are the table of dock_tabs.h.
#include <cstdint>
#include <functional>
#include <span>

#include "app/ui/dock/dock_tabs.h"
#include "base/lang_text.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

// The whole dock in the current window's remaining area.
void dock_column(AppState& state);

// The strip of tabs: a click makes a tab the active one at once.
void dock_tab_bar(const Palette& palette, std::span<const DockTab> tabs, Lang lang, uint32_t& active);

// A panel `height` points high from the cursor down: its strip of tabs, then
// its scroll area down to the panel's bottom.
void dock_top_panel(AppState& state, std::size_t slot, std::span<const DockTab> tabs, float height);
void dock_bottom_panel(AppState& state, std::size_t slot, std::span<const DockTab> tabs, float height);

// A vertical scroll area with the settings of the panels' own (at least
// 64 × 64 points, filling what is left), named only by the enclosing scope.
void dock_scroll_area(const std::function<void()>& body);

// The body of the tab of that index in the current view, in its frame.
void dock_top_body(AppState& state, uint32_t index);
void dock_bottom_body(AppState& state, uint32_t index);

// Inner margins around what is drawn while it lives: no fill, no stroke.
class InsetFrame {
 public:
  explicit InsetFrame(DockMargins margins);
  ~InsetFrame();
  InsetFrame(const InsetFrame&) = delete;
  InsetFrame& operator=(const InsetFrame&) = delete;

 private:
  DockMargins margins_;
  float saved_content_ = 0, saved_work_ = 0;
};

}  // namespace quillora::ui
