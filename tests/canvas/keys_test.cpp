// The canvas key table: tools, arrows, Tab, Home and End, the Text tool's
// typing, caret and kerning, and the clipboard.
#include "canvas_fixture.h"
#include "core/model/kerning.h"

namespace quillora {
namespace {

struct KeysTest : CanvasTest {
  // Tests start with one cell holding H, glyph 0 of the font; those that need another line replace
  // the tabs themselves.
  void SetUp() override { editor.tabs = {"H"}; }
  CanvasInput with(CanvasKey k, bool shift = false, bool cmd = false, bool alt = false) {
    CanvasInput in = key(k);
    in.shift = shift;
    // Ctrl and Command are set together, so a case holds whichever of the two the key table reads.
    in.ctrl = in.command = cmd;
    in.alt = alt;
    return in;
  }
};

TEST_F(KeysTest, ToolKeys) {
  struct Case {
    CanvasKey key;
    bool shift, cmd;
    Tool tool;
  } cases[] = {
      {CanvasKey::E, true, false, Tool::Eraser}, {CanvasKey::E, false, false, Tool::Knife},
      {CanvasKey::F, true, false, Tool::Ellipse}, {CanvasKey::F, false, false, Tool::Rect},
      {CanvasKey::V, true, false, Tool::Select}, {CanvasKey::M, true, false, Tool::ShapeBuilder},
      {CanvasKey::L, true, false, Tool::Liquid}, {CanvasKey::L, false, false, Tool::Measure},
      {CanvasKey::Z, false, false, Tool::Zoom},  {CanvasKey::T, false, false, Tool::Text},
  };
  for (const auto& c : cases) {
    // Each case starts from Pen, which none of them expects, so a key that selects nothing fails.
    editor.tool = Tool::Pen;
    frame(with(c.key, c.shift, c.cmd));
    EXPECT_EQ(editor.tool, c.tool) << int(c.key);
  }
  // With Ctrl no letter selects a tool.
  for (CanvasKey k : {CanvasKey::V, CanvasKey::P, CanvasKey::E, CanvasKey::Z}) {
    editor.tool = Tool::Pen;
    frame(with(k, false, true));
    EXPECT_EQ(editor.tool, Tool::Pen);
  }
}

TEST_F(KeysTest, SelectAllThenShiftArrowMovesByTen) {
  frame(with(CanvasKey::A, false, true));
  // H has two contours of four nodes, hence 8.
  EXPECT_EQ(editor.node_selection.size(), 8u);
  frame(with(CanvasKey::Right, true));
  EXPECT_EQ(layer("H").contours[0].nodes[0].x, 90);
  EXPECT_EQ(layer("H").contours[0].nodes[1].x, 170);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Move"});
  // Shift and Ctrl together: 100, the nudge that follows joining the step.
  frame({});
  // The empty frame before this one must not end the undo step: the nudge of 100 takes the top
  // from 700 to 800 and there is still one label.
  frame(with(CanvasKey::Up, true, true));
  EXPECT_EQ(layer("H").contours[0].nodes[2].y, 800);
  EXPECT_EQ(undo_labels.size(), 1u);
  EXPECT_EQ(touched_glyphs, std::set<std::size_t>{0});
  // Another step in between: the next nudge opens a step of its own.
  undo_labels.push_back("Other");
  frame(with(CanvasKey::Up));
  EXPECT_EQ(undo_labels, (std::vector<std::string>{"Move", "Other", "Move"}));
  // A guide alone does not move and records nothing.
  clear_node_selection(editor);
  // The node selection is cleared first, as nodes left in it would move and record a step.
  editor.guide_selection = GuideRef{GuideKind::Glyph, 0};
  frame(with(CanvasKey::Left));
  EXPECT_EQ(undo_labels.size(), 3u);
}

TEST_F(KeysTest, CtrlAltArrowGoesToTheNextGlyphWhenNothingIsSelected) {
  // The active cell's glyph is replaced by the next in the font's order, H to n, and the view is
  // asked to fit it.
  frame(with(CanvasKey::Right, false, true, true));
  EXPECT_EQ(editor.tabs, std::vector<std::string>{"n"});
  EXPECT_TRUE(editor.fit_requested);
  // Home steps back one glyph: n to H, then past the first.
  frame(with(CanvasKey::Home));
  frame(with(CanvasKey::Home));
  EXPECT_EQ(editor.tabs.front(), "narrow");  // wrapped to the last glyph
  frame(with(CanvasKey::End));
  EXPECT_EQ(editor.tabs.front(), "H");
  // In a side-by-side line Home goes to the start of the row.
  editor.tabs = {"H", "n", "o"};
  editor.side_by_side = true;
  editor.active_tab = 2;
  // Three cells make one row of three columns, so Home goes from cell 2 to cell 0 and leaves the
  // glyphs in the tabs as they are.
  frame(with(CanvasKey::Home));
  EXPECT_EQ(editor.active_tab, 0u);
  EXPECT_EQ(editor.tabs, (std::vector<std::string>{"H", "n", "o"}));
  // With nothing selected a plain arrow moves the active cell, and left of the first cell is the
  // last.
  frame(with(CanvasKey::Left));
  EXPECT_EQ(editor.active_tab, 2u);
}

TEST_F(KeysTest, EndStepsOneCellInTheWritingGridAndToTheRowsEndSideBySide) {
  // 135 cells are 15 rows of nine. In the grid End moves by one cell, not to the end of the row.
  editor.tabs.assign(135, "n");
  editor.writing_grid = true;
  editor.active_tab = 3;
  frame(with(CanvasKey::End));
  EXPECT_EQ(editor.active_tab, 4u);
  editor.active_tab = 134;  // the last cell wraps to the first
  frame(with(CanvasKey::End));
  EXPECT_EQ(editor.active_tab, 0u);
  editor.writing_grid = false;
  editor.side_by_side = true;
  editor.tabs = {"H", "n", "o", "A", "V"};  // three columns
  editor.active_tab = 0;
  // Five cells in three columns put 0, 1 and 2 in the first row, so End stops at 2.
  frame(with(CanvasKey::End));
  EXPECT_EQ(editor.active_tab, 2u);
}

TEST_F(KeysTest, MovingTheActiveCellWrapsThroughTheLine) {
  editor.side_by_side = true;
  // A move is an offset along the line, taken modulo the number of cells: down adds the column
  // count. From cell 4 of five, down gives 4 + 3 = 7, which wraps to 2, not to cell 1 straight
  // above.
  struct Case {
    std::size_t tabs, active;
    int dx, dy;
    std::size_t expected;
  } cases[] = {
      {5, 4, 1, 0, 0},   // three columns: right of the last cell is the first
      {5, 1, 0, 1, 4},   // down a row
      {5, 4, 0, 1, 2},   // down from the last row wraps to the top
      {1, 0, 1, 0, 0},   // one cell stays
  };
  for (const auto& c : cases) {
    editor.tabs.assign(c.tabs, "n");
    editor.active_tab = c.active;
    // Cleared before each move to show that the call sets it, even when a single cell has nowhere
    // to go.
    editor.follow_active_cell = false;
    move_active_cell(editor, c.dx, c.dy);
    EXPECT_EQ(editor.active_tab, c.expected) << c.tabs << " " << c.active;
    EXPECT_TRUE(editor.follow_active_cell);
  }
}

TEST_F(KeysTest, NextGlyphStepsThroughTheFontOrStepsTheGridCell) {
  // The font's order: H n o A V Aacute alef bet narrow.
  editor.tabs = {"H", "o"};
  editor.active_tab = 1;
  // The selection holds contour and node indices of the old glyph, so changing the glyph must
  // empty it.
  editor.node_selection = {{0, 0}};
  // Only the active cell changes, o to A; the other cells of the line keep their glyphs.
  next_glyph(editor, font, 1);
  EXPECT_EQ(editor.tabs, (std::vector<std::string>{"H", "A"}));
  EXPECT_TRUE(editor.node_selection.empty());
  editor.active_tab = 0;
  next_glyph(editor, font, -1);  // from the first glyph to the last
  EXPECT_EQ(editor.tabs, (std::vector<std::string>{"narrow", "A"}));
  next_glyph(editor, font, 1);
  EXPECT_EQ(editor.tabs.front(), "H");
  // Without an active glyph nothing happens.
  editor.tabs = {"missing"};
  editor.active_tab = 0;
  // A name that is not in the font has no place in its order to step from.
  next_glyph(editor, font, 1);
  EXPECT_EQ(editor.tabs, std::vector<std::string>{"missing"});
  // In the writing grid the active cell moves, the glyphs stay.
  editor.tabs.assign(135, "n");
  editor.writing_grid = true;
  // Cell 8 ends the first row of nine, so the step forward crosses into the second row.
  editor.active_tab = 8;
  next_glyph(editor, font, 1);
  EXPECT_EQ(editor.active_tab, 9u);
  next_glyph(editor, font, -1);
  next_glyph(editor, font, -1);
  EXPECT_EQ(editor.active_tab, 7u);
  EXPECT_TRUE(editor.follow_active_cell);
  EXPECT_EQ(editor.tabs, std::vector<std::string>(135, "n"));
}

TEST_F(KeysTest, TabStepsThroughOnCurveNodesAndWraps) {
  frame(with(CanvasKey::Tab));
  EXPECT_EQ(editor.node_selection, (NodeSelection{{0, 0}}));
  // Going back from the first node wraps to the last: contour 1, node 3.
  frame(with(CanvasKey::Tab, true));
  EXPECT_EQ(editor.node_selection, (NodeSelection{{1, 3}}));
  frame(with(CanvasKey::Tab));
  EXPECT_EQ(editor.node_selection, (NodeSelection{{0, 0}}));
}

TEST_F(KeysTest, DeleteRemovesTheGuideOnlyAndVanishedOnesRecordNothing) {
  edit_glyph(font, 0).layers["m01"].guides.push_back({0, 100, 0});
  // A node is selected along with the guide to show that the guide takes the key: the contour
  // still has its four nodes afterwards.
  editor.node_selection = {{0, 0}};
  editor.guide_selection = GuideRef{GuideKind::Glyph, 0};
  frame(with(CanvasKey::Delete));
  EXPECT_TRUE(layer("H").guides.empty());
  EXPECT_EQ(layer("H").contours[0].nodes.size(), 4u);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Delete guide"});
  // No guide has index 3, and no note index 2 below. Each key press drops the stale reference
  // without adding an undo step.
  editor.guide_selection = GuideRef{GuideKind::Glyph, 3};
  frame(with(CanvasKey::Delete));
  editor.note_selection = 2;
  frame(with(CanvasKey::Backspace));
  EXPECT_EQ(undo_labels.size(), 1u);
  EXPECT_FALSE(editor.guide_selection || editor.note_selection);
}

TEST_F(KeysTest, CopyAndPaste) {
  CanvasInput copy;
  copy.events.push_back({CanvasEvent::Kind::Copy});
  // Nothing is selected, so Copy takes the whole outline. Its two contours join the one of n to
  // make three, and the eight pasted nodes become the selection.
  frame(copy);
  ASSERT_NE(clipboard.find("quillora_clip"), std::string::npos);
  editor.tabs = {"n"};
  CanvasInput paste;
  paste.events.push_back({CanvasEvent::Kind::Paste, {}, clipboard});
  frame(paste);
  EXPECT_EQ(layer("n").contours.size(), 3u);
  EXPECT_EQ(editor.node_selection.size(), 8u);
  EXPECT_EQ(undo_labels.back(), "Paste");
  // A record that mentions "<svg" is still a record.
  std::string tricky = R"({"quillora_clip":1,"contours":[],"components":[{"base":"<svg>","xform":[1,0,0,1,0,0],"aligned":false}]})";
  CanvasInput p2;
  p2.events.push_back({CanvasEvent::Kind::Paste, {}, tricky});
  // The text must be tried as a record before it is searched for SVG, or the base name would open
  // the import window. The component is kept although its base is not in the font.
  frame(p2);
  EXPECT_FALSE(svg_import);
  EXPECT_EQ(layer("n").components.size(), 1u);
  // A component that would contain the glyph itself is left out and named.
  editor.tabs = {"A"};
  // Aacute is built from A, so placing it in A would make each glyph contain the other without
  // end.
  std::string cycle = R"({"quillora_clip":1,"contours":[],"components":[{"base":"Aacute","xform":[1,0,0,1,0,0],"aligned":false}]})";
  CanvasInput p3;
  p3.events.push_back({CanvasEvent::Kind::Paste, {}, cycle});
  frame(p3);
  EXPECT_TRUE(layer("A").components.empty());
  EXPECT_NE(status.find("Aacute"), std::string::npos);
  // Cut with nothing selected copies but removes nothing.
  CanvasInput cut;
  cut.events.push_back({CanvasEvent::Kind::Cut});
  // Nodes still selected from an earlier paste would be removed by the cut, so the selection is
  // emptied first.
  clear_node_selection(editor);
  frame(cut);
  EXPECT_EQ(layer("A").contours.size(), 1u);
}

TEST_F(KeysTest, PastedStrokesBringTheirBrush) {
  std::vector<Contour> contours;
  Contour stroke;
  stroke.nodes = {{0, 0, NodeKind::Move}, {100, 0, NodeKind::Line}};
  stroke.ink = default_brush();
  stroke.ink->name = "Feutre";
  contours = {stroke};
  // The name travels with the ink, which is how the brush found is known to be the stroke's own.
  EXPECT_EQ(first_stroke_brush(contours)->name, "Feutre");
  // A closed contour is not a stroke even if it carries ink, so no brush is found.
  stroke.closed = true;
  EXPECT_FALSE(first_stroke_brush({stroke}));
}

TEST_F(KeysTest, SvgPasteOpensTheWindowOrSaysWhy) {
  CanvasContext c = ctx();
  paste_svg_into_glyph(c, "<svg xmlns='http://www.w3.org/2000/svg'><rect width='10' height='10'/></svg>", "clipboard");
  EXPECT_TRUE(svg_import);
  // Emptied so that the last check also covers the two refused pastes after it.
  svg_import.reset();
  // The context refers to the live editor, so the paste below sees the empty line without a new
  // context.
  editor.tabs.clear();
  paste_svg_into_glyph(c, "<svg xmlns='http://www.w3.org/2000/svg'><rect width='10' height='10'/></svg>", "clipboard");
  EXPECT_EQ(status, "Open a glyph in the Edit view to paste the SVG into it.");
  // No glyph is open here either, yet the message is about the SVG: its contents are checked
  // before the target glyph.
  paste_svg_into_glyph(c, "<svg xmlns='http://www.w3.org/2000/svg'><text>a</text></svg>", "clipboard");
  // rfind from position 0 tests for a prefix, so whatever follows in the message is free to
  // change.
  EXPECT_EQ(status.rfind("clipboard: no contour in this SVG", 0), 0u) << status;
  EXPECT_FALSE(svg_import);
}

TEST_F(KeysTest, TextToolTypesMovesAndKerns) {
  editor.tabs = {"H", "n", "o"};
  editor.active_tab = 0;
  frame(with(CanvasKey::T));
  // The caret goes after the active cell, so cell 0 gives 1.
  EXPECT_EQ(editor.text_cursor, 1u);
  CanvasInput typed;
  // The snowman has no glyph in the font and is dropped; only the o goes in at the caret, which
  // ends up after it at 2.
  typed.events.push_back({CanvasEvent::Kind::Text, {}, "o\u2603"});
  frame(typed);
  EXPECT_EQ(editor.tabs, (std::vector<std::string>{"H", "o", "n", "o"}));
  EXPECT_EQ(editor.active_tab, 1u);
  frame(with(CanvasKey::Left));
  EXPECT_EQ(editor.text_cursor, 1u);
  // Alt+Right kerns the pair at the cursor (H, o).
  frame(with(CanvasKey::Right, true, false, true));
  EXPECT_EQ(pair_kerning(font, "m01", "H", "o"), 10);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"font:Kerning"});
  frame(with(CanvasKey::Left, false, false, true));
  EXPECT_EQ(pair_kerning(font, "m01", "H", "o"), 9);
  // At the start of the line nothing is kerned.
  editor.text_cursor = 0;
  frame(with(CanvasKey::Right, false, false, true));
  // Two labels are the two kerning steps, which do not merge; the key at the line's start has no
  // pair before the caret and adds none.
  EXPECT_EQ(undo_labels.size(), 2u);
  // Delete removes the cell after the caret, here H at caret 0.
  frame(with(CanvasKey::Delete));
  EXPECT_EQ(editor.tabs.front(), "o");
  frame(with(CanvasKey::Escape));
  EXPECT_EQ(editor.tool, Tool::Select);
}

TEST_F(KeysTest, RightMovesTowardsTheStartOnARightToLeftLine) {
  editor.tabs = {"alef", "bet"};
  editor.tool = Tool::Text;
  editor.text_cursor = 1;
  // Right follows the screen, not the reading order: on this line the earlier cells lie to the
  // right, so the caret goes down from 1 to 0.
  frame(with(CanvasKey::Right));
  EXPECT_EQ(editor.text_cursor, 0u);
}

TEST_F(KeysTest, PenClicksAndEscape) {
  editor.tool = Tool::Pen;
  CanvasContext c = ctx();
  // Glyph 1 is n whatever the tabs hold. An empty hover starts a new contour, and the press at
  // once allows a handle to be pulled.
  pen_press(c, 1, {}, {10, 10});
  EXPECT_EQ(layer("n").contours.size(), 2u);
  EXPECT_EQ(editor.drag_mode, DragMode::PullingPenHandle);
  // Escape acts on the active glyph, so n has to be the open one before the key is sent.
  editor.tabs = {"n"};
  frame(with(CanvasKey::Escape));
  EXPECT_EQ(layer("n").contours.size(), 1u);  // a one-node contour goes
  pen_press(c, 1, {}, {10, 10});
  pen_press(c, 1, {}, {100, 10});
  pen_press(c, 1, {}, {100, 100});
  // The hover names contour 1, node 0, the start of the contour being drawn; pressing there closes
  // it and lets go of the pen's contour.
  Hover first{HoverKind::Node, 1, 0};
  pen_press(c, 1, first, {10, 10});
  EXPECT_TRUE(layer("n").contours[1].closed);
  EXPECT_FALSE(editor.pen_contour);
}

TEST(CanvasTexts, SmallFormats) {
  EXPECT_EQ(format_decimal(12.5, Lang::En), "12.5");
  // One decimal is written even for a whole number, with a comma in French.
  EXPECT_EQ(format_decimal(12, Lang::Fr), "12,0");
  EXPECT_EQ(format_decimal(-3.25, Lang::En).front(), '-');
  EXPECT_EQ(format_decimal4(Lang::Fr, 0.5), "0,5000");
  // French treats 0 as singular and English as plural; a no-break space keeps the number with its
  // noun.
  EXPECT_EQ(counted(0, {"nœud", "node"}, {"nœuds", "nodes"}, Lang::Fr, kCountPlain), "0\u00A0nœud");
  EXPECT_EQ(counted(0, {"nœud", "node"}, {"nœuds", "nodes"}, Lang::En, kCountPlain), "0\u00A0nodes");
}

}  // namespace
}  // namespace quillora
