// The board canvas's keys, nudges and clipboard.
#include "app/board/board_keys.h"

#include <gtest/gtest.h>

#include "core/board/item_geometry.h"
#include "board_fixture.h"
#include "core/json/mapping.h"
#include "core/json/records/clip_json.h"

namespace quillora {
namespace {

using BoardKeys = BoardTest;

// Builds the input of one frame with the pointer over the canvas. This `hovered` flag is separate
// from the document's `board_hovered`, which the tests set themselves where a key depends on it.
BoardInput keys(std::vector<BoardKey> k, bool shift = false, bool ctrl = false) {
  BoardInput in;
  in.hovered = true;
  in.keys = std::move(k);
  in.shift = shift;
  in.ctrl = ctrl;
  return in;
}

TEST_F(BoardKeys, LettersChooseToolsByTheirShiftState) {
  doc(s).board.board_hovered = true;
  // One key with its modifiers and the state expected after it. An empty `draw` means that no
  // drawing tool is chosen. A row that does choose one expects `board_tool` to stay at Objects.
  struct Case {
    BoardKey key;
    bool shift, ctrl;
    std::optional<Tool> draw;
    BoardTool tool;
  };
  const Case cases[] = {
      {BoardKey::E, false, false, Tool::Knife, BoardTool::Objects},
      {BoardKey::E, true, false, Tool::Eraser, BoardTool::Objects},
      {BoardKey::M, true, false, Tool::ShapeBuilder, BoardTool::Objects},
      {BoardKey::F, true, false, Tool::Ellipse, BoardTool::Objects},
      {BoardKey::M, false, false, std::nullopt, BoardTool::Staff},
      {BoardKey::G, false, false, std::nullopt, BoardTool::Guide},
      {BoardKey::G, true, false, Tool::Polygon, BoardTool::Objects},  // board tools only without Shift
      {BoardKey::E, false, true, std::nullopt, BoardTool::Objects},  // Ctrl+E: nothing here
  };
  for (const Case& c : cases) {
    // Both tools are put back before each row so that no result leaks into the next. Without this,
    // the Guide chosen by plain G would still be there when Shift+G expects Objects, and Ctrl+E
    // would find the Polygon tool of the row before.
    doc(s).board.board_tool = BoardTool::Objects;
    doc(s).board.board_draw_tool.reset();
    board_keys_and_clipboard(s, keys({c.key}, c.shift, c.ctrl));
    EXPECT_EQ(doc(s).board.board_draw_tool, c.draw) << int(c.key) << " shift " << c.shift << " ctrl " << c.ctrl;
    EXPECT_EQ(doc(s).board.board_tool, c.tool) << int(c.key);
  }
}

TEST_F(BoardKeys, AFocusedTextFieldOrAnIdleCanvasKeepsTheKeys) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  doc(s).board.board_hovered = true;
  BoardInput in = keys({BoardKey::Delete});
  in.text_field_focused = true;
  // The drawing is selected so that Delete has something to remove. Its survival then shows that
  // the focused text field kept the key.
  doc(s).board.board_selection = {0};
  board_keys_and_clipboard(s, in);
  EXPECT_EQ(board().items.size(), 1u);
  doc(s).board.board_hovered = false;
  // The canvas counts as idle here with neither the hover flag nor a selection, so M leaves the
  // tool at Objects.
  doc(s).board.board_selection.clear();
  board_keys_and_clipboard(s, keys({BoardKey::M}));
  EXPECT_EQ(doc(s).board.board_tool, BoardTool::Objects);
}

TEST_F(BoardKeys, ArrowsNudgeByOneTenOrAHundredAndLeaveLockedItems) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  doc(s).board.board_selection = {0};
  board_keys_and_clipboard(s, keys({BoardKey::Right}));
  board_keys_and_clipboard(s, keys({BoardKey::Up}, true));
  // Plain arrows move by 1, Shift by 10, Ctrl with Shift by 100. The square goes from (0, 0) to
  // (1, 0), then to (1, 10), then to (-99, 110), which gives the bounds below.
  board_keys_and_clipboard(s, keys({BoardKey::Up, BoardKey::Left}, true, true));
  EXPECT_EQ(board_item_bounds(board().items[0], *doc(s).font), (Rect{-99, 110, 1, 210}));
  // Two arrows pressed in one frame share a step, so four arrows over three calls make three
  // steps.
  EXPECT_EQ(doc(s).undo.size(), 3u);
  // The flag is written straight into the item, so it adds no undo step of its own. The step count
  // after the next arrow must therefore still be 3.
  std::get<Drawing>(board().items[0]).locked = true;
  board_keys_and_clipboard(s, keys({BoardKey::Down}));
  EXPECT_EQ(board_item_bounds(board().items[0], *doc(s).font), (Rect{-99, 110, 1, 210}));
  EXPECT_EQ(doc(s).undo.size(), 3u);
  // The nodes of the only selected drawing move even when it is locked.
  doc(s).board.board_node_selection = {{0, 0}};
  board_keys_and_clipboard(s, keys({BoardKey::Down}));
  // Node 0 is the square's lower left corner, at y 110 after the nudges, so one Down takes it to
  // 109.
  EXPECT_EQ(std::get<Drawing>(board().items[0]).layer.contours[0].nodes[0].y, 109);
  EXPECT_EQ(doc(s).undo.back().label, "Déplacer des nœuds");
}

TEST_F(BoardKeys, SelectAllTakesUnlockedItemsAndEscapeEmpties) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  // The second argument locks the drawing. That is why index 1 is absent from the selection below,
  // while the guide at index 2 is taken.
  add(board_drawing(board_square(0, 0, 100, 100), true));
  add(Guide{});
  doc(s).board.board_hovered = true;
  board_keys_and_clipboard(s, keys({BoardKey::A}, false, true));
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0, 2}));
  board_keys_and_clipboard(s, keys({BoardKey::Escape}));
  EXPECT_TRUE(doc(s).board.board_selection.empty());
}

TEST_F(BoardKeys, CopyWritesItemsAContourDrawingAndTheirOutlines) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(board_drawing(board_square(200, 0, 300, 100)));
  add(Guide{});
  Contour open;
  open.nodes = {Node{0, 500}, Node{400, 500}};
  Brush brush;
  board().canvas = {};
  // The ink belongs to the canvas layer and not to the contour. The copy has to put it on the
  // contour itself, because the contour leaves its layer behind.
  board().canvas.ink = brush;
  board().canvas.contours = {open};
  doc(s).board.board_selection = {0, 1};
  doc(s).board.board_canvas_selection = {0};
  // No key is pressed: the clipboard event alone starts the copy, and the text to put on the
  // clipboard comes back as the return value.
  BoardInput in = keys({});
  in.clipboard.push_back({BoardClipEvent::Kind::Copy, ""});
  const auto text = board_keys_and_clipboard(s, in);
  ASSERT_TRUE(text.has_value());
  auto clip = read_json_text<BoardClip>(*text, BoardClip{});
  ASSERT_TRUE(clip);
  // Two selected items plus one drawing made from the selected canvas contour. The guide is not
  // selected and stays out.
  ASSERT_EQ(clip->quillora_board.size(), 3u);
  const auto& drawn = std::get<Drawing>(clip->quillora_board[2]);
  EXPECT_EQ(drawn.name, "");
  EXPECT_EQ(drawn.layer.contours[0].ink, brush);
  // Besides the board items, the clip carries plain outlines: one contour for each square and
  // those of the inked stroke. The stroke's share is computed with the same outline function,
  // since inking may turn one contour into several.
  EXPECT_EQ(clip->contours.size(), 2u + board_item_outline(clip->quillora_board[2], *doc(s).font)->contours.size());
  // Position 1 is just after the opening brace, so the marker must be the first key of the object.
  EXPECT_EQ(text->find("\"quillora_clip\""), 1u);

  // Pasted straight after a copy of board items, the copies land at (+20, −20).
  doc(s).board.board_canvas_selection.clear();
  const std::string items_only = *board_copy_text(s);
  // The board holds three items at this point, so the pasted ones take indices 3 and 4 and become
  // the new selection.
  const std::size_t before = board().items.size();
  board_paste_text(s, items_only);
  ASSERT_EQ(board().items.size(), before + 2);
  EXPECT_EQ(board_item_bounds(board().items[before], *doc(s).font), (Rect{20, -20, 120, 80}));
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{before, before + 1}));
  EXPECT_EQ(doc(s).undo.back().label, "Coller");
  // Into a board without them (the contour drawing is not on the board), they keep their places.
  board_paste_text(s, *text);
  // The earlier paste added two items, so the first one of this paste stands at `before + 2`. It
  // lies at (0, 0) without the shift of (20, -20).
  EXPECT_EQ(board_item_bounds(board().items[before + 2], *doc(s).font), (Rect{0, 0, 100, 100}));
}

TEST_F(BoardKeys, CopyWithNothingSelectedWritesNothing) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  BoardInput in = keys({});
  // A cut with nothing selected returns no text at all rather than an empty string, and removes
  // nothing.
  in.clipboard.push_back({BoardClipEvent::Kind::Cut, ""});
  EXPECT_EQ(board_keys_and_clipboard(s, in), std::nullopt);
  EXPECT_EQ(board().items.size(), 1u);
}

TEST_F(BoardKeys, PasteTakesOutlinesSvgOrNothing) {
  // A clip with contours and no board items: the paste wraps them in one drawing, whose name
  // follows the language set below.
  Clip outlines;
  outlines.contours = {board_square(0, 0, 10, 10)};
  JsonWriter w;
  write_json(w, outlines);
  s.lang = Lang::En;
  board_paste_text(s, w.take());
  ASSERT_EQ(board().items.size(), 1u);
  EXPECT_EQ(std::get<Drawing>(board().items[0]).name, "Pasted");

  doc(s).board.board_view_centre = {500, 300};
  board_paste_text(s, "  <svg xmlns='http://www.w3.org/2000/svg'><rect x='0' y='0' width='101' height='50'/></svg>");
  ASSERT_EQ(board().items.size(), 2u);
  EXPECT_EQ(std::get<Drawing>(board().items[1]).name, "SVG");
  // The 101 × 50 rectangle is centred on the view centre (500, 300). Its left edge would fall at
  // 449.5 and lands on 450, so it ends at 551. Vertically it runs from 275 to 325. The spaces
  // before the tag do not prevent the text from being read as SVG.
  EXPECT_EQ(board_item_bounds(board().items[1], *doc(s).font), (Rect{450, 275, 551, 325}));
  EXPECT_EQ(s.status_text.rfind("clipboard: 1\u00A0contour placed", 0), 0u) << s.status_text;

  const auto steps = doc(s).undo.size();
  // In turn: plain text, a version other than 1, text after the closing brace, and a clip without
  // contours. Each must leave the items and the undo list as they were.
  for (const std::string junk : {"hello", "{\"quillora_clip\": 2, \"contours\": []}", "{\"quillora_clip\": 1} x",
                                 "{\"quillora_clip\": 1}"}) {
    board_paste_text(s, junk);
    EXPECT_EQ(board().items.size(), 2u) << junk;
  }
  std::string huge(kMaxBoardPasteBytes + 1, ' ');
  // Five bytes replace five, so the text keeps its length of one byte over the limit.
  huge.replace(0, 5, "<svg>");
  board_paste_text(s, huge);
  EXPECT_EQ(doc(s).undo.size(), steps);
}

TEST_F(BoardKeys, DeleteRemovesNodesFirstThenItemsAndContours) {
  add(board_drawing(board_square(0, 0, 100, 100)));
  add(Guide{});
  board().canvas.contours = {board_square(0, 0, 1, 1)};
  doc(s).board.board_selection = {0};
  // The pair names contour 0 and node 1. While a node is selected, the key removes that node and
  // spares the drawing, which goes from four nodes to three.
  doc(s).board.board_node_selection = {{0, 1}};
  doc(s).board.board_hovered = true;
  board_keys_and_clipboard(s, keys({BoardKey::Backspace}));
  EXPECT_EQ(std::get<Drawing>(board().items[0]).layer.contours[0].nodes.size(), 3u);
  EXPECT_EQ(doc(s).undo.back().label, "Supprimer des nœuds");
  doc(s).board.board_selection = {0, 1};
  doc(s).board.board_canvas_selection = {0};
  // One key press removes the selected items and the selected canvas contours together. The
  // selection must be emptied too, since its indices would point past the end of the list.
  board_keys_and_clipboard(s, keys({BoardKey::Delete}));
  EXPECT_TRUE(board().items.empty());
  EXPECT_TRUE(board().canvas.contours.empty());
  EXPECT_TRUE(doc(s).board.board_selection.empty());
}

}  // namespace
}  // namespace quillora
