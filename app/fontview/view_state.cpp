/*
 * Turns keys, clicks and glyph list changes into a new selection, anchor and cursor, and computes
 * the grid's layout and scroll numbers. The view state holds indices into font.glyphs, while arrow
 * moves and ranges work on positions in the `visible` sequence and convert back through
 * visible[i]; mixing the two selects the wrong glyphs once a filter or sort applies. Indices shift
 * when glyphs come or go, so remember_glyph_names keeps the names behind them and
 * follow_glyph_names finds those names again after an edit.
 */
#include "app/fontview/view_state.h"

#include <algorithm>
#include <cmath>

#include "core/model/glyph_set.h"

namespace quillora {
namespace {

// The position of the glyph in the visible sequence, 0 when it is not there.
size_t position_of(const std::vector<size_t>& visible, std::optional<size_t> glyph) {
  // Position 0 is also a real answer, so a caller that must tell "first" from "absent" asks
  // is_visible beforehand.
  if (!glyph) return 0;
  auto it = std::find(visible.begin(), visible.end(), *glyph);
  return it == visible.end() ? 0 : size_t(it - visible.begin());
}

bool is_visible(const std::vector<size_t>& visible, size_t glyph) {
  return std::find(visible.begin(), visible.end(), glyph) != visible.end();
}

// An index past the end gives an empty name instead of reading outside the list.
std::string name_at(const Font& font, std::optional<size_t> g) {
  return g && *g < font.glyphs.size() ? font.glyphs[*g]->name : std::string();
}

// Where the glyph remembered at `index` under `name` is now: the same index
// while it still has that name, else the glyph of that name; a name found
// nowhere in a glyph list of unchanged length was renamed and keeps its
// index, otherwise the glyph is gone.
std::optional<size_t> followed_index(size_t index, const std::string& name, const Font& font, bool same_count) {
  // The order matters: the index is tried first, which also avoids a search for glyphs that did
  // not move. If glyph 3 of A, B, C, D is deleted, a remembered index 4 named "E" is found by name
  // at 3.
  if (index < font.glyphs.size() && font.glyphs[index]->name == name) return index;
  if (auto g = glyph_index(font, name)) return g;
  if (same_count && index < font.glyphs.size()) return index;
  return std::nullopt;
}

void follow(std::optional<size_t>& slot, std::optional<size_t> remembered, const std::string& name, const Font& font,
            bool same_count) {
  // A slot that differs from what was remembered was set since then and already means a glyph of
  // the current list; moving it by the old name would undo that choice.
  if (slot != remembered || !slot) return;
  slot = followed_index(*slot, name, font, same_count);
}

}  // namespace

void reset_font_view_for_document(FontViewState& view) {
  // Only the column is carried over; the sort direction returns to its default. Assigning the
  // fresh state also releases the suggestion jobs, whose destructor cancels and joins their
  // threads.
  const ListColumn column = view.sort.column;
  view = FontViewState{};
  view.sort.column = column;
}

void remember_glyph_names(FontViewState& view, const Font& font) {
  GlyphNameMemory& m = view.names;
  // Everything the names depend on is compared, so a frame in which nothing changed skips the
  // copies and the string work.
  if (m.taken && m.glyph_count == font.glyphs.size() && m.selection == view.selection && m.anchor == view.anchor &&
      m.cursor == view.cursor && m.focus == view.focus_cell && m.generation == view.names_generation)
    return;
  m.selection = view.selection;
  m.selection_names.clear();
  // Names are stored in the set's ascending order, so the nth name belongs to the nth index of
  // m.selection; follow_glyph_names pairs them by counting.
  for (size_t g : view.selection) m.selection_names.push_back(name_at(font, g));
  m.anchor = view.anchor;
  m.cursor = view.cursor;
  m.focus = view.focus_cell;
  m.anchor_name = name_at(font, view.anchor);
  m.cursor_name = name_at(font, view.cursor);
  m.focus_name = name_at(font, view.focus_cell);
  m.glyph_count = font.glyphs.size();
  m.generation = view.names_generation;
  m.taken = true;
}

void follow_glyph_names(FontViewState& view, const Font& font, uint64_t generation) {
  GlyphNameMemory& m = view.names;
  view.names_generation = generation;
  // Without remembered names, or within the same edit generation, there is nothing to follow, and
  // the present state is simply remembered.
  if (!m.taken || m.generation == generation) {
    remember_glyph_names(view, font);
    return;
  }
  const bool same_count = m.glyph_count == font.glyphs.size();
  if (view.selection == m.selection) {
    // A new set is built because the indices can swap places or fall together while being moved;
    // glyphs that are gone are not inserted.
    std::set<size_t> now;
    size_t k = 0;
    for (size_t g : m.selection)
      if (auto f = followed_index(g, m.selection_names[k++], font, same_count)) now.insert(*f);
    view.selection = std::move(now);
  } else {
    std::erase_if(view.selection, [&](size_t g) { return g >= font.glyphs.size(); });
  }
  follow(view.anchor, m.anchor, m.anchor_name, font, same_count);
  follow(view.cursor, m.cursor, m.cursor_name, font, same_count);
  follow(view.focus_cell, m.focus, m.focus_name, font, same_count);
  // Also covers slots that follow() left alone because they were set anew: an index beyond the
  // present list is cleared.
  for (auto* slot : {&view.anchor, &view.cursor, &view.focus_cell})
    if (*slot && **slot >= font.glyphs.size()) slot->reset();
  if (view.cell_edit && view.cell_edit->glyph >= font.glyphs.size()) view.cell_edit.reset();
  remember_glyph_names(view, font);
}

// Example: cell size 100, width 1000 and 20 glyphs give floor(984 / 104) = 9 columns, a cell
// height of about 128, a row height of about 132 and (20 + 8) / 9 = 3 rows. No glyphs give 0 rows.
GridLayout grid_layout(bool list_mode, float cell_size, float available_width, size_t n) {
  GridLayout l;
  l.cell_height = cell_size * 1.12f + 16;
  if (list_mode) {
    l.columns = 1;
    l.row_height = 30;
  } else {
    const float fit = std::floor((available_width - 16) / (cell_size + 4));
    // A width too small for one cell still gives one column, which keeps the division below from
    // dividing by zero.
    l.columns = fit >= 1 ? size_t(fit) : 1;
    l.row_height = l.cell_height + 4;
  }
  l.rows = (n + l.columns - 1) / l.columns;
  return l;
}

// Scrolls as little as needed. With 4 columns, pitch 100, offset 0 and a viewport of 250, position
// 10 is in row 2 with its top at 200; its bottom at 300 is out of view, so the offset becomes 50.
std::optional<float> scroll_for_position(size_t p, size_t columns, float pitch, float offset, float viewport_height) {
  const float top = float(p / std::max<size_t>(columns, 1)) * pitch;
  // A viewport shorter than a row counts as one row high; otherwise the bottom rule would scroll
  // past the row's top and the next call would scroll back.
  const float view = std::max(viewport_height, pitch);
  if (offset > top) return top;
  if (offset + view < top + pitch) return top + pitch - view;
  return std::nullopt;
}

GridRequests apply_grid_keys(FontViewState& view, const std::vector<size_t>& visible, size_t columns,
                             const GridKeys& keys, bool focus_cell_held_focus) {
  GridRequests out;
  const size_t n = visible.size();
  if (n == 0) return out;
  int dx = 0, dy = 0;
  if (keys.left) dx = -1;
  else if (keys.right) dx = 1;
  else if (keys.up) dy = -1;
  else if (keys.down) dy = 1;
  if (dx != 0 || dy != 0) {
    std::optional<size_t> start = view.cursor ? view.cursor : view.anchor;
    if (!start && !view.selection.empty()) start = *view.selection.begin();
    const size_t p = start && is_visible(visible, *start) ? position_of(visible, start) : 0;
    // Signed arithmetic lets a move up go below zero before the clamp. With 4 columns and 10
    // glyphs, down from position 7 gives 11, clamped to 9, and up from 2 gives -2, clamped to 0.
    const long long q = std::clamp<long long>(
        (long long)p + (long long)dy * (long long)columns + dx, 0, (long long)n - 1);
    const size_t g = visible[size_t(q)];
    // The range replaces the selection. A visible anchor stays where it is, so further Shift moves
    // grow or shrink the range around it.
    if (keys.shift) {
      const bool anchor_visible = view.anchor && is_visible(visible, *view.anchor);
      const size_t a = anchor_visible ? position_of(visible, view.anchor) : p;
      view.selection.clear();
      for (size_t i = std::min<size_t>(a, q); i <= std::max<size_t>(a, q); ++i) view.selection.insert(visible[i]);
      if (!view.anchor) view.anchor = visible[a];
    } else {
      view.selection = {g};
      view.anchor = g;
    }
    view.cursor = g;
    view.scroll_to_cursor = true;
    out.move_focus = focus_cell_held_focus;
  }
  // Comes after the arrows, so it wins when both arrive in one frame. Glyphs hidden by the filter
  // or search leave the selection.
  if (keys.select_all) view.selection = std::set<size_t>(visible.begin(), visible.end());
  if (keys.enter) {
    if (!view.selection.empty()) {
      out.open = std::vector<size_t>(view.selection.begin(), view.selection.end());
    } else {
      // With nothing selected, Enter opens the cell holding the keyboard focus, else the cursor's,
      // and only if that glyph is visible.
      const std::optional<size_t> g = focus_cell_held_focus && view.focus_cell ? view.focus_cell : view.cursor;
      if (g && is_visible(visible, *g)) out.open = std::vector<size_t>{*g};
    }
  }
  if (keys.erase) out.erase = true;
  return out;
}

void apply_cell_click(FontViewState& view, const std::vector<size_t>& visible, const CellClick& click) {
  const size_t g = click.glyph;
  view.cursor = g;
  if (click.shift) {
    const size_t a = position_of(visible, view.anchor ? view.anchor : std::optional<size_t>(g));
    const size_t b = position_of(visible, g);
    // Both ends are positions, so the range follows the order on screen. The size test matters
    // when `visible` is empty, where both ends come out as 0.
    for (size_t i = std::min(a, b); i <= std::max(a, b) && i < visible.size(); ++i) view.selection.insert(visible[i]);
  } else if (click.ctrl || click.command) {
    // erase returns how many elements it removed, so 0 means the glyph was not selected and is
    // added.
    if (!view.selection.erase(g)) view.selection.insert(g);
    view.anchor = g;
  } else {
    view.selection = {g};
    view.anchor = g;
  }
}

std::vector<size_t> glyphs_to_open(const FontViewState& view, size_t glyph) {
  if (view.selection.count(glyph)) return std::vector<size_t>(view.selection.begin(), view.selection.end());
  return {glyph};
}

void select_for_menu_action(FontViewState& view, size_t glyph) {
  if (!view.selection.count(glyph)) view.selection = {glyph};
}

uint32_t font_view_cell_id(size_t glyph_index) {
  // FNV-1a over the tag and the index; 0 is the toolkit's "no item".
  uint32_t h = 2166136261u;
  for (char c : std::string_view("fv-cell")) h = (h ^ uint8_t(c)) * 16777619u;
  // Widening to 64 bits keeps shifts up to 56 defined even where size_t has 32 bits, and gives the
  // same id on both.
  for (int i = 0; i < 8; ++i) h = (h ^ uint8_t(uint64_t(glyph_index) >> (8 * i))) * 16777619u;
  return h == 0 ? 1 : h;
}

}  // namespace quillora
