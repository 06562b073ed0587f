/*
 * Checks the Font view's state as plain data: layout and scrolling, what keys and clicks do to the
 * selection, cursor and anchor, and how these survive edits of the glyph list. Selection, cursor
 * and anchor hold glyph indices into the font, while key moves count positions in the visible
 * sequence. Calls change one FontViewState in place, so the steps within a test build on each
 * other and their order matters.
 */
#include <gtest/gtest.h>

#include "app/fontview/view_state.h"
#include "fontview_fixtures.h"

namespace quillora {
namespace {

using test::drawn_glyph;
using test::font_of;

TEST(FontViewLayout, ColumnsAndScroll) {
  EXPECT_EQ(grid_layout(false, 84, 1000, 30).columns, 11u);
  EXPECT_EQ(grid_layout(false, 84, 100, 30).columns, 1u);
  EXPECT_EQ(grid_layout(true, 84, 1000, 30).columns, 1u);
  // 23 glyphs in 11 columns fill two rows and leave one glyph over, so the row count rounds up to
  // 3.
  const GridLayout l = grid_layout(false, 84, 1000, 23);
  EXPECT_EQ(l.rows, 3u);
  EXPECT_FLOAT_EQ(l.cell_height, 84 * 1.12f + 16);
  EXPECT_FLOAT_EQ(l.row_height, l.cell_height + 4);
  EXPECT_FLOAT_EQ(grid_layout(true, 84, 1000, 5).row_height, 30);
  // Position 40 of 10 columns sits on row 4: scrolled up to it, or down to show it whole.
  EXPECT_EQ(scroll_for_position(40, 10, 100, 900, 300), 400.0f);
  // Row 4 spans 400 to 500, so from above its bottom meets the view's bottom: 500 - 300 = 200. At
  // scroll 300 the row is already whole in view, and nullopt means no scrolling.
  EXPECT_EQ(scroll_for_position(40, 10, 100, 0, 300), 200.0f);
  EXPECT_EQ(scroll_for_position(40, 10, 100, 300, 300), std::nullopt);
}

struct KeyCase {
  const char* what;
  std::set<size_t> selection;
  // The starting state lists the anchor first, the wanted state the cursor first; the Shift+Right
  // case, 11 then 10, depends on that order.
  std::optional<size_t> anchor, cursor;
  GridKeys keys;
  std::set<size_t> want_selection;
  std::optional<size_t> want_cursor, want_anchor;
};

TEST(FontViewKeys, MovesAndRangesStayInTheVisibleSequence) {
  // Visible: glyphs 10..29 (20 glyphs) in 5 columns; glyph 3 is filtered out.
  std::vector<size_t> visible;
  for (size_t g = 10; g < 30; ++g) visible.push_back(g);
  GridKeys up, left, down, right_shift, select_all;
  up.up = true;
  left.left = true;
  down.down = true;
  right_shift.right = right_shift.shift = true;
  select_all.select_all = true;
  // Glyph 12 is at position 2, so Up by 5 stops at position 0; glyph 27 is at position 17, so Down
  // stops at 19, glyph 29. A cursor hidden by the filter counts as position 0, so Down reaches
  // position 5, glyph 15.
  const KeyCase cases[] = {
      {"Up on the first row goes to the first glyph", {12}, 12, 12, up, {10}, 10, 10},
      {"Left on the first glyph stays", {10}, 10, 10, left, {10}, 10, 10},
      {"Down on the last row goes to the last glyph", {27}, 27, 27, down, {29}, 29, 29},
      {"a filtered cursor moves from the first visible glyph", {3}, 3, 3, down, {15}, 15, 15},
      {"Shift+Right with no anchor", {}, std::nullopt, std::nullopt, right_shift, {10, 11}, 11, 10},
      {"Ctrl+A under a filter drops the hidden glyph", {3, 12}, 12, 12, select_all,
       std::set<size_t>(visible.begin(), visible.end()), 12, 12},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    FontViewState v;
    v.selection = c.selection;
    v.anchor = c.anchor;
    v.cursor = c.cursor;
    apply_grid_keys(v, visible, 5, c.keys, false);
    EXPECT_EQ(v.selection, c.want_selection);
    EXPECT_EQ(v.cursor, c.want_cursor);
    EXPECT_EQ(v.anchor, c.want_anchor);
  }
}

TEST(FontViewKeys, EnterAndDelete) {
  std::vector<size_t> visible{0, 1, 2};
  GridKeys both;
  both.enter = both.erase = true;
  FontViewState v;
  v.selection = {2, 0};
  GridRequests r = apply_grid_keys(v, visible, 3, both, false);
  ASSERT_TRUE(r.open);
  EXPECT_EQ(*r.open, (std::vector<size_t>{0, 2}));  // the frame's end opens and does not delete
  EXPECT_TRUE(r.erase);
  // With nothing selected, Enter falls back to the cursor's glyph, provided that glyph is visible.
  FontViewState empty;
  GridKeys enter;
  enter.enter = true;
  EXPECT_FALSE(apply_grid_keys(empty, visible, 3, enter, false).open);
  empty.cursor = 7;  // not visible
  EXPECT_FALSE(apply_grid_keys(empty, visible, 3, enter, false).open);
  empty.cursor = 1;
  EXPECT_EQ(*apply_grid_keys(empty, visible, 3, enter, false).open, std::vector<size_t>{1});
}

TEST(FontViewClicks, ModifiersAndMenuTargets) {
  std::vector<size_t> visible{0, 1, 2, 3, 4};
  FontViewState v;
  v.selection = {0};
  apply_cell_click(v, visible, {3, false, false, true});  // Shift with no anchor: the glyph joins
  EXPECT_EQ(v.selection, (std::set<size_t>{0, 3}));
  EXPECT_EQ(v.anchor, std::nullopt);
  // A plain click also sets the anchor, which the next Shift click needs for its range 1 to 3.
  apply_cell_click(v, visible, {1});
  EXPECT_EQ(v.selection, std::set<size_t>{1});
  apply_cell_click(v, visible, {3, false, false, true});
  EXPECT_EQ(v.selection, (std::set<size_t>{1, 2, 3}));
  apply_cell_click(v, visible, {2, false, true});  // Ctrl on a selected glyph
  EXPECT_EQ(v.selection, (std::set<size_t>{1, 3}));
  // The anchor moves to the Ctrl-clicked glyph even though the click deselected it.
  EXPECT_EQ(v.anchor, 2u);
  // Opening from a selected cell takes the whole selection; from an unselected one, that glyph
  // alone.
  EXPECT_EQ(glyphs_to_open(v, 3), (std::vector<size_t>{1, 3}));
  EXPECT_EQ(glyphs_to_open(v, 4), std::vector<size_t>{4});
  select_for_menu_action(v, 4);  // an unselected cell: that glyph only
  EXPECT_EQ(v.selection, std::set<size_t>{4});
  select_for_menu_action(v, 4);
  EXPECT_EQ(v.selection, std::set<size_t>{4});
}

TEST(FontViewNames, SelectionFollowsGlyphsAcrossChangesOfTheList) {
  Font f = font_of({drawn_glyph("a", 0x61, 500), drawn_glyph("b", 0x62, 500), drawn_glyph("c", 0x63, 500),
                    drawn_glyph("d", 0x64, 500)});
  FontViewState v;
  v.selection = {1, 3};
  v.cursor = 3;
  v.anchor = 1;
  // The first call records the names behind the indices; later calls, each with a new generation,
  // find the glyphs again by those names.
  follow_glyph_names(v, f, 1);
  // b is deleted: d moves to index 2, b drops out, a second Delete cannot hit c.
  f.glyphs.erase(f.glyphs.begin() + 1);
  reindex_glyphs(f);
  follow_glyph_names(v, f, 2);
  EXPECT_EQ(v.selection, std::set<size_t>{2});
  EXPECT_EQ(v.cursor, 2u);
  EXPECT_EQ(v.anchor, std::nullopt);
  // Undo brings b back: the remembered d moves back to index 3.
  f.glyphs.insert(f.glyphs.begin() + 1, GlyphHandle(drawn_glyph("b", 0x62, 500)));
  reindex_glyphs(f);
  follow_glyph_names(v, f, 3);
  EXPECT_EQ(v.selection, std::set<size_t>{3});
  // A rename keeps the glyph selected.
  edit_glyph(f, 3).name = "d.alt";
  reindex_glyphs(f);
  follow_glyph_names(v, f, 4);
  EXPECT_EQ(v.selection, std::set<size_t>{3});
  // A selection set anew with the edit is taken as it is.
  f.glyphs.push_back(GlyphHandle(drawn_glyph("e", 0x65, 500)));
  reindex_glyphs(f);
  // This differs from the {3} the last call left, so it must not be mapped back to the remembered
  // glyph.
  v.selection = {4};
  follow_glyph_names(v, f, 5);
  EXPECT_EQ(v.selection, std::set<size_t>{4});
}

TEST(FontViewCells, IdentityIsNeverZeroAndDiffersPerGlyph) {
  EXPECT_NE(font_view_cell_id(0), 0u);
  EXPECT_NE(font_view_cell_id(0), font_view_cell_id(1));
  FontViewState v;
  v.sort.column = ListColumn::Width;
  v.sort.direction = SortDirection::Descending;
  v.search = "a";
  v.filter = {4, 0};
  // A new document keeps the sort column but drops its direction, the search and the filter.
  reset_font_view_for_document(v);
  EXPECT_EQ(v.sort.column, ListColumn::Width);
  EXPECT_EQ(v.sort.direction, SortDirection::None);
  EXPECT_TRUE(v.search.empty());
  EXPECT_EQ(v.filter, GlyphFilter{});
}

}  // namespace
}  // namespace quillora
