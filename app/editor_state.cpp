#include "app/editor_state.h"

#include <algorithm>

#include "model/glyph_set.h"

namespace quillora {

void open_glyph_tab(EditorState& e, const std::vector<std::string>& names) {
  e.tabs = names;
  e.active_tab = 0;
  clear_node_selection(e);
  e.reading_line_stale = true;
}

void clear_node_selection(EditorState& e) {
  e.selected_nodes.clear();
  e.selected_handles.clear();
  e.selected_segments.clear();
}

void sync_tabs_with_font(EditorState& e, const Font& font) {
  std::erase_if(e.tabs, [&](const std::string& name) { return !glyph_index(font, name); });
  if (e.active_tab >= e.tabs.size()) e.active_tab = e.tabs.empty() ? 0 : e.tabs.size() - 1;
  clear_node_selection(e);
  e.reading_line_stale = true;
}

void layout_reading_line(EditorState& e) { e.reading_line_stale = true; }

std::string active_tab_name(const EditorState& e) {
  return e.active_tab < e.tabs.size() ? e.tabs[e.active_tab] : std::string();
}

}  // namespace quillora
