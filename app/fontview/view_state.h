#pragma once
// The Font view's state kept across frames, the report its cells and rows
// fill during a frame, and the rules that turn keys and clicks into a
// selection. Nothing here draws.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/fontview/columns.h"
#include "app/fontview/filters.h"
#include "app/fontview/measure.h"
#include "app/fontview/suggestions.h"
#include "core/model/font.h"

namespace quillora {

struct FontFillsAhead;  // app/ui/fontview/fills_ahead.h

// The in-place edit of one list cell.
struct CellEdit {
  std::string text;
  size_t glyph = 0;
  ListColumn column = ListColumn::Width;
  bool focus_request = true;
};

struct CellEditCommit {
  size_t glyph = 0;
  ListColumn column = ListColumn::Width;
  std::string text;
};

struct CellClick {
  size_t glyph = 0;
  bool alt = false, ctrl = false, shift = false, mac_cmd = false, command = false;
};

// What the cells and rows reported during one frame.
struct CellReport {
  std::optional<CellClick> click;
  std::optional<size_t> double_click;
  std::optional<std::pair<std::string, size_t>> context_action;  // (id, glyph)
  std::optional<size_t> export_mark;
  std::optional<CellEditCommit> finished_edit;
  std::optional<size_t> focus_taken;
};

// The names the selection, anchor, cursor and focus cell stood for when last
// seen, so that they follow their glyphs when the glyph list changes under
// them (deletion, undo, redo, additions) instead of landing on other glyphs.
struct GlyphNameMemory {
  std::set<size_t> selection;
  std::vector<std::string> selection_names;
  std::optional<size_t> anchor, cursor, focus;
  std::string anchor_name, cursor_name, focus_name;
  size_t glyph_count = 0;
  uint64_t generation = 0;  // the edit generation they were read at
  bool taken = false;
};

// The visible sequence of the last frame and what it was computed from.
struct VisibleCache {
  uint64_t generation = 0;
  uint64_t document = 0;
  std::string master;
  size_t glyph_count = 0;
  GlyphFilter filter;
  std::string search;
  ListSort sort;
  bool list_mode = false;
  uint64_t measure_revision = 0;
  bool valid = false;
  // Shared with the frame drawing them, so that a frame takes them without a
  // copy and keeps them whatever it changes in the cache.
  std::shared_ptr<const std::vector<size_t>> glyphs = std::make_shared<const std::vector<size_t>>();
};

// The top of the range glyph boxes are laid out for, and the edit, master and
// vertical metrics it was found for.
struct GlyphsTopCache {
  bool valid = false;
  uint64_t generation = 0;
  std::string master;
  float ascender = 0, descender = 0, top = 0;
};

// The summary line's text, counted once per document, edit, master and
// language rather than over every glyph each frame.
struct SummaryLineCache {
  uint64_t document = 0, generation = 0;
  std::string master;
  Lang lang = Lang::Fr;
  size_t glyphs = 0;
  bool valid = false;
  std::string text;
};

struct FontViewState {
  std::string search;
  GlyphFilter filter;
  ListSort sort;
  std::set<size_t> selection;
  std::optional<size_t> anchor;
  std::optional<size_t> cursor;
  std::optional<size_t> focus_cell;
  float scroll_y = 0;
  float viewport_height = 0;
  float scroll_x = 0;
  std::optional<float> scroll_request;  // a vertical offset to take in the next frame
  bool add_glyphs_open = false;
  bool suggestions_hidden = false;
  bool measurement_missing = false;
  bool scroll_to_cursor = false;
  std::optional<CellEdit> cell_edit;
  std::optional<size_t> menu_glyph;  // the cell whose context menu is open
  std::string add_glyphs_input;  // the Add glyphs dialog's text
  uint64_t document = 0;         // the document the state belongs to
  // Caches and jobs, dropped with the document switch.
  std::shared_ptr<MeasuringTask> measuring;
  SidebearingCache sidebearings;
  MeasureBudget budget;
  SuggestionCache suggestions;
  FilterMemberships memberships;
  VisibleCache visible;
  std::shared_ptr<FontFillsAhead> fills_ahead;  // the cells' fills made ahead of a scroll
  GlyphNameMemory names;
  uint64_t names_generation = 0;
  mutable GlyphsTopCache glyphs_top;
  SummaryLineCache summary;  // shared by the cells and the Lab's previews
};

// Another document became active: everything starts afresh but the sort
// column (the list mode and cell size are settings).
void reset_font_view_for_document(FontViewState& view);

// Remembers what the selection and the cursors name now (nothing to do when
// they and the edit generation are as last remembered).
void remember_glyph_names(FontViewState& view, const Font& font);
// After an edit (a new generation), moves the selection and the cursors back
// onto the glyphs they named, wherever the glyph list moved them; glyphs gone
// drop out, renamed ones stay. A selection set anew since it was remembered is
// taken as it is. Then remembers them again.
void follow_glyph_names(FontViewState& view, const Font& font, uint64_t generation);

// Layout numbers of one frame.
struct GridLayout {
  float cell_height = 0;
  size_t columns = 1;
  size_t rows = 0;
  float row_height = 30;
};
GridLayout grid_layout(bool list_mode, float cell_size, float available_width, size_t n);

// The scroll offset that brings position p into view, or none when it is.
std::optional<float> scroll_for_position(size_t p, size_t columns, float pitch, float offset, float viewport_height);

// The keys of the grid read in one frame.
struct GridKeys {
  bool left = false, right = false, up = false, down = false;
  bool shift = false;
  bool select_all = false;
  bool enter = false;
  bool erase = false;  // Delete or Backspace
};

struct GridRequests {
  std::optional<std::vector<size_t>> open;  // glyphs to open, ascending
  bool erase = false;
  bool move_focus = false;  // the cursor's cell takes the keyboard focus
};

// Arrow moves, Ctrl+A, Enter and Delete, on the visible sequence.
GridRequests apply_grid_keys(FontViewState& view, const std::vector<size_t>& visible, size_t columns,
                             const GridKeys& keys, bool focus_cell_held_focus);

// A click with its modifiers: Shift adds the range from the anchor, Ctrl
// toggles, a plain click selects the glyph alone.
void apply_cell_click(FontViewState& view, const std::vector<size_t>& visible, const CellClick& click);

// The glyphs a double click opens: the selection when it holds the glyph.
std::vector<size_t> glyphs_to_open(const FontViewState& view, size_t glyph);

// A menu action on a glyph outside the selection acts on that glyph alone.
void select_for_menu_action(FontViewState& view, size_t glyph);

// The view's widget identity of a glyph's cell and list row (never 0).
uint32_t font_view_cell_id(size_t glyph_index);

}  // namespace quillora
