// The markers of the edited layer's points: which handle joins which node,
// the shape and size of each node kind, hover and selection, the start
// arrow, the selection box, anchors and notes.
#include <algorithm>
#include <cmath>
#include <functional>

#include <imgui.h>

#include "app/theme/theme.h"
#include "app/edit/snapping.h"
#include "app/ui/canvas/canvas_marks.h"
#include "core/model/outline.h"
#include "app/imgui_fixture.h"
#include "canvas_fixture.h"

namespace quillora {
namespace {

using Kind = ui::PaintPrimitive::Kind;

struct MarksTest : ::testing::Test {
  MarksTest() {
    view.origin = {0, 1000};
    view.zoom = 1;
  }
  std::vector<ui::PaintPrimitive> paint(void (*step)(const MarkContext&, ui::CanvasPainter&), Hover hover = {},
                                        Tool tool = Tool::Select) {
    ui::CanvasPainter p(nullptr, {{0, 0}, {2000, 2000}});
    step({layer, editor, palette, view, hover, tool}, p);
    return p.record();
  }
  std::vector<ui::PaintPrimitive> of(const std::vector<ui::PaintPrimitive>& r, Kind k, ui::Rgba c) {
    std::vector<ui::PaintPrimitive> out;
    std::copy_if(r.begin(), r.end(), std::back_inserter(out), [&](const auto& p) { return p.kind == k && p.colour == c; });
    return out;
  }
  // The handle lines as pairs of node indices (screen x is the node's x here).
  std::vector<std::pair<int, int>> handle_lines() {
    std::vector<std::pair<int, int>> out;
    for (const auto& l : of(paint(paint_contour_marks), Kind::Line, palette.text_faint))
      out.push_back({int(l.points[0].x), int(l.points[1].x)});
    return out;
  }
  static Node at(double x, NodeKind k, double y = 0) { return {x, y, k}; }

  Layer layer;
  EditorState editor;
  ui::Palette palette = ui::palette_for_theme(Theme::Dark);
  CanvasView view;
};

TEST_F(MarksTest, HandleLinesJoinTheirOwnNode) {
  // Nodes at x = 0, 10, 20 … so a line's ends name the nodes it joins.
  struct Case {
    bool closed;
    std::vector<NodeKind> kinds;
    std::vector<std::pair<int, int>> lines;
  };
  using K = NodeKind;
  const Case cases[] = {
      // Node 0 a handle, the last node on-curve: joined to the last node.
      {true, {K::Off, K::Off, K::Curve, K::Line}, {{0, 30}, {10, 20}}},
      // The last node a handle too: node 0 goes to node 1.
      {true, {K::Off, K::Curve, K::Line, K::Off}, {{0, 10}, {30, 20}}},
      // An open contour starting with a handle: to node 1.
      {false, {K::Off, K::Curve, K::Line}, {{0, 10}}},
      // The second handle of a closed contour's last segment: to node 0.
      {true, {K::Curve, K::Line, K::Off, K::Off}, {{20, 10}, {30, 0}}},
      // On an open contour the same handle joins nothing.
      {false, {K::Move, K::Line, K::Off, K::Off}, {{20, 10}}},
  };
  for (const auto& c : cases) {
    Contour ct;
    ct.closed = c.closed;
    for (std::size_t i = 0; i < c.kinds.size(); ++i) ct.nodes.push_back(at(10.0 * double(i), c.kinds[i], 5));
    layer.contours = {ct};
    EXPECT_EQ(handle_lines(), c.lines) << c.closed << " " << c.kinds.size();
  }
}

TEST_F(MarksTest, NodeKindsSelectionAndHover) {
  Contour ct;
  ct.closed = true;
  ct.nodes = {at(0, NodeKind::Line), at(100, NodeKind::Line), at(200, NodeKind::Curve), at(300, NodeKind::Off),
              at(400, NodeKind::Off), at(500, NodeKind::Curve)};
  ct.nodes[1].smooth = true;
  ct.nodes[2].smooth = ct.nodes[2].star = true;  // a star, though smooth too
  layer.contours = {ct};
  auto r = paint(paint_contour_marks);
  // Corner: a square of half side 3.5, its 1.5 outline inside the edge.
  auto squares = of(r, Kind::FilledRect, palette.panel);
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_FLOAT_EQ(squares[0].rect.width(), 7);
  EXPECT_FLOAT_EQ(of(r, Kind::Rect, palette.text_strong)[0].rect.width(), 5.5f);
  // Smooth: a disc of 4; handles: discs of 3 outlined in text_muted.
  auto discs = of(r, Kind::Disc, palette.panel);
  ASSERT_EQ(discs.size(), 3u);
  EXPECT_FLOAT_EQ(discs[0].radius, 4);
  EXPECT_FLOAT_EQ(discs[1].radius, 3);
  EXPECT_EQ(of(r, Kind::Circle, palette.text_muted).size(), 2u);
  // Star: eight corners, the top one 6.5 above the node.
  auto stars = of(r, Kind::FilledPolygon, palette.panel);
  ASSERT_EQ(stars.size(), 1u);
  ASSERT_EQ(stars[0].points.size(), 8u);
  EXPECT_FLOAT_EQ(stars[0].points[0].y, 1000 - 6.5f);

  // Selected: accent fill, larger; hovered corner: an outer accent square,
  // its own outline still strong; hovered handle: an accent outline.
  editor.node_selection = {{0, 1}, {0, 2}};
  Hover corner{HoverKind::Node, 0, 0};
  r = paint(paint_contour_marks, corner);
  EXPECT_FLOAT_EQ(of(r, Kind::Disc, palette.accent)[0].radius, 5);
  EXPECT_FLOAT_EQ(of(r, Kind::FilledPolygon, palette.accent)[0].points[0].y, 1000 - 7.5f);
  auto rings = of(r, Kind::Rect, palette.accent);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_FLOAT_EQ(rings[0].rect.width(), 13);
  EXPECT_EQ(of(r, Kind::Rect, palette.text_strong).size(), 2u);
  r = paint(paint_contour_marks, Hover{HoverKind::Node, 0, 3});
  auto accent_circles = of(r, Kind::Circle, palette.accent);
  ASSERT_FALSE(accent_circles.empty());
  EXPECT_FLOAT_EQ(accent_circles.back().radius, 3);
}

TEST_F(MarksTest, SpiroContoursShowNoHandles) {
  Contour ct;
  ct.closed = true;
  ct.nodes = {at(0, NodeKind::Curve), at(30, NodeKind::Off), at(60, NodeKind::Off), at(100, NodeKind::Curve)};
  ct.nodes[0].set_seam(7);
  ct.nodes[3].smooth = true;
  layer.contours = {ct};
  Seam seam;
  seam.id = 7;
  seam.kind = SeamKind::Spiro;
  layer.seams = {seam};
  const auto r = paint(paint_contour_marks);
  EXPECT_TRUE(of(r, Kind::Line, palette.text_faint).empty());
  EXPECT_TRUE(of(r, Kind::Disc, palette.panel).empty());
  EXPECT_FLOAT_EQ(of(r, Kind::FilledRect, palette.panel)[0].rect.width(), 8);  // the corner, half side 4
  const auto diamonds = of(r, Kind::FilledPolygon, palette.panel);
  ASSERT_EQ(diamonds.size(), 1u);
  EXPECT_FLOAT_EQ(diamonds[0].points[1].x, 105);  // r = 5
}

TEST_F(MarksTest, StartArrowPointsAlongTheFirstSegment) {
  Contour ct;
  ct.closed = true;
  ct.nodes = {at(100, NodeKind::Line), at(200, NodeKind::Line), at(200, NodeKind::Line, 100)};
  layer.contours = {ct};
  auto arrows = of(paint(paint_contour_marks), Kind::FilledPolygon, palette.text_faint);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].points[0], (ui::Point2{116, 1000}));
  EXPECT_EQ(arrows[0].points[1], (ui::Point2{109, 1004}));
  // A contour whose first segment has no length draws none.
  ct.nodes[1] = ct.nodes[0];
  layer.contours = {ct};
  EXPECT_TRUE(of(paint(paint_contour_marks), Kind::FilledPolygon, palette.text_faint).empty());
}

TEST_F(MarksTest, SelectionBoxAndItsHandles) {
  Contour ct;
  ct.closed = true;
  ct.nodes = {at(100, NodeKind::Line), at(100, NodeKind::Line, 200), at(300, NodeKind::Line, 200)};
  layer.contours = {ct};
  editor.node_selection = {{0, 0}};
  EXPECT_TRUE(paint(paint_selection_box).empty());
  // Two nodes on one vertical line: a box 12 wide, dashed, without handles.
  editor.node_selection = {{0, 0}, {0, 1}};
  auto r = paint(paint_selection_box);
  ASSERT_FALSE(r.empty());
  float x0 = 1e9, x1 = -1e9;
  for (const auto& p : r) {
    EXPECT_EQ(p.kind, Kind::Line);
    for (auto q : p.points) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
  }
  EXPECT_FLOAT_EQ(x1 - x0, 12);
  // A wide box has its eight handles with the Select tool, none with the Hand.
  editor.node_selection = {{0, 0}, {0, 2}};
  EXPECT_EQ(of(paint(paint_selection_box), Kind::FilledRect, palette.panel).size(), 8u);
  EXPECT_TRUE(of(paint(paint_selection_box, {}, Tool::Hand), Kind::FilledRect, palette.panel).empty());
  // A selection pair past the layer is skipped.
  editor.node_selection = {{0, 0}, {4, 9}};
  EXPECT_TRUE(paint(paint_selection_box).empty());
}

TEST_F(MarksTest, AnchorsAndNotesWithTheirTexts) {
  layer.anchors = {{"top", 100, 700}, {"bottom", 100, 0}};
  layer.notes = {{50, 50, ""}};
  editor.anchor_selection = {1};
  auto r = paint(paint_anchor_marks);
  const auto selected = of(r, Kind::FilledPolygon, palette.warning);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_FLOAT_EQ(selected[0].points[1].x, 106);  // r = 6
  EXPECT_FLOAT_EQ(of(r, Kind::FilledPolygon, palette.panel)[0].points[1].x, 104.5f);
  auto names = of(r, Kind::Text, palette.warning);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].text, "top");
  // The name's box: its top-left corner 6 right of the anchor, its bottom 8 above it.
  const auto boxes = of(r, Kind::FilledRect, palette.panel);
  EXPECT_FLOAT_EQ(boxes[0].rect.min.x, 106);
  EXPECT_FLOAT_EQ(boxes[0].rect.max.y, 1000 - 700 - 8);
  // A note with no text still shows its dot and its box.
  r = paint(paint_note_marks);
  EXPECT_EQ(of(r, Kind::Disc, palette.warning).size(), 1u);
  EXPECT_EQ(of(r, Kind::FilledRect, palette.raised).size(), 1u);
  editor.note_selection = 0;
  EXPECT_EQ(of(paint(paint_note_marks), Kind::Disc, palette.accent).size(), 1u);
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

TEST_F(MarksTest, SnapTargetsAndTheirLabel) {
  const ui::Rect area{{0, 0}, {800, 900}};
  auto targets = [&](const SnapResult& r) {
    ui::CanvasPainter p(nullptr, {{0, 0}, {2000, 2000}});
    paint_snap_targets({layer, editor, palette, view, {}, Tool::Select}, r, area, p);
    return p.record();
  };
  // Held by the x-height and by a node above: a line across the area at
  // y 500, a dashed line from the node and a ring around it.
  SnapResult r;
  r.x = 120, r.y = 500;
  r.y_label = SnapLabel{SnapLabelKind::Metric, {}, "x-height", {}};
  r.x_label = SnapLabel{SnapLabelKind::Node, {}, {}, Point{120, 700}};
  auto rec = targets(r);
  auto lines = of(rec, Kind::Line, palette.accent);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().points[0], (ui::Point2{0, 500}));
  EXPECT_EQ(lines.back().points[1], (ui::Point2{800, 500}));
  EXPECT_EQ(lines.front().points[0], (ui::Point2{120, 300}));  // dashes start at the node
  const auto rings = of(rec, Kind::Circle, palette.accent);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].points[0], (ui::Point2{120, 300}));
  // A slanted sidebearing is drawn along the slant; the grid as a dot.
  SnapResult slanted;
  slanted.x = 10, slanted.y = 100, slanted.x_slanted = true, slanted.slope = 0.1, slanted.x_value = 0;
  slanted.x_label = SnapLabel{SnapLabelKind::Metric, {}, "left sidebearing", {}};
  slanted.y_label = SnapLabel{SnapLabelKind::Grid, {}, {}, {}};
  rec = targets(slanted);
  lines = of(rec, Kind::Line, palette.accent);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].points[1].x - lines[0].points[0].x, 800, 1e-2);  // 0.1 × 8 000 units
  EXPECT_EQ(of(rec, Kind::Disc, palette.accent).size(), 1u);
  // The label: 14 right of and 28 above the pointer, in a paper box.
  ui::CanvasPainter p(nullptr, {{0, 0}, {2000, 2000}});
  paint_snap_label(palette, r, Lang::En, {300, 400}, p);
  const auto box = of(p.record(), Kind::FilledRect, palette.paper);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].rect.min, (ui::Point2{314, 372}));
  EXPECT_EQ(of(p.record(), Kind::Text, palette.text_strong)[0].text, snap_description(r, Lang::En));
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// The contour marks drawn from the cache are those drawn anew, whatever
// changed since the cache kept them; only the contours that changed are
// drawn anew.
class MarkCacheTest : public ImGuiTest {
 protected:
  struct Drawn {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
  };
  // The contour marks, or with `outline` the outline's stroke, drawn with
  // the cache or anew.
  Drawn draw(MarkCache* cache, bool outline) {
    Drawn out;
    frame([&] {
      ImDrawList list(ImGui::GetDrawListSharedData());
      list._ResetForNewFrame();
      list.Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                   ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
      list.PushClipRectFullScreen();
      ui::CanvasPainter p(&list, view.area, false);
      const ui::Point2 o = view.to_screen(0, 0);
      if (!outline) paint_contour_marks({layer, editor, palette, view, hover, Tool::Select, cache}, p);
      else if (cache) cache->stroke_contours(layer, view, o, stroke, list);
      else p.stroke_path(layer_outline_path(layer), o.x, o.y, view.zoom, stroke);
      out.vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
      out.indices.assign(list.IdxBuffer.begin(), list.IdxBuffer.end());
    });
    return out;
  }
  // The cached drawing against the one drawn anew: the same indices, colours
  // and texture coordinates, the same places (a pan moves kept vertices by
  // whole points, within a float's rounding).
  void expect_as_drawn_anew(const std::string& step, bool outline = false) {
    const Drawn cached = draw(&cache, outline), fresh = draw(nullptr, outline);
    ASSERT_FALSE(fresh.vertices.empty()) << step;
    ASSERT_EQ(cached.vertices.size(), fresh.vertices.size()) << step;
    EXPECT_EQ(cached.indices, fresh.indices) << step;
    for (std::size_t k = 0; k < fresh.vertices.size(); ++k) {
      const ImDrawVert &a = cached.vertices[k], &b = fresh.vertices[k];
      ASSERT_NEAR(a.pos.x, b.pos.x, 1e-3) << step << " vertex " << k;
      ASSERT_NEAR(a.pos.y, b.pos.y, 1e-3) << step << " vertex " << k;
      ASSERT_EQ(a.col, b.col) << step << " vertex " << k;
      ASSERT_TRUE(a.uv.x == b.uv.x && a.uv.y == b.uv.y) << step << " vertex " << k;
    }
  }

  // A change, and how many contours the cache then draws anew.
  struct Step {
    const char* what;
    std::function<void()> change;
    std::size_t drawn;
  };

  MarkCacheTest() {
    view.area = {{0, 0}, {1000, 800}};
    view.origin = {200.25f, 600.5f};  // off the pixel grid
    view.zoom = 0.5f;
  }

  Layer layer;
  EditorState editor;
  ui::Palette palette = ui::palette_for_theme(Theme::Dark);
  CanvasView view;
  Hover hover;
  ui::Stroke stroke{1.2f, palette.text_strong};
  MarkCache cache;
};

TEST_F(MarkCacheTest, KeptMarksFollowEveryChange) {
  Contour curve;
  curve.closed = true;
  curve.nodes = {{0, 0, NodeKind::Line},    {100, 0, NodeKind::Line}, {150, 40, NodeKind::Off},
                 {150, 160, NodeKind::Off}, {100, 200, NodeKind::Curve}, {0, 200, NodeKind::Line}};
  curve.nodes[4].smooth = true;
  Contour box = rect_contour(300, 0, 400, 300);
  layer.contours = {curve, box};
  const Step steps[] = {
      {"first frame", [] {}, 2},
      {"nothing changed", [] {}, 0},
      {"a node moved", [&] { layer.contours[1].nodes[2].x += 7; }, 1},
      {"the move undone", [&] { layer.contours[1] = box; }, 1},
      {"a node selected", [&] { editor.node_selection = {{0, 4}}; }, 1},
      {"another contour's node selected", [&] { editor.node_selection.insert({1, 0}); }, 1},
      {"a node hovered", [&] { hover = {HoverKind::Node, 0, 2}; }, 1},
      {"the hover gone", [&] { hover = {}; }, 1},
      {"a node made smooth", [&] { layer.contours[0].nodes[1].smooth = true; }, 1},
      {"panned by whole points", [&] { view.origin = {view.origin.x + 50, view.origin.y - 120}; }, 0},
      {"panned by a fraction", [&] { view.origin.x += 0.5f; }, 2},
      {"zoomed", [&] { view.zoom = 0.75f; }, 2},
      {"the colours changed", [&] { palette = ui::palette_for_theme(Theme::Light); }, 2},
      {"a contour removed", [&] { layer.contours.pop_back(); }, 0},
      {"a contour added", [&] { layer.contours.push_back(box); }, 1},
  };
  for (const Step& s : steps) {
    s.change();
    expect_as_drawn_anew(s.what);
    EXPECT_EQ(cache.contours_drawn(), s.drawn) << s.what;
  }
}

TEST_F(MarkCacheTest, KeptOutlineStrokeFollowsEveryChange) {
  Contour curve;
  curve.closed = true;
  curve.nodes = {{0, 0, NodeKind::Line}, {100, 0, NodeKind::Line}, {150, 40, NodeKind::Off},
                 {150, 160, NodeKind::Off}, {100, 200, NodeKind::Curve}};
  Contour open = rect_contour(300, 0, 400, 300);
  open.closed = false;
  layer.contours = {curve, open};
  const Step steps[] = {
      {"first frame", [] {}, 2},
      {"nothing changed", [] {}, 0},
      {"a handle moved", [&] { layer.contours[0].nodes[2].y -= 30; }, 1},
      {"a contour closed", [&] { layer.contours[1].closed = true; }, 1},
      {"panned by whole points", [&] { view.origin = {view.origin.x - 20, view.origin.y + 300}; }, 0},
      {"panned by a fraction", [&] { view.origin.y += 0.25f; }, 2},
      {"the glyph moved in the line", [&] { view.offset = {560, 0}; }, 2},
      {"zoomed", [&] { view.zoom = 2; }, 2},
      {"another colour", [&] { stroke.colour = palette.accent; }, 2},
      {"a contour removed", [&] { layer.contours.erase(layer.contours.begin()); }, 1},
  };
  for (const Step& s : steps) {
    s.change();
    expect_as_drawn_anew(s.what, true);
    EXPECT_EQ(cache.strokes_drawn(), s.drawn) << s.what;
  }
}

// A list's triangles blended one after the other onto a black image of
// w × h pixels, sampled at the pixels' centres (texture coordinates left
// aside): what a renderer shows, for comparing two lists.
std::vector<float> rasterised(const ImDrawList& list, int w, int h) {
  std::vector<float> image(std::size_t(w * h * 3), 0.0f);
  for (const ImDrawCmd& cmd : list.CmdBuffer)
    for (unsigned t = 0; t + 2 < cmd.ElemCount; t += 3) {
      const ImDrawVert* v[3];
      for (int k = 0; k < 3; ++k) v[k] = &list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + t + k)])];
      const float area = (v[1]->pos.x - v[0]->pos.x) * (v[2]->pos.y - v[0]->pos.y) -
                         (v[2]->pos.x - v[0]->pos.x) * (v[1]->pos.y - v[0]->pos.y);
      if (area == 0) continue;
      const int x0 = std::max(0, int(std::floor(std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}))));
      const int x1 = std::min(w - 1, int(std::ceil(std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}))));
      const int y0 = std::max(0, int(std::floor(std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}))));
      const int y1 = std::min(h - 1, int(std::ceil(std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const float px = float(x) + 0.5f, py = float(y) + 0.5f;
          float b[3];
          for (int k = 0; k < 3; ++k) {
            const ImDrawVert *a = v[(k + 1) % 3], *c = v[(k + 2) % 3];
            b[k] = ((c->pos.x - a->pos.x) * (py - a->pos.y) - (px - a->pos.x) * (c->pos.y - a->pos.y)) / area;
          }
          if (b[0] < 0 || b[1] < 0 || b[2] < 0) continue;
          auto channel = [&](int shift) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += b[k] * float((v[k]->col >> shift) & 0xFF) / 255.0f;
            return sum;
          };
          const float alpha = channel(IM_COL32_A_SHIFT);
          float* out = &image[std::size_t((y * w + x) * 3)];
          const int shifts[3] = {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT};
          for (int k = 0; k < 3; ++k) out[k] = channel(shifts[k]) * alpha + out[k] * (1 - alpha);
        }
    }
  return image;
}

// Squares wholly under a later square of the same pixels are left out of a
// window's drawing, and the picture stays the same: nodes many to a pixel,
// round and square, one selected (larger), one hovered (with its ring).
TEST_F(MarkCacheTest, SquaresUnderLaterSquaresAreLeftOutOfThePicture) {
  Contour dense;
  dense.closed = false;
  for (int i = 0; i < 300; ++i) {
    Node n{10 + 0.37 * i, 40 + 12 * std::sin(i * 0.05), NodeKind::Line};
    n.smooth = i % 7 == 3;
    dense.nodes.push_back(n);
  }
  layer.contours = {dense};
  view.origin = {20.25f, 120.5f};
  view.zoom = 1;
  editor.node_selection = {{0, 150}};
  hover = {HoverKind::Node, 0, 200};
  constexpr int w = 160, h = 120;
  std::vector<float> everything, drawn;
  int all_vertices = 0, drawn_vertices = 0;
  frame([&] {
    for (bool recording : {true, false}) {
      ImDrawList list(ImGui::GetDrawListSharedData());
      list._ResetForNewFrame();
      list.Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
      list.PushClipRectFullScreen();
      // A recording painter draws every marker.
      ui::CanvasPainter p(&list, view.area, recording);
      paint_contour_marks({layer, editor, palette, view, hover, Tool::Select}, p);
      (recording ? everything : drawn) = rasterised(list, w, h);
      (recording ? all_vertices : drawn_vertices) = list.VtxBuffer.Size;
    }
  });
  EXPECT_LT(drawn_vertices, all_vertices * 4 / 5);
  float worst = 0;
  for (std::size_t k = 0; k < everything.size(); ++k) worst = std::max(worst, std::fabs(everything[k] - drawn[k]));
  EXPECT_LT(worst, 1e-5f);
}

// The kept outline is the layer's outline after every change.
TEST_F(MarkCacheTest, KeptOutlineFollowsTheContours) {
  layer.contours = {rect_contour(0, 0, 100, 100), rect_contour(200, 0, 300, 100)};
  const Layer original = layer;
  const std::function<void()> changes[] = {
      [] {},
      [&] { layer.contours[1].nodes[2].x = 350; },
      [&] { layer = original; },
      [&] { layer.contours[0].closed = false; },
      [&] { layer.contours.pop_back(); },
      [&] { layer.contours.clear(); },
  };
  for (std::size_t k = 0; k < std::size(changes); ++k) {
    changes[k]();
    EXPECT_EQ(cache.outline(layer), layer_outline_path(layer)) << "change " << k;
  }
}

}  // namespace
}  // namespace quillora
