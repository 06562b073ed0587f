// The union outline of module glyphs against FreeType's rasteriser: the
// non-zero area of the union equals the raster area of its module and bridge
// polygons drawn together, over letters and styles.
#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "module_fixtures.h"
#include "core/modules/modules.h"
#include "core/outline/combine.h"
#include "outline/ft_outlines.h"

namespace quillora {
namespace {

using namespace geom::testing_outlines;
using module_test::grid_of;

TEST(ModuleUnionOracle, UnionAreaMatchesTheRasterOfItsPolygons) {
  FreeTypeLibrary lib;
  // The last shape has rows of unequal length and five blank ones, so it holds pieces that don't
  // touch: a ring of eight modules and two stacked ones below.
  const std::vector<std::vector<std::string>> letters = {
      {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "#...#"},
      {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "#...#", "####."},
      {"#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#", ".#.#.", "..#.."},
      {"###", "#.#", "###", "...", "", "", "", "", "#", "#"},
  };
  struct Style {
    double shape, size, bridge;
    bool diagonals;
  };
  const Style styles[] = {{2, 1, 1, true}, {12, 1, 1, true}, {1, 1, 1, true}, {1.5, 0.8, 0.5, true},
                          {4, 1.2, 1, false}, {6.5, 1.9, 1, true}};
  for (const auto& rows : letters)
    for (const Style& st : styles) {
      ModuleGrid g = grid_of(80, st.shape, st.size);
      g.bridge = st.bridge;
      g.diagonals = st.diagonals;
      const std::vector<ModuleCell> cells = parse_module_rows(rows);
      const auto built = build_module_layer(g, g.style, 80, cells);
      // A failed ASSERT leaves the whole test, so built is not dereferenced when the build gave
      // nothing.
      ASSERT_TRUE(built) << rows[0] << " shape " << st.shape;
      // The false argument asks for the non-zero fill on both sides: ground covered by several
      // module or bridge polygons counts once in drawn, as it must in the union.
      const double united = raster_area(lib, contour_list_path(built->layer.contours), false);
      const double drawn = raster_area(lib, contour_list_path(module_polygon_contours(g, g.style, 80, cells)), false);
      // With nothing drawn the tolerance below would be 0.01 × 0, and an empty union would pass.
      ASSERT_GT(drawn, 0);
      EXPECT_NEAR(united, drawn, 0.01 * drawn) << rows[0] << " shape " << st.shape << " size " << st.size;
    }
}

}  // namespace
}  // namespace quillora
