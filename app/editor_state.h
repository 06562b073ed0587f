#pragma once
// What the shell keeps of the Edit view and the Font view per document: the
// glyph tabs of the edit line, the node selections and layout flags, and the
// Font view's glyph selection. The views themselves add their own fields.
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "outline/edit_point.h"

namespace quillora {

struct Font;

struct EditorState {
  std::vector<std::string> tabs;  // the glyph line: one glyph name per tab
  std::size_t active_tab = 0;
  // Selected nodes, handles and segments: (contour index, node index).
  NodeSelection selected_nodes;
  NodeSelection selected_handles;
  NodeSelection selected_segments;
  bool board_drawing_open = false;  // the board's drawing is the edited glyph
  bool show_reading_line = true;
  bool tabs_together = false;  // the glyph line shows its tabs side by side
  bool solid_fill = false;
  std::string note;
  // Raised when the reading line must be laid out again.
  bool reading_line_stale = true;
};

struct FontViewState {
  std::set<std::size_t> selection;  // glyph indices
};

// The edit line shows the named glyphs, the first one active.
void open_glyph_tab(EditorState& editor, const std::vector<std::string>& names);
void clear_node_selection(EditorState& editor);
// After the font was replaced: tabs naming missing glyphs go, the active tab
// stays in range and the selection is cleared.
void sync_tabs_with_font(EditorState& editor, const Font& font);
// The reading line is laid out again on the next frame that shows it.
void layout_reading_line(EditorState& editor);

// The name of the active tab, empty without tabs.
std::string active_tab_name(const EditorState& editor);

}  // namespace quillora
