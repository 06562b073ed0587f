// What lies under a point of the board, the bounds of the selection and the
// staff it lies on.
#include "app/board/board_hits.h"

#include <cmath>

#include <gtest/gtest.h>

#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/board/item_geometry.h"
#include "board_fixture.h"

namespace quillora {
namespace {

using BoardHits = BoardTest;

// The point 75, 75 lies in both squares. The later item wins with index 1; locking it lets the hit
// fall through to index 0, and locking both leaves no hit.
TEST_F(BoardHits, ItemsAreFoundTopmostFirstAndLockedOnesAreSkipped) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(board_drawing(board_square(50, 50, 150, 150)));
  EXPECT_EQ(hit_board_item(s, board().items, 75, 75, 6), 1u);
  std::get<Drawing>(board().items[1]).locked = true;
  EXPECT_EQ(hit_board_item(s, board().items, 75, 75, 6), 0u);
  std::get<Drawing>(board().items[0]).locked = true;
  EXPECT_EQ(hit_board_item(s, board().items, 75, 75, 6), std::nullopt);
}

TEST_F(BoardHits, KindByKind) {
  Staff staff;
  // At width 0 the staff is still hit near its end: x 3 and x -5 are within the tolerance of 6, x
  // 7 is not.
  staff.x = 0, staff.y = 1000, staff.width = 0;
  Guide vertical{100, 0, 90, false};
  Contour stroke;  // one open stroke 2 units long
  stroke.nodes = {Node{3000, 0}, Node{3002, 0}};
  struct Case {
    const char* what;
    BoardItem item;
    double x, y, tolerance;
    bool hit;
  };
  // The guide has no ends, so y 5000 does not matter and only the distance across counts: 0.4 is
  // within 0.5, 0.6 is not. The stroke has no height, so 5 above it hits with tolerance 6 and 7
  // misses.
  const Case cases[] = {
      {"staff baseline", staff, 3, 1004, 6, true},
      {"staff x-height line", staff, -5, 1500, 6, true},
      {"between staff lines", staff, 0, 1250, 6, false},
      {"beyond a staff of width 0", staff, 7, 1000, 6, false},
      {"a 90 degree guide far from its point", vertical, 100.4, 5000, 0.5, true},
      {"beside the guide", vertical, 100.6, 5000, 0.5, false},
      {"round a 2-unit stroke", board_drawing(stroke), 3001, 5, 6, true},
      {"outside the widened bounds", board_drawing(stroke), 3001, 7, 6, false},
  };
  for (const Case& c : cases) {
    // Replaces the whole list, so that each case is tried against its own item alone.
    board().items = {c.item};
    EXPECT_EQ(hit_board_item(s, board().items, c.x, c.y, c.tolerance).has_value(), c.hit) << c.what;
  }
}

TEST_F(BoardHits, CurvesAreMeasuredFinelyEnoughForHighZooms) {
  // A quarter circle of radius 100; at zoom 20 the tolerance is 0.3 units,
  // less than a 0.5-unit flattening error would be.
  Contour arc;
  // 55.23 is the usual handle length for a cubic quarter circle of radius 100; the curve strays
  // from the true circle by about 0.03, well under the tolerance of 0.3.
  arc.nodes = {Node{100, 0}, Node{100, 55.23, NodeKind::Off}, Node{55.23, 100, NodeKind::Off},
               Node{0, 100, NodeKind::Curve}};
  add(board_drawing(arc));
  const double r = 100, t = 0.3;
  // The point at 22.5 degrees, about 92.4, 38.3. Scaled by 1.01 it sits 1 unit outside the arc,
  // more than three times the tolerance.
  const double x = r * std::cos(M_PI / 8), y = r * std::sin(M_PI / 8);
  EXPECT_TRUE(hit_board_item(s, board().items, x, y, t).has_value());
  EXPECT_FALSE(hit_board_item(s, board().items, x * 1.01, y * 1.01, t).has_value());
}

TEST_F(BoardHits, CanvasContoursClosedInsideOpenAlongTheirInk) {
  Contour open;
  open.nodes = {Node{0, 500}, Node{400, 500}};
  board().canvas.contours = {board_square(0, 0, 100, 100), open};
  // 50 units from every edge, so only the inside of the closed contour can give this hit. The open
  // one is measured from its line: 507 is 7 away and misses.
  EXPECT_EQ(hit_canvas_contour(s, 50, 50, 6), 0u);
  EXPECT_EQ(hit_canvas_contour(s, 200, 507, 6), std::nullopt);
  Brush brush;
  brush.max = 10;
  // The reach is now 5 + 6 = 11 units from the line at y 500, so 510 hits and 512 does not.
  board().canvas.ink = brush;  // half-width 5 through the layer's brush
  EXPECT_EQ(hit_canvas_contour(s, 200, 510, 6), 1u);
  EXPECT_EQ(hit_canvas_contour(s, 200, 512, 6), std::nullopt);
  brush.max = 0;  // a brush counts at least 1 unit wide
  // The contour's own brush takes precedence over the layer's: its half-width of 0.5 gives a reach
  // of 6.5, so 506.6 misses although the layer's brush would reach 511.
  board().canvas.contours[1].ink = brush;
  EXPECT_EQ(hit_canvas_contour(s, 200, 506.4, 6), 1u);
  EXPECT_EQ(hit_canvas_contour(s, 200, 506.6, 6), std::nullopt);
}

TEST_F(BoardHits, SelectionBoundsCoverItemsAndContoursAndIgnoreStaleIndexes) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  board().canvas.contours = {board_square(500, 500, 600, 700)};
  doc(s).board.board_selection = {0};
  doc(s).board.board_canvas_selection = {0};
  EXPECT_EQ(board_selection_bounds(s), (Rect{0, 0, 600, 700}));
  // Neither index exists any more. They are skipped, and with nothing left the result is no bounds
  // at all, not an empty rectangle at the origin.
  doc(s).board.board_selection = {7};
  doc(s).board.board_canvas_selection = {3};
  EXPECT_EQ(board_selection_bounds(s), std::nullopt);
}

// The selection frame, the Object tab and hits read text line extents kept
// between frames: after every kind of change they are the freshly computed ones,
// and a frame at rest or a move lays out nothing again.
TEST_F(BoardHits, KeptTextExtentsFollowEveryChange) {
  Font& font = *doc(s).font;
  // The second master differs in ascender and, through the taller layer, in the glyph's height,
  // which gives the later change of master something to alter.
  Master second = font.masters[0];
  second.id = "second";
  second.ascender += 300;
  font.masters.push_back(second);
  Layer tall = font.glyphs[0]->layers.at(font.masters[0].id);
  tall.contours = {board_square(0, 0, 100, 900)};
  edit_glyph(font, 0).layers["second"] = tall;
  TextLine line;
  line.text = "aa";
  line.size = 1000;
  const std::size_t t = add(line);
  const std::size_t other = add(line);
  doc(s).board.board_selection = {t, other};
  const auto& kept = doc(s).board.board_text_extents;
  auto fresh = [&] {
    const Board& b = board();
    // Computed from the items on every call, as the reference for the kept extents. Both results
    // are dereferenced unchecked, so both lines must have bounds.
    const Rect a = *board_item_bounds(b.items[t], *doc(s).font), c = *board_item_bounds(b.items[other], *doc(s).font);
    // fmin and fmax return the other argument when one is not a number, so such an edge from one
    // line would not spread to the union.
    return Rect{std::fmin(a.x_min, c.x_min), std::fmin(a.y_min, c.y_min), std::fmax(a.x_max, c.x_max),
                std::fmax(a.y_max, c.y_max)};
  };
  // Looks the line up anew on each call, since the edits, undos and additions here can leave an
  // older reference stale.
  auto text = [&]() -> TextLine& { return std::get<TextLine>(board().items[t]); };
  auto check = [&](const char* what) {
    EXPECT_EQ(board_selection_bounds(s), fresh()) << what;
    // The selection's bounds are a union in which the other line can hide an error in this one, so
    // its extent is also compared alone.
    EXPECT_EQ(board_item_extent(s, board().items[t]), board_item_bounds(board().items[t], *doc(s).font)) << what;
  };
  check("first frame");
  const auto built = kept.builds();
  check("a frame at rest");
  EXPECT_EQ(kept.builds(), built) << "the same extents serve every frame at rest";
  // There is no touch here, so the kept extent has to follow the item's position by itself. Both
  // offsets are exact in binary, which suits the exact comparison.
  move_board_item(board().items[t], 250.5, -30.25);
  check("moved without a touch, as during a drag");
  EXPECT_EQ(kept.builds(), built) << "a move lays out nothing again";
  // Each step records first, then edits, then touches. The three records made this way are what
  // the three undos below take back, newest first.
  record_font_undo(s);
  text().text = "a a";
  touch(s);
  check("text edited");
  record_font_undo(s);
  text().master = "second";
  touch(s);
  check("the line's master changed");
  record_font_undo(s);
  edit_glyph(font, 0).layers["second"].contours = {board_square(-40, -60, 100, 1200)};
  touch(s);
  check("the glyph edited");
  // NaN is not equal to itself, which makes it a hard case for anything kept by comparing values.
  // No undo step is recorded for it.
  text().size = std::nan("");
  touch(s);
  check("a size that is not a number");
  ASSERT_TRUE(undo(s));
  check("undone: the glyph back");
  ASSERT_TRUE(undo(s));
  check("undone: the first master");
  ASSERT_TRUE(undo(s));
  check("undone: the first text");
  // A glyph copy's kept extent follows its moves, its master and the glyph.
  GlyphCopy copy{"a", "", 10, 20, 0.5, false};
  const std::size_t c = add(copy);
  auto copy_check = [&](const char* what) {
    EXPECT_EQ(board_item_extent(s, board().items[c]), board_item_bounds(board().items[c], *doc(s).font)) << what;
  };
  copy_check("a copy");
  move_board_item(board().items[c], 30, 40);
  copy_check("the copy moved");
  // Like the move, this changes the item without a touch, and the extent must still follow. The
  // glyph edit below lies outside the item and is followed by one.
  std::get<GlyphCopy>(board().items[c]).master = "second";
  copy_check("the copy's master");
  edit_glyph(*doc(s).font, 0).layers["second"].contours = {board_square(0, 0, 2000, 2000)};
  touch(s);
  copy_check("the glyph edited");
}

TEST_F(BoardHits, StaffUnderTheSelectionIgnoresSelectedStaves) {
  Staff staff;
  staff.x = 0, staff.y = 0, staff.width = 0;  // counts 1 unit wide
  const std::size_t st = add(staff);
  const std::size_t d = add(board_drawing(board_square(-50, 100, 50.5, 200)));  // its centre at x 0.25
  doc(s).board.board_selection = {d};
  ASSERT_TRUE(staff_under_selection(s).has_value());
  // The staff comes back with its stored width of 0; the 1 unit counts only for finding it.
  EXPECT_EQ(staff_under_selection(s)->width, 0);
  // With the staff itself selected, no other staff is left to lie under the selection.
  doc(s).board.board_selection = {d, st};
  EXPECT_EQ(staff_under_selection(s), std::nullopt);
}

}  // namespace
}  // namespace quillora
