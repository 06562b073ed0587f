// The canvas tools beyond Select: the selection box's handles and rotation
// zone, Rotate and Scale, the shape tools and the shape builder, the Knife,
// the Eraser, the measuring line, the Lasso, the Brush and its pressure, the
// Pencil, the Smooth tool and the Pen's handle pull and the Spiro clicks, each
// gesture with at most one undo step.
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "app/edit/canvas_tools.h"
#include "canvas_fixture.h"
#include "core/outline/edit_point.h"
#include "core/seam/seams.h"

namespace quillora {
namespace {

struct ToolTest : DragTest {
  // A gesture that leaves the layer alone records nothing and touches nothing.
  void expect_no_change(const Layer& before, int touches_before) {
    EXPECT_EQ(layer("H"), before);
    EXPECT_TRUE(undo_labels.empty());
    EXPECT_EQ(touches, touches_before);
  }
  // A click of the tool at p that must leave everything as it was.
  void click_changes_nothing(Tool tool, Point p) {
    editor.tool = tool;
    const Layer before = layer("H");
    const int t0 = touches;
    click(p);
    expect_no_change(before, t0);
  }
  Rect bounds(std::size_t contour) {
    NodeSelection all;
    for (std::size_t n = 0; n < layer("H").contours[contour].nodes.size(); ++n) all.insert({contour, n});
    return *selection_bounds(layer("H"), all);
  }
  static Point polar(Point c, double r, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
  void select_stem() { editor.node_selection = {{0, 0}, {0, 1}, {0, 2}, {0, 3}}; }
};

TEST_F(ToolTest, BoxHandlesScaleAboutTheOppositeHandleAndMirror) {
  // The stem (80, 0)–(160, 700); the box stands 6 points outside it. Handle 3
  // (right middle) changes widths only, dragged across the fixed side it mirrors.
  struct Case {
    double to_x, to_y;
    Rect want;
  } cases[] = {
      {240, 400, {80, 0, 240, 700}},
      {40, 350, {40, 0, 80, 700}},
  };
  for (const Case& k : cases) {
    h().contours[0] = rect_contour(80, 0, 160, 700);
    select_stem();
    undo_labels.clear();
    const ui::Point2 handle = view.to_screen(160, 350);
    screen_drag({handle.x + 6, handle.y}, view.to_screen(k.to_x, k.to_y));
    EXPECT_EQ(bounds(0), k.want) << k.to_x;
    EXPECT_EQ(layer("H").contours[1], rect_contour(200, 0, 280, 700));
    EXPECT_EQ(undo_labels, std::vector<std::string>{"Scale"});
  }
  // Past the fixed side's own line a handle keeps 2 % of the size, mirrored or not.
  h().contours[0] = rect_contour(80, 0, 160, 700);
  select_stem();
  const ui::Point2 top = view.to_screen(120, 700);
  screen_drag({top.x, top.y - 6}, view.to_screen(120, 1));
  EXPECT_EQ(bounds(0), (Rect{80, 0, 160, 14}));
  EXPECT_EQ(status, "Scaled 100.0% × 2.0%");
  // With Alt a corner scales about the centre of the box.
  h().contours[0] = rect_contour(80, 0, 160, 700);
  select_stem();
  alt = true;
  const ui::Point2 corner = view.to_screen(160, 700);
  screen_drag({corner.x + 6, corner.y - 6}, view.to_screen(200, 1050));
  EXPECT_EQ(bounds(0), (Rect{40, -350, 200, 1050}));
}

TEST_F(ToolTest, TheBoxRotationZoneTurnsTheSelectionAboutItsCentre) {
  select_stem();
  // 14 points out from the top-left corner of the box: the rotation zone.
  const ui::Point2 corner = view.to_screen(80, 700);
  const ui::Point2 s{corner.x - 16, corner.y - 16};
  const Point pivot{120, 350};
  const Point from = view.to_glyph(s);
  const double start = std::atan2(from.y - pivot.y, from.x - pivot.x) * 180 / std::numbers::pi;
  shift = true;
  screen_drag(s, view.to_screen(polar(pivot, 300, start + 88).x, polar(pivot, 300, start + 88).y), 30);
  EXPECT_EQ(editor.transform_angle, 90);
  EXPECT_EQ(bounds(0), (Rect{-230, 310, 470, 390}));
  EXPECT_EQ(layer("H").contours[1], rect_contour(200, 0, 280, 700));
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Rotate"});
  EXPECT_EQ(status, "Rotated +90.0°");
}

TEST_F(ToolTest, RotateToolSnapsToFifteenDegreesWithShift) {
  editor.tool = Tool::Rotate;
  // Nothing selected: the whole H turns about its outline's centre (180, 350).
  const Point pivot{180, 350};
  for (auto [turn, want] : {std::pair{22.0, 15.0}, std::pair{23.0, 30.0}, std::pair{-22.0, -15.0}}) {
    const Layer before = layer("H");
    shift = true;
    const Point s = polar(pivot, 100, 0), e = polar(pivot, 100, turn);
    drag(s, e);
    EXPECT_DOUBLE_EQ(editor.transform_angle, want) << turn;
    EXPECT_EQ(status, fmt::format("Rotated {}{:.1f}°", want > 0 ? "+" : "-", std::fabs(want)));
    h() = before;
  }
}

TEST_F(ToolTest, ALongRotationIsOneStepAndOneTransformOfThePress) {
  editor.tool = Tool::Rotate;
  const Layer before = layer("H");
  const Point pivot{180, 350};
  const ui::Point2 s = view.to_screen(280, 350);
  frame(at(s, false, false));
  frame(at(s, true, true));
  for (int i = 1; i <= 30; ++i) {
    const Point p = polar(pivot, 100 + i, 2.7 * i);
    frame(at(view.to_screen(p.x, p.y), false, true));
  }
  const Point last = polar(pivot, 130, 81);
  frame(at(view.to_screen(last.x, last.y), false, false, true));
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Rotate"});
  const double a = editor.transform_angle * std::numbers::pi / 180;
  const double cs = std::cos(a), sn = std::sin(a);
  const Affine t{cs, sn, -sn, cs, pivot.x - cs * pivot.x + sn * pivot.y, pivot.y - sn * pivot.x - cs * pivot.y};
  Layer want = before;
  transform_selection(want, {}, t);
  for (Contour& ct : want.contours)
    for (Node& n : ct.nodes) n.x = std::round(n.x), n.y = std::round(n.y);
  EXPECT_EQ(layer("H"), want);
  // A click that turns nothing records nothing and says nothing.
  undo_labels.clear();
  status.clear();
  const Layer now = layer("H");
  const int t0 = touches;
  click({300, 300});
  expect_no_change(now, t0);
  EXPECT_EQ(status, "");
}

TEST_F(ToolTest, ScaleToolStopsAtTwoPercent) {
  editor.tool = Tool::Scale;
  // With Alt each axis on its own: across the pivot (180, 350) x stops at 2 %.
  alt = true;
  drag({280, 450}, {100, 450});
  EXPECT_DOUBLE_EQ(editor.transform_scale.x, 0.02);
  EXPECT_DOUBLE_EQ(editor.transform_scale.y, 1);
  EXPECT_EQ(layer("H").contours[0].nodes[0].x, 178);
  EXPECT_EQ(layer("H").contours[1].nodes[1].x, 182);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Scale"});
  // Uniformly, French message with no-break spaces before the percent signs.
  alt = false;
  lang = Lang::Fr;
  drag({180, 550}, {180, 650});
  EXPECT_EQ(status, "Échelle 150,0\u00A0% × 150,0\u00A0%");
  EXPECT_EQ(undo_labels.back(), "Mettre à l’échelle");
}

TEST_F(ToolTest, RectAndEllipseDragOut) {
  editor.tool = Tool::Rect;
  const Layer before = layer("H");
  const int t0 = touches;
  drag({100, 100}, {300, 100});
  expect_no_change(before, t0);
  drag({100, 100}, {300, 101});
  ASSERT_EQ(layer("H").contours.size(), 3u);
  EXPECT_EQ(bounds(2), (Rect{100, 100, 300, 101}));
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Rectangle"});
  EXPECT_EQ(editor.node_selection, (NodeSelection{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
  // Shift makes a square on the diagonal towards the pointer.
  shift = true;
  drag({0, 0}, {50, -20});
  EXPECT_EQ(bounds(3), (Rect{0, -50, 50, 0}));
  shift = false;
  editor.tool = Tool::Ellipse;
  drag({400, 0}, {600, 100});
  ASSERT_EQ(layer("H").contours.size(), 5u);
  EXPECT_EQ(layer("H").contours[4].nodes.size(), 12u);
  EXPECT_EQ(bounds(4), (Rect{400, 0, 600, 100}));
  EXPECT_EQ(undo_labels.back(), "Ellipse");
  EXPECT_EQ(editor.node_selection.size(), 12u);
}

TEST_F(ToolTest, PolygonNeedsTwoUnits) {
  editor.tool = Tool::Polygon;
  ctrl = true;  // tenths, so that 1.5 stays 1.5
  const Layer before = layer("H");
  const int t0 = touches;
  drag({400, 400}, {400, 401.5});
  expect_no_change(before, t0);
  ctrl = false;
  editor.polygon_sides = 4;
  drag({400, 400}, {400, 500});
  ASSERT_EQ(layer("H").contours.size(), 3u);
  const auto& nodes = layer("H").contours[2].nodes;
  ASSERT_EQ(nodes.size(), 4u);
  // Pulled straight up, the first corner stands above the centre.
  EXPECT_EQ((Point{nodes[0].x, nodes[0].y}), (Point{400, 500}));
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Polygon"});
}

TEST_F(ToolTest, KnifeCutsLongerThanOneUnit) {
  editor.tool = Tool::Knife;
  h().contours.push_back(rect_contour(0.2, 0, 0.8, 100));
  const Layer before = layer("H");
  const int t0 = touches;
  drag({0, 50}, {1, 50});
  expect_no_change(before, t0);
  drag({-0.005, 50}, {1.005, 50});
  EXPECT_EQ(layer("H").contours.size(), 4u);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Knife"});
  EXPECT_EQ(status, "1\u00A0contour cut");
  // Both stems in one line: one step, the plural.
  undo_labels.clear();
  drag({0, 350}, {400, 350});
  EXPECT_EQ(layer("H").contours.size(), 6u);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Knife"});
  EXPECT_EQ(status, "2\u00A0contours cut");
  EXPECT_FALSE(editor.line_active);
  // A line through nothing: no step, the count 0.
  undo_labels.clear();
  const Layer cut = layer("H");
  const int t1 = touches;
  for (auto [l, want] : {std::pair{Lang::En, "0\u00A0contours cut"}, std::pair{Lang::Fr, "0\u00A0contour coupé"}}) {
    lang = l;
    drag({400, 600}, {600, 600});
    EXPECT_EQ(status, want);
  }
  expect_no_change(cut, t1);
}

TEST_F(ToolTest, MeasuringLineStaysUntilTheNextPress) {
  editor.tool = Tool::Measure;
  const Layer before = layer("H");
  const int t0 = touches;
  drag({0, 0}, {100, 0});
  EXPECT_TRUE(editor.line_active);
  EXPECT_EQ(editor.line_start, (Point{0, 0}));
  EXPECT_EQ(editor.line_end, (Point{100, 0}));
  editor.tool = Tool::Knife;
  const ui::Point2 s = view.to_screen(300, 300);
  frame(at(s, true, true));
  EXPECT_EQ(editor.line_start, (Point{300, 300}));
  frame(at(s, false, false, true));
  expect_no_change(before, t0);
}

TEST_F(ToolTest, EraserRecordsOnlyWhenItRemovesInk) {
  editor.tool = Tool::Eraser;
  editor.eraser_radius = 10;
  const Layer before = layer("H");
  const int t0 = touches;
  drag({400, 300}, {500, 300});
  expect_no_change(before, t0);
  // Points closer than half a screen point (one unit here) to the last are dropped.
  const ui::Point2 s = view.to_screen(120, 300);
  frame(at(s, true, true));
  frame(at({s.x + 0.4f, s.y}, false, true));
  EXPECT_EQ(editor.stroke_points.size(), 1u);
  frame(at({s.x + 0.6f, s.y}, false, true));
  EXPECT_EQ(editor.stroke_points.size(), 2u);
  frame(at({s.x + 0.6f, s.y}, false, false, true));
  EXPECT_NE(layer("H"), before);
  EXPECT_TRUE(editor.stroke_points.empty());
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Eraser"});
}

TEST_F(ToolTest, ShapeBuilderMergesOverlapsOnly) {
  click_changes_nothing(Tool::ShapeBuilder, {120, 300});
  EXPECT_EQ(status, "Click where closed contours overlap (Alt: area to remove).");
  h().contours.push_back(rect_contour(100, 300, 240, 400));
  click({120, 350});
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Shape builder"});
  EXPECT_EQ(status, "Contours merged.");
  EXPECT_LT(layer("H").contours.size(), 3u);
}

TEST_F(ToolTest, TheLassoSelectsByTheEvenOddRule) {
  editor.tool = Tool::Lasso;
  // A square path round the stem's lower-left node (80, 0), screen points.
  auto lasso = [&](int turns) {
    std::vector<Point> path;
    for (int t = 0; t < turns; ++t)
      for (Point q : {Point{60, -20}, Point{100, -20}, Point{100, 20}, Point{60, 20}}) path.push_back(q);
    const ui::Point2 s = view.to_screen(path[0].x, path[0].y);
    frame(at(s, true, true));
    for (std::size_t i = 1; i < path.size(); ++i) frame(at(view.to_screen(path[i].x, path[i].y), false, true));
    frame(at(view.to_screen(path.back().x, path.back().y), false, false, true));
    EXPECT_TRUE(editor.stroke_points.empty());
  };
  editor.node_selection = {{1, 0}};
  lasso(1);
  EXPECT_EQ(editor.node_selection, (NodeSelection{{0, 0}}));
  // With Shift the earlier selection stays.
  editor.node_selection = {{1, 0}};
  shift = true;
  lasso(1);
  EXPECT_EQ(editor.node_selection, (NodeSelection{{0, 0}, {1, 0}}));
  // Round the node twice, it lies outside by the even-odd rule.
  shift = false;
  lasso(2);
  EXPECT_TRUE(editor.node_selection.empty());
  EXPECT_TRUE(undo_labels.empty());
}

TEST_F(ToolTest, BrushStrokesInkOnceAndDabsRecordNothing) {
  const Layer before = layer("H");
  // Press and release in place: one sample, nothing inked.
  click_changes_nothing(Tool::Brush, {450, 300});
  EXPECT_TRUE(editor.brush_samples.empty());
  // A stroke right of the stems: new outlines after the H's two, one step.
  editor.node_selection = {{0, 0}};
  drag({400, 100}, {560, 420}, 20);
  ASSERT_GT(layer("H").contours.size(), 2u);
  for (std::size_t ci = 2; ci < layer("H").contours.size(); ++ci) EXPECT_TRUE(layer("H").contours[ci].closed);
  EXPECT_EQ(layer("H").contours[0], before.contours[0]);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Brush"});
  EXPECT_TRUE(editor.node_selection.empty());
  EXPECT_TRUE(editor.brush_samples.empty());
  // Across a stem with merging on, the stroke and the stem become one outline.
  h() = before;
  undo_labels.clear();
  lang = Lang::Fr;
  drag({-100, 350}, {120, 350}, 20);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Pinceau"});
  ASSERT_EQ(layer("H").contours.size(), 2u);
  EXPECT_NE(layer("H").contours[0], before.contours[0]);
  EXPECT_EQ(layer("H").contours[1], before.contours[1]);
}

TEST_F(ToolTest, BrushStrokeFinishesWhenTheButtonWentUpUnseen) {
  editor.tool = Tool::Brush;
  const ui::Point2 s = view.to_screen(400, 100), e = view.to_screen(560, 400);
  frame(at(s, true, true));
  for (int i = 1; i <= 10; ++i) frame(at({s.x + (e.x - s.x) * float(i) / 10, s.y + (e.y - s.y) * float(i) / 10}, false, true));
  EXPECT_EQ(editor.brush_samples.size(), 11u);
  // The release happened outside the canvas: the next frame finds the button up.
  CanvasInput up;
  frame(up);
  EXPECT_EQ(editor.drag_mode, DragMode::Idle);
  EXPECT_GT(layer("H").contours.size(), 2u);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Brush"});
}

TEST_F(ToolTest, SkeletonStrokesShareTheLayerBrushOrCarryTheirOwn) {
  editor.tool = Tool::Brush;
  settings.brush_skeleton = true;
  h().contours.clear();
  // The second stroke is drawn with the same brush, with another width, or
  // with only another name and smoothing (which do not count).
  struct Case {
    const char* what;
    void (*change)(Brush&);
    bool own;
  } cases[] = {
      {"same", [](Brush&) {}, false},
      {"wider", [](Brush& b) { b.max += 40; }, true},
      {"renamed", [](Brush& b) { b.name = "Autre", b.smoothing = 0.2; }, false},
  };
  for (const Case& k : cases) {
    h().contours.clear();
    h().ink.reset();
    settings.brush = Brush{};
    undo_labels.clear();
    drag({400, 100}, {400, 400}, 12);
    k.change(settings.brush);
    drag({600, 100}, {600, 400}, 12);
    const Layer& l = layer("H");
    ASSERT_EQ(l.contours.size(), 2u) << k.what;
    EXPECT_FALSE(l.contours[0].closed || l.contours[1].closed) << k.what;
    EXPECT_EQ(l.ink, Brush{}) << k.what;
    EXPECT_FALSE(l.contours[0].ink) << k.what;
    EXPECT_EQ(l.contours[1].ink.has_value(), k.own) << k.what;
    if (k.own) { EXPECT_EQ(*l.contours[1].ink, settings.brush); }
    EXPECT_EQ(undo_labels, (std::vector<std::string>{"Brush", "Brush"})) << k.what;
  }
}

TEST_F(ToolTest, BrushEndsLandOnOpenEndsWithinEightPoints) {
  editor.tool = Tool::Brush;
  settings.brush_skeleton = true;
  Contour stroke;
  stroke.nodes = {{400, 100, NodeKind::Move}, {400, 300, NodeKind::Line}};
  h().contours = {stroke};
  h().ink = Brush{};
  // 5 screen points (10 units) from the stroke's end: the new stroke starts
  // exactly there, and the release hints at joining the two.
  drag({410, 300}, {600, 500}, 12);
  const Layer& l = layer("H");
  ASSERT_EQ(l.contours.size(), 2u);
  EXPECT_EQ((Point{l.contours[1].nodes.front().x, l.contours[1].nodes.front().y}), (Point{400, 300}));
  EXPECT_TRUE(editor.ends_touch_hint);
  EXPECT_EQ(status, "Two ends touch: Path › Join strokes (Ctrl+J)");
  // 9 points away it starts where it was drawn.
  h().contours = {stroke};
  drag({418, 300}, {600, 500}, 12);
  EXPECT_NE((Point{layer("H").contours[1].nodes.front().x, layer("H").contours[1].nodes.front().y}),
            (Point{400, 300}));
}

TEST_F(ToolTest, BrushSamplesAreHalfAPointApartAndTakeThePenAngle) {
  editor.tool = Tool::Brush;
  settings.brush.nib = Nib::Broad;
  settings.nib_source = NibSource::Tilt;
  editor.pen_angle = 30;
  const ui::Point2 s = view.to_screen(400, 100);
  frame(at(s, true, true));
  frame(at({s.x + 0.4f, s.y}, false, true));
  ASSERT_EQ(editor.brush_samples.size(), 1u);
  frame(at({s.x + 0.6f, s.y}, false, true));
  ASSERT_EQ(editor.brush_samples.size(), 2u);
  EXPECT_FALSE(editor.brush_samples[0].angle);
  EXPECT_EQ(editor.brush_samples[1].angle, 30.0);
  // With the brush's own angle the samples carry none.
  settings.nib_source = NibSource::Fixed;
  frame(at({s.x + 2, s.y}, false, true));
  EXPECT_FALSE(editor.brush_samples.back().angle);
  frame(at({s.x + 2, s.y}, false, false, true));
}

TEST_F(ToolTest, StrokePressureFollowsItsSource) {
  // 20 points in a frame of 1/60 s is 1 200 points per second: the target is
  // 0.25, reached by 0.3 of the way each point (dt is a 32-bit float).
  CanvasInput in;
  in.dt = 1.0f / 60;
  auto step = [&](float x) {
    in.pointer = ui::Point2{x, 0};
    CanvasContext c = ctx();
    return stroke_pressure(c, in);
  };
  editor.last_pointer = ui::Point2{0, 0};
  EXPECT_NEAR(step(20), 1 + (0.25 - 1) * 0.3, 1e-6);
  EXPECT_EQ(editor.pressure_label, "speed");
  EXPECT_NEAR(step(20), 0.775 + (1 - 0.775) * 0.3, 1e-6);  // standing still: back towards 1
  // Beyond 1 408 points per second the target stays at 0.12.
  editor.speed_pressure = 0.12;
  EXPECT_NEAR(step(1020), 0.12, 1e-12);
  // A tablet's force wins under Auto until its contact ends; Fixed is full.
  in.events = {{CanvasEvent::Kind::Touch, CanvasKey::A, {}, CanvasEvent::Phase::Move, 0.4f}};
  EXPECT_FLOAT_EQ(float(step(1020)), 0.4f);
  EXPECT_EQ(editor.pressure_label, "tablet");
  in.events = {{CanvasEvent::Kind::Touch, CanvasKey::A, {}, CanvasEvent::Phase::End, 0.4f}};
  EXPECT_LT(step(2020), 0.4);
  EXPECT_EQ(editor.pressure_label, "speed");
  settings.pressure = PressureSource::Fixed;
  lang = Lang::Fr;
  EXPECT_EQ(step(3000), 1);
  EXPECT_EQ(editor.pressure_label, "pleine");
}

TEST_F(ToolTest, PencilLoopsCloseFromEightPoints) {
  editor.tool = Tool::Pencil;
  // At half a point per unit the tolerance is 5 units and a loop closes
  // within 30 units; both loops end 10 units from their start.
  for (auto [points, closed] : {std::pair{8, true}, std::pair{7, false}}) {
    h().contours.clear();
    undo_labels.clear();
    const Point c{400, 300};
    const double last = 360 - 2 * std::asin(10.0 / 200) * 180 / std::numbers::pi;
    std::vector<ui::Point2> screen;
    for (int i = 0; i < points; ++i) {
      const Point q = polar(c, 100, last * i / (points - 1));
      screen.push_back(view.to_screen(q.x, q.y));
    }
    frame(at(screen[0], true, true));
    for (int i = 1; i < points; ++i) frame(at(screen[i], false, true));
    frame(at(screen.back(), false, false, true));
    ASSERT_EQ(layer("H").contours.size(), 1u) << points;
    EXPECT_EQ(layer("H").contours[0].closed, closed) << points;
    EXPECT_EQ(undo_labels, std::vector<std::string>{"Pencil"});
    for (const NodeRef& r : editor.node_selection) EXPECT_TRUE(is_on_curve(layer("H").contours[0].nodes[r.node].kind));
    EXPECT_FALSE(editor.node_selection.empty());
  }
}

TEST_F(ToolTest, SmoothingKeepsToTheSelectedContours) {
  editor.tool = Tool::Smooth;
  // Two wobbly rings; the stroke follows both, only the selected one changes.
  auto ring = [&](Point c) {
    Contour ct;
    ct.closed = true;
    for (int i = 0; i < 24; ++i) {
      const Point q = polar(c, i % 2 ? 100 : 112, 15.0 * i);
      ct.nodes.push_back({std::round(q.x), std::round(q.y), NodeKind::Line});
    }
    return ct;
  };
  h().contours = {ring({200, 300}), ring({200, 600})};
  const Layer before = layer("H");
  editor.node_selection = {{0, 0}};
  const ui::Point2 s = view.to_screen(90, 300), e = view.to_screen(90, 600);
  screen_drag(s, e, 40);
  EXPECT_NE(layer("H").contours[0], before.contours[0]);
  EXPECT_EQ(layer("H").contours[1], before.contours[1]);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Smooth"});
  EXPECT_EQ(status, "1 path smoothed");
  EXPECT_TRUE(editor.node_selection.empty());
  // Far from every contour: no step, no message.
  status.clear();
  const Layer now = layer("H");
  const int t0 = touches;
  undo_labels.clear();
  drag({600, 0}, {700, 100});
  expect_no_change(now, t0);
  EXPECT_EQ(status, "");
}

TEST_F(ToolTest, PullingFromACornerBendsOnlyTheSegmentThatReachedIt) {
  editor.tool = Tool::Pen;
  h().contours.clear();
  click({400, 0});
  click({500, 0});
  drag({500, 100}, {550, 100});
  const auto& nodes = layer("H").contours.at(0).nodes;
  ASSERT_EQ(nodes.size(), 5u);
  const std::vector<std::pair<Point, NodeKind>> want = {{{400, 0}, NodeKind::Move}, {{500, 0}, NodeKind::Line},
                                                        {{500, 0}, NodeKind::Off},  {{450, 100}, NodeKind::Off},
                                                        {{500, 100}, NodeKind::Curve}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ((Point{nodes[i].x, nodes[i].y}), want[i].first) << i;
    EXPECT_EQ(nodes[i].kind, want[i].second) << i;
  }
  EXPECT_TRUE(nodes[4].smooth);
  EXPECT_EQ(editor.pen_pending_handle, (Point{550, 100}));
  // One step per click, none of the pull's own.
  EXPECT_EQ(undo_labels, (std::vector<std::string>{"Pen", "Pen", "Pen"}));
  // With Shift the pulled handle keeps to 45 degrees from its node.
  shift = true;
  drag({600, 100}, {650, 108});
  EXPECT_EQ(editor.pen_pending_handle, (Point{650, 100}));
}

TEST_F(ToolTest, SpiroClicksBuildAndCloseAContour) {
  editor.tool = Tool::Spiro;
  h().contours.clear();
  click({400, 0});
  // On the first node of a one-point contour: another point, not a closing.
  click({400, 0});
  ASSERT_EQ(layer("H").contours.size(), 1u);
  EXPECT_EQ(layer("H").contours[0].nodes.size(), 4u);
  EXPECT_FALSE(layer("H").contours[0].closed);
  click({500, 0});
  alt = true;
  click({500, 90});
  const auto& nodes = layer("H").contours[0].nodes;
  ASSERT_EQ(nodes.size(), 10u);
  EXPECT_TRUE(nodes[0].smooth && nodes[6].smooth);
  EXPECT_FALSE(nodes[9].smooth);  // Alt: a corner
  EXPECT_EQ((Point{nodes[9].x, nodes[9].y}), (Point{500, 90}));
  // The contour is a Spiro seam from its second point on, one seam however
  // many points follow, anchored at its first node.
  ASSERT_EQ(layer("H").seams.size(), 1u);
  EXPECT_EQ(layer("H").seams[0].kind, SeamKind::Spiro);
  EXPECT_EQ(nodes[0].seam(), layer("H").seams[0].id);
  alt = false;
  click({400, 0});
  EXPECT_TRUE(layer("H").contours[0].closed);
  EXPECT_EQ(layer("H").contours[0].nodes.size(), 12u);
  EXPECT_EQ(layer("H").contours[0].nodes[0].kind, NodeKind::Curve);
  EXPECT_FALSE(editor.pen_contour);
  EXPECT_EQ(status, "Spiro closed: move its points, the handles follow.");
  EXPECT_EQ(undo_labels, std::vector<std::string>(5, "Spiro"));
}

TEST_F(ToolTest, AGlyphWithoutTheEditedLayerTakesNoStep) {
  edit_glyph(font, *glyph_index(font, "H")).layers.clear();
  const int t0 = touches;
  for (Tool t : {Tool::Rotate, Tool::Scale, Tool::Rect, Tool::Ellipse, Tool::Polygon, Tool::Knife, Tool::Eraser,
                 Tool::ShapeBuilder, Tool::Brush, Tool::Pencil, Tool::Smooth, Tool::Lasso, Tool::Pen,
                 Tool::Spiro}) {
    editor.tool = t;
    drag({100, 100}, {300, 300});
    EXPECT_EQ(editor.drag_mode, DragMode::Idle);
  }
  EXPECT_TRUE(undo_labels.empty());
  EXPECT_EQ(touches, t0);
}

}  // namespace
}  // namespace quillora
