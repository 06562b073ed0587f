// The Select tool's press on a node and the drag that moves the selection.
#include "canvas_fixture.h"

namespace quillora {
namespace {

struct DragTest : CanvasTest {
  void SetUp() override {
    editor.tabs = {"H"};
    frame({});  // the first frame fits the line; then zoom 1
    editor.zoom = 1;
    frame({});
    view = frame({}).view;
  }
  CanvasInput at(ui::Point2 p, bool pressed, bool down, bool released = false) {
    CanvasInput in;
    in.pointer = p;
    in.pressed = pressed;
    in.down = down;
    in.released = released;
    return in;
  }
  CanvasView view;
};

TEST_F(DragTest, DragOnANodeMovesItWithOneUndoStep) {
  const ui::Point2 s = view.to_screen(80, 0);
  frame(at(s, false, false));
  frame(at(s, true, true));
  ASSERT_EQ(editor.node_selection.size(), 1u);
  const int before = touches;
  for (int i = 1; i <= 10; ++i) frame(at({s.x + float(i), s.y}, false, true));
  frame(at({s.x + 10, s.y}, false, false, true));
  ASSERT_EQ(editor.zoom, 1.0f);
  EXPECT_EQ(layer("H").contours[0].nodes[0].x, 90);
  EXPECT_EQ(layer("H").contours[0].nodes[0].y, 0);
  EXPECT_EQ(std::count(undo_labels.begin(), undo_labels.end(), "Move"), 1);
  EXPECT_GT(touches, before);
}

TEST_F(DragTest, PressWithoutMovementRecordsNothing) {
  const ui::Point2 s = view.to_screen(80, 0);
  frame(at(s, false, false));
  frame(at(s, true, true));
  frame(at({s.x + 2, s.y}, false, true));
  frame(at({s.x + 2, s.y}, false, false, true));
  EXPECT_TRUE(undo_labels.empty());
  EXPECT_EQ(layer("H").contours[0].nodes[0].x, 80);
}

}  // namespace
}  // namespace quillora
