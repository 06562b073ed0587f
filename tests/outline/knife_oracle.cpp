// The knife and the offset on every glyph of an installed font, measured with
// FreeType's rasteriser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "ft_outlines.h"

#include "core/model/outline.h"
#include "core/outline/knife.h"
#include "core/outline/offset.h"

namespace quillora {
namespace {

using geom::testing_outlines::FreeTypeLibrary;
using geom::testing_outlines::load_font_outlines;
using geom::testing_outlines::raster_area;

const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The outline of the glyph the font maps the character to; empty when none.
Path char_outline(const FreeTypeLibrary& lib, const std::vector<geom::testing_outlines::GlyphOutline>& glyphs,
                  char ch) {
  FT_Face face = nullptr;
  if (FT_New_Face(lib.get(), kDejaVuSans, 0, &face) != 0) return {};
  const unsigned gid = FT_Get_Char_Index(face, FT_ULong(ch));
  FT_Done_Face(face);
  for (const auto& g : glyphs)
    if (g.glyph_id == gid) return g.path;
  return {};
}

// The knife corrects the contour directions after a cut, and on glyphs whose
// contours overlap one another the nesting that decides the directions is not
// well defined: the filled area may then change through the direction pass
// alone. Those glyphs (where the even-odd and the non-zero area differ) are
// counted and left out; on every other glyph the pieces must fill what the
// glyph filled.

TEST(KnifeOracle, HalfXHeightCutOfEveryGlyphKeepsItsFilledArea) {
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  FreeTypeLibrary lib;
  const auto outlines = load_font_outlines(lib, kDejaVuSans);
  // Half the x-height: half the height of the top of "x".
  const std::optional<Rect> x_box = path_bounds(char_outline(lib, outlines, 'x'));
  ASSERT_TRUE(x_box);
  const double y = x_box->y_max / 2;
  std::size_t glyphs = 0, cut = 0, overlapping = 0;
  for (const auto& g : outlines) {
    const double before = raster_area(lib, g.path, false);
    if (before < 1) continue;
    if (std::abs(raster_area(lib, g.path, true) - before) > 0.001 * before) {
      ++overlapping;
      continue;
    }
    Layer layer;
    layer.contours = contours_from_path(g.path);
    const std::optional<Rect> box = path_bounds(g.path);
    ASSERT_TRUE(box);
    const std::uint64_t cuts = knife_cut(layer, box->x_min - 10, y, box->x_max + 10, y);
    ++glyphs;
    if (cuts == 0) continue;
    ++cut;
    for (const Contour& c : layer.contours) ASSERT_TRUE(c.closed) << "glyph " << g.glyph_id;
    const double after = raster_area(lib, contours_path(layer), false);
    EXPECT_NEAR(after, before, 0.005 * before) << "glyph " << g.glyph_id;
  }
  EXPECT_GT(glyphs, 3000u);
  EXPECT_GT(cut, glyphs / 2);
  std::printf("%zu glyphs, %zu of them cut; %zu glyphs with overlapping contours left out\n",
              glyphs, cut, overlapping);
}

// The horizontal extent of the outline's crossings with the line at height y.
double width_at(const Path& path, double y, double x0, double x1) {
  double lo = INFINITY, hi = -INFINITY;
  for (const geom::PathSegment& s : geom::path_segments(path, true))
    for (const geom::SegmentCrossing& c : geom::segment_line_crossings(s, {x0, y}, {x1, y})) {
      lo = std::min(lo, c.point.x);
      hi = std::max(hi, c.point.x);
    }
  return hi - lo;
}

TEST(OffsetOracle, DejaVuSansLStemWidensByTwiceTheDistance) {
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  FreeTypeLibrary lib;
  const Path l = char_outline(lib, load_font_outlines(lib, kDejaVuSans), 'l');
  ASSERT_FALSE(l.empty());
  const Rect box = *path_bounds(l);
  const double mid = (box.y_min + box.y_max) / 2;
  const double before = width_at(l, mid, box.x_min - 100, box.x_max + 100);
  for (bool round : {false, true}) {
    Layer layer;
    layer.contours = contours_from_path(l);
    ASSERT_TRUE(offset_layer(layer, {}, 10, 10, OffsetMode::Expand, round));
    const double after = width_at(contours_path(layer), mid, box.x_min - 100, box.x_max + 100);
    EXPECT_NEAR(after - before, 20, 1) << (round ? "round" : "mitred");
  }
}

}  // namespace
}  // namespace quillora
