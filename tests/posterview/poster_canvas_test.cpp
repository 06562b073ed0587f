// The Poster canvas driven through input snapshots, without a window.
#include <functional>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "app/ui/poster/poster_view.h"

#include "poster_fixture.h"

namespace quillora {
namespace {

using PosterCanvas = PosterFixture;

Rect rect_of(const Poster& p, std::size_t i) { return poster_item_rect(p.items.at(i)); }

TEST_F(PosterCanvas, CreationToolsMakeTheirItemsFromTheDraggedBand) {
  struct Case {
    PosterTool tool;
    Point from, to;
    bool created;
    ShapeKind kind;  // for shapes
    Rect expected;
  } cases[] = {
      // A drag of 0.5 × 3 mm: a text frame keeps at least 5 × 5 mm, a rule exactly the band.
      {PosterTool::TextFrame, {10, 10}, {10.5, 13}, true, {}, {10, 10, 15, 15}},
      {PosterTool::Rule, {10, 10}, {10.5, 13}, true, ShapeKind::Line, {10, 10, 10.5, 13}},
      {PosterTool::Ellipse, {50, 40}, {20, 20}, true, ShapeKind::Ellipse, {20, 20, 50, 40}},
      {PosterTool::Rectangle, {30, 30}, {30, 30}, false, {}, {}},  // a click creates nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.tool));
    make_active_document(s(), drawn_font(1), std::nullopt);
    s().lang = Lang::En;
    place_page();
    view().tool = c.tool;
    const std::size_t steps = doc(s()).undo.size();
    drag(c.from, c.to);
    if (!c.created) {
      EXPECT_TRUE(poster().items.empty());
      EXPECT_EQ(view().tool, c.tool);  // the tool stays
      EXPECT_EQ(doc(s()).undo.size(), steps);
      continue;
    }
    ASSERT_EQ(poster().items.size(), 1u);
    EXPECT_EQ(rect_of(poster(), 0), c.expected);
    EXPECT_EQ(view().selection, std::optional<std::size_t>(0));
    EXPECT_EQ(view().tool, PosterTool::Select);
    EXPECT_EQ(doc(s()).undo.size(), steps + 1);
    if (c.tool == PosterTool::TextFrame) {
      const auto& f = std::get<TextFrame>(poster().items[0]);
      EXPECT_EQ(f.text, "Text");
      EXPECT_EQ(f.master, doc(s()).current_master);
      EXPECT_EQ(f.size, 12);
    } else {
      const auto& shape = std::get<ShapeItem>(poster().items[0]);
      EXPECT_EQ(shape.kind, c.kind);
      EXPECT_EQ(shape.fill.has_value(), c.kind != ShapeKind::Line);
      EXPECT_EQ(shape.stroke.has_value(), c.kind == ShapeKind::Line);
    }
  }
}

TEST_F(PosterCanvas, MovesSnapTheLeftEdgeFirstUnlessCtrlIsHeld) {
  struct Case {
    bool snap, ctrl;
    double x_min;
  } cases[] = {
      // Left edge 16 lies 1 mm from the margin, right edge 41 only 0.17 mm from
      // a column edge: the left edge wins.
      {true, false, 15},
      {true, true, 16},
      {false, true, 16},
      {false, false, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("snap {} ctrl {}", c.snap, c.ctrl));
    make_active_document(s(), drawn_font(1), std::nullopt);
    place_page();
    poster().grid.baseline = 0;
    s().settings.snap = c.snap;
    add_rectangle(s(), 50, 100, 25, 10);
    const std::size_t steps = doc(s()).undo.size();
    drag({60, 105}, {26, 105}, c.ctrl);
    const Rect r = rect_of(poster(), 0);
    EXPECT_NEAR(r.x_min, c.x_min, 1e-9);
    EXPECT_NEAR(r.x_max - r.x_min, 25, 1e-9);
    EXPECT_NEAR(r.y_min, 100, 1e-9);
    EXPECT_EQ(doc(s()).undo.size(), steps + 1);  // one step for the whole drag
  }
}

TEST_F(PosterCanvas, ClicksPickTheTopmostItemAndNeverRecordAStep) {
  place_page();
  add_rectangle(s(), 10, 10, 50, 50);
  add_rectangle(s(), 30, 30, 50, 50);
  const std::size_t steps = doc(s()).undo.size();
  click({40, 40});
  EXPECT_EQ(view().selection, std::optional<std::size_t>(1));
  click({15, 15});
  EXPECT_EQ(view().selection, std::optional<std::size_t>(0));
  click({150, 200});
  EXPECT_FALSE(view().selection);
  EXPECT_EQ(doc(s()).undo.size(), steps);
  EXPECT_EQ(rect_of(poster(), 0), (Rect{10, 10, 60, 60}));
}

TEST_F(PosterCanvas, HandlesResizeTheirEdgesOnly) {
  place_page();
  add_rectangle(s(), 20, 20, 40, 30);  // 20..60 × 20..50
  view().selection = 0;
  // Handle 5, bottom-middle, drags only the bottom edge; handle 0 the top-left corner past the other one.
  drag({40, 50}, {70, 80});
  EXPECT_EQ(rect_of(poster(), 0), (Rect{20, 20, 60, 80}));
  drag({20, 20}, {90, 100});
  EXPECT_EQ(rect_of(poster(), 0), (Rect{60, 80, 90, 100}));
}

TEST_F(PosterCanvas, HandleAtFindsTheEightHandlesInOrder) {
  const ui::Rect r{{100, 100}, {200, 160}};
  const ui::Point2 centres[] = {{100, 100}, {150, 100}, {200, 100}, {200, 130},
                                {200, 160}, {150, 160}, {100, 160}, {100, 130}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(handle_at(r, centres[i]), std::optional<int>(i));
    EXPECT_EQ(handle_at(r, {centres[i].x + 3, centres[i].y + 4}), std::optional<int>(i));  // distance 5
  }
  EXPECT_EQ(handle_at(r, {100 + 5, 100 + 5}), std::nullopt);  // 7.07 pixels away
  // A tiny rectangle: the first handle in order wins.
  EXPECT_EQ(handle_at({{0, 0}, {4, 4}}, {2, 2}), std::optional<int>(0));
}

TEST_F(PosterCanvas, SnapRectMovesWithoutResizing) {
  Poster p;  // margins 15, six columns of 25.83 mm with 5 mm gutters, baseline 14 pt
  p.grid.baseline = 0;
  struct Case {
    Rect in, out;
  } cases[] = {
      {{16, 100, 41, 110}, {15, 100, 40, 110}},           // the left edge first
      {{100, 283, 120, 284}, {100, 282, 120, 283}},       // the top edge on the bottom margin
      {{100, 120, 120, 281.5}, {100, 120.5, 120, 282}},   // the bottom edge when the top has none
      {{100, 100, 120, 110}, {100, 100, 120, 110}},       // nothing within reach
  };
  for (const Case& c : cases) EXPECT_EQ(snap_rect(p, c.in, 2), c.out);
}

TEST_F(PosterCanvas, ZoomStaysWithinBoundsAndKeepsThePointUnderThePointer) {
  place_page();
  PosterInput in = input_at(50, 60);
  in.zoom_factor = 1.1f;
  for (int i = 0; i < 100; ++i) run(in);
  EXPECT_FLOAT_EQ(view().zoom, 40);
  const Point under = poster_page_point(view(), in.canvas, *in.pointer);
  EXPECT_NEAR(under.x, 50, 1e-3);
  EXPECT_NEAR(under.y, 60, 1e-3);
  in.zoom_factor = 1 / 1.1f;
  for (int i = 0; i < 100; ++i) run(in);
  EXPECT_FLOAT_EQ(view().zoom, 0.2f);
  view().tool = PosterTool::Zoom;
  for (int i = 0; i < 30; ++i) click({0, 0});
  EXPECT_FLOAT_EQ(view().zoom, 40);
  PosterInput alt = input_at(0, 0);
  alt.pressed = alt.down = alt.alt = true;
  for (int i = 0; i < 30; ++i) run(alt);
  EXPECT_FLOAT_EQ(view().zoom, 0.2f);
  // A plain scroll pans.
  PosterInput scroll = input_at(0, 0);
  scroll.scroll = {0, 25};
  const float before = view().pan.y;
  run(scroll);
  EXPECT_FLOAT_EQ(view().pan.y, before + 25);
}

TEST_F(PosterCanvas, KeysNudgeDeleteAndPickTools) {
  place_page();
  add_rectangle(s(), 20, 20, 10, 10);
  view().selection = 0;
  const std::size_t steps = doc(s()).undo.size();
  PosterInput both = input_at(150, 200);
  both.left = both.right = true;
  run(both);
  EXPECT_EQ(doc(s()).undo.size(), steps);  // opposite keys cancel, no step
  PosterInput shifted = input_at(150, 200);
  shifted.right = shifted.down_key = shifted.shift = true;
  run(shifted);
  EXPECT_EQ(rect_of(poster(), 0), (Rect{30, 30, 40, 40}));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  // Under text focus the keys belong to the field.
  PosterInput typing = input_at(150, 200);
  typing.text_focus = typing.delete_key = typing.up = true;
  typing.tool_keys[1] = true;
  run(typing);
  EXPECT_EQ(poster().items.size(), 1u);
  EXPECT_EQ(view().tool, PosterTool::Select);
  // Several tool keys in one frame: the latest in rail order wins.
  PosterInput tools = input_at(150, 200);
  tools.tool_keys[6] = tools.tool_keys[1] = true;
  run(tools);
  EXPECT_EQ(view().tool, PosterTool::Zoom);
  // Deleting the only item leaves no selection; undo brings it back.
  PosterInput del = input_at(150, 200);
  del.delete_key = true;
  run(del);
  EXPECT_TRUE(poster().items.empty());
  EXPECT_FALSE(view().selection);
  ASSERT_TRUE(undo(s()));
  ASSERT_EQ(poster().items.size(), 1u);
  EXPECT_EQ(rect_of(poster(), 0), (Rect{30, 30, 40, 40}));
}

// Nudges of one item pressed one after another, a key released between them,
// are one step until a click, another item or another step comes between.
TEST_F(PosterCanvas, ARunOfNudgesIsOneStep) {
  place_page();
  add_rectangle(s(), 20, 20, 10, 10);
  add_rectangle(s(), 60, 20, 10, 10);
  view().selection = 0;
  const std::size_t steps = doc(s()).undo.size();
  PosterInput right = input_at(150, 200);
  right.right = true;
  const PosterInput none = input_at(150, 200);
  auto nudges = [&](int n) {
    for (int i = 0; i < n; ++i) {
      run(right);
      run(none);
    }
  };
  nudges(5);
  EXPECT_EQ(rect_of(poster(), 0), (Rect{25, 20, 35, 30}));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Déplacer");
  // Another item: a step of its own.
  view().selection = 1;
  nudges(2);
  EXPECT_EQ(doc(s()).undo.size(), steps + 2);
  // After an undo the next nudge opens a new step.
  ASSERT_TRUE(undo(s()));
  nudges(1);
  EXPECT_EQ(doc(s()).undo.size(), steps + 2);
  EXPECT_EQ(rect_of(poster(), 1), (Rect{61, 20, 71, 30}));
  // A click on the canvas ends the run.
  click({65, 25});
  const std::size_t before = doc(s()).undo.size();
  nudges(1);
  EXPECT_EQ(doc(s()).undo.size(), before + 1);
  // One undo takes back the whole first run.
  while (doc(s()).undo.size() > steps + 1) ASSERT_TRUE(undo(s()));
  ASSERT_TRUE(undo(s()));
  EXPECT_EQ(rect_of(poster(), 0), (Rect{20, 20, 30, 30}));
}

TEST_F(PosterCanvas, DoubleClickOnAFrameAsksForTheTextField) {
  place_page();
  add_text_frame(s(), "Essai", doc(s()).current_master, {}, 20, 20, 60, 30, 12);
  view().export_open = true;
  PosterInput in = input_at(30, 30);
  in.pressed = in.down = true;
  run(in);
  in.pressed = false;
  in.double_clicked = true;
  const PosterCanvasOutcome out = run(in);
  EXPECT_TRUE(out.focus_frame_text);
  EXPECT_FALSE(view().export_open);
}

TEST_F(PosterCanvas, TheCursorFollowsTheToolAndTheHandles) {
  place_page();
  add_rectangle(s(), 20, 20, 10, 10);
  view().selection = 0;
  EXPECT_EQ(run(input_at(30, 30)).cursor, PosterCursor::Resize);
  EXPECT_EQ(run(input_at(25, 25)).cursor, PosterCursor::Default);
  view().tool = PosterTool::Hand;
  EXPECT_EQ(run(input_at(25, 25)).cursor, PosterCursor::Grab);
  view().tool = PosterTool::Rule;
  EXPECT_EQ(run(input_at(25, 25)).cursor, PosterCursor::Crosshair);
}

// The canvas keeps a text frame's glyphs put together and each shape's fill
// between frames: after every change of a frame, a shape or the view they
// paint what fills made afresh paint.
TEST_F(PosterCanvas, KeptFillsPaintWhatFreshOnesPaint) {
  built();
  place_page();
  TextFrame text;
  text.x = text.y = 20;
  text.w = 80;
  text.h = 40;
  text.text = "abc cab";
  text.size = 24;
  ShapeItem shape;
  shape.x = 30;
  shape.y = 100;
  shape.kind = ShapeKind::Ellipse;
  poster().items = {text, shape};
  const auto vertices = [&] {
    std::vector<float> out;
    frame([&] { ui::poster_view(s(), {{0, 0}, {1000, 800}}); }, ImVec2(1000, 800));
    const ImDrawData* d = ImGui::GetDrawData();
    for (int l = 0; l < d->CmdListsCount; ++l)
      for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer) out.insert(out.end(), {v.pos.x, v.pos.y});
    return out;
  };
  auto frame_at = [&]() -> TextFrame& { return std::get<TextFrame>(poster().items[0]); };
  auto shape_at = [&]() -> ShapeItem& { return std::get<ShapeItem>(poster().items[1]); };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"frame moved", [&] { frame_at().x += 7; }},
      {"text edited", [&] { frame_at().text = "cc ab"; }},
      {"size", [&] { frame_at().size = 30; }},
      {"caption face", [&] { frame_at().face = Face::Label; }},
      {"shape moved", [&] { shape_at().y += 5; }},
      {"shape resized", [&] { shape_at().w = 60; }},
      {"shape kind", [&] { shape_at().kind = ShapeKind::Rect; }},
      {"zoom", [&] { view().zoom = 0.5f; }},
      {"pan", [&] { view().pan = {40, -30}; }},
  };
  vertices();
  for (const auto& [what, change] : changes) {
    change();
    const auto kept = vertices();
    s().poster_meshes.frames.clear();
    s().poster_meshes.shapes.clear();
    EXPECT_EQ(vertices(), kept) << what;
  }
}

}  // namespace
}  // namespace quillora
