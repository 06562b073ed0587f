// The Board view drawn headless: its rail, the node markers, the picture
// textures, the report lines and the state kept with the document.
#include "app/ui/board/board_view.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "app/board/board_drawing.h"
#include "app/board/board_hits.h"
#include "app/board/board_keys.h"
#include "app/board/board_panel_ops.h"
#include "app/board/board_report.h"
#include "core/board/item_geometry.h"
#include "app/shell/documents.h"
#include "app/shell/undo.h"
#include "app/ui/board/board_paint.h"
#include "app/ui/canvas/canvas_textures.h"
#include "core/project/board_canvas.h"
#include "core/scan/scan_image.h"
#include "app/imgui_fixture.h"
#include "board_fixture.h"

namespace quillora {
namespace {

class BoardView : public ImGuiTest {
 protected:
  void SetUp() override {
    ImGuiTest::SetUp();
    fixture.SetUp();
  }
  AppState& s() { return fixture.s; }
  struct Fixture : BoardTest {
    void TestBody() override {}
    using BoardTest::SetUp;
    using BoardTest::s;
    using BoardTest::board;
  } fixture;
};

TEST_F(BoardView, TheRailHoldsTwentyFourNamedButtonsAndTheCanvas) {
  s().lang = Lang::Fr;
  frame([&] { ui::board_view(s(), {{0, 0}, {1000, 860}}); }, ImVec2(1000, 860));
  std::vector<std::string> buttons;
  bool canvas = false;
  for (const auto& w : ui::widget_record()) {
    if (w.label == "Zone de dessin de la planche") canvas = true;
    else if (w.role == ui::WidgetRole::Button) buttons.push_back(w.label);
  }
  EXPECT_TRUE(canvas);
  ASSERT_EQ(buttons.size(), 24u);
  EXPECT_EQ(buttons[0], "Objets (V deux fois depuis un outil de tracé) (V V)");
  EXPECT_EQ(buttons[3], "Repère (Alt\u00A0: vertical) (G)");
  EXPECT_EQ(buttons[6], "Sélection (V)");
  EXPECT_EQ(buttons[15], "Gomme (Shift+E)");
  EXPECT_EQ(buttons[23], "Mesure (L)");
  // No two tools of the rail on one key.
  std::set<std::string> keys;
  for (const auto& b : buttons) EXPECT_TRUE(keys.insert(b.substr(b.rfind(" ("))).second) << b;
  EXPECT_TRUE(keys.count(" (Shift+G)"));
  for (const auto& b : buttons) EXPECT_EQ(b.find("Liquide"), std::string::npos);
  EXPECT_EQ(ui::rail_drawing_tools().size(), 18u);
  // Every frame starts with a board.
  EXPECT_EQ(doc(s()).font->boards.size(), 1u);
}

TEST_F(BoardView, RailPitchFollowsTheHeightWithinItsLimits) {
  const std::pair<float, float> cases[] = {{200, 22}, {900, 34}, {2000, 34}, {600, 24}};
  for (auto [height, pitch] : cases) EXPECT_FLOAT_EQ(ui::board_rail_pitch(height), pitch) << height;
}

TEST_F(BoardView, ChoosingADrawingToolClearsTheSelectionAndUnlightsTheBoardTools) {
  fixture.board().items.push_back(Guide{});
  doc(s()).board.board_selection = {0};
  choose_board_draw_tool(s(), Tool::Pen);
  EXPECT_TRUE(doc(s()).board.board_selection.empty());
  EXPECT_EQ(doc(s()).board.board_drawing_editor.tool, Tool::Pen);
  frame([&] { ui::board_view(s(), {{0, 0}, {1000, 860}}); }, ImVec2(1000, 860));
  int lit = 0;
  for (const auto& w : ui::widget_record())
    if (w.selected && *w.selected) ++lit;
  EXPECT_EQ(lit, 1);  // the pen alone
  choose_board_tool(s(), BoardTool::Objects);
  EXPECT_FALSE(doc(s()).board.board_draw_tool.has_value());
}

TEST_F(BoardView, NodeMarkersShowAWrappedHandleOnlyOnClosedContours) {
  Contour c;
  c.nodes = {Node{0, 0, NodeKind::Curve}, Node{100, 0}, Node{50, 50, NodeKind::Off}};
  ui::Palette palette;
  palette.text_faint = {1, 2, 3, 255};
  auto handle_lines = [&](bool closed) {
    c.closed = closed;
    ui::CanvasPainter p(nullptr, {{0, 0}, {1000, 1000}});
    ui::paint_board_nodes(p, palette, {c}, {{0, 500}, 1}, {{0, 1}});
    int n = 0;
    for (const auto& prim : p.record())
      if (prim.kind == ui::PaintPrimitive::Kind::Line && prim.colour == palette.text_faint) ++n;
    return n;
  };
  EXPECT_EQ(handle_lines(true), 2);  // from node 1 to the handle, and from node 0 round the end
  EXPECT_EQ(handle_lines(false), 1);
}

// Counts uploads; every texture a new handle.
struct CountingUploader : ui::TextureUploader {
  int uploads = 0;
  std::optional<ui::TextureHandle> upload(const std::string&, const GreyImage&) override { return ++uploads; }
  void release(ui::TextureHandle) override {}
};

TEST_F(BoardView, APictureTextureServesOnlyTheBytesItWasMadeFrom) {
  auto picture = [](uint8_t grey) {
    Picture p;
    p.image.w = p.image.h = 1;
    GreyImage g{1, 1, {grey}};
    p.image.png = *encode_grey_png(g);
    return p;
  };
  Picture dark = picture(10), light = picture(200);
  dark.opacity = 0.6;  // tinted 153 in every channel
  ASSERT_EQ(dark.image.png.size(), light.image.png.size());  // same length, other bytes
  fixture.board().items = {dark};
  CountingUploader up;
  auto paint = [&] {
    ui::CanvasPainter p(nullptr, {{0, 0}, {1000, 800}});
    ui::paint_board(p, s(), {{0, 0}, {1000, 800}}, &up);
    for (const auto& prim : p.record())
      if (prim.kind == ui::PaintPrimitive::Kind::Image) {
        if (prim.texture == 1) { EXPECT_EQ(prim.colour, (ui::Rgba{153, 153, 153, 153})); }
        return prim.texture;
      }
    return uint64_t(0);
  };
  const uint64_t first = paint();
  EXPECT_EQ(paint(), first);
  fixture.board().items = {light};  // an undo puts other bytes of the same length at index 0
  const uint64_t second = paint();
  EXPECT_NE(second, first);
  EXPECT_EQ(up.uploads, 2);
  // Bytes written in place, where the picture holds them alone.
  std::get<Picture>(fixture.board().items[0]).image.png.edit() = *encode_grey_png(GreyImage{1, 1, {90}});
  EXPECT_NE(paint(), second);
  EXPECT_EQ(up.uploads, 3);
}

TEST_F(BoardView, ReportLinesGiveTheViewTheToolTheSelectionAndEachItem) {
  doc(s()).board.board_canvas_rect = Rect{40, 84, 1000, 836.5};
  doc(s()).board.board_zoom = 0.3f;
  doc(s()).board.board_pan_x = 100.125f;
  doc(s()).board.board_pan_y = -20;
  Board& b = fixture.board();
  b.items.push_back(board_drawing(board_square(0, 0, 10.004, 20)));
  b.items.push_back(TextLine{"a", "m01", 1000, 5, 6, false});
  Staff st;
  st.x = -3.5, st.y = 0, st.width = 1000, st.locked = true;
  b.items.push_back(st);
  b.items.push_back(Guide{1, 2, 90, false});
  GlyphCopy g;
  g.glyph = "a", g.x = 1, g.y = 2, g.scale = 0.5;
  b.items.push_back(g);
  doc(s()).board.board_selection = {0, 1};
  doc(s()).board.board_node_selection = {{0, 0}};
  const std::vector<std::string> want = {
      "planche vue 40 84 1000 836.5 zoom 0.3 origine 140.13 64",
      "planche outil objets",
      "planche sélection 2 objets \u00B7 0 tracé \u00B7 1 nœud",
      "objet 0 dessin 0 0 10 20",
      "objet 1 texte 5 6 1000",
      "objet 2 portée -3.5 0 1000 verrouillé",
      "objet 3 repère 1 2 90",
      "objet 4 glyphe a 1 2 0.5",
  };
  EXPECT_EQ(board_report_lines(s()), want);
  doc(s()).board.board_draw_tool = Tool::Pen;
  EXPECT_EQ(board_report_lines(s())[1], "planche outil tracé Plume");
  EXPECT_EQ(board_number(-0.001), "0");
}

TEST_F(BoardView, TheBoardViewStateStaysWithItsDocument) {
  doc(s()).board.board_zoom = 7;
  doc(s()).board.board_selection = {3};
  s().documents.emplace_back();
  switch_document(s(), 1);
  EXPECT_EQ(doc(s()).board.board_zoom, 0.3f);
  EXPECT_TRUE(doc(s()).board.board_fit_request);
  switch_document(s(), 0);
  EXPECT_EQ(doc(s()).board.board_zoom, 7);
  EXPECT_EQ(doc(s()).board.board_selection, (std::set<std::size_t>{3}));
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

using BoardDrawingMode = BoardTest;

TEST_F(BoardDrawingMode, TheFreeDrawingVisitsTheEditorForOneFrame) {
  board().canvas.contours = {board_square(0, 0, 10, 10)};
  doc(s).view = View::Board;
  EXPECT_FALSE(open_board_drawing(s));  // no drawing tool: the board canvas runs
  choose_board_draw_tool(s, Tool::Pen);
  ASSERT_TRUE(open_board_drawing(s));
  EXPECT_TRUE(doc(s).editor.board_drawing);
  EXPECT_EQ(doc(s).editor.tool, Tool::Pen);
  ASSERT_EQ(doc(s).editor.tabs.size(), 1u);
  const auto glyph = glyph_index(*doc(s).font, doc(s).editor.tabs[0]);
  ASSERT_TRUE(glyph.has_value());
  EXPECT_FALSE(doc(s).font->glyphs[*glyph]->export_);
  EXPECT_TRUE(board().canvas.contours.empty());  // the canvas lives in the glyph meanwhile
  doc(s).editor.tool = Tool::Brush;  // what the editor chose during the frame
  close_board_drawing(s);
  EXPECT_FALSE(doc(s).editor.board_drawing);
  EXPECT_EQ(board().canvas.contours.size(), 1u);
  EXPECT_EQ(doc(s).font->glyphs.size(), 1u);
  EXPECT_EQ(doc(s).board.board_draw_tool, Tool::Brush);
  // The editor's Text tool becomes the board's own.
  ASSERT_TRUE(open_board_drawing(s));
  doc(s).editor.tool = Tool::Text;
  close_board_drawing(s);
  EXPECT_EQ(doc(s).board.board_draw_tool, std::nullopt);
  EXPECT_EQ(doc(s).board.board_tool, BoardTool::Text);
}

// The end of the frame folds every canvas glyph back into the board its name
// carries, wherever it stands in the glyph list: the opened one even after
// the glyphs before it moved, another board's too, and one whose board does
// not exist is dropped. Ordinary glyphs stay.
TEST_F(BoardDrawingMode, EveryCanvasGlyphGoesBackToItsBoard) {
  board().canvas.contours = {board_square(0, 0, 10, 10)};
  doc(s).font->boards.edit().push_back(Board{});
  doc(s).font->boards.edit()[1].canvas.contours = {board_square(0, 0, 5, 5), board_square(10, 10, 15, 15)};
  doc(s).view = View::Board;
  choose_board_draw_tool(s, Tool::Pen);
  ASSERT_TRUE(open_board_drawing(s));
  ASSERT_TRUE(doc(s).board.staged_board);
  EXPECT_EQ(doc(s).board.staged_board->index, 0u);
  EXPECT_EQ(doc(s).board.staged_board->master, doc(s).current_master);
  const std::size_t glyphs = doc(s).font->glyphs.size() - 1;
  Glyph other = new_glyph(canvas_glyph_name(1));
  other.layers[doc(s).current_master].contours = {board_square(0, 0, 1, 1)};
  Glyph gone = new_glyph(canvas_glyph_name(7));
  gone.layers[doc(s).current_master].contours = {board_square(0, 0, 2, 2)};
  doc(s).font->glyphs.insert(doc(s).font->glyphs.begin(), std::move(other));
  doc(s).font->glyphs.insert(doc(s).font->glyphs.begin(), std::move(gone));
  reindex_glyphs(*doc(s).font);
  close_board_drawing(s);
  EXPECT_FALSE(doc(s).board.staged_board);
  EXPECT_EQ(board().canvas.contours.size(), 1u);
  EXPECT_EQ(doc(s).font->boards[1].canvas.contours.size(), 1u);
  EXPECT_EQ(doc(s).font->glyphs.size(), glyphs);
  for (std::uint64_t b : {0, 1, 7}) EXPECT_FALSE(glyph_index(*doc(s).font, canvas_glyph_name(b)).has_value());
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

class BoardPainting : public BoardTest {
 protected:
  std::vector<ui::PaintPrimitive> paint() {
    ui::CanvasPainter p(nullptr, {{0, 0}, {1000, 800}});
    ui::paint_board(p, s, {{0, 0}, {1000, 800}}, nullptr);
    return p.record();
  }
  std::size_t count(ui::PaintPrimitive::Kind kind, const std::string& text = "") {
    std::size_t n = 0;
    for (const auto& prim : paint())
      if (prim.kind == kind && (text.empty() || prim.text == text)) ++n;
    return n;
  }
};

TEST_F(BoardPainting, GridOriginLabelsPlaceholderAndFrame) {
  using Kind = ui::PaintPrimitive::Kind;
  add(board_drawing(board_square(0, 0, 10, 10)));
  EXPECT_EQ(count(Kind::Line), 2u);  // the origin cross
  s.settings.show_grid = true;
  s.settings.grid_step = 4;  // 4 points apart at zoom 1: neither grid nor cross
  EXPECT_EQ(count(Kind::Line), 0u);
  s.settings.show_grid = false;
  Staff st;
  add(st);
  EXPECT_EQ(count(Kind::Text, "base"), 1u);
  doc(s).board.board_zoom = 0.08f;
  EXPECT_EQ(count(Kind::Text, "base"), 0u);
  doc(s).board.board_zoom = 1;
  TextLine empty;
  empty.text = "  ";
  add(empty);
  EXPECT_EQ(count(Kind::Text, "Texte vide"), 1u);
  // Only guides selected: no frame; with a free-drawing contour too: the frame and its four handles.
  board().items.push_back(Guide{});
  doc(s).board.board_selection = {board().items.size() - 1};
  const auto frames = [&] {
    std::size_t n = 0;
    for (const auto& prim : paint())
      if (prim.kind == Kind::FilledRect && prim.rect.width() == 7) ++n;
    return n;
  };
  EXPECT_EQ(frames(), 0u);
  board().canvas.contours = {board_square(100, 100, 200, 200)};
  doc(s).board.board_canvas_selection = {0};
  EXPECT_EQ(frames(), 4u);
}

// A closed circle of radius 500 round (500, 500), in cubic curves.
Contour board_circle() {
  Contour c;
  c.closed = true;
  const double k = 276;
  const std::tuple<double, double, NodeKind> nodes[] = {
      {500, 0, NodeKind::Curve},        {500 + k, 0, NodeKind::Off},     {1000, 500 - k, NodeKind::Off},
      {1000, 500, NodeKind::Curve},     {1000, 500 + k, NodeKind::Off},  {500 + k, 1000, NodeKind::Off},
      {500, 1000, NodeKind::Curve},     {500 - k, 1000, NodeKind::Off},  {0, 500 + k, NodeKind::Off},
      {0, 500, NodeKind::Curve},        {0, 500 - k, NodeKind::Off},     {500 - k, 0, NodeKind::Off}};
  for (const auto& [x, y, kind] : nodes) c.nodes.push_back(Node{x, y, kind});
  return c;
}

// At normal zooms text glyphs and drawings are painted from the very fills
// they always had; at a small zoom from coarser ones, which follow an edit of
// the glyph and a drawing put back by an undo.
TEST_F(BoardPainting, SmallZoomFillsAreCoarserAndFollowEdits) {
  const std::string master = doc(s).font->masters[0].id;
  const auto set_glyph = [&](Contour c) {
    Glyph g = *doc(s).font->glyphs[0];
    g.layers[master].contours = {std::move(c)};
    doc(s).font->glyphs[0] = std::move(g);
    s.edit_generation += 1;
  };
  set_glyph(board_circle());
  TextLine t;
  t.text = "a";
  t.size = 1000;  // one unit a unit
  add(t);
  const std::size_t drawing = add(board_drawing(board_circle()));
  // The triangles of the text's mesh, then of the drawing's.
  const auto meshes = [&] {
    std::vector<std::size_t> n;
    for (const auto& prim : paint())
      if (prim.kind == ui::PaintPrimitive::Kind::Mesh) n.push_back(prim.triangles);
    return n;
  };
  const std::size_t glyph_fine = cached_glyph_fill(s.glyph_meshes, *doc(s).font, s.edit_generation, 0, master)->triangle_count();
  const std::size_t drawing_fine =
      tessellate_outline(drawing_outline_path(std::get<Drawing>(board().items[drawing]).layer).first, ui::fill_tolerance(1))
          .triangle_count();
  EXPECT_EQ(meshes(), (std::vector<std::size_t>{glyph_fine, drawing_fine}));
  doc(s).board.board_zoom = 0.01f;  // the circle 10 points wide
  const auto small = meshes();
  ASSERT_EQ(small.size(), 2u);
  EXPECT_GT(small[0], 0u);
  EXPECT_LT(small[0] * 4, glyph_fine);
  EXPECT_GT(small[1], 0u);
  EXPECT_EQ(meshes(), small);  // kept

  set_glyph(board_square(0, 0, 1000, 1000));
  board().items[drawing] = board_drawing(board_square(0, 0, 1000, 1000));
  EXPECT_EQ(meshes(), (std::vector<std::size_t>{2, 2}));
  board().items[drawing] = board_drawing(board_circle());  // the undo
  EXPECT_EQ(meshes(), (std::vector<std::size_t>{2, small[1]}));
  doc(s).board.board_zoom = 1;
  EXPECT_EQ(meshes(), (std::vector<std::size_t>{2, drawing_fine}));
}

// A text line's glyphs are laid out once and kept while nothing they come
// from changes: a move keeps them, drawn at the new place; the text, a
// glyph's outline (even without a new edit generation), the master the line
// is drawn in, the font an undo puts back and the zoom's fills each lay the
// line out again, and the painting shows the change.
TEST_F(BoardPainting, ATextLineKeepsItsGlyphsWhileNothingTheyComeFromChanges) {
  const std::string m1 = doc(s).font->masters[0].id;
  Master second = doc(s).font->masters[0];
  second.id = "m2";
  doc(s).font->masters.push_back(second);
  edit_glyph(*doc(s).font, 0).layers["m2"].contours = {board_circle()};
  s.edit_generation += 1;
  TextLine t;
  t.text = "a";
  t.size = 1000;  // one unit a unit
  const std::size_t line = add(t);
  // The line's mesh: its triangles and where it is drawn.
  const auto mesh = [&] {
    for (const auto& prim : paint())
      if (prim.kind == ui::PaintPrimitive::Kind::Mesh) return std::make_pair(prim.triangles, prim.points.front());
    return std::make_pair(std::size_t(0), ui::Point2{});
  };
  const auto layouts = [&] { return s.board_meshes.line_layouts; };
  const auto square = mesh();
  EXPECT_EQ(square.first, 2u);
  const auto laid = layouts();
  EXPECT_EQ(mesh(), square);
  std::get<TextLine>(board().items[line]).x += 300;
  const auto moved = mesh();
  EXPECT_EQ(layouts(), laid);
  EXPECT_EQ(moved.first, 2u);
  EXPECT_FLOAT_EQ(moved.second.x - square.second.x, 300);
  std::get<TextLine>(board().items[line]).text = "aa";
  EXPECT_EQ(mesh().first, 4u);
  EXPECT_EQ(layouts(), laid + 1);
  const auto before_edit = std::make_shared<Font>(*doc(s).font);
  edit_glyph(*doc(s).font, 0).layers[m1].contours.push_back(board_square(200, 0, 300, 100));  // no new generation
  EXPECT_EQ(mesh().first, 8u);
  std::get<TextLine>(board().items[line]).master = "gone";  // drawn in the current master
  EXPECT_EQ(mesh().first, 8u);
  doc(s).current_master = "m2";  // the circle
  const std::size_t circles = mesh().first;
  EXPECT_GT(circles, 16u);
  doc(s).current_master = m1;
  EXPECT_EQ(mesh().first, 8u);
  doc(s).font = before_edit;  // the undo
  EXPECT_EQ(mesh().first, 4u);
  const auto undone = layouts();
  doc(s).board.board_zoom = 0.01f;
  EXPECT_EQ(layouts(), undone);
  mesh();
  EXPECT_EQ(layouts(), undone + 1);
}

// A drag moves drawings without an edit of the font: their fills are kept and
// drawn shifted, where a fresh fill of the moved drawing would lie; any other
// change makes them again.
TEST_F(BoardPainting, AMovedDrawingKeepsItsFillShifted) {
  const std::size_t d = add(board_drawing(board_circle()));
  const auto mesh_origin = [&](const std::vector<ui::PaintPrimitive>& prims) {
    for (const auto& prim : prims)
      if (prim.kind == ui::PaintPrimitive::Kind::Mesh) return prim.points.front();
    return ui::Point2{};
  };
  const ui::Point2 before = mesh_origin(paint());
  const auto builds = s.board_meshes.drawing_builds;
  move_board_item(board().items[d], 250.5, -40.25);
  const ui::Point2 kept_origin = mesh_origin(paint());
  EXPECT_EQ(s.board_meshes.drawing_builds, builds);
  const BoardDrawingMesh kept = s.board_meshes.drawings.at(d);
  EXPECT_FLOAT_EQ(kept_origin.x - before.x, 250.5f);
  EXPECT_FLOAT_EQ(kept_origin.y - before.y, 40.25f);
  s.board_meshes = {};
  const ui::Point2 fresh_origin = mesh_origin(paint());
  const BoardDrawingMesh& fresh = s.board_meshes.drawings.at(d);
  // The same triangles' worth over the same screen points (a fresh
  // triangulation may join them otherwise), within a thousandth of a point.
  EXPECT_EQ(kept.fill->triangle_count(), fresh.fill->triangle_count());
  const auto screen_points = [](const Tessellation& t, ui::Point2 o) {
    std::vector<std::pair<float, float>> v;
    for (std::size_t k = 0; k + 1 < t.xy.size(); k += 2) v.emplace_back(o.x + t.xy[k], o.y - t.xy[k + 1]);
    std::sort(v.begin(), v.end());
    return v;
  };
  const auto a = screen_points(*kept.fill, kept_origin), b = screen_points(*fresh.fill, fresh_origin);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_NEAR(a[k].first, b[k].first, 1e-3);
    EXPECT_NEAR(a[k].second, b[k].second, 1e-3);
  }
  // A node moved alone is no move of the drawing.
  const auto fresh_builds = s.board_meshes.drawing_builds;
  std::get<Drawing>(board().items[d]).layer.contours[0].nodes[0].x += 1;
  paint();
  EXPECT_EQ(s.board_meshes.drawing_builds, fresh_builds + 1);
  EXPECT_EQ(s.board_meshes.drawings.at(d).offset_x, 0);
}

// The drawing fills, the selection's extents and the Objects list's rows are
// kept while the boards stay as they were checked; each change shows in the
// frame that makes it or the next, however it comes: written after the caches
// looked, a drag, undo and redo, a font put in place of the document's (a
// script's result), a new document, the language, a master's name, a lock.
TEST_F(BoardPainting, KeptFillsExtentsAndRowsFollowEveryChange) {
  const std::size_t d = add(board_drawing(board_circle()));
  Staff staff;
  staff.master = doc(s).font->masters[0].id;
  add(staff);
  const auto next_frame = [&] { doc(s).font->boards.settle(); };
  const auto expect_current = [&](const std::string& what) {
    doc(s).board.board_selection = {d};
    board_keys_and_clipboard(s, BoardInput{});
    paint();
    const Board& b = *current_board(std::as_const(s));
    ASSERT_GT(b.items.size(), d) << what;
    EXPECT_EQ(s.board_meshes.drawings.at(d).layer, std::get<Drawing>(b.items[d]).layer) << what;
    EXPECT_EQ(board_selection_bounds(s), board_item_bounds(b.items[d], *doc(s).font)) << what;
    const auto& rows = board_object_rows(s);
    ASSERT_EQ(rows.size(), b.items.size()) << what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].label, board_item_label(b.items[i], *doc(s).font, s.lang)) << what << " " << i;
      EXPECT_EQ(rows[i].locked, std::visit([](const auto& it) { return it.locked; }, b.items[i])) << what;
    }
  };
  next_frame();
  expect_current("at rest");
  const auto rows_made = doc(s).board.board_object_rows.builds;
  const auto fills_made = s.board_meshes.drawing_builds;
  next_frame();
  expect_current("at rest, the next frame");
  EXPECT_EQ(doc(s).board.board_object_rows.builds, rows_made);
  EXPECT_EQ(s.board_meshes.drawing_builds, fills_made);
  EXPECT_TRUE(doc(s).font->boards.settled_version());  // a frame at rest asks nothing for writing

  // Written through a board asked for before the caches looked, in the frame
  // and after it; asked for after they looked and written before the next.
  Board* held = current_board(s);
  expect_current("asked for writing");
  move_board_item(held->items[d], 30, 0);
  std::get<Drawing>(held->items[d]).name = "Rond";
  expect_current("written in the frame");
  next_frame();
  expect_current("the frame after the write");
  held = current_board(s);
  std::get<Drawing>(held->items[d]).layer.contours[0].nodes[0].x += 7;
  next_frame();
  expect_current("written between two frames");

  // A drag of the drawing, frame by frame, then undone and redone.
  press(500, 500);
  for (int k = 1; k <= 4; ++k) {
    next_frame();
    drag_to(500 + 10 * k, 500 - 5 * k);
    expect_current("drag step " + std::to_string(k));
  }
  next_frame();
  release(540, 480);
  expect_current("drag released");
  const Layer dragged = std::get<Drawing>(board().items[d]).layer;
  next_frame();
  undo_command(s);
  expect_current("undone in the frame");
  next_frame();
  expect_current("undone");
  EXPECT_NE(std::get<Drawing>(current_board(std::as_const(s))->items[d]).layer, dragged);
  redo_command(s);
  next_frame();
  expect_current("redone");
  EXPECT_EQ(std::get<Drawing>(current_board(std::as_const(s))->items[d]).layer, dragged);

  // A font edited elsewhere and settled there takes the document's place.
  Font edited = *doc(s).font;
  move_board_item(edited.boards.edit()[doc(s).board.board_index].items[d], 0, 40);
  edited.boards.settle();
  *doc(s).font = edited;
  expect_current("a font put in place, in the frame");
  next_frame();
  expect_current("a font put in place");

  // The labels follow the language, the staff's master name and a lock.
  s.lang = Lang::En;
  expect_current("English");
  doc(s).font->masters[0].name = "Gras";
  expect_current("a master renamed");
  next_frame();
  set_board_item_locked(s, d, true);
  expect_current("locked");

  // A new document made as the first was: its drawing at the same index.
  auto font = std::make_shared<Font>();
  font->boards.edit().push_back(Board{});
  font->boards.edit()[0].items.push_back(board_drawing(board_square(0, 0, 10, 10)));
  make_active_document(s, font, std::nullopt);
  doc(s).view = View::Board;
  next_frame();
  expect_current("a new document");
}

}  // namespace
}  // namespace quillora
