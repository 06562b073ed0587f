/*
 * Looks up a panel's tabs in the current view's entry of the table of views and keeps the stored
 * tab indices within them. Clamping and the report line both go through the AppState overload of
 * dock_tabs, so they agree on the list in use.
 */
#include "app/ui/dock/dock_tabs.h"


#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/frame/view_table.h"

namespace quillora::ui {

DockMargins dock_frame_margins(DockFrame frame) {
  switch (frame) {
    case DockFrame::None: return {};
    case DockFrame::Standard: return {10, 10, 0, 12};
    case DockFrame::Board: return {14, 14, 0, 12};
    case DockFrame::Crossing: return {10, 10, 8, 8};
  }
  return {};
}

std::span<const DockTab> dock_tabs(View view, bool liquid, DockPanel panel) {
  const ViewEntry& entry = view_entry(view);
  if (panel == DockPanel::Bottom) return entry.dock_bottom;
  // A view with no liquid list keeps its ordinary upper tabs.
  return liquid && !entry.dock_top_liquid.empty() ? entry.dock_top_liquid : entry.dock_top;
}

bool dock_liquid_mode(const AppState& s) { return doc(s).editor.tool == Tool::Liquid && !doc(s).editor.board_drawing; }

std::span<const DockTab> dock_tabs(const AppState& s, DockPanel panel) {
  // The tool counts only in the Edit view.
  return dock_tabs(doc(s).view, doc(s).view == View::Edit && dock_liquid_mode(s), panel);
}

void clamp_dock_tabs(AppState& s) {
  const std::size_t slot = dock_slot(doc(s).view);
  auto clamp = [&](uint32_t& index, DockPanel panel) {
    const std::size_t n = dock_tabs(s, panel).size();
    // The n > 0 test keeps the unsigned n - 1 from wrapping; index 4 with 3 tabs becomes 2.
    if (n > 0 && index > n - 1) index = uint32_t(n - 1);
  };
  clamp(s.dock_top_tab[slot], DockPanel::Top);
  clamp(s.dock_bottom_tab[slot], DockPanel::Bottom);
}

std::string dock_report_line(const AppState& s) {
  const std::size_t slot = dock_slot(doc(s).view);
  auto part = [&](uint32_t index, DockPanel panel) {
    const auto tabs = dock_tabs(s, panel);
    // An index not yet clamped is still reported, with an empty label.
    const std::string_view label = index < tabs.size() ? tabs[index].label.in(s.lang) : std::string_view();
    return fmt::format(fmt::runtime(tr(s.lang, "{} « {} »", "{} \u201C{}\u201D")), index, label);
  };
  return fmt::format(fmt::runtime(tr(s.lang, "dock {} haut {} · bas {}", "dock {} top {} · bottom {}")), slot,
                     part(s.dock_top_tab[slot], DockPanel::Top), part(s.dock_bottom_tab[slot], DockPanel::Bottom));
}

}  // namespace quillora::ui
