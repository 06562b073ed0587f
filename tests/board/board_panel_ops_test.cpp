// What the board windows and the Object tab do once their widgets report:
// renaming, placing beside the selection, reading the send window's name,
// the Object tab's edits and its buttons' conditions.
#include <gtest/gtest.h>

#include "app/board/board_actions.h"
#include "app/board/board_panel_ops.h"
#include "core/model/glyph_set.h"
#include "tests/board/board_fixture.h"

namespace quillora {
namespace {

class BoardPanel : public BoardTest {};

TEST_F(BoardPanel, RenameTrimsAndSkipsNoChange) {
  const std::string before = board().name;
  // Two inputs that change nothing: blanks alone, and the current name with spaces around it.
  // Neither may add an undo step, yet both end the renaming by clearing `board_rename_text`.
  for (const std::string& same : {std::string("   "), "  " + before + " "}) {
    doc(s).board.board_rename_text = same;
    confirm_board_rename(s, same);
    EXPECT_EQ(board().name, before);
    EXPECT_TRUE(doc(s).undo.empty());
    EXPECT_FALSE(doc(s).board.board_rename_text);
  }
  confirm_board_rename(s, "  Croquis  ");
  EXPECT_EQ(board().name, "Croquis");
  ASSERT_EQ(doc(s).undo.size(), 1u);
  EXPECT_EQ(doc(s).undo.back().label, "Renommer la planche");
}

TEST_F(BoardPanel, PlaceBesideTheSelection) {
  EXPECT_EQ(place_glyph_position(s), (Point{0, 0}));
  add(board_drawing(board_square(0, 0, 200, 300)));
  add(board_drawing(board_square(100, 100, 500, 700)));
  doc(s).board.board_selection = {0, 1};
  // The selection's right edge is at 500, the larger of 200 and 500, and the new glyph goes 100
  // units beyond it.
  EXPECT_EQ(place_glyph_position(s), (Point{600, 0}));
  doc(s).board.board_place_open = true;
  doc(s).board.board_place_name = "zz";
  // A name the font does not hold places nothing and leaves the window open, so that it can be
  // corrected.
  EXPECT_FALSE(place_glyph_from_window(s));
  EXPECT_TRUE(doc(s).board.board_place_open);
  doc(s).board.board_place_name = "a";
  EXPECT_TRUE(place_glyph_from_window(s));
  EXPECT_FALSE(doc(s).board.board_place_open);
  EXPECT_EQ(doc(s).board.board_place_name, "a");  // kept for the next opening
  // The selection had not changed before the placing, so the glyph lands on the x of 600 computed
  // above.
  EXPECT_EQ(std::get<GlyphCopy>(board().items.back()).x, 600);
  EXPECT_EQ(place_glyph_line(*doc(s).font, "zz", Lang::En), "zz \xC2\xB7 not in the font");
  // A code point written as U+ and hexadecimal digits finds the glyph as its name does: 61 is the
  // letter a.
  EXPECT_EQ(place_glyph_line(*doc(s).font, "U+61", Lang::Fr), "a");
  EXPECT_EQ(place_glyph_line(*doc(s).font, "  ", Lang::En), "");
}

TEST_F(BoardPanel, SendWindowLines) {
  struct Case {
    const char* text;
    const char* line;
    bool acceptable;
  };
  // The character é and the name eacute must give the same line. A name with a suffix shows no
  // code point, spaces around a name are dropped, and a glyph that already exists is still an
  // acceptable target.
  for (const Case& c : {Case{"\xC3\xA9", "eacute U+00E9 \xC2\xB7 nouveau glyphe", true},
                        Case{"eacute", "eacute U+00E9 \xC2\xB7 nouveau glyphe", true},
                        Case{"a.alt", "a.alt \xC2\xB7 nouveau glyphe", true}, Case{" a", "a \xC2\xB7 existe", true},
                        Case{"1x", "", false}, Case{"", "", false}}) {
    const SendTarget t = send_target(*doc(s).font, c.text, Lang::Fr);
    // The text for an invalid name comes from its own function, so the `line` of this row is not
    // compared.
    if (std::string(c.text) == "1x")
      EXPECT_EQ(t.line, invalid_glyph_name_text(Lang::Fr));
    else
      EXPECT_EQ(t.line, c.line) << c.text;
    EXPECT_EQ(t.acceptable, c.acceptable) << c.text;
  }
  // Another glyph carrying U+00E9: the typed name shows no code point.
  doc(s).font->glyphs.push_back(new_glyph("e.acc", 0xE9));
  // The glyph was pushed straight into the list, so the lookup index has to be rebuilt before
  // U+00E9 can be found on it.
  reindex_glyphs(*doc(s).font);
  EXPECT_EQ(send_target(*doc(s).font, "eacute", Lang::En).line, "eacute \xC2\xB7 new glyph");
}

TEST_F(BoardPanel, ObjectTabEdits) {
  const std::size_t staff = add(Staff{});
  const std::size_t guide = add(Guide{1, 2, 0, false});
  Staff values;
  values.width = 4;
  values.cap_height = 640;
  set_staff_metrics(s, staff, values);
  // A width of 4 is raised to 10, the least a staff may have, while the cap height of 640 is taken
  // as given.
  EXPECT_EQ(std::get<Staff>(board().items[staff]).width, 10);
  EXPECT_EQ(std::get<Staff>(board().items[staff]).cap_height, 640);
  set_guide_values(s, guide, Guide{5, 6, 45, true});
  EXPECT_EQ(std::get<Guide>(board().items[guide]), (Guide{5, 6, 45, false}));  // the lock is the checkbox's
  set_board_item_locked(s, guide, true);
  EXPECT_TRUE(std::get<Guide>(board().items[guide]).locked);
  EXPECT_EQ(doc(s).undo.back().label, "Verrouiller");

  Picture pic;
  pic.locked = true;
  pic.image.x = 0;
  pic.image.y = 100;
  pic.image.w = pic.image.h = 100;
  const std::size_t p = add(pic);
  move_board_item_to(s, p, 5, 0);  // locked pictures move too
  EXPECT_EQ(std::get<Picture>(board().items[p]).image.x, 5);

  // A drag on a row: one step for the whole interaction, a new one for the next.
  const std::size_t steps = doc(s).undo.size();
  // Three frames of one drag on the row with id 42. The first opens an undo step and the other two
  // join it.
  for (double x : {6.0, 7.0, 8.0})
    board_row_edit(s, 42, true, true, [&] { move_board_item_to(s, p, x, 0); });
  EXPECT_EQ(doc(s).undo.size(), steps + 1);
  // A frame with both flags false ends the interaction. Without it, the move to 9 would count as
  // part of the same drag and add no step.
  board_row_edit(s, 42, false, false, [] {});
  board_row_edit(s, 42, true, true, [&] { move_board_item_to(s, p, 9, 0); });
  EXPECT_EQ(doc(s).undo.size(), steps + 2);
  EXPECT_EQ(std::get<Picture>(board().items[p]).image.x, 9);
  ASSERT_TRUE(undo(s));
  // The first undo goes back to the end of the first drag, at 8. The second goes back to the 5
  // from before it, which shows that 6 and 7 left no steps.
  EXPECT_EQ(std::get<Picture>(board().items[p]).image.x, 8);
  ASSERT_TRUE(undo(s));
  EXPECT_EQ(std::get<Picture>(board().items[p]).image.x, 5);
}

TEST_F(BoardPanel, ButtonConditionsAndNewGlyphFromSelection) {
  add(Picture{});
  add(Staff{});
  add(Guide{});
  add(GlyphCopy{"a", "m01"});
  // A picture, a staff and a guide offer nothing to send as a glyph. The same selection does
  // satisfy the other condition, which needs a staff and a guide together: the staff alone fails
  // it below.
  doc(s).board.board_selection = {0, 1, 2};
  EXPECT_FALSE(selection_can_be_sent(s));
  EXPECT_TRUE(selection_has_staff_and_guides(s));
  doc(s).board.board_selection = {1};
  EXPECT_FALSE(selection_has_staff_and_guides(s));
  doc(s).board.board_selection = {3};
  EXPECT_TRUE(selection_can_be_sent(s));
  // A name left from an earlier use, which must give way to the name of the selected glyph copy.
  doc(s).board.board_send_name = "zz";
  new_glyph_from_selection(s);
  EXPECT_TRUE(doc(s).board.board_send_open);
  EXPECT_EQ(doc(s).board.board_send_name, "a");
}

TEST_F(BoardPanel, DeletingTheLastBoardLeavesAFreshOne) {
  doc(s).font->boards.edit().resize(2);
  doc(s).font->boards.edit()[1].name = "Deux";
  // The last of two boards is current. Once it is deleted, index 1 would point past the end, so
  // the index must drop to 0.
  doc(s).board.board_index = 1;
  doc(s).board.board_delete_open = true;
  delete_current_board(s);
  EXPECT_EQ(doc(s).font->boards.size(), 1u);
  EXPECT_EQ(doc(s).board.board_index, 0u);
  EXPECT_FALSE(doc(s).board.board_delete_open);
  // Now the only board is deleted. A new one named Planche 1 takes its place, so the font keeps a
  // board and index 0 stays valid.
  delete_current_board(s);
  ASSERT_EQ(doc(s).font->boards.size(), 1u);
  EXPECT_EQ(doc(s).font->boards[0].name, "Planche 1");
  EXPECT_EQ(doc(s).undo.back().label, "Supprimer la planche");
}

}  // namespace
}  // namespace quillora
