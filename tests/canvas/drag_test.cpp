// The Select tool: what a press picks, the drags that follow (moving the
// selection with snapping, Shift and Ctrl, guides, notes), the release
// (merging, touching ends, the selection rectangle), the double-click and
// deleting the selection.
#include "app/edit/select_tool.h"
#include "app/ui/canvas/canvas_paint.h"
#include "canvas_fixture.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

TEST_F(DragTest, DragOnANodeMovesItWithOneUndoStep) {
  const int before = touches;
  drag({80, 0}, {90, 0});
  EXPECT_EQ(node(0, 0), (Point{90, 0}));
  EXPECT_EQ(steps("Move"), 1);
  EXPECT_GT(touches, before);
  // The frames after the first name the glyph they changed, so that the
  // refresh stays with it rather than passing over the whole font.
  EXPECT_EQ(touched_glyphs, (std::set<std::size_t>{*glyph_index(font, "H")}));
  EXPECT_EQ(editor.drag_mode, DragMode::Idle);
}

TEST_F(DragTest, TheThresholdAndTheFirstJump) {
  const ui::Point2 s = view.to_screen(80, 0);
  frame(at(s, false, false));
  frame(at(s, true, true));
  frame(at({s.x + 2.5f, s.y}, false, true));
  EXPECT_TRUE(undo_labels.empty());
  EXPECT_EQ(node(0, 0), (Point{80, 0}));
  // Past 2.5 points the node jumps the whole way from the press.
  frame(at({s.x + 2.6f, s.y}, false, true));
  EXPECT_EQ(node(0, 0), (Point{85, 0}));
  frame(at({s.x + 4, s.y}, false, true));
  EXPECT_EQ(node(0, 0), (Point{88, 0}));
  frame(at({s.x + 4, s.y}, false, false, true));
  // A press and release without travel records nothing.
  undo_labels.clear();
  drag({88, 0}, {88, 0}, 3);
  EXPECT_TRUE(undo_labels.empty());
}

TEST_F(DragTest, SnappingShiftAndCtrl) {
  // Near the x-height (500) the top-left node of the stem snaps onto it.
  drag({80, 700}, {120, 503});
  EXPECT_EQ(node(0, 3), (Point{120, 500}));
  EXPECT_NE(status.find("snapped: "), std::string::npos) << status;
  EXPECT_FALSE(editor.snap_indicator);  // cleared at the release
  // With Ctrl nothing snaps and positions keep their tenths.
  ctrl = true;
  drag({120, 500}, {140.35, 503.26});
  EXPECT_NEAR(node(0, 3).y, 503.3, 1e-9);
  EXPECT_NEAR(node(0, 3).x, 140.3, 0.11);
  // Shift keeps the move on the horizontal.
  ctrl = false, shift = true;
  editor.node_selection.clear();
  drag({200, 0}, {300, 13});
  EXPECT_EQ(node(1, 0), (Point{300, 0}));
  EXPECT_EQ(steps("Move"), 3);
}

TEST_F(DragTest, OpenEndsJoinAndTouch) {
  Contour a, b;
  a.nodes = {{0, 0, NodeKind::Move}, {100, 0, NodeKind::Line}};
  b.nodes = {{107, 60, NodeKind::Move}, {200, 60, NodeKind::Line}};
  h().contours = {a, b};
  // The last node of a, dragged within 8 points of b's first node, lands on it.
  drag({100, 0}, {101, 55});
  EXPECT_EQ(node(0, 1), (Point{107, 60}));
  EXPECT_TRUE(editor.ends_touch_hint);
  EXPECT_NE(status.find("Two ends touch: Path › Join strokes (Ctrl+J)"), std::string::npos) << status;
  // With two nodes selected it does not.
  editor.ends_touch_hint = false;
  h().contours = {a, b};
  editor.node_selection = {{0, 0}, {0, 1}};
  drag({100, 0}, {101, 55});
  EXPECT_EQ(node(0, 1), (Point{101, 55}));
  // Ends 3 units apart give the hint at the release; 5 units do not.
  settings.snap = false;
  for (auto [gap, hint] : {std::pair{3.0, true}, std::pair{5.0, false}}) {
    editor.ends_touch_hint = false;
    h().contours = {a, b};
    editor.node_selection = {{1, 0}};
    drag({107, 60}, {100 + gap, 30});
    drag({100 + gap, 30}, {100 + gap, 0});
    EXPECT_EQ(editor.ends_touch_hint, hint) << gap;
  }
}

TEST_F(DragTest, ANodeDroppedOnItsNeighbourMerges) {
  drag({160, 0}, {80, 0});
  EXPECT_EQ(layer("H").contours[0].nodes.size(), 3u);
  EXPECT_TRUE(editor.node_selection.empty());
  EXPECT_EQ(status, "1\u00A0node merged with its neighbour");
  EXPECT_EQ(steps("Move"), 1);
  EXPECT_EQ(undo_labels.size(), 1u);
}

TEST_F(DragTest, PressesOnSegmentsAnchorsAndSelectedNodes) {
  // A segment: both its ends are selected and move together.
  drag({120, 0}, {120, -30});
  EXPECT_EQ(editor.node_selection, (NodeSelection{{0, 0}, {0, 1}}));
  EXPECT_EQ(node(0, 0), (Point{80, -30}));
  EXPECT_EQ(node(0, 1), (Point{160, -30}));
  // A press on a selected node keeps the selection; on another, it replaces it.
  click({80, -30});
  EXPECT_EQ(editor.node_selection.size(), 2u);
  click({200, 0});
  EXPECT_EQ(editor.node_selection, (NodeSelection{{1, 0}}));
  // Shift on a selected anchor keeps it selected.
  h().anchors = {{"top", 180, 760}};
  shift = true;
  click({180, 760});
  click({180, 760});
  EXPECT_EQ(editor.anchor_selection, (std::set<std::size_t>{0}));
  EXPECT_EQ(editor.node_selection.size(), 1u);
  // Alt on a straight segment bends it, one "Segment" step, no drag.
  shift = false, alt = true;
  Contour line;
  line.nodes = {{0, 300, NodeKind::Move}, {90, 300, NodeKind::Line}};
  h().contours.push_back(line);
  undo_labels.clear();
  click({45, 300});
  const auto& bent = layer("H").contours[2].nodes;
  ASSERT_EQ(bent.size(), 4u);
  EXPECT_EQ((Point{bent[1].x, bent[1].y}), (Point{30, 300}));
  EXPECT_EQ((Point{bent[2].x, bent[2].y}), (Point{60, 300}));
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Segment"});
}

TEST_F(DragTest, PressesInsideContours) {
  // A ring (outer and counter) and a press inside the ring, then inside the counter.
  h().contours = {rect_contour(0, 0, 240, 600), rect_contour(60, 100, 180, 500)};
  reverse_contour(h().contours[1]);
  click({30, 300});
  EXPECT_EQ(editor.node_selection.size(), 8u);
  click({120, 300});
  EXPECT_EQ(editor.node_selection.size(), 8u);  // all already selected: kept
  editor.node_selection.clear();
  click({120, 300});
  EXPECT_EQ(editor.node_selection, (NodeSelection{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
  // Shift inside a contour wholly selected deselects it.
  shift = true;
  click({120, 300});
  EXPECT_TRUE(editor.node_selection.empty());
  // Dragging inside moves the contour by the grabbed nearest node.
  shift = false;
  drag({90, 150}, {100, 150});
  EXPECT_EQ(node(1, 0).x, 70);
  EXPECT_EQ(steps("Move"), 1);
  // Outside every contour a press starts the rectangle.
  click({400, 300});
  EXPECT_TRUE(editor.node_selection.empty());
}

TEST_F(DragTest, TheSelectionRectangle) {
  // Drawn either way it takes the same nodes; the right and top edges are open.
  for (auto [a, b] : {std::pair{Point{60, -20}, Point{200, 720}}, std::pair{Point{200, 720}, Point{60, -20}}}) {
    editor.node_selection.clear();
    drag({a.x + 400, a.y}, {a.x + 400, a.y});  // clear, far from the glyph
    const ui::Point2 s = view.to_screen(a.x, a.y), e = view.to_screen(b.x, b.y);
    frame(at(s, false, false));
    frame(at(s, true, true));
    frame(at(e, false, true));
    frame(at(e, false, false, true));
    EXPECT_EQ(editor.node_selection, (NodeSelection{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
  }
  // A node exactly on the right edge stays out; on the left edge it is in.
  editor.node_selection.clear();
  const ui::Point2 s = view.to_screen(80, -20), e = view.to_screen(160, 720);
  frame(at(s, true, true));
  // While it is drawn the canvas shows it from the press to the pointer.
  const CanvasFrame f = frame(at(e, false, true));
  const ui::Palette pal = ui::palette_for_theme(Theme::Dark);
  GlyphMeshCache meshes;
  ui::CanvasPainter p(nullptr, {{0, 0}, {1000, 764}});
  paint_canvas({font, editor, settings, pal, lang, "m01", "", meshes, 1}, f, p);
  const auto& rec = p.record();
  const auto box = std::find_if(rec.begin(), rec.end(), [&](const auto& q) {
    return q.kind == ui::PaintPrimitive::Kind::FilledRect && q.colour == pal.accent_soft;
  });
  ASSERT_NE(box, rec.end());
  EXPECT_EQ(box->rect.min, (ui::Point2{s.x, e.y}));
  frame(at(e, false, false, true));
  EXPECT_EQ(editor.node_selection, (NodeSelection{{0, 0}, {0, 3}}));
}

TEST_F(DragTest, TheSelectionRectangleTakesOffCurvePointsToo) {
  // A curve beside the H: the rectangle around its two handles takes them
  // alone, its ends staying outside.
  Contour curve;
  curve.nodes = {{600, 100, NodeKind::Move}, {620, 300, NodeKind::Off}, {680, 300, NodeKind::Off},
                 {700, 100, NodeKind::Curve}};
  h().contours.push_back(curve);
  const std::size_t ci = h().contours.size() - 1;
  editor.node_selection.clear();
  const ui::Point2 s = view.to_screen(610, 250), e = view.to_screen(690, 350);
  frame(at(s, false, false));
  frame(at(s, true, true));
  frame(at(e, false, true));
  frame(at(e, false, false, true));
  EXPECT_EQ(editor.node_selection, (NodeSelection{{ci, 1}, {ci, 2}}));
}

TEST_F(DragTest, GuidesFollowTheirDirectionAndLeaveOnARuler) {
  h().guides = {{0, 300, 0, false}, {400, 400, 45, false}, {0, 200, 0, true}};
  settings.snap = false;
  drag({500, 300}, {560, 350});
  EXPECT_EQ(layer("H").guides[0].x, 0);
  EXPECT_EQ(layer("H").guides[0].y, 350);
  drag({400, 400}, {430, 380});
  EXPECT_EQ(layer("H").guides[1].x, 430);
  EXPECT_EQ(layer("H").guides[1].y, 380);
  EXPECT_EQ(steps("Move guide"), 2);
  // A click without movement records nothing.
  click({500, 350});
  EXPECT_EQ(steps("Move guide"), 2);
  // Alt on a locked guide only selects it; on an unlocked one it copies it, unlocked.
  alt = true;
  click({500, 200});
  EXPECT_EQ(layer("H").guides.size(), 3u);
  EXPECT_EQ(editor.guide_selection, (GuideRef{GuideKind::Glyph, 2}));
  click({500, 350});
  ASSERT_EQ(layer("H").guides.size(), 4u);
  EXPECT_FALSE(layer("H").guides[3].locked);
  // Dropped on the top ruler, a guide is removed within its one step.
  alt = false;
  undo_labels.clear();
  const ui::Point2 s = view.to_screen(500, 350);
  frame(at(s, true, true));
  frame(at({s.x, 8}, false, true));
  frame(at({s.x, 8}, false, false, true));
  EXPECT_EQ(layer("H").guides.size(), 3u);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Move guide"});
  EXPECT_EQ(status, "Guide removed");
}

TEST_F(DragTest, AnAlignedComponentLosesItsFlag) {
  Component comp = new_component_at("n", 300, 0);
  comp.aligned = true;
  h().contours.clear();
  h().components = {comp};
  click({400, 100});
  EXPECT_EQ(editor.component_selection, (std::set<std::size_t>{0}));
  EXPECT_TRUE(layer("H").components[0].aligned);  // no movement, no change
  drag({400, 100}, {420, 100});
  EXPECT_FALSE(layer("H").components[0].aligned);
  EXPECT_EQ(layer("H").components[0].xform.dx, 320);
  EXPECT_NE(status.find("Component unaligned"), std::string::npos);
  EXPECT_NE(status.find(": n"), std::string::npos);
}

TEST_F(DragTest, DoubleClicks) {
  CanvasInput twice = at(view.to_screen(80, 0), true, true);
  twice.double_clicked = true;
  frame(twice);
  frame(at(view.to_screen(80, 0), false, false, true));
  EXPECT_TRUE(layer("H").contours[0].nodes[0].smooth);
  EXPECT_EQ(steps("Smooth or corner"), 1);
  // On a component: its base glyph opens right after the active tab.
  Component comp = new_component_at("n", 300, 0);
  h().components = {comp};
  twice = at(view.to_screen(400, 100), true, true);
  twice.double_clicked = true;
  frame(twice);
  EXPECT_EQ(editor.tabs, (std::vector<std::string>{"H", "n"}));
  EXPECT_EQ(editor.active_tab, 1u);
  EXPECT_TRUE(editor.component_selection.empty());
}

TEST_F(DragTest, DoubleClicksOnGuidesHandlesAndComponents) {
  auto twice = [&](Point p) {
    CanvasInput in = at(view.to_screen(p.x, p.y), true, true);
    in.double_clicked = true;
    frame(in);
    frame(at(view.to_screen(p.x, p.y), false, false, true));
  };
  // A guide: selected, its editor open, nothing recorded; the next press closes the editor.
  h().guides = {{500, 300, 0, false}};
  twice({650, 300});
  EXPECT_EQ(editor.guide_editor, (GuideRef{GuideKind::Glyph, 0}));
  EXPECT_EQ(editor.guide_selection, editor.guide_editor);
  EXPECT_EQ(layer("H").guides[0], (Guide{500, 300, 0, false}));
  click({700, 600});
  EXPECT_FALSE(editor.guide_editor);
  // A handle has no smooth flag: no step.
  Contour curve;
  curve.closed = true;
  curve.nodes = {{400, 0, NodeKind::Curve}, {450, 0, NodeKind::Off}, {500, 50, NodeKind::Off}, {500, 100, NodeKind::Curve}};
  h().contours.push_back(curve);
  twice({450, 0});
  EXPECT_EQ(layer("H").contours[2], curve);
  EXPECT_TRUE(undo_labels.empty());
  // A component of the second glyph of the line opens its base after it,
  // with nothing selected and no drag left running.
  editor.tabs = {"n", "H", "o"};
  editor.active_tab = 1;
  h().components = {new_component_at("A", 600, 0)};
  view = frame({}).view;
  twice({700, 100});
  EXPECT_EQ(editor.tabs, (std::vector<std::string>{"n", "H", "A", "o"}));
  EXPECT_EQ(editor.active_tab, 2u);
  EXPECT_TRUE(editor.component_selection.empty() && editor.node_selection.empty());
  EXPECT_FALSE(editor.guide_selection);
  EXPECT_EQ(editor.drag_mode, DragMode::Idle);
  EXPECT_TRUE(undo_labels.empty());
}

TEST_F(DragTest, TheTextToolPutsTheCaretAtTheNearestGap) {
  editor.tool = Tool::Text;
  // H (250) then n (500): caret gaps at 0, 250 and 750 on the line.
  editor.tabs = {"H", "n"};
  struct Case {
    double x;
    std::size_t cursor, active;
  } cases[] = {{600, 2, 1}, {-50, 0, 0}, {500, 1, 0}, {501, 2, 1}};
  for (const Case& k : cases) {
    view = frame({}).view;
    const ui::Point2 p = view.line_to_screen(k.x, 300);
    frame(at(p, true, true));
    frame(at(p, false, false, true));
    EXPECT_EQ(editor.text_cursor, k.cursor) << k.x;
    EXPECT_EQ(editor.active_tab, k.active) << k.x;
  }
  EXPECT_TRUE(undo_labels.empty());
}

TEST_F(DragTest, DeleteRemovesTheSelectionInOneStep) {
  h().anchors = {{"a0", 0, 0}, {"a1", 0, 0}, {"a2", 0, 0}, {"a3", 0, 0}, {"a4", 0, 0}};
  h().components = {new_component_at("n", 0, 0), new_component_at("o", 0, 0)};
  editor.anchor_selection = {1, 3};
  editor.component_selection = {0};
  editor.node_selection = {{1, 0}};
  frame(key(CanvasKey::Delete));
  const Layer& l = layer("H");
  ASSERT_EQ(l.anchors.size(), 3u);
  EXPECT_EQ(l.anchors[0].name + l.anchors[1].name + l.anchors[2].name, "a0a2a4");
  ASSERT_EQ(l.components.size(), 1u);
  EXPECT_EQ(l.components[0].base, "o");
  EXPECT_EQ(l.contours.size(), 2u);
  EXPECT_EQ(l.contours[1].nodes.size(), 3u);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Delete"});
  EXPECT_TRUE(editor.anchor_selection.empty() && editor.node_selection.empty() && editor.component_selection.empty());
  EXPECT_EQ(editor.drag_mode, DragMode::Idle);
  // A selection that names nothing any more records nothing.
  const int t0 = touches;
  editor.anchor_selection = {9};
  frame(key(CanvasKey::Delete));
  EXPECT_EQ(undo_labels.size(), 1u);
  EXPECT_EQ(touches, t0);
  EXPECT_TRUE(editor.anchor_selection.empty());
}

TEST_F(DragTest, DeletingAComponentLeavesTheContoursAndTheNextDragStartsAfresh) {
  h().components = {new_component_at("n", 300, 0)};
  const std::vector<Contour> contours = layer("H").contours;
  click({400, 100});
  ASSERT_EQ(editor.component_selection, (std::set<std::size_t>{0}));
  frame(key(CanvasKey::Delete));
  EXPECT_TRUE(layer("H").components.empty());
  EXPECT_EQ(layer("H").contours, contours);
  EXPECT_EQ(editor.drag_mode, DragMode::Idle);
  drag({80, 0}, {90, 0});
  EXPECT_EQ(node(0, 0), (Point{90, 0}));
  EXPECT_EQ(editor.node_selection, (NodeSelection{{0, 0}}));
  EXPECT_EQ(undo_labels, (std::vector<std::string>{"Delete", "Move"}));
  // Without the edited layer nothing is recorded or touched; the selection still goes.
  edit_glyph(font, *glyph_index(font, "H")).layers.clear();
  const int t0 = touches;
  editor.node_selection = {{0, 0}};
  frame(key(CanvasKey::Delete));
  EXPECT_EQ(undo_labels.size(), 2u);
  EXPECT_EQ(touches, t0);
  EXPECT_TRUE(editor.node_selection.empty());
}

}  // namespace
}  // namespace quillora
