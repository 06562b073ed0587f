// The module grid record, one cell's module and the raw union outline.
#include <gtest/gtest.h>

#include <cmath>

#include "core/json/mapping.h"
#include "core/json/records/font_json.h"
#include "core/model/outline.h"
#include "module_fixtures.h"
#include "core/modules/modules.h"

namespace quillora {
namespace {

using module_test::grid_of;

// A missing key reads as its default, but a master's style must be whole: an entry with a shape
// and no size is refused, not filled in.
TEST(ModuleGrid, ReadsDefaultsAndRefusesAHalfStyle) {
  const auto empty = read_json_text<ModuleGrid>("{}");
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(*empty, ModuleGrid{});
  EXPECT_EQ(empty->cols, 5u);
  EXPECT_EQ(empty->rows, 8u);
  EXPECT_EQ(empty->below, 2u);
  EXPECT_EQ(empty->cell, 0);
  EXPECT_EQ(empty->bridge, 1);
  EXPECT_TRUE(empty->diagonals);
  EXPECT_EQ(empty->fillet, 0);
  EXPECT_EQ(empty->style, (ModuleStyle{{2, 2, 2, 2}, {1, 1, 1, 1}}));
  EXPECT_TRUE(empty->per_master.empty());
  EXPECT_FALSE(read_json_text<ModuleGrid>(R"({"per_master":{"m01":{"shape":[1,1,1,1]}}})").ok());
}

TEST(ModuleGrid, CellPolygons) {
  struct Case {
    double exponent;
    std::size_t points;
  };
  // The exponent picks the number of points, and the cases sit on both sides of each limit: up to
  // 1.001 a diamond of 4, then 48 up to 6, then 72, and at 12 a square of 4.
  for (const Case& c : {Case{1.001, 4}, Case{1.0011, 48}, Case{6, 48}, Case{6.0001, 72}, Case{12, 4}}) {
    const auto p = module_cell_polygon(0, 0, 10, c.exponent);
    EXPECT_EQ(p.size(), c.points) << c.exponent;
    double area = 0;
    // The shoelace sum gives twice the signed area, positive for counter-clockwise order when y
    // points up. The modulo closes the polygon from the last point to the first.
    for (std::size_t i = 0; i < p.size(); ++i) area += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    EXPECT_GT(area, 0) << "counter-clockwise " << c.exponent;
  }
  EXPECT_EQ(module_cell_polygon(0, 0, 10, 1)[0], (Point{0, -10}));
  EXPECT_EQ(module_cell_polygon(0, 0, 10, 12)[0], (Point{-10, -10}));
  // No sample on the axes.
  for (const Point& p : module_cell_polygon(0, 0, 10, 2)) {
    EXPECT_NE(p.x, 0);
    EXPECT_NE(p.y, 0);
  }
}

TEST(ModuleGrid, CellShapeCentresAndClamps) {
  ModuleGrid g = grid_of(100, 2);
  // With cells of 100 and 8 rows above the baseline, row 7 is centred at 50 and row 8, the first
  // below it, at -50. The x of column 0 is 100: half a cell of margin plus half a cell.
  EXPECT_EQ(module_cell_shape(g, g.style, 100, 0, 0, {0, 7}).centre, (Point{100, 50}));
  EXPECT_EQ(module_cell_shape(g, g.style, 100, 0, 0, {0, 8}).centre, (Point{100, -50}));
  struct Case {
    double size, shape;
    double drawn_size, drawn_shape;
  };
  // Size is held to 0.05 to 2 and shape to 1 to 12; the last case lies inside both ranges and
  // passes unchanged.
  for (const Case& c : {Case{3, 0.5, 2, 1}, Case{0, 20, 0.05, 12}, Case{0.7, 4, 0.7, 4}}) {
    const ModuleGrid s = grid_of(100, c.shape, c.size);
    const ModuleCellShape m = module_cell_shape(s, s.style, 100, 0, 4, {2, 3});
    EXPECT_DOUBLE_EQ(m.size, c.drawn_size);
    EXPECT_DOUBLE_EQ(m.shape, c.drawn_shape);
  }
  // Graded from left to right: a glyph lit in one column takes the mean;
  // graded from top to bottom over all rows, the rows below included.
  ModuleStyle graded{{2, 2, 2, 2}, {0.5, 1.5, 0.5, 1.5}};
  // The four style values are corners, top left, top right, bottom left, bottom right. The glyph's
  // first and last lit columns span the left-to-right grading; when they are the same there is no
  // span, so the result is the mean of 0.5 and 1.5.
  EXPECT_DOUBLE_EQ(module_cell_shape(g, graded, 100, 3, 3, {3, 0}).size, 1.0);
  EXPECT_DOUBLE_EQ(module_cell_shape(g, graded, 100, 1, 3, {1, 0}).size, 0.5);
  ModuleStyle vertical{{2, 2, 2, 2}, {1, 1, 2, 2}};
  // Row 9 is the last of 8 rows plus 2 below, so it takes the full bottom value.
  EXPECT_DOUBLE_EQ(module_cell_shape(g, vertical, 100, 0, 0, {0, 9}).size, 2.0);
  EXPECT_DOUBLE_EQ(module_cell_shape(g, vertical, 100, 0, 0, {0, 0}).size, 1.0);
}

// A dot is an empty cell, while #, x and X light one. In the last case the mark at column 300 is
// dropped, and the row after it is still read.
TEST(ModuleGrid, RowsOfText) {
  EXPECT_EQ(parse_module_rows({".#", "x."}), (std::vector<ModuleCell>{{1, 0}, {0, 1}}));
  EXPECT_EQ(parse_module_rows({"\xC3\xA9X"}), (std::vector<ModuleCell>{{1, 0}})) << "columns count characters";
  EXPECT_EQ(parse_module_rows({std::string(300, '.') + "#", "#"}), (std::vector<ModuleCell>{{0, 1}}));
}

TEST(ModuleGrid, CellSizesOfMasters) {
  Master a, b, c;
  a.id = "a";
  b.id = "b";
  b.cap_height = 0.5;
  c.id = "c";
  ModuleGrid g;
  g.per_master["c"] = ModuleStyle{{4, 4, 4, 4}, {1, 1, 1, 1}};
  const auto s = master_module_styles({a, b, c}, g);
  ASSERT_EQ(s.size(), 3u);
  // The cell is cap height over rows, 700 / 8 = 87.5. For the second master 0.5 / 8 falls below
  // the minimum and is raised to 1.
  EXPECT_EQ(s[0].cell, 87.5);
  EXPECT_EQ(s[1].cell, 1);
  EXPECT_EQ(s[2].style.shape[0], 4);
  EXPECT_EQ(s[0].style, g.style);
  // Zero rows count as one, which avoids a division by zero and gives the whole cap height of 700.
  // A cell size set on the grid, as below, wins over this.
  g.rows = 0;
  EXPECT_EQ(master_module_styles({a}, g)[0].cell, 700);
  g.cell = 40;
  EXPECT_EQ(master_module_styles({a}, g)[0].cell, 40);
}

TEST(ModuleLayer, OneSquareCell) {
  const ModuleGrid g = grid_of(100, 12);
  const auto built = build_module_layer(g, g.style, 100, {{0, 0}});
  ASSERT_TRUE(built);
  ASSERT_EQ(built->layer.contours.size(), 1u);
  const auto box = path_bounds(contour_path(built->layer.contours[0]));
  // Row 0 is the top row, from 700 to 800, and the glyph has a margin of half a cell on each side,
  // so column 0 starts at 50 and the width is 200.
  EXPECT_EQ(*box, (Rect{50, 700, 150, 800}));
  EXPECT_EQ(built->width, 200);
  EXPECT_EQ(built->centres, (std::vector<Point>{{100, 750}}));
}

// Contours are counted after the union: joined cells give one, separate cells two. Full-size
// circles side by side only touch, so without a bridge they stay apart.
TEST(ModuleLayer, BridgesJoinNeighbours) {
  struct Case {
    const char* what;
    double bridge;
    bool diagonals;
    std::vector<ModuleCell> cells;
    std::size_t contours;
  };
  const Case cases[] = {
      {"side by side", 1, true, {{0, 0}, {1, 0}}, 1},
      {"side by side, no bridges", 0, true, {{0, 0}, {1, 0}}, 2},
      {"down-right", 0.5, true, {{0, 0}, {1, 1}}, 1},
      {"down-right without diagonals", 0.5, false, {{0, 0}, {1, 1}}, 2},
      {"down-left", 0.5, true, {{1, 0}, {0, 1}}, 1},
  };
  for (const Case& c : cases) {
    ModuleGrid g = grid_of(100, 2);
    g.bridge = c.bridge;
    g.diagonals = c.diagonals;
    const auto built = build_module_layer(g, g.style, 100, c.cells);
    ASSERT_TRUE(built) << c.what;
    EXPECT_EQ(built->layer.contours.size(), c.contours) << c.what;
  }
  // A stadium: two circles and the bridge between them.
  const ModuleGrid g = grid_of(100, 2);
  const auto stadium = build_module_layer(g, g.style, 100, {{0, 0}, {1, 0}});
  const auto box = path_bounds(contour_path(stadium->layer.contours[0]));
  // Two cells of 100 side by side. The tolerance is needed because the circle polygons have no
  // point on the axes and fall slightly short of their extremes.
  EXPECT_NEAR(box->x_max - box->x_min, 200, 1.01);
  EXPECT_NEAR(box->y_max - box->y_min, 100, 1.01);
}

TEST(ModuleLayer, CellsOutsideTheGridWidthAndDuplicates) {
  const ModuleGrid g = grid_of(50, 12);
  // Column 5 and row 10 are each one past the grid, so no cell is left and there is no result.
  EXPECT_FALSE(build_module_layer(g, g.style, 50, {{5, 0}, {0, 10}}));
  EXPECT_FALSE(build_module_layer(g, g.style, 0, {{0, 0}}));
  // Column 9 is dropped and doesn't widen the glyph: the last lit column is 4, so the width is (4
  // + 2) * 50 = 300. The repeated cell keeps its own entry among the centres.
  const auto built = build_module_layer(g, g.style, 50, {{3, 0}, {4, 0}, {4, 0}, {9, 0}});
  ASSERT_TRUE(built);
  EXPECT_EQ(built->width, 300);
  EXPECT_EQ(built->centres.size(), 3u);
  EXPECT_EQ(built->centres[1], built->centres[2]);
}

}  // namespace
}  // namespace quillora
