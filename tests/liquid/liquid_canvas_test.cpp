// The Liquid view's fitting and texts, and its pointer, wheel and keys.
#include <cmath>

#include "liquid_fixture.h"

namespace quillora {
namespace {

TEST(LiquidFit, BoxScaleAndOriginFollowTheMetrics) {
  struct Case {
    double w, h, advance, asc, desc;
    double s, box_w, box_h;
  };
  const Case cases[] = {
      {1200, 1070, 600, 800, -200, 1.0, 600, 1000},   // (1070 − 70) / 1000 below (1200 − 200) / 600
      {900, 2070, 0, 800, -200, 1.75, 400, 1000},     // advance 0: a 400-unit box, (900 − 200) / 400
      {1200, 170, 500, 50, 0, 1.0, 500, 100},         // height below 100 fitted as 100
      {210, 71, 500, 800, -200, 0.05, 500, 1000},     // a tiny area never below 0.05
      {20000, 20000, 500, 800, -200, 4.0, 500, 1000},  // a huge one never above 4
  };
  for (const Case& c : cases) {
    const LiquidFit f = liquid_fit(0, 0, c.w, c.h, c.advance, c.asc, c.desc);
    EXPECT_DOUBLE_EQ(f.s, c.s) << c.w << "×" << c.h;
    EXPECT_DOUBLE_EQ(f.box_w, c.box_w);
    EXPECT_DOUBLE_EQ(f.box_h, c.box_h);
    // The box from descender to ascender is centred in the rectangle.
    EXPECT_NEAR((f.sy(c.asc) + f.sy(c.desc)) / 2, c.h / 2, 1e-9);
    EXPECT_NEAR(f.ox + f.s * f.box_w / 2, c.w / 2, 1e-9);
    const Point back = f.to_font(f.sx(123), f.sy(-45));
    EXPECT_NEAR(back.x, 123, 1e-9);
    EXPECT_NEAR(back.y, -45, 1e-9);
  }
}

TEST_F(LiquidFixture, HeaderAndNote) {
  EXPECT_EQ(liquid_header_text(glyph(2), Lang::En), "c · 0 strokes · 0 nodes");
  set_strokes({line_stroke({{0, 0, 10}, {5, 5, 10}}), line_stroke({{0, 0, 10}})}, 1);
  EXPECT_EQ(liquid_header_text(glyph(1), Lang::Fr), "b · U+0062 · 2 traits · 3 nœuds");
  Glyph wide = new_glyph("x", 0x1F600);
  EXPECT_EQ(liquid_header_text(wide, Lang::En), "x · U+1F600 · 0 strokes · 0 nodes");
  const std::string m = font().masters[0].id;
  // Note: strokes and no drawing in the layer (empty layer or none).
  EXPECT_FALSE(liquid_note_due(glyph(0), m));  // no strokes
  EXPECT_TRUE(liquid_note_due(glyph(1), m));   // empty layer
  set_strokes({line_stroke({{0, 0, 10}})}, 2);
  EXPECT_TRUE(liquid_note_due(glyph(2), m));  // no layer
  set_strokes({line_stroke({{0, 0, 10}})}, 0);
  EXPECT_FALSE(liquid_note_due(glyph(0), m));
  Layer& b = edit_glyph(font(), 1).layers[m];
  b.components.push_back(Component{"a"});
  EXPECT_FALSE(liquid_note_due(glyph(1), m));  // components but no contours: no note
}

TEST_F(LiquidFixture, GlyphFollowsTheEditorTabAndOpensItsOwn) {
  doc(s()).editor.tabs = {"b"};
  doc(s()).editor.active_tab = 0;
  view().glyph.reset();
  view().selection = {{0, 0}};
  sync_liquid_glyph(s());
  EXPECT_EQ(view().glyph, 1u);
  EXPECT_TRUE(view().selection.empty());
  // The view chose another glyph: the editor opens it.
  view().glyph = 2;
  sync_liquid_glyph(s());
  EXPECT_EQ(doc(s()).editor.tabs.at(doc(s()).editor.active_tab), "c");
  EXPECT_EQ(view().synced_glyph, 2u);
  // Out of range: the tab's glyph again.
  view().glyph = 99;
  sync_liquid_glyph(s());
  EXPECT_EQ(view().glyph, 2u);
}

TEST_F(LiquidFixture, DrawDragLaysOneStrokeAtTheRecognisedPointWithOneStep) {
  const std::size_t before = undo_count();
  LiquidInput start = pointer_at(100, 100);
  start.press_origin = at(90, 100);
  start.drag_started = true;
  run(start);
  ASSERT_EQ(glyph().liquid.size(), 1u);
  EXPECT_EQ(glyph().liquid[0].nodes[0], (LiquidNode{100, 100, 60}));
  EXPECT_EQ(view().drawing_stroke, 0u);
  // Radius 60, mass 1, spacing 0.5: a node every 30 units.
  for (double x : {110.0, 129.0, 130.0, 150.0, 160.0}) {
    LiquidInput d = pointer_at(x, 100);
    d.dragging = true;
    run(d);
  }
  LiquidInput stop = pointer_at(160, 100);
  stop.drag_stopped = true;
  run(stop);
  ASSERT_EQ(glyph().liquid[0].nodes.size(), 3u);
  EXPECT_EQ(glyph().liquid[0].nodes[1].x, 130);
  EXPECT_EQ(glyph().liquid[0].nodes[2].x, 160);
  EXPECT_FALSE(view().drawing_stroke);
  EXPECT_EQ(undo_count(), before + 1);
  // The base was taken from the drawn layer at the first stroke.
  EXPECT_FALSE(glyph().liquid_base.empty());
}

TEST_F(LiquidFixture, DrawStepHoldsSpacingWithinItsRangeAndTwoScreenPoints) {
  struct Case {
    double spacing, radius, scale, step;
  };
  const Case cases[] = {
      {0.05, 60, 1, 6},      // counts as 0.1
      {2, 60, 1, 60},        // counts as 1
      {0.5, 2, 1, 2},        // 1 unit, but never closer than 2 points
      {0.5, 2, 0.5, 4},      // 2 points at scale 0.5 are 4 units
  };
  for (const Case& c : cases) {
    LiquidStyle st;
    st.spacing = c.spacing;
    st.radius = c.radius;
    font().liquid = st;
    set_strokes({line_stroke({{0, 0, c.radius}})});
    view().drawing_stroke = 0;
    LiquidFit fit = unit_fit();
    fit.s = c.scale;
    auto drag_to = [&](double x) {
      LiquidInput d;
      d.pointer = ui::Point2{float(fit.sx(x)), float(fit.sy(0))};
      d.over_canvas = true;
      d.dragging = true;
      liquid_canvas_interaction(s(), 0, fit, glyph().liquid, d);
    };
    drag_to(c.step * 0.99);
    EXPECT_EQ(glyph().liquid[0].nodes.size(), 1u) << c.spacing << " " << c.scale;
    drag_to(c.step * 1.01);
    EXPECT_EQ(glyph().liquid[0].nodes.size(), 2u) << c.spacing << " " << c.scale;
  }
}

TEST_F(LiquidFixture, ClickDropsANodeAndPenForceSetsItsRadiusUnderAutoOnly) {
  LiquidStyle st;
  st.radius = 50;
  st.pressure_min = 0.2;
  font().liquid = st;
  LiquidInput click = pointer_at(10, 20);
  click.clicked = true;
  click.touches.push_back({CanvasEvent::Kind::Touch, CanvasKey::A, {}, CanvasEvent::Phase::Start, 0.5f});
  run(click);
  ASSERT_EQ(glyph().liquid.size(), 1u);
  EXPECT_DOUBLE_EQ(glyph().liquid[0].nodes[0].r, 30);  // 0.6 × 50
  EXPECT_EQ(view().primary, (LiquidRef{0, 0}));
  // The force stays until the contact ends; a mouse alone gives the full radius.
  LiquidInput again = pointer_at(50, 20);
  again.clicked = true;
  run(again);
  EXPECT_DOUBLE_EQ(glyph().liquid[1].nodes[0].r, 30);
  LiquidInput lift = pointer_at(80, 20);
  lift.clicked = true;
  lift.touches.push_back({CanvasEvent::Kind::Touch, CanvasKey::A, {}, CanvasEvent::Phase::End, std::nullopt});
  run(lift);
  EXPECT_DOUBLE_EQ(glyph().liquid[2].nodes[0].r, 50);
  for (PressureSource source : {PressureSource::Speed, PressureSource::Fixed}) {
    s().settings.pressure = source;
    LiquidInput c = pointer_at(90, 20);
    c.clicked = true;
    c.touches.push_back({CanvasEvent::Kind::Touch, CanvasKey::A, {}, CanvasEvent::Phase::Move, 0.5f});
    run(c);
    EXPECT_DOUBLE_EQ(glyph().liquid.back().nodes[0].r, 50);
  }
}

TEST_F(LiquidFixture, AltWheelChangesTheTargetsWithinBoundsAsOneStepPerGesture) {
  // Nodes (0, 0) r 20, (100, 0) r 20, (300, 0) r 390.
  auto reset = [&] {
    set_strokes({line_stroke({{0, 0, 20}, {100, 0, 20}}), line_stroke({{300, 0, 390}})});
    view().selection.clear();
    view().primary.reset();
  };
  auto wheel = [&](double x, float d) {
    LiquidInput in = pointer_at(x, 0);
    in.alt = true;
    in.scroll_y = d;
    run(in);
  };
  const double up = std::pow(1.1, 1.0);
  // Over a node that is not selected: that node alone, and it becomes the selection.
  reset();
  view().selection = {{0, 0}};
  wheel(100, 40);
  EXPECT_NEAR(glyph().liquid[0].nodes[1].r, 20 * up, 1e-9);
  EXPECT_DOUBLE_EQ(glyph().liquid[0].nodes[0].r, 20);
  EXPECT_EQ(view().selection, (std::set<LiquidRef>{{0, 1}}));
  // Over a selected node: every acted-on node.
  reset();
  view().selection = {{0, 0}, {1, 0}};
  wheel(0, 40);
  EXPECT_NEAR(glyph().liquid[0].nodes[0].r, 20 * up, 1e-9);
  EXPECT_DOUBLE_EQ(glyph().liquid[1].nodes[0].r, 400);  // held to 400
  // In empty space with a primary node only: that node.
  reset();
  view().primary = LiquidRef{0, 1};
  wheel(-500, -400);
  EXPECT_DOUBLE_EQ(glyph().liquid[0].nodes[1].r, 20 * std::pow(1.1, -10));
  wheel(-500, -4000);
  EXPECT_DOUBLE_EQ(glyph().liquid[0].nodes[1].r, 2);  // held to 2
  // Without Alt, or off the canvas, nothing.
  reset();
  LiquidInput plain = pointer_at(0, 0);
  plain.scroll_y = 40;
  run(plain);
  LiquidInput off = pointer_at(0, 0);
  off.alt = true;
  off.over_canvas = false;
  off.scroll_y = 40;
  run(off);
  EXPECT_DOUBLE_EQ(glyph().liquid[0].nodes[0].r, 20);
  // One step for a gesture of many frames; the next gesture after a still frame is another.
  reset();
  run(pointer_at(0, 0));
  const std::size_t before = undo_count();
  for (int i = 0; i < 5; ++i) wheel(0, 40);
  EXPECT_EQ(undo_count(), before + 1);
  run(pointer_at(0, 0));
  wheel(0, 40);
  EXPECT_EQ(undo_count(), before + 2);
}

TEST_F(LiquidFixture, MoveToolMarqueeClicksAndDoubleClicks) {
  view().tool = LiquidTool::Move;
  set_strokes({line_stroke({{0, 0, 5}, {100, 0, 5}, {200, 0, 5}}), line_stroke({{0, 300, 5}})});
  auto marquee = [&](Point a, Point b, bool shift_at_release) {
    LiquidInput start = pointer_at(a.x + 1, a.y + 1);
    start.press_origin = at(a.x, a.y);
    start.drag_started = true;
    run(start);
    EXPECT_TRUE(view().marquee);
    LiquidInput move = pointer_at(b.x, b.y);
    move.dragging = true;
    run(move);
    LiquidInput stop = pointer_at(b.x, b.y);
    stop.drag_stopped = true;
    stop.shift = shift_at_release;
    run(stop);
    EXPECT_FALSE(view().marquee);
  };
  // The edges count, the start is where the button went down.
  marquee({-50, -50}, {100, 50}, false);
  EXPECT_EQ(view().selection, (std::set<LiquidRef>{{0, 0}, {0, 1}}));
  EXPECT_EQ(view().primary, (LiquidRef{0, 1}));
  // Begun without Shift the selection empties at once; Shift at release adds to it.
  marquee({150, -50}, {250, 400}, true);
  EXPECT_EQ(view().selection, (std::set<LiquidRef>{{0, 2}}));
  // Shift+click on a selected node removes it; primary moves to the greatest left.
  view().selection = {{0, 0}, {0, 2}};
  LiquidInput sc = pointer_at(200, 0);
  sc.clicked = true;
  sc.shift = true;
  run(sc);
  EXPECT_EQ(view().selection, (std::set<LiquidRef>{{0, 0}}));
  EXPECT_EQ(view().primary, (LiquidRef{0, 0}));
  sc.pointer = at(0, 0);
  run(sc);
  EXPECT_TRUE(view().selection.empty());
  EXPECT_FALSE(view().primary);
  // A double click takes the whole stroke and skips the click.
  LiquidInput dc = pointer_at(100, 0);
  dc.clicked = dc.double_clicked = true;
  run(dc);
  EXPECT_EQ(view().selection, (std::set<LiquidRef>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(view().primary, (LiquidRef{0, 2}));
  // A click in empty space empties the selection; with Shift it keeps it.
  LiquidInput empty_shift = pointer_at(500, 500);
  empty_shift.clicked = true;
  empty_shift.shift = true;
  run(empty_shift);
  EXPECT_EQ(view().selection.size(), 3u);
  LiquidInput empty = pointer_at(500, 500);
  empty.clicked = true;
  run(empty);
  EXPECT_TRUE(view().selection.empty());
}

TEST_F(LiquidFixture, MoveDragMovesTheActedOnNodesAsOneStep) {
  view().tool = LiquidTool::Move;
  set_strokes({line_stroke({{0, 0, 5}, {100, 0, 5}, {200, 0, 5}})});
  view().selection = {{0, 0}, {0, 1}};
  const std::size_t before = undo_count();
  LiquidInput start = pointer_at(101, 0);  // recognised on node 1, which is selected
  start.press_origin = at(300, 300);
  start.drag_started = true;
  run(start);
  EXPECT_EQ(view().node_drag, (LiquidRef{0, 1}));
  for (double x : {111.0, 121.0}) {
    LiquidInput d = pointer_at(x, 5);
    d.dragging = true;
    run(d);
  }
  LiquidInput stop = pointer_at(121, 5);
  stop.drag_stopped = true;
  run(stop);
  EXPECT_EQ(glyph().liquid[0].nodes[0], (LiquidNode{20, 5, 5}));
  EXPECT_EQ(glyph().liquid[0].nodes[1], (LiquidNode{120, 5, 5}));
  EXPECT_EQ(glyph().liquid[0].nodes[2], (LiquidNode{200, 0, 5}));
  EXPECT_EQ(undo_count(), before + 1);
  EXPECT_FALSE(view().node_drag);
}

TEST_F(LiquidFixture, KeysActOnlyOverTheCanvasWithoutFocus) {
  set_strokes({line_stroke({{0, 0, 5}, {100, 0, 5}})});
  view().primary = LiquidRef{0, 1};
  LiquidInput off = pointer_at(0, 0);
  off.over_canvas = false;
  off.keys = {CanvasKey::Right, CanvasKey::V};
  run(off);
  LiquidInput focused = pointer_at(0, 0);
  focused.keyboard_free = false;
  focused.keys = {CanvasKey::Right};
  run(focused);
  EXPECT_EQ(glyph().liquid[0].nodes[1].x, 100);
  EXPECT_EQ(view().tool, LiquidTool::Draw);
  // V and D in one frame: Move. Shift+Right+Up: (+10, +10).
  LiquidInput keys = pointer_at(500, 500);
  keys.shift = true;
  keys.keys = {CanvasKey::Right, CanvasKey::Left, CanvasKey::Up, CanvasKey::D, CanvasKey::V};
  const std::size_t before = undo_count();
  run(keys);
  EXPECT_EQ(glyph().liquid[0].nodes[1], (LiquidNode{90, 10, 5}));  // Left wins over Right
  EXPECT_EQ(view().tool, LiquidTool::Move);
  EXPECT_EQ(undo_count(), before + 1);
  // A without the command modifier does nothing; with it, everything.
  LiquidInput a = pointer_at(500, 500);
  a.keys = {CanvasKey::A};
  run(a);
  EXPECT_EQ(view().selection.size(), 0u);
  a.command = true;
  run(a);
  EXPECT_EQ(view().selection.size(), 2u);
  EXPECT_EQ(view().primary, (LiquidRef{0, 1}));
  LiquidInput del = pointer_at(500, 500);
  del.keys = {CanvasKey::Backspace};
  run(del);
  EXPECT_TRUE(glyph().liquid.empty());
}

}  // namespace
}  // namespace quillora
