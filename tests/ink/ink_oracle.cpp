// The ink tools over every glyph of DejaVu Sans, against FreeType's raster
// and the heights fontTools reads from the font.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

#include "ft_font.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/ink/compare.h"
#include "core/ink/polylines.h"
#include "python_oracle.h"
#include "core/redraw/contour_redraw.h"
#include "core/rules/zones.h"

namespace quillora {
namespace {

using namespace geom::testing_outlines;

const std::optional<Font>& dejavu() {
  static const std::optional<Font> font = testing::freetype_font(testing::kDejaVuSans);
  return font;
}

TEST(InkOracle, ScanAreaMatchesTheRasterOfEveryLargeGlyph) {
  if (!dejavu()) GTEST_SKIP() << testing::kDejaVuSans << " is not installed";
  FreeTypeLibrary lib;
  std::size_t checked = 0;
  for (const GlyphHandle& g : dejavu()->glyphs) {
    const Path path = contours_path(g->layers.at("m01"));
    if (path.empty()) continue;
    const double raster = raster_area(lib, path, false);
    if (raster <= 10000) continue;
    const auto rows = scan_ink_rows(path);
    ASSERT_TRUE(rows) << g->name;
    // Rows two units apart see a flat bar to within one row: the minus signs
    // of the font, 40 units high, are measured within that and not within 1 %.
    double widest = 0;
    for (const auto& row : rows->rows) {
      double w = 0;
      for (const InkInterval& i : row) w += i.end - i.start;
      widest = std::max(widest, w);
    }
    EXPECT_NEAR(rows->area, raster, std::max(0.01 * raster, 2 * widest)) << g->name;
    ++checked;
  }
  EXPECT_GT(checked, 1000u);
}

// Points every half unit around each polyline.
std::vector<Point> dense_points(const std::vector<InkPolyline>& lines) {
  std::vector<Point> out;
  for (const InkPolyline& line : lines)
    for (std::size_t j = 0; j < line.size(); ++j) {
      const Point a = line[j], b = line[(j + 1) % line.size()];
      const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 0.5)));
      for (int k = 0; k < steps; ++k) out.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
    }
  return out;
}

// The largest distance from a point of `from` to the nearest point of `to`,
// capped just above the limit (a grid of cells as wide as the limit).
double farthest(const std::vector<Point>& from, const std::vector<Point>& to, double limit) {
  auto cell_of = [limit](Point p) {
    return std::pair<std::int64_t, std::int64_t>{static_cast<std::int64_t>(std::floor(p.x / limit)),
                                                 static_cast<std::int64_t>(std::floor(p.y / limit))};
  };
  auto key = [](std::int64_t x, std::int64_t y) { return (x << 32) ^ (y & 0xffffffff); };
  std::unordered_map<std::int64_t, std::vector<Point>> grid;
  for (Point p : to) {
    const auto c = cell_of(p);
    grid[key(c.first, c.second)].push_back(p);
  }
  double worst = 0;
  for (Point p : from) {
    double best2 = std::numeric_limits<double>::infinity();
    const auto c = cell_of(p);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        if (auto cell = grid.find(key(c.first + dx, c.second + dy)); cell != grid.end())
          for (Point q : cell->second) best2 = std::min(best2, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
    worst = std::max(worst, std::min(std::sqrt(best2), 2 * limit));
  }
  return worst;
}

// Every contour of the Latin letters and figures whose glyph index leaves
// this remainder by 4, in the space of 1000 units per em, redrawn at
// tolerance 4.5. (The symbol blocks hold thin wedges that the redraw removes
// as spurs by design, and corners too tight for its corner test.)
class RedrawOracle : public ::testing::TestWithParam<int> {};

TEST_P(RedrawOracle, RedrawnContoursStayWithinSixAndAHalfUnitsBothWays) {
  if (!dejavu()) GTEST_SKIP() << testing::kDejaVuSans << " is not installed";
  const double s = zone_scale(*dejavu());
  std::size_t redrawn = 0;
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < dejavu()->glyphs.size(); i += 4) {
    const Glyph& g = *dejavu()->glyphs[i];
    if (g.unicodes.empty() || g.unicodes.front() > 0x24F) continue;
    const GlyphCategory category = glyph_category(g);
    if (category != GlyphCategory::Upper && category != GlyphCategory::Lower && category != GlyphCategory::Figure)
      continue;
    const auto& contours = g.layers.at("m01").contours;
    for (std::size_t c = 0; c < contours.size(); ++c) {
      Contour scaled = contours[c];
      for (Node& n : scaled.nodes) n.x *= s, n.y *= s;
      const auto segments = redraw_segments(scaled, 4.5);
      if (!segments) continue;
      Path drawn;
      drawn.move_to(segments->front().p0);
      for (const RedrawSegment& seg : *segments) {
        if (seg.line)
          drawn.line_to(seg.p3);
        else
          drawn.cubic_to(seg.p1, seg.p2, seg.p3);
      }
      drawn.close();
      const auto original_lines = outline_polylines(contour_path(scaled));
      const std::vector<Point> original = dense_points({original_lines.front()});
      const std::vector<Point> result = dense_points(outline_polylines(drawn));
      EXPECT_LE(farthest(result, original, 6.5), 6.5) << g.name << " contour " << c << ": redrawn to original";
      EXPECT_LE(farthest(original, result, 6.5), 6.5) << g.name << " contour " << c << ": original to redrawn";
      ++redrawn;
    }
  }
  EXPECT_GT(redrawn, 150u);
}

INSTANTIATE_TEST_SUITE_P(GlyphQuarters, RedrawOracle, ::testing::Values(0, 1, 2, 3));

TEST(InkOracle, MeasuredHeightsMatchTheDeclaredOnes) {
  if (!dejavu()) GTEST_SKIP() << testing::kDejaVuSans << " is not installed";
  const auto python = python_with("fontTools");
  if (!python) GTEST_SKIP() << "fontTools is not installed";
  auto r = run_process({.program = *python,
                        .args = {"-c",
                                 // An OS/2 table older than version 2 declares no heights: the
                                 // tops of x and H in the glyf table stand for them.
                                 "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                                 "os2 = f['OS/2']\n"
                                 "if os2.version >= 2: print(os2.sxHeight, os2.sCapHeight)\n"
                                 "else: print(f['glyf']['x'].yMax, f['glyf']['H'].yMax)",
                                 testing::kDejaVuSans},
                        .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r && r->succeeded());
  std::istringstream heights(r->out);
  double x_height = 0, cap_height = 0;
  heights >> x_height >> cap_height;
  ASSERT_GT(x_height, 0);
  std::map<std::string_view, double> flat;
  for (const AlignmentZone& z : measure_zones(*dejavu(), "m01")) flat[z.name] = z.flat;
  ASSERT_TRUE(flat.contains("x") && flat.contains("cap"));
  EXPECT_NEAR(flat["x"], x_height, 2);
  EXPECT_NEAR(flat["cap"], cap_height, 2);
  EXPECT_EQ(flat["baseline"], 0);
}

}  // namespace
}  // namespace quillora
