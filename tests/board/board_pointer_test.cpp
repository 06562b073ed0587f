// The board canvas's pointer: what a press grabs, marquees, moves, scales,
// releases, double clicks, snapping and the viewport.
#include "app/board/board_pointer.h"

#include <gtest/gtest.h>

#include "app/board/board_objects.h"
#include "board_fixture.h"
#include "core/board/item_geometry.h"

namespace quillora {
namespace {

using BoardPointer = BoardTest;

// A staff at the given place, with its other values left at their defaults.
Staff staff_at(double x, double y, double width = 1000) {
  Staff st;
  st.x = x, st.y = y, st.width = width;
  return st;
}

// --- viewport ---------------------------------------------------------------

TEST_F(BoardPointer, FitFramesTheBoardOrItsDefaultArea) {
  const ui::Rect canvas{{0, 0}, {1048, 848}};
  fit_board(s, canvas);  // empty: (-100, -300) to (1100, 900), grown by 8 %
  // The canvas less 48 in each direction leaves 1000 × 800 for the area. With 8 % added on each
  // side, the area measures 1200 × 1.16 = 1392, so the height sets the zoom: 800 / 1392 is about
  // 0.575, against 0.718 for the width.
  EXPECT_FLOAT_EQ(doc(s).board.board_zoom, float(std::min(1000 / (1200 * 1.16), 800 / (1200 * 1.16))));
  EXPECT_FALSE(doc(s).board.board_fit_request);
  // The middle of the canvas must show the middle of the area, halfway from -100 to 1100 and from
  // -300 to 900.
  const Point centre = screen_to_board(s, canvas, {524, 424});
  EXPECT_NEAR(centre.x, 500, 1e-3);
  EXPECT_NEAR(centre.y, 300, 1e-3);

  board().canvas.contours = {Contour{{Node{40, 60}}, false, {}}};  // a single point: 100 × 100 about it
  fit_board(s, canvas);
  EXPECT_FLOAT_EQ(doc(s).board.board_zoom, float(800 / 116.0));
  // A canvas 40 wide is narrower than the 48 kept free, so the computed zoom would be negative.
  // The lower limit of 0.02 applies instead.
  fit_board(s, ui::Rect{{0, 0}, {40, 600}});
  EXPECT_FLOAT_EQ(doc(s).board.board_zoom, 0.02f);
}

TEST_F(BoardPointer, ZoomKeepsThePointUnderThePointerAndScrollPans) {
  doc(s).board.board_canvas_rect = Rect{0, 0, 1000, 800};
  // The board point under one screen position is read before and after the zoom. It must stay the
  // same to within a thousandth.
  const Point before = screen_to_board(s, kCanvas, {300, 200});
  zoom_at(s, 2.5f, {300, 200});
  const Point after = screen_to_board(s, kCanvas, {300, 200});
  EXPECT_NEAR(before.x, after.x, 1e-3);
  EXPECT_NEAR(before.y, after.y, 1e-3);
  zoom_at(s, 1000, {0, 0});
  // A factor of 1000 stops at the upper limit of 40.
  EXPECT_EQ(doc(s).board.board_zoom, 40);

  doc(s).board.board_zoom = 1;
  doc(s).board.board_pan_x = 0;
  doc(s).board.board_pan_y = 800;
  BoardInput wheel = input_at(100, 100);
  wheel.scroll = {0, 50};
  frame(wheel);
  // Scrolling adds its 50 to the pan and leaves the zoom alone. The zoom changes through
  // `zoom_factor`.
  EXPECT_EQ(doc(s).board.board_pan_y, 850);
  EXPECT_EQ(doc(s).board.board_zoom, 1);
  BoardInput ctrl_wheel = input_at(100, 100);
  ctrl_wheel.zoom_factor = 1.1f;
  frame(ctrl_wheel);
  EXPECT_FLOAT_EQ(doc(s).board.board_zoom, 1.1f);
  // The pointer is at screen y 700, which is 150 from the pan of 850. That distance grows to 165
  // with the zoom, so the pan becomes 865 and the point under the pointer stays put.
  EXPECT_FLOAT_EQ(doc(s).board.board_pan_y, 700 - (700 - 850) * 1.1f);
}

// --- snapping ---------------------------------------------------------------

TEST_F(BoardPointer, SnappingPrefersLinesToTheGridAndObeysCtrlAndTheSetting) {
  s.settings.snap_grid = true;
  s.settings.grid_step = 10;
  add(Guide{0, 103, 0, false});  // horizontal, y = 103
  struct Case {
    const char* what;
    double y;
    bool ctrl, snap;
    double want;
  };
  // At 101.5 the guide at 103 and the grid line at 100 are both 1.5 away, and the guide wins. At
  // 101.2 the grid is 1.2 away against 1.8, a lead of 0.6, and it wins. With Ctrl held or the
  // setting off, y comes back unchanged.
  const Case cases[] = {
      {"guide and grid line equally near: the guide", 101.5, false, true, 103},
      {"grid nearer by 0.25 exactly: still the guide", 101.625, false, true, 103},
      {"grid more than 0.25 nearer: the grid", 101.2, false, true, 100},
      {"Ctrl held: no snapping", 101.5, true, true, 101.5},
      {"snapping off", 101.5, false, false, 101.5},
  };
  for (const Case& c : cases) {
    s.settings.snap = c.snap;
    EXPECT_DOUBLE_EQ(snap_board_point(s, 55.5, c.y, 6, c.ctrl).y, c.want) << c.what;
  }
}

TEST_F(BoardPointer, ADraggedStaffIsNotHeldOnItsOwnLines) {
  // Snapping to what is being moved would keep a slow drag on the staff's own
  // lines, moving it only in jumps of the tolerance.
  const std::size_t st = add(staff_at(0, 0));
  // The drag starts on the staff's own line at y 0 and goes up in small steps. If the staff
  // snapped to itself, each step would be pulled back to where it began.
  slow_drag(500, 0, 500, 30, 30);
  EXPECT_DOUBLE_EQ(std::get<Staff>(board().items[st]).y, 30);
}

TEST_F(BoardPointer, APlacedGuideIsNotHeldOnItself) {
  doc(s).board.board_tool = BoardTool::Guide;
  press(200, 100);
  // The press has already put the guide on the board, and the drag moves it one unit at a time. It
  // must follow each step instead of snapping to its own line.
  for (int k = 1; k <= 20; ++k) drag_to(200, 100 + k);
  release(200, 120);
  ASSERT_EQ(board().items.size(), 1u);
  EXPECT_DOUBLE_EQ(std::get<Guide>(board().items[0]).y, 120);
  // The Guide tool stays chosen after placing, unlike the Staff and Text tools, which give way to
  // Objects.
  EXPECT_EQ(doc(s).board.board_tool, BoardTool::Guide);
}

TEST_F(BoardPointer, AVerticalGuideMovesAlongXOnly) {
  doc(s).board.board_tool = BoardTool::Guide;
  BoardInput in = input_at(200, 100);
  // Alt held at the press makes the guide vertical, with an angle of 90.
  in.pressed = in.down = in.alt = true;
  frame(in);
  drag_to(260, 160);
  release(260, 160);
  const Guide g = std::get<Guide>(board().items[0]);
  EXPECT_EQ(g.angle, 90);
  // The drag goes 60 along both axes. The guide takes the 60 in x and keeps the y of its press.
  EXPECT_DOUBLE_EQ(g.x, 260);
  EXPECT_DOUBLE_EQ(g.y, 100);
}

// --- press ------------------------------------------------------------------

TEST_F(BoardPointer, APressOnEmptyCanvasLeavesNoStepAndTheReleaseDecides) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  doc(s).board.board_selection = {0};
  press(500, 500);
  // A press on empty canvas starts a marquee and changes nothing yet: no undo step, and the
  // selection stays until the release.
  EXPECT_TRUE(doc(s).undo.empty());
  EXPECT_EQ(doc(s).board.board_drag.kind, BoardDrag::Kind::Marquee);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0}));
  release(500, 500, true);  // with Shift the selection stays
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0}));
  // The same click without Shift empties the selection at its release.
  click(500, 500);
  EXPECT_TRUE(doc(s).board.board_selection.empty());
}

TEST_F(BoardPointer, HandlesWinOverTheItemUnderThePointer) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(board_drawing(board_square(95, 95, 300, 300)));  // lies under the top-right handle
  doc(s).board.board_selection = {0};
  // This point is close to the selected drawing's corner at (100, 100) and also inside the second
  // drawing, which starts at 95. The handle is tried first, so the selection does not change.
  press(99, 101);
  EXPECT_EQ(doc(s).board.board_drag.kind, BoardDrag::Kind::ScaleItems);
  // Scaling holds the corner opposite the grabbed handle still. Its undo step is already there at
  // the press, before any movement.
  EXPECT_EQ(doc(s).board.board_drag.anchor, (Point{0, 0}));
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0}));
  ASSERT_EQ(doc(s).undo.size(), 1u);
  EXPECT_EQ(doc(s).undo.back().label, "Mettre à l'échelle");
}

TEST_F(BoardPointer, ShiftOnASelectedNodeTogglesItAndStartsANodeMove) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  doc(s).board.board_selection = {0};
  doc(s).board.board_node_selection = {{0, 0}, {0, 1}};
  // Near node 1 at (100, 0). Shift takes that node out of the selection and leaves node 0, and the
  // press still starts a node move.
  press(101, 1, true);
  EXPECT_EQ(doc(s).board.board_node_selection, (NodeSelection{{0, 0}}));
  EXPECT_EQ(doc(s).board.board_drag.kind, BoardDrag::Kind::MoveNodes);
  EXPECT_EQ(doc(s).undo.back().label, "Déplacer des nœuds");
  release(101, 1, true);
  // The Shift press removed node 1, so both nodes are selected again before the plain press is
  // tried.
  doc(s).board.board_node_selection = {{0, 0}, {0, 1}};
  press(100, 0);  // without Shift a selected node keeps the others
  EXPECT_EQ(doc(s).board.board_node_selection, (NodeSelection{{0, 0}, {0, 1}}));
}

TEST_F(BoardPointer, PressingANodeOfAGlyphCopyTurnsItIntoADrawingAndTouches) {
  GlyphCopy copy;
  copy.glyph = "a";
  copy.master = doc(s).current_master;
  copy.x = 200;
  add(copy);
  doc(s).board.board_selection = {0};
  // Kept to compare with the value after the release, since touching the font raises it.
  const auto generation = s.edit_generation;
  // The copy stands at x 200, so this is the node at (100, 100) of its glyph. A copy has no nodes
  // of its own to move, so the press turns it into a drawing named after the glyph.
  press(300, 100);
  ASSERT_TRUE(std::holds_alternative<Drawing>(board().items[0]));
  EXPECT_EQ(std::get<Drawing>(board().items[0]).name, "a");
  release(300, 100);  // no movement, yet the font changed: its step stays and the font is touched
  EXPECT_EQ(doc(s).undo.size(), 1u);
  EXPECT_GT(s.edit_generation, generation);
  EXPECT_TRUE(doc(s).modified);
  // A node press that neither moves nor converts leaves no step.
  press(300, 100);
  release(300, 100);
  EXPECT_EQ(doc(s).undo.size(), 1u);
}

TEST_F(BoardPointer, ItemPressesKeepAMultipleSelectionOrSelectAlone) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(board_drawing(board_square(200, 0, 300, 100)));
  add(board_drawing(board_square(400, 0, 500, 100)));
  board().canvas.contours = {board_square(600, 0, 700, 100)};
  doc(s).board.board_selection = {0, 1};
  doc(s).board.board_canvas_selection = {0};
  // A press on an item that is already selected keeps the whole selection, canvas contours
  // included, so that a drag can move it all together.
  press(50, 50);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0, 1}));
  EXPECT_EQ(doc(s).board.board_canvas_selection, (std::set<std::size_t>{0}));
  // Shift is held so that this release keeps the selection. A plain click without movement would
  // select the item alone.
  release(50, 50, true);
  // This drawing is not selected, so the press selects it alone and drops the canvas contour as
  // well.
  press(450, 50);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{2}));
  EXPECT_TRUE(doc(s).board.board_canvas_selection.empty());
  release(450, 50);
  press(650, 50, true);  // Shift on a contour adds it and still moves
  // Pressed again with no release between. The contour leaves the selection, but the drag is still
  // a move of items.
  press(650, 50, true);  // and on a selected one removes it
  EXPECT_TRUE(doc(s).board.board_canvas_selection.empty());
  EXPECT_EQ(doc(s).board.board_drag.kind, BoardDrag::Kind::MoveItems);
  EXPECT_EQ(doc(s).undo.back().label, "Déplacer");
}

// --- marquee ----------------------------------------------------------------

TEST_F(BoardPointer, MarqueeTakesOverlapsAndCentresButNotTouchesOrLockedItems) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(board_drawing(board_square(200, 0, 300, 100), true));
  Contour stroke;  // a vertical stroke of zero width
  stroke.nodes = {Node{500, 0}, Node{500, 100}};
  add(board_drawing(stroke));
  // It shares the edge x = 100 with the first square and covers none of its area, so nothing is
  // selected.
  const Rect touching{100, 0, 150, 100};
  finish_marquee(s, board().items, touching, false);
  EXPECT_TRUE(doc(s).board.board_selection.empty());
  // The marquee covers the second square entirely, but that one is locked. The stroke has no area
  // to overlap, and it is taken because its centre (500, 50) lies inside.
  finish_marquee(s, board().items, Rect{150, -10, 510, 110}, false);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{2}));
  // The last argument adds to the selection: the first square, covered in part, joins the stroke
  // already there.
  finish_marquee(s, board().items, Rect{-10, -10, 50, 50}, true);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0, 2}));
}

TEST_F(BoardPointer, MarqueeOverTheSelectedDrawingSelectsItsNodes) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(board_drawing(board_square(300, 0, 400, 100)));
  doc(s).board.board_selection = {0};
  press(-20, -20);
  drag_to(50, 150);
  release(50, 150);
  // The marquee spans x from -20 to 50 and y from -20 to 150, which holds the two left corners,
  // nodes 0 and 3. The drawing itself stays selected.
  EXPECT_EQ(doc(s).board.board_node_selection, (NodeSelection{{0, 0}, {0, 3}}));
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0}));
  press(250, -20, true);  // with Shift it selects items
  drag_to(500, 150, true);
  release(500, 150, true);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0, 1}));
  // Once items are selected by the marquee, the node selection is emptied.
  EXPECT_TRUE(doc(s).board.board_node_selection.empty());
}

// --- moves, release and scale -----------------------------------------------

TEST_F(BoardPointer, AClickOnOneOfSeveralItemsSelectsItAloneAndDropsItsStep) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(board_drawing(board_square(200, 0, 300, 100)));
  doc(s).board.board_selection = {0, 1};
  click(50, 50, true);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{1}));  // Shift toggled 0 off
  doc(s).board.board_selection = {0, 1};
  click(250, 50);
  // Without Shift, a click that does not move narrows a multiple selection to the item under it.
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{1}));
  // Neither click moved anything, so the step each press opened is dropped at the release and the
  // document stays unmodified.
  EXPECT_TRUE(doc(s).undo.empty());
  EXPECT_FALSE(doc(s).modified);
}

TEST_F(BoardPointer, AMoveTakesOneStepAndOneTouchAndLeavesLockedItems) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(board_drawing(board_square(200, 0, 300, 100), true));
  doc(s).board.board_selection = {0, 1};
  // The pointer goes 40 right and 30 up over several frames. They share one undo step, and the
  // locked drawing stays in place although it is selected.
  slow_drag(50, 50, 90, 80, 4);
  EXPECT_EQ(board_item_bounds(board().items[0], *doc(s).font), (Rect{40, 30, 140, 130}));
  EXPECT_EQ(board_item_bounds(board().items[1], *doc(s).font), (Rect{200, 0, 300, 100}));
  ASSERT_EQ(doc(s).undo.size(), 1u);
  EXPECT_EQ(doc(s).undo.back().label, "Déplacer");
  EXPECT_TRUE(doc(s).modified);
}

TEST_F(BoardPointer, ShiftConstrainsAMoveToOneAxisTheVerticalOnATie) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  press(50, 50);
  // Both distances are 30, a tie, so the x movement is dropped and the square rises by 30.
  drag_to(80, 80, true);
  release(80, 80, true);
  EXPECT_EQ(board_item_bounds(board().items[0], *doc(s).font), (Rect{0, 30, 100, 130}));
}

TEST_F(BoardPointer, ScalingKeepsTextSizesAtOneAndLeavesGuides) {
  TextLine line;
  line.text = "a";
  // Scaled by a quarter, this size would be 0.375, so it ends at the lower limit of 1.
  line.size = 1.5;
  line.y = 50;  // inside the drawing's bounds
  add(line);
  add(Guide{0, 300, 0, false});
  add(board_drawing(board_square(0, 0, 100, 100)));
  // The guide is selected too, but it does not widen the frame: the top-right handle is still at
  // (100, 100).
  doc(s).board.board_selection = {0, 1, 2};
  press(100, 100);  // the top-right handle of the frame, anchored at (0, 0)
  ASSERT_EQ(doc(s).board.board_drag.kind, BoardDrag::Kind::ScaleItems);
  drag_to(50, 50);
  // The second step leads to 25 and not to 12.5, because its quarter applies to the size at the
  // press and not to the half-size of the step before.
  drag_to(25, 25);
  release(25, 25);
  EXPECT_EQ(std::get<TextLine>(board().items[0]).size, 1);
  EXPECT_EQ(std::get<Guide>(board().items[1]), (Guide{0, 300, 0, false}));
  EXPECT_EQ(board_item_bounds(board().items[2], *doc(s).font), (Rect{0, 0, 25, 25}));
  EXPECT_EQ(doc(s).undo.size(), 1u);
}

// --- tools and double clicks ------------------------------------------------

TEST_F(BoardPointer, StaffAndTextToolsPlaceAndReturnToObjects) {
  doc(s).board.board_tool = BoardTool::Staff;
  click(100, 200);
  ASSERT_EQ(board().items.size(), 1u);
  EXPECT_EQ(std::get<Staff>(board().items[0]).x, 100);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0}));
  EXPECT_EQ(doc(s).board.board_tool, BoardTool::Objects);
  EXPECT_EQ(doc(s).undo.back().label, "Portée");
  doc(s).board.board_tool = BoardTool::Text;
  // The Text tool places this draft at the click, with a size of 1000. The new line then becomes
  // the whole selection.
  doc(s).board.board_text_draft = "aa";
  click(0, 500);
  EXPECT_EQ(std::get<TextLine>(board().items[1]).size, 1000);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{1}));
  EXPECT_EQ(doc(s).undo.back().label, "Texte");
}

TEST_F(BoardPointer, DoubleClickOnADrawingOpensItInTheFreeDrawing) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(board_drawing(board_square(1000, 1000, 1100, 1100)));
  doc(s).board.board_selection = {1};
  BoardInput dbl = input_at(1050, 1050);
  // The double click comes without `pressed`, so no press step precedes the step checked at the
  // end.
  dbl.double_clicked = true;
  const auto message = frame(dbl);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(*message,
            "Dessin ouvert dans le dessin libre\u00A0: tous les outils de tracé y travaillent (V deux fois\u00A0: "
            "retour aux objets).");
  // The drawing leaves the items and its contour joins the canvas. Its four nodes arrive selected
  // in the drawing editor, and the Select tool is active.
  EXPECT_EQ(board().items.size(), 1u);
  EXPECT_EQ(board().canvas.contours.size(), 1u);
  EXPECT_TRUE(doc(s).board.board_selection.empty());
  EXPECT_EQ(doc(s).board.board_draw_tool, Tool::Select);
  EXPECT_EQ(doc(s).board.board_drawing_editor.node_selection.size(), 4u);
  EXPECT_EQ(doc(s).undo.back().label, "Ouvrir dans le dessin libre");
}

TEST_F(BoardPointer, TheReleaseAfterADoubleClickTakesBackOnlyThePressStep) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  doc(s).board.board_selection = {0};
  BoardInput dbl = input_at(100, 100);  // a node of the selected drawing
  // The press and the double click arrive in one frame. The press opens a node move and the double
  // click opens the drawing, hence two steps.
  dbl.pressed = dbl.down = dbl.double_clicked = true;
  frame(dbl);
  ASSERT_EQ(doc(s).undo.size(), 2u);
  release(100, 100);
  // The pointer did not move, so the release removes the press step. That step lies under the
  // other one, so dropping the newest would remove the opening instead.
  ASSERT_EQ(doc(s).undo.size(), 1u);
  EXPECT_EQ(doc(s).undo.back().label, "Ouvrir dans le dessin libre");
}

TEST_F(BoardPointer, DoubleClickOnANodeOfALockedSelectedDrawingTogglesItsSmoothFlag) {
  // Locked, the drawing is not hit, so the double click reaches its node.
  add(board_drawing(board_square(0, 0, 100, 100), true));
  doc(s).board.board_selection = {0};
  BoardInput dbl = input_at(100, 100);
  dbl.double_clicked = true;
  frame(dbl);
  // Node 2 is the corner at (100, 100).
  EXPECT_TRUE(std::get<Drawing>(board().items[0]).layer.contours[0].nodes[2].smooth);
  EXPECT_EQ(doc(s).undo.back().label, "Lisse ou angle");
  // The same double click again turns the flag back off.
  frame(dbl);
  EXPECT_FALSE(std::get<Drawing>(board().items[0]).layer.contours[0].nodes[2].smooth);
}

TEST_F(BoardPointer, HandAndSpacePanFromTheFirstFrame) {
  doc(s).board.board_tool = BoardTool::Hand;
  press(100, 100);
  BoardInput in = input_at(101, 100);
  in.down = true;
  // A movement of a single point must already show in the pan: the hand waits for no drag
  // threshold.
  in.pointer_delta = {1, 0};
  frame(in);
  EXPECT_EQ(doc(s).board.board_pan_x, 1);
}

}  // namespace
}  // namespace quillora
