#include "core/outline/rasterize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "outline/test_shapes.h"

namespace quillora {
namespace {

using geom::test_shapes::circle;

Path rect(double x0, double y0, double x1, double y1, bool reversed = false) {
  return geom::test_shapes::rect(x0, y0, x1, y1, !reversed);
}

Path joined(std::initializer_list<Path> parts) {
  Path out;
  for (const Path& p : parts) append_path(out, p);
  return out;
}

float sum(const std::vector<float>& mask) { return std::accumulate(mask.begin(), mask.end(), 0.0f); }

TEST(RasterizePath, SquaresHolesAndOverlaps) {
  const std::vector<float> whole = rasterize_path(rect(1, 1, 3, 3), 1, 4, 4);
  const std::vector<float> expect_whole = {0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(whole, expect_whole);

  const std::vector<float> quarter = rasterize_path(rect(0.5, 0.5, 1.5, 1.5), 1, 3, 3);
  const std::vector<float> expect_quarter = {0.25, 0.25, 0, 0.25, 0.25, 0, 0, 0, 0};
  EXPECT_EQ(quarter, expect_quarter);

  // Scale 2 of a unit square fills 2 × 2 pixels.
  EXPECT_EQ(sum(rasterize_path(rect(0, 0, 1, 1), 2, 4, 4)), 4);

  // Same direction: the overlap stays at 1. Opposite direction: a hole.
  const auto overlap = rasterize_path(joined({rect(0, 0, 4, 4), rect(1, 1, 3, 3)}), 1, 4, 4);
  EXPECT_EQ(sum(overlap), 16);
  const auto hole = rasterize_path(joined({rect(0, 0, 4, 4), rect(1, 1, 3, 3, true)}), 1, 4, 4);
  EXPECT_EQ(sum(hole), 12);
  EXPECT_EQ(hole[1 * 4 + 1], 0);
}

TEST(RasterizePath, CurvesCoverTheirArea) {
  // A circle of radius 20 from four cubics: about π·400 pixels.
  EXPECT_NEAR(sum(rasterize_path(circle(25, 25, 20), 1, 50, 50)), M_PI * 400, 2.0);
}

TEST(RasterizePath, ClippingAndEmptyMasks) {
  // Half of the square lies left of and above the mask: only the inside counts.
  const auto clipped = rasterize_path(rect(-2, -2, 2, 2), 1, 3, 3);
  EXPECT_EQ(sum(clipped), 4);
  EXPECT_EQ(clipped[0], 1);
  // Beyond the right and bottom edges nothing is written (the mask keeps its size).
  const auto far = rasterize_path(rect(1, 1, 100, 100), 1, 3, 2);
  ASSERT_EQ(far.size(), 6u);
  EXPECT_EQ(sum(far), 2);
  EXPECT_EQ(sum(rasterize_path(Path{}, 1, 4, 4)), 0);
  EXPECT_EQ(sum(rasterize_path(rect(0, 10, 4, 20), 1, 4, 4)), 0);   // below
  EXPECT_EQ(sum(rasterize_path(rect(0, -20, 4, -10), 1, 4, 4)), 0);  // above
  EXPECT_EQ(sum(rasterize_path(rect(1e300, 1e300, 2e300, 2e300), 1, 4, 4)), 0);
  for (double scale : {0.0, -1.0, double(NAN), double(INFINITY)}) EXPECT_EQ(sum(rasterize_path(rect(0, 0, 4, 4), scale, 4, 4)), 0);
  EXPECT_TRUE(rasterize_path(rect(0, 0, 4, 4), 1, 0, 4).empty());
}

// Bands of several widths side by side, some reaching past the right edge:
// every whole pixel inside is full, the end pixels hold the covered fraction,
// and the rows above and below stay empty.
TEST(RasterizePath, WideSpansCoverExactlyTheirPixels) {
  struct Band {
    double x0, x1;
  };
  const size_t w = 24, h = 6;
  const std::vector<std::vector<Band>> cases = {
      {{0.3, 0.7}}, {{2, 3}}, {{0.3, 3.5}}, {{5.75, 9.75}}, {{2, 7.5}}, {{0.3, 7.3}}, {{5.75, 14.65}},
      {{2, 15}}, {{0.3, 100}}, {{5.75, 24}},
      {{0.5, 3.2}, {4.5, 7.2}, {8.5, 11.2}, {12.5, 15.2}, {16.5, 19.2}, {20.5, 30}}};
  for (const std::vector<Band>& bands : cases) {
    Path path;
    for (const Band& b : bands) append_path(path, rect(b.x0, 1, b.x1, 4));
    const std::vector<float> mask = rasterize_path(path, 1, w, h);
    ASSERT_EQ(mask.size(), w * h);
    for (size_t r = 0; r < h; ++r) {
      for (size_t c = 0; c < w; ++c) {
        double expected = 0;
        if (r >= 1 && r < 4) {
          for (const Band& b : bands) {
            expected += std::max(0.0, std::min(b.x1, double(c + 1)) - std::max(b.x0, double(c)));
          }
        }
        EXPECT_NEAR(mask[r * w + c], expected, 1e-6) << bands[0].x0 << "-" << bands[0].x1 << " at " << c << "," << r;
      }
    }
  }
}

// Two diagonals that cross halfway down swap their order along the sample
// lines: the bow tie they bound with the sides covers half the square, as
// two mirror-image triangles.
TEST(RasterizePath, CrossingEdgesKeepTheirCoverage) {
  const size_t n = 40;
  const std::vector<float> mask = rasterize_path(geom::test_shapes::bowtie(), 0.4, n, n);
  EXPECT_NEAR(sum(mask), 800, 0.5);
  for (size_t r = 0; r < n; ++r) {
    for (size_t c = 0; c < n; ++c) EXPECT_NEAR(mask[r * n + c], mask[r * n + (n - 1 - c)], 1e-6) << c << "," << r;
  }
  EXPECT_EQ(mask[2 * n + n / 2], 0);   // the upper triangle between the diagonals is outside
  EXPECT_EQ(mask[(n / 2) * n + 1], 1);  // the left one is inside
}

// Curves that run wholly beside the mask, however far and however folded,
// leave the same mask as straight lines between their ends: the band across
// the mask has wild curves for its left and right sides, and loops above and
// below the mask add nothing.
TEST(RasterizePath, CurvesBesideTheMaskCountAsTheirChords) {
  Path straight;
  straight.move_to({-5, 2});
  straight.line_to({12, 2});
  straight.line_to({12, 6.5});
  straight.line_to({-5, 6.5});
  straight.close();
  Path curved;
  curved.move_to({-5, 2});
  curved.line_to({12, 2});
  curved.cubic_to({4000, -3000}, {9, 5000}, {12, 6.5});  // right of the mask throughout
  curved.line_to({-5, 6.5});
  curved.quad_to({-1e6, 40}, {-5, 2});  // left of it
  curved.move_to({-100, -1});
  curved.cubic_to({50, -1e5}, {300, -2}, {20, -0.5});  // above it
  curved.close();
  curved.move_to({2, 9});
  curved.quad_to({3, 1e7}, {6, 8});  // below it
  curved.close();
  const auto expected = rasterize_path(straight, 1, 8, 8);
  EXPECT_EQ(sum(expected), 8 * 4.5);
  EXPECT_EQ(rasterize_path(curved, 1, 8, 8), expected);
  // At another scale the sides are still judged in the mask's pixels.
  EXPECT_EQ(rasterize_path(curved, 0.5, 4, 4), rasterize_path(straight, 0.5, 4, 4));
}

TEST(RasterizePath, OpenSubpathsFillAsClosedAndNonFiniteEndsAreDropped) {
  // A move and two lines: filled as the closed triangle, as SVG and PDF fill it.
  Path open;
  open.move_to({0, 0});
  open.line_to({4, 0});
  open.line_to({4, 4});
  Path closed = open;
  closed.close();
  EXPECT_EQ(rasterize_path(open, 1, 4, 4), rasterize_path(closed, 1, 4, 4));
  EXPECT_NEAR(sum(rasterize_path(open, 1, 4, 4)), 8, 1e-5);

  // A subpath with a NaN or infinite point loses only its segments touching it;
  // the square beside it is filled as alone, and nothing outside the mask is touched.
  for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
    Path p = rect(0, 0, 2, 2);
    p.move_to({bad, 1});
    p.line_to({3, bad});
    p.line_to({3, 3});
    p.cubic_to({bad, 0}, {1, bad}, {3, 3});
    p.close();
    EXPECT_EQ(sum(rasterize_path(p, 1, 4, 4)), 4) << bad;
  }
}

}  // namespace
}  // namespace quillora
