// What the tools show while they hover and drag, read from the painter's
// record: the pen's rubber band and pending handle, the Spiro and Seam
// rubber lines, the brush ink and nib, the polygon being dragged out, and
// where the previews fall among the other overlays.
#include <algorithm>
#include <cmath>

#include "app/theme/theme.h"
#include "app/ui/canvas/canvas_overlays.h"
#include "app/ui/canvas/canvas_paint.h"
#include "app/ui/canvas/tool_previews.h"
#include "canvas_fixture.h"

namespace quillora {
namespace {

using Kind = ui::PaintPrimitive::Kind;
using Prims = std::vector<ui::PaintPrimitive>;

struct PreviewTest : ::testing::Test {
  PreviewTest() {
    view.origin = {0, 1000};
    view.zoom = 1;
    Contour open;
    open.nodes = {{100, 100, NodeKind::Move}, {200, 100, NodeKind::Line}, {250, 150, NodeKind::Off}};
    layer.contours = {open};
  }
  Prims paint(void (*group)(const PreviewContext&, ui::CanvasPainter&)) {
    ui::CanvasPainter p(nullptr, {{0, 0}, {2000, 2000}});
    group({&layer, editor, settings, palette, view, metrics, items, pointer, true, tool, shift}, p);
    return p.record();
  }
  static Prims of(const Prims& r, Kind k, ui::Rgba c) {
    Prims out;
    std::copy_if(r.begin(), r.end(), std::back_inserter(out), [&](const auto& p) { return p.kind == k && p.colour == c; });
    return out;
  }

  Layer layer;
  EditorState editor;
  Settings settings;
  ui::Palette palette = ui::palette_for_theme(Theme::Dark);
  CanvasView view;
  MasterMetrics metrics;
  std::vector<LineItem> items;
  std::optional<ui::Point2> pointer = ui::Point2{400, 700};
  Tool tool = Tool::Pen;
  bool shift = false;
};

TEST_F(PreviewTest, PenBandFromTheLastOnCurveNode) {
  editor.tool = Tool::Pen;
  editor.pen_contour = 0;
  // Without a handle: a straight line from (200, 100), over the trailing handle, to the pointer.
  Prims r = paint(paint_tool_previews_b);
  auto band = of(r, Kind::Line, palette.accent);
  ASSERT_EQ(band.size(), 1u);
  EXPECT_EQ(band[0].points[0], (ui::Point2{200, 900}));
  EXPECT_EQ(band[0].points[1], *pointer);
  // A pending handle: a curve to the pointer, the handle's line and dot.
  editor.pen_pending_handle = Point{300, 100};
  r = paint(paint_tool_previews_b);
  ASSERT_EQ(of(r, Kind::Polyline, palette.accent).size(), 1u);
  EXPECT_EQ(of(r, Kind::Polyline, palette.accent)[0].points.back(), *pointer);
  ASSERT_EQ(of(r, Kind::Line, palette.text_muted).size(), 1u);
  ASSERT_EQ(of(r, Kind::Disc, palette.accent).size(), 1u);
  EXPECT_EQ(of(r, Kind::Disc, palette.accent)[0].points[0], (ui::Point2{300, 900}));
  // While a drag is under way the handle stays, the curve goes.
  editor.drag_mode = DragMode::PullingPenHandle;
  r = paint(paint_tool_previews_b);
  EXPECT_TRUE(of(r, Kind::Polyline, palette.accent).empty());
  EXPECT_EQ(of(r, Kind::Disc, palette.accent).size(), 1u);
  // A contour that no longer exists shows nothing.
  editor.pen_contour = 3;
  EXPECT_TRUE(paint(paint_tool_previews_b).empty());
}

TEST_F(PreviewTest, SeamAndSpiroRubberLines) {
  editor.tool = Tool::Seam;
  editor.seam_first_node = NodeRef{0, 1};
  Prims r = paint(paint_tool_previews_a);
  const auto ring = of(r, Kind::Circle, palette.warning);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].radius, 6);
  EXPECT_EQ(ring[0].points[0], (ui::Point2{200, 900}));
  // Dashes of 5 with gaps of 3 from the node towards the pointer.
  const auto dashes = of(r, Kind::Line, palette.warning);
  ASSERT_GT(dashes.size(), 10u);
  EXPECT_NEAR(std::hypot(dashes[0].points[1].x - dashes[0].points[0].x, dashes[0].points[1].y - dashes[0].points[0].y),
              5, 1e-3);
  EXPECT_NEAR(dashes[1].points[0].x - dashes[0].points[0].x, 8 * (200.0 / std::hypot(200, 200)), 1e-3);
  editor.seam_first_node = NodeRef{0, 7};
  EXPECT_TRUE(paint(paint_tool_previews_a).empty());

  editor.tool = Tool::Spiro;
  editor.pen_contour = 0;
  EXPECT_FALSE(of(paint(paint_tool_previews_a), Kind::Line, palette.accent).empty());
  layer.contours[0].closed = true;
  EXPECT_TRUE(paint(paint_tool_previews_a).empty());
}

TEST_F(PreviewTest, PolygonDragFromItsCentre) {
  editor.tool = Tool::Polygon;
  editor.drag_mode = DragMode::DrawingShape;
  editor.press_active = true;
  editor.press_screen_pos = {500, 500};
  editor.polygon_sides = 2;  // at least three
  tool = Tool::Polygon;
  // Less than a unit from the centre: nothing.
  pointer = ui::Point2{500.5f, 500.5f};
  EXPECT_TRUE(paint(paint_tool_previews_b).empty());
  // The first vertex points at the pointer, 30° right of straight up.
  const double a = 30 * 3.14159265358979 / 180;
  pointer = ui::Point2{500 + float(200 * std::sin(a)), 500 - float(200 * std::cos(a))};
  auto r = of(paint(paint_tool_previews_b), Kind::Polyline, palette.accent);
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].points.size(), 4u);  // a triangle, closed by its first point
  EXPECT_EQ(r[0].points.front(), r[0].points.back());
  EXPECT_NEAR(r[0].points[0].x, pointer->x, 1.0);
  EXPECT_NEAR(r[0].points[0].y, pointer->y, 1.0);
  // With Shift, 37° turns to 30°: the first vertex no longer follows the pointer.
  const double b = 37 * 3.14159265358979 / 180;
  pointer = ui::Point2{500 + float(200 * std::sin(b)), 500 - float(200 * std::cos(b))};
  shift = true;
  r = of(paint(paint_tool_previews_b), Kind::Polyline, palette.accent);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0].points[0].x, 500 + 200 * std::sin(a), 1.0);
  EXPECT_NEAR(r[0].points[0].y, 500 - 200 * std::cos(a), 1.0);
}

TEST_F(PreviewTest, BrushInkAndNib) {
  tool = Tool::Brush;
  editor.tool = Tool::Brush;
  settings.brush = Brush{};
  settings.brush.min = 10, settings.brush.max = 50, settings.brush.gamma = 1;
  // One sample: one disc, no quadrilateral; the nib at the sample's pressure.
  editor.drag_mode = DragMode::BrushStroking;
  editor.brush_samples = {{std::nullopt, 300, 300, 0.5}};
  Prims r = paint(paint_tool_previews_b);
  const auto discs = of(r, Kind::Disc, palette.text);
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_FLOAT_EQ(discs[0].radius, 15);  // half of 10 + 40 × 0.5
  EXPECT_TRUE(of(r, Kind::FilledPolygon, palette.text).empty());
  ASSERT_EQ(of(r, Kind::Circle, palette.accent).size(), 1u);
  EXPECT_FLOAT_EQ(of(r, Kind::Circle, palette.accent)[0].radius, 15);
  // No dashed minimum circle while drawing.
  EXPECT_TRUE(of(r, Kind::Line, ui::faded(palette.accent, 0.7f)).empty());
  // Hovering at full pressure: the minimum circle, dashed; not within 2 points of it.
  editor.drag_mode = DragMode::Idle;
  EXPECT_FALSE(of(paint(paint_tool_previews_b), Kind::Line, ui::faded(palette.accent, 0.7f)).empty());
  editor.pressure_force = 0.1f;  // 14 wide: 7 against the minimum's 5
  EXPECT_TRUE(of(paint(paint_tool_previews_b), Kind::Line, ui::faded(palette.accent, 0.7f)).empty());

  // A broad nib with no edge: every footprint and the cursor 1.2 points thick.
  settings.brush.nib = Nib::Broad;
  settings.brush.edge = 0;
  settings.brush.angle = 90;
  editor.drag_mode = DragMode::BrushStroking;
  editor.brush_samples = {{std::nullopt, 300, 300, 1}, {std::nullopt, 340, 300, 1}};
  r = paint(paint_tool_previews_b);
  const auto ink = of(r, Kind::FilledPolygon, palette.text);
  ASSERT_GT(ink.size(), 2u);
  // The last footprint: 50 long upright (the nib turned a quarter), 1.2 across.
  const auto& foot = ink.back().points;
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (auto q : foot) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  EXPECT_NEAR(x1 - x0, 1.2, 1e-3);
  EXPECT_NEAR(y1 - y0, 50, 1e-3);
  const auto cursor = of(r, Kind::Polyline, palette.accent);
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_NEAR(std::fabs(cursor[0].points[0].x - cursor[0].points[1].x), 1.2, 1e-3);
}

TEST_F(PreviewTest, BrushDiscsFollowTheScale) {
  Brush b;
  b.min = b.max = 20;
  b.smoothing = 0;
  std::vector<BrushSample> samples = {{std::nullopt, 0, 0, 1}, {std::nullopt, 102, 0, 1}};
  // At 0.5 points per unit the samples come every 4 units; at 10, every half unit.
  view.zoom = 0.5f;
  auto d = brush_preview_discs(samples, b, view);
  EXPECT_NEAR(double(d.size()), 27, 1);
  EXPECT_FLOAT_EQ(d[0].radius, 5);
  view.zoom = 10;
  d = brush_preview_discs(samples, b, view);
  EXPECT_NEAR(double(d.size()), 205, 1);
  EXPECT_FLOAT_EQ(d[0].radius, 100);
}

TEST_F(PreviewTest, LiveSeamMarkers) {
  // An open contour: a bridge on node 0 spans nodes 0 to 3; one on node 5
  // has no three successors; a tangent seam on node 4 follows its handle.
  Contour ct;
  ct.nodes = {{0, 0, NodeKind::Move},  {0, 100, NodeKind::Off},   {100, 100, NodeKind::Off},
              {100, 0, NodeKind::Curve}, {300, 0, NodeKind::Line}, {300, 100, NodeKind::Off},
              {400, 200, NodeKind::Curve}};
  ct.nodes[0].set_seam(1), ct.nodes[5].set_seam(2), ct.nodes[4].set_seam(3), ct.nodes[6].set_seam(4);
  layer.contours = {ct};
  layer.seams.resize(4);
  for (uint32_t i = 0; i < 4; ++i) layer.seams[i].id = i + 1;
  layer.seams[2].kind = SeamKind::Tangent;
  layer.seams[3].kind = SeamKind::Spiro;
  ui::CanvasPainter p(nullptr, {{0, 0}, {2000, 2000}});
  paint_seam_markers({layer, editor, settings, palette, view, 1000, Lang::En, {}, std::nullopt}, p);
  const Prims& r = p.record();
  const auto rings = of(r, Kind::Circle, palette.warning);
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_EQ(rings[0].points[0], (ui::Point2{0, 1000}));
  EXPECT_EQ(rings[1].points[0], (ui::Point2{100, 1000}));
  EXPECT_EQ(rings[0].radius, 4.5f);
  EXPECT_EQ(rings[2].points[0], (ui::Point2{300, 1000}));
  EXPECT_EQ(rings[2].radius, 6);
  // The bridge's dashes, 3 wide, 6 long, are cut along the curve; the
  // tangent's, 1.2 wide, run 16 points up its handle and 16 down.
  std::vector<ui::PaintPrimitive> bridge, tangent;
  for (const auto& l : of(r, Kind::Line, palette.warning)) (l.width == 3 ? bridge : tangent).push_back(l);
  ASSERT_GT(bridge.size(), 10u);
  EXPECT_EQ(bridge.front().points[0], (ui::Point2{0, 1000}));
  EXPECT_NEAR(std::hypot(bridge[1].points[0].x - bridge[0].points[1].x, bridge[1].points[0].y - bridge[0].points[1].y),
              4, 0.5);
  ASSERT_FALSE(tangent.empty());
  EXPECT_EQ(tangent.front().points[0], (ui::Point2{300, 1016}));
  EXPECT_NEAR(tangent.back().points[1].y, 984, 1e-3);
  for (const auto& l : tangent) EXPECT_FLOAT_EQ(l.points[0].x, 300);
}

struct PreviewOrderTest : CanvasTest {
  Prims paint(const CanvasInput& in) {
    const CanvasFrame f = frame(in);
    ui::CanvasPainter p(nullptr, {{0, 0}, {1000, 764}});
    paint_canvas({font, editor, settings, palette, lang, "m01", "", meshes, 1}, f, p);
    return p.record();
  }
  ui::Palette palette = ui::palette_for_theme(Theme::Dark);
  GlyphMeshCache meshes;
};

TEST_F(PreviewOrderTest, CaretAndPivotOverTheMarkers) {
  editor.tabs = {"H", "n"};
  editor.fit_requested = false;
  editor.zoom = 0.5f;
  editor.pan = {100, 550};
  // The Text tool's caret runs from the ascender to the descender at its place on the line.
  editor.tool = Tool::Text;
  editor.text_cursor = 1;
  CanvasInput in;
  in.pointer = ui::Point2{500, 300};
  Prims r = paint(in);
  const auto caret = std::find_if(r.begin(), r.end(), [&](const auto& p) {
    return p.kind == Kind::Line && p.width == 1.5f && p.colour == palette.accent;
  });
  ASSERT_NE(caret, r.end());
  EXPECT_FLOAT_EQ(caret->points[0].x, 100 + 0.5f * 250);
  EXPECT_FLOAT_EQ(caret->points[0].y, 550 - 0.5f * 800);
  EXPECT_FLOAT_EQ(caret->points[1].y, 550 + 0.5f * 200);
  // The Rotate pivot at the centre of the selection, painted after the node markers.
  editor.tool = Tool::Rotate;
  editor.node_selection = {{0, 0}, {0, 2}};
  r = paint(in);
  const auto ring = std::find_if(r.begin(), r.end(), [&](const auto& p) {
    return p.kind == Kind::Circle && p.radius == 4 && p.colour == palette.accent;
  });
  ASSERT_NE(ring, r.end());
  EXPECT_FLOAT_EQ(ring->points[0].x, 100 + 0.5f * 120);
  EXPECT_FLOAT_EQ(ring->points[0].y, 550 - 0.5f * 350);
  const auto marker = std::find_if(r.begin(), r.end(), [&](const auto& p) {
    return p.kind == Kind::FilledRect && p.rect.centre() == ui::Point2{100 + 0.5f * 80, 550};
  });
  ASSERT_NE(marker, r.end());
  EXPECT_LT(marker - r.begin(), ring - r.begin());
}

}  // namespace
}  // namespace quillora
