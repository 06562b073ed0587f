// The Lab's Modules mode without a window: the module records' lookups and
// JSON, the Lab glyph, the style controls, the outline cache, the canvas
// geometry and the painting of cells.
#include <cfloat>

#include <gtest/gtest.h>

#include "core/json/mapping.h"
#include "core/json/records/font_json.h"
#include "lab_fixture.h"
#include "core/modules/modules.h"
#include "test_support.h"

namespace quillora {
namespace {

TEST(ModuleRecords, NamesHashesAndCellSizes) {
  EXPECT_EQ(module_shape_name(Lang::En, 1.0000004), "Diamond");
  EXPECT_EQ(module_shape_name(Lang::En, 3), "3.0");
  EXPECT_EQ(module_shape_name(Lang::Fr, 12), "Carré");
  EXPECT_EQ(module_shape_name(Lang::Fr, 1.5), "Entre-deux");

  std::vector<Master> masters(1);
  masters[0].cap_height = 700;
  ModuleGrid grid;
  const struct {
    double cell;
    std::uint64_t rows;
    double cap;
    std::string master;
    double units;
  } cases[] = {{0, 8, 700, "m01", 87.5}, {0, 0, 700, "m01", 700}, {0, 8, 0, "m01", 1},
               {0, 4, 100, "absent", 175}, {30, 8, 700, "m01", 30}};
  for (const auto& c : cases) {
    grid.cell = c.cell;
    grid.rows = c.rows;
    masters[0].cap_height = c.cap;
    EXPECT_EQ(cell_size_units(grid, masters, c.master), c.units) << c.rows << " " << c.cap;
  }

  std::vector<ModuleCell> cells = {{1, 2}, {0, 0}, {1, 2}, {3, 3}};
  remove_cell(cells, {1, 2});
  EXPECT_EQ(cells, (std::vector<ModuleCell>{{0, 0}, {3, 3}}));
  remove_cell(cells, {9, 9});
  EXPECT_EQ(cells.size(), 2u);

  ModuleStyle a, b;
  EXPECT_EQ(module_style_hash(a), module_style_hash(b));
  b.size[3] = 0.9;
  EXPECT_NE(module_style_hash(a), module_style_hash(b));

  ModuleGrid own;
  own.per_master["m02"].shape = {12, 12, 12, 12};
  EXPECT_EQ(module_style_for_master(own, "m01").shape[0], 2);
  module_style_for_master(own, "m02").size[0] = 0.5;  // writes the master's own entry
  EXPECT_EQ(own.per_master["m02"].size[0], 0.5);
  EXPECT_EQ(own.style.size[0], 1);
}

TEST(ModuleRecords, JsonKeepsTheNineKeysInOrderAndNamesAMissingSize) {
  ModuleGrid grid;
  grid.per_master["m02"] = ModuleStyle{};
  grid.per_master["a01"].shape = {1, 1, 1, 1};
  const std::string text = write_json_text(grid);
  EXPECT_EQ(text,
            R"({"cols":5,"rows":8,"below":2,"cell":0.0,"bridge":1.0,"diagonals":true,"fillet":0.0,)"
            R"("style":{"shape":[2.0,2.0,2.0,2.0],"size":[1.0,1.0,1.0,1.0]},"per_master":{)"
            R"("a01":{"shape":[1.0,1.0,1.0,1.0],"size":[1.0,1.0,1.0,1.0]},)"
            R"("m02":{"shape":[2.0,2.0,2.0,2.0],"size":[1.0,1.0,1.0,1.0]}}})");
  auto back = read_json_text<ModuleGrid>(R"({"cols":7})");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->cols, 7u);
  EXPECT_TRUE(back->diagonals);
  EXPECT_EQ(back->rows, 8u);
  auto bad = read_json_text<ModuleGrid>(R"({"per_master":{"m01":{"shape":[2,2,2,2]}}})");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("size"), std::string::npos) << bad.error();
}

class LabModules : public LabFixture {};

TEST_F(LabModules, TheLabGlyphIsRepairedInOrder) {
  Font& f = *doc(s()).font;
  // Out of range: the Font view's smallest selected glyph, then the first with
  // cells or liquid strokes, then the first letter (not an unencoded
  // `.notdef`), then the first glyph.
  s().lab_glyph = 7;
  doc(s()).font_view.selection = {2, 1};
  EXPECT_TRUE(ensure_lab_glyph(s()));
  EXPECT_EQ(s().lab_glyph, 1u);
  s().lab_glyph = 9;
  doc(s()).font_view.selection = {5};
  edit_glyph(f, 2).modules = {{0, 0}};
  ensure_lab_glyph(s());
  EXPECT_EQ(s().lab_glyph, 2u);
  s().lab_glyph = 9;
  edit_glyph(f, 2).modules.clear();
  ensure_lab_glyph(s());
  EXPECT_EQ(s().lab_glyph, 0u);
  edit_glyph(f, 0).unicodes.clear();
  s().lab_glyph = 9;
  ensure_lab_glyph(s());
  EXPECT_EQ(s().lab_glyph, 1u);
  s().lab_glyph = 1;  // in range: stays
  ensure_lab_glyph(s());
  EXPECT_EQ(s().lab_glyph, 1u);
  f.glyphs.clear();
  EXPECT_FALSE(ensure_lab_glyph(s()));
  EXPECT_FALSE(s().lab_glyph);
}

TEST_F(LabModules, DrawnGlyphsCountBackgroundsAndComponents) {
  Font& f = *doc(s()).font;
  edit_glyph(f, 0).layers[master()].contours.clear();
  edit_glyph(f, 0).layers[master()].background = f.glyphs[1]->layers.at(master()).contours;  // background only
  edit_glyph(f, 1).layers[master()].contours.clear();                                      // empty
  edit_glyph(f, 2).layers.clear();                                                          // no layer
  EXPECT_EQ(drawn_glyphs(s()), (std::vector<std::size_t>{0}));
  edit_glyph(f, 1).layers[master()].components.push_back(Component{"g0"});
  EXPECT_EQ(drawn_glyphs(s()), (std::vector<std::size_t>{0, 1}));
  // The generative mode moves an undrawn Lab glyph to the first drawn one.
  s().lab_glyph = 2;
  follow_drawn_glyphs(s(), drawn_glyphs(s()));
  EXPECT_EQ(s().lab_glyph, 0u);
}

TEST_F(LabModules, StyleControlsAreDerivedAndWrittenBack) {
  const struct {
    std::array<double, 4> shape;
    ShapeGradient gradient;
  } cases[] = {{{2, 2, 12, 12}, ShapeGradient::Vertical},
               {{2, 12, 2, 12}, ShapeGradient::Horizontal},
               {{2, 7, 7, 12}, ShapeGradient::Diagonal},
               {{4, 4, 4, 4}, ShapeGradient::None}};
  for (const auto& c : cases) {
    doc(s()).font->modules = ModuleGrid{};
    doc(s()).font->modules->style.shape = c.shape;
    sync_style_controls(s());
    EXPECT_EQ(s().lab.style_controls.gradient, c.gradient) << c.shape[1];
    EXPECT_EQ(s().lab.style_controls.shape_from, c.shape[0]);
    EXPECT_EQ(s().lab.style_controls.shape_to, c.shape[3]);
  }
  // Vertical 2 → 12, switched to Diagonal: 2, 7, 7, 12 at once, one step.
  doc(s()).font->modules->style.shape = {2, 2, 12, 12};
  sync_style_controls(s());
  const std::size_t steps = doc(s()).undo.size();
  s().lab.style_controls.gradient = ShapeGradient::Diagonal;
  apply_style_controls(s());
  EXPECT_EQ(doc(s()).font->modules->style.shape, (std::array<double, 4>{2, 7, 7, 12}));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  // The panel's own write keeps its gradient; the same values again record nothing.
  sync_style_controls(s());
  EXPECT_EQ(s().lab.style_controls.gradient, ShapeGradient::Diagonal);
  apply_style_controls(s());
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  // None writes the first shape and size into all four corners.
  s().lab.style_controls.gradient = ShapeGradient::None;
  s().lab.style_controls.size_from = 0.8;
  apply_style_controls(s());
  EXPECT_EQ(doc(s()).font->modules->style.shape, (std::array<double, 4>{2, 2, 2, 2}));
  EXPECT_EQ(doc(s()).font->modules->style.size, (std::array<double, 4>{0.8, 0.8, 0.8, 0.8}));
  // An undo changes the style's hash: the controls follow it again.
  undo(s());
  sync_style_controls(s());
  EXPECT_EQ(s().lab.style_controls.gradient, ShapeGradient::Diagonal);

  // A master of its own, then back to the shared style.
  toggle_own_module_style(s());
  EXPECT_EQ(master_style_summary(*doc(s()).font->modules, master(), Lang::En), "Round \u2192 Square \u00b7 100 %");
  s().lab.style_controls.gradient = ShapeGradient::None;
  s().lab.style_controls.shape_from = 12;
  apply_style_controls(s());
  EXPECT_EQ(doc(s()).font->modules->per_master.at(master()).shape[0], 12);
  EXPECT_EQ(doc(s()).font->modules->style.shape[0], 2);
  toggle_own_module_style(s());
  EXPECT_FALSE(s().lab.style_controls.synced_master);
  EXPECT_EQ(master_style_summary(*doc(s()).font->modules, master(), Lang::Fr), "Rond \u2192 Carré \u00b7 100 % \u00b7 commun");
}

TEST_F(LabModules, NoGridShowsTheDefaultsAndTheFirstChangeStoresIt) {
  doc(s()).font->modules.reset();
  sync_style_controls(s());
  EXPECT_EQ(s().lab.style_controls.shape_from, 2);
  EXPECT_EQ(s().lab.style_controls.size_from, 1);
  set_grid_count(s(), GridField::Cols, 5);  // the default already: nothing stored
  EXPECT_FALSE(doc(s()).font->modules);
  set_grid_count(s(), GridField::Cols, 6);
  ASSERT_TRUE(doc(s()).font->modules);
  ModuleGrid expected;
  expected.cols = 6;
  EXPECT_EQ(*doc(s()).font->modules, expected);
  // Thin bridges: 0.7 counts as thin and goes back to 1.
  doc(s()).font->modules->bridge = 0.7;
  toggle_thin_bridges(s());
  EXPECT_EQ(doc(s()).font->modules->bridge, 1);
  toggle_thin_bridges(s());
  EXPECT_EQ(doc(s()).font->modules->bridge, 0.5);
  EXPECT_EQ(stepped_value(1, -1, 1, 64), std::nullopt);
  EXPECT_EQ(stepped_value(64, +1, 1, 64), std::nullopt);
  EXPECT_EQ(stepped_value(5, +1, 1, 64), 6u);
  EXPECT_EQ(stepped_value(0, -1, 0, 32), std::nullopt);
}

TEST_F(LabModules, TheOutlineCacheRebuildsOnlyWhatChanged) {
  Font& f = *doc(s()).font;
  f.modules = ModuleGrid{};
  edit_glyph(f, 0).modules = {{0, 0}, {0, 1}, {1, 1}};
  const auto first = module_outline_preview(s(), 0);
  ASSERT_TRUE(first);
  EXPECT_GE(first->contour_count, 1u);
  EXPECT_GT(first->point_count, 0u);
  EXPECT_EQ(first->advance, std::round(87.5 * 3));
  module_outline_preview(s(), 0);
  EXPECT_EQ(s().lab.module_outline_builds, 1u);  // asked twice, built once
  edit_glyph(f, 0).modules.push_back({2, 2});
  module_outline_preview(s(), 0);
  EXPECT_EQ(s().lab.module_outline_builds, 2u);
  // Another master's own style changes the grid: rebuilt though this master's outline is the same.
  f.modules->per_master["other"].shape = {12, 12, 12, 12};
  module_outline_preview(s(), 0);
  EXPECT_EQ(s().lab.module_outline_builds, 3u);
  // No cells: none, and the entry goes.
  edit_glyph(f, 0).modules.clear();
  EXPECT_FALSE(module_outline_preview(s(), 0));
  EXPECT_FALSE(s().lab.module_outline_cache.count(0));
  // A missing master counts with cap height 700 in the fingerprint and the cell.
  EXPECT_EQ(module_outline_fingerprint(*f.modules, "absent", {{0, 0}}, 700),
            module_outline_fingerprint(*f.modules, "absent", {{0, 0}}, lab_cap_height(f, "absent")));
}

TEST(ModuleCanvas, CellSizeIsFittedAndLimited) {
  ModuleGrid grid;  // 5 × (8 + 2)
  const auto g = module_canvas_geometry({{0, 0}, {800, 600}}, grid);
  EXPECT_FLOAT_EQ(g.u, 43);
  EXPECT_FLOAT_EQ(g.grid().width(), 215);
  EXPECT_FLOAT_EQ(g.grid().height(), 430);
  EXPECT_FLOAT_EQ(g.gy, 50 + (450 - 430) / 2.0f);
  EXPECT_FLOAT_EQ(g.gx, (800 - 215) / 2.0f);
  EXPECT_FLOAT_EQ(g.baseline, g.gy + 8 * 43);
  EXPECT_FLOAT_EQ(module_canvas_geometry({{0, 0}, {90, 160}}, grid).u, 6);
  EXPECT_FLOAT_EQ(module_canvas_geometry({{0, 0}, {9000, 9000}}, grid).u, 120);
  // Cells under the pointer, edges included; none beyond the last cell.
  EXPECT_EQ(canvas_cell_at(g, {g.gx + 1, g.gy + 1}), (ModuleCell{0, 0}));
  EXPECT_EQ(canvas_cell_at(g, {g.gx + 43 * 2.5f, g.gy + 43 * 9.5f}), (ModuleCell{2, 9}));
  EXPECT_FALSE(canvas_cell_at(g, {g.gx + 215, g.gy + 10}));
  EXPECT_FALSE(canvas_cell_at(g, {g.gx - 1, g.gy + 10}));
  // The cells a segment crosses, from its start to its end, within the grid.
  struct Case {
    const char* what;
    ui::Point2 from, to;  // in cells from the grid's corner
    std::vector<ModuleCell> cells;
  };
  const Case cases[] = {
      {"down a column, more than a cell at once", {4.5f, 0.5f}, {4.5f, 3.7f}, {{4, 0}, {4, 1}, {4, 2}, {4, 3}}},
      {"up", {1.5f, 2.5f}, {1.5f, 0.2f}, {{1, 2}, {1, 1}, {1, 0}}},
      {"within one cell", {2.2f, 2.2f}, {2.8f, 2.9f}, {{2, 2}}},
      {"a slope", {0.5f, 0.5f}, {2.5f, 1.5f}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
      {"from outside in", {-3.0f, 1.5f}, {1.5f, 1.5f}, {{0, 1}, {1, 1}}},
      {"across and out", {3.5f, 9.5f}, {7.0f, 9.5f}, {{3, 9}, {4, 9}}},
      {"beside the grid", {-2.0f, 0.5f}, {-1.0f, 9.0f}, {}},
  };
  for (const Case& c : cases) {
    const auto at = [&](ui::Point2 p) { return ui::Point2{g.gx + p.x * g.u, g.gy + p.y * g.u}; };
    EXPECT_EQ(canvas_cells_along(g, at(c.from), at(c.to)), c.cells) << c.what;
  }
  // A pointer thrown far away crosses only the cells on its way.
  EXPECT_EQ(canvas_cells_along(g, {g.gx + 1.5f * g.u, g.gy + 0.5f * g.u}, {FLT_MAX, g.gy + 0.5f * g.u}),
            (std::vector<ModuleCell>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  // A file's grid beyond 255 columns is drawn as 255.
  grid.cols = 100000;
  EXPECT_EQ(module_canvas_geometry({{0, 0}, {800, 600}}, grid).cols, 255u);
}

TEST_F(LabModules, PaintingTogglesClearsAndMakesOneStepAStroke) {
  s().lab_glyph = 0;
  const auto cells = [&] { return doc(s()).font->glyphs[0]->modules; };
  const std::size_t steps = doc(s()).undo.size();
  // A click lights, a second click clears.
  paint_press(s(), {1, 1}, false);
  EXPECT_EQ(s().lab.cell_paint, CellPaint::On);
  paint_end(s());
  EXPECT_EQ(cells(), (std::vector<ModuleCell>{{1, 1}}));
  paint_press(s(), {1, 1}, false);
  EXPECT_EQ(s().lab.cell_paint, CellPaint::Off);
  paint_end(s());
  EXPECT_TRUE(cells().empty());
  EXPECT_EQ(doc(s()).undo.size(), steps + 2);
  // Alt on an unlit cell clears nothing: no step, no touch.
  const auto generation = s().edit_generation;
  paint_press(s(), {2, 2}, true);
  EXPECT_EQ(s().lab.cell_paint, CellPaint::Off);
  paint_end(s());
  EXPECT_EQ(doc(s()).undo.size(), steps + 2);
  EXPECT_EQ(s().edit_generation, generation);
  // A drag back and forth stores each cell once, in one step.
  paint_press(s(), {0, 0}, false);
  for (ModuleCell c : {ModuleCell{0, 1}, ModuleCell{0, 2}, ModuleCell{0, 1}, ModuleCell{0, 0}, ModuleCell{0, 2}})
    paint_drag(s(), {c});
  paint_end(s());
  EXPECT_EQ(cells(), (std::vector<ModuleCell>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(doc(s()).undo.size(), steps + 3);
  EXPECT_EQ(s().lab.cell_paint, CellPaint::Idle);
  // A drag from a lit cell clears what it crosses; one undo brings all back.
  paint_press(s(), {0, 1}, false);
  paint_drag(s(), {ModuleCell{0, 2}});
  paint_drag(s(), {ModuleCell{3, 3}});
  paint_end(s());
  EXPECT_EQ(cells(), (std::vector<ModuleCell>{{0, 0}}));
  undo(s());
  EXPECT_EQ(cells(), (std::vector<ModuleCell>{{0, 0}, {0, 1}, {0, 2}}));
  // Without a press, a drag paints nothing.
  paint_drag(s(), {ModuleCell{4, 4}});
  EXPECT_EQ(cells().size(), 3u);
}

}  // namespace
}  // namespace quillora
