/*
 * Holds the tool tables and the operations that move through the line of glyph tabs. Tabs store
 * glyph names, and active_tab_glyph_index looks the active one up in the font on each call.
 * Selections and the Pen's progress refer to the glyph being edited, so the functions that change
 * what the active cell shows end in clear_node_selection. Some also raise fit_requested or
 * follow_active_cell, requests that are left in the state for the view to act on.
 */
#include "app/edit/editor_state.h"

#include <algorithm>
#include <cmath>

#include "core/model/glyph_set.h"

namespace quillora {

// Rows follow the rail, not the enum, so a tool is found by comparing row.tool() and not by index.
// The shift binds tighter than the |: Lasso is 1 | 35 << 8 = 8961, which splits back into tool 1
// and icon 35.
const ToolRailRow tool_rail_table[kToolCount] = {
    {"V", "Sélection", uint16_t(uint8_t(Tool::Select) | 0 << 8), "Select"},
    {"Q", "Lasso", uint16_t(uint8_t(Tool::Lasso) | 35 << 8), "Lasso"},
    {"P", "Plume", uint16_t(uint8_t(Tool::Pen) | 1 << 8), "Pen"},
    {"O", "Spiro", uint16_t(uint8_t(Tool::Spiro) | 5 << 8), "Spiro"},
    {"C", "Crayon", uint16_t(uint8_t(Tool::Pencil) | 6 << 8), "Pencil"},
    {"A", "Adoucir", uint16_t(uint8_t(Tool::Smooth) | 7 << 8), "Smooth"},
    {"B", "Pinceau", uint16_t(uint8_t(Tool::Brush) | 2 << 8), "Brush"},
    {"Shift+L", "Liquide", uint16_t(uint8_t(Tool::Liquid) | 40 << 8), "Liquid"},
    {"E", "Couteau", uint16_t(uint8_t(Tool::Knife) | 3 << 8), "Knife"},
    {"J", "Couture", uint16_t(uint8_t(Tool::Seam) | 4 << 8), "Seam"},
    {"Shift+E", "Gomme", uint16_t(uint8_t(Tool::Eraser) | 37 << 8), "Eraser"},
    {"Shift+M", "Constructeur de formes", uint16_t(uint8_t(Tool::ShapeBuilder) | 38 << 8), "Shape builder"},
    {"F", "Rectangle", uint16_t(uint8_t(Tool::Rect) | 12 << 8), "Rectangle"},
    {"Shift+F", "Ellipse", uint16_t(uint8_t(Tool::Ellipse) | 13 << 8), "Ellipse"},
    {"G", "Polygone", uint16_t(uint8_t(Tool::Polygon) | 36 << 8), "Polygon"},
    {"R", "Rotation", uint16_t(uint8_t(Tool::Rotate) | 8 << 8), "Rotate"},
    {"S", "Échelle", uint16_t(uint8_t(Tool::Scale) | 10 << 8), "Scale"},
    {"T", "Texte", uint16_t(uint8_t(Tool::Text) | 14 << 8), "Text"},
    {"N", "Annotation", uint16_t(uint8_t(Tool::Note) | 11 << 8), "Annotation"},
    {"L", "Mesure", uint16_t(uint8_t(Tool::Measure) | 15 << 8), "Measure"},
    {"H", "Main", uint16_t(uint8_t(Tool::Hand) | 16 << 8), "Hand"},
    {"Z", "Zoom", uint16_t(uint8_t(Tool::Zoom) | 17 << 8), "Zoom"},
};

const char* tool_name(Tool tool) {
  // Indexed by the enum's value, so the order must match Tool exactly. A list that is too short
  // would still compile and leave null pointers at its end.
  static const char* const names[kToolCount] = {
      "Select", "Lasso",  "Pen",     "Brush", "Knife",   "Seam",    "Spiro",  "Eraser",
      "ShapeBuilder", "Pencil", "Smooth", "Rotate", "Scale", "Rect", "Ellipse", "Polygon",
      "Liquid", "Text",   "Note",    "Measure", "Hand", "Zoom"};
  const auto i = size_t(tool);
  return i < size_t(kToolCount) ? names[i] : "";
}

const char* tool_report_name(Tool tool, Lang lang) {
  if (lang == Lang::En) return tool_name(tool);
  for (const ToolRailRow& row : tool_rail_table)
    if (row.tool() == tool) return row.fr;
  return tool_name(tool);
}

EditorState board_editor_state() {
  EditorState e;
  e.board_drawing = true;
  return e;
}

void clear_selection_sets(EditorState& e) {
  e.node_selection.clear();
  e.anchor_selection.clear();
  e.component_selection.clear();
}

// Also drops a drag in progress by setting the mode to Idle, so calling it in the middle of a
// gesture ends that gesture.
void clear_node_selection(EditorState& e) {
  clear_selection_sets(e);
  e.guide_selection.reset();
  e.note_selection.reset();
  e.pen_contour.reset();
  e.pen_pending_handle.reset();
  e.pen_start_handle.reset();
  e.drag_mode = DragMode::Idle;
}

void set_active_cell(EditorState& e, std::size_t index) {
  // Choosing the cell that is already active keeps its selections.
  if (index == e.active_tab) return;
  e.active_tab = index;
  clear_node_selection(e);
}

void open_glyph_tab(EditorState& e, const std::vector<std::string>& names) {
  if (e.side_by_side && names.size() == 1 && !e.tabs.empty()) {
    // The min keeps the write inside the line when active_tab lies past its end.
    e.tabs[std::min(e.active_tab, e.tabs.size() - 1)] = names.front();
  } else {
    e.tabs = names;
    e.writing_grid = false;
    e.side_by_side = false;
    e.active_tab = 0;
    e.text_cursor = 0;
    e.fit_requested = true;
  }
  clear_node_selection(e);
}

void sync_tabs_with_font(EditorState& e, const Font& font) {
  std::erase_if(e.tabs, [&](const std::string& name) { return !glyph_index(font, name); });
  // The empty line is tested first because size() - 1 would wrap round to a huge value. The text
  // cursor may equal the size, standing after the last tab, while the active tab may not: with
  // three tabs left, 4 becomes 2 and a cursor of 5 becomes 3.
  e.active_tab = e.tabs.empty() ? 0 : std::min(e.active_tab, e.tabs.size() - 1);
  e.text_cursor = std::min(e.text_cursor, e.tabs.size());
  clear_node_selection(e);
}

std::size_t cell_columns(const EditorState& e) {
  if (e.writing_grid) return 9;
  const std::size_t n = e.tabs.size();
  // One row for fewer than four tabs or without square_grid; at least 1, since move_active_cell
  // divides by the result. Otherwise the grid is near square: five tabs give ceil(2.24) = 3
  // columns.
  if (n < 4 || !e.square_grid) return std::max<std::size_t>(n, 1);
  return std::size_t(std::ceil(std::sqrt(double(n))));
}

void move_active_cell(EditorState& e, int dx, int dy) {
  if (e.tabs.empty() || !(e.writing_grid || e.side_by_side)) return;
  const auto d = long(cell_columns(e));
  const auto n = long(e.tabs.size());
  const auto c = long(e.active_tab);
  // Column and row are turned back into a position in the line and wrapped by its length. With
  // five tabs in three columns, one row down from cell 4 is 1 + 3 × 2 = 7, hence cell 2. The
  // remainder keeps the sign in C++, so one step left of cell 0 gives -1, and adding n makes it 4.
  // This is why the arithmetic is in signed long.
  long next = (dx + c % d + d * (dy + c / d)) % n;
  if (next < 0) next += n;
  if (next != c) {
    e.active_tab = std::size_t(next);
    clear_node_selection(e);
  }
  // Set even when the cell did not change, so the view still comes back to it.
  e.follow_active_cell = true;
}

void next_glyph(EditorState& e, const Font& font, int step) {
  if (e.writing_grid) {
    move_active_cell(e, step, 0);
    return;
  }
  const auto g = active_tab_glyph_index(e, font);
  if (!g) return;
  const auto c = long(font.glyphs.size());
  // Adding c before the second remainder wraps negative steps: with ten glyphs, -1 from glyph 0
  // gives 9. c is not zero here, as a glyph was found.
  const long next = ((long(*g) + step) % c + c) % c;
  e.tabs[e.active_tab] = font.glyphs[std::size_t(next)]->name;
  clear_node_selection(e);
}

std::optional<std::size_t> active_tab_glyph_index(const EditorState& e, const Font& font) {
  // This range test also covers next_glyph, which writes to the active tab only after getting an
  // index from here.
  if (e.active_tab >= e.tabs.size()) return std::nullopt;
  return glyph_index(font, e.tabs[e.active_tab]);
}


}  // namespace quillora
