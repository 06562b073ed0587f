// The raster tools of the inflating effect: distance field, background
// labels, point averaging, thinning and the skeleton graph.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/inflate/inflate_mask.h"
#include "core/inflate/raster_fields.h"
#include "core/inflate/skeleton_thinning.h"

namespace quillora {
namespace {

// A mask from rows of text: '#' set, anything else empty.
PixelMask mask_of(const std::vector<std::string>& rows) {
  PixelMask m;
  for (const std::string& r : rows)
    for (char c : r) m.push_back(c == '#' ? 1 : 0);
  return m;
}

// Distance and nearest by trying every set pixel: the smallest squared
// distance, then the leftmost column, then the upper row (by_index: the
// upper row, then the leftmost column).
void brute_force(std::size_t w, std::size_t h, const PixelMask& m, bool by_index, std::vector<double>& dist,
                 std::vector<std::int32_t>& nearest) {
  dist.assign(w * h, INFINITY);
  nearest.assign(w * h, 0);
  for (std::size_t p = 0; p < w * h; ++p) {
    long best = -1;
    for (std::size_t a = 0; a < w * h; ++a) {
      const std::size_t x = by_index ? a % w : a / h, y = by_index ? a / w : a % h;
      if (!m[y * w + x]) continue;
      const long dx = long(x) - long(p % w), dy = long(y) - long(p / w);
      const long d = dx * dx + dy * dy;
      if (best < 0 || d < best) {
        best = d;
        nearest[p] = std::int32_t(y * w + x);
      }
    }
    if (best >= 0) dist[p] = std::sqrt(double(best));
  }
}

TEST(InflateRaster, DistanceFieldEqualsBruteForceWithTiesOnRandomMasks) {
  std::mt19937 rng(42);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t w = 1 + rng() % 23, h = 1 + rng() % 19;
    // Sparse masks make many exact ties; some are empty.
    const unsigned density = 1 + rng() % 30;
    PixelMask m(w * h);
    for (auto& b : m) b = (rng() % 100) < density ? 1 : 0;
    for (bool by_index : {false, true}) {
      std::vector<double> dist;
      std::vector<std::int32_t> nearest;
      brute_force(w, h, m, by_index, dist, nearest);
      const DistanceField f = by_index ? distance_field_by_index(w, h, m) : distance_field(w, h, m);
      for (std::size_t p = 0; p < w * h; ++p) {
        ASSERT_EQ(f.dist[p], dist[p]) << "trial " << trial << " pixel " << p;
        if (std::isfinite(dist[p])) {
          ASSERT_EQ(f.nearest[p], nearest[p]) << "trial " << trial << " pixel " << p << " by index " << by_index;
        }
      }
    }
    // The distance to the empty pixels is the field of the complement.
    PixelMask inverse(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) inverse[i] = !m[i];
    ASSERT_EQ(distance_to_empty(w, h, m), distance_field(w, h, inverse).dist);
  }
}

TEST(InflateRaster, DistanceFieldCases) {
  // One pixel: the exact distance everywhere and its own index.
  PixelMask one(7 * 5, 0);
  one[2 * 7 + 3] = 1;
  const DistanceField a = distance_field(7, 5, one);
  EXPECT_DOUBLE_EQ(a.dist[0], std::sqrt(13.0));
  for (std::int32_t n : a.nearest) EXPECT_EQ(n, 2 * 7 + 3);
  // Two pixels of a column at equal distance: the upper one is the nearest.
  PixelMask two(1 * 5, 0);
  two[0] = two[4] = 1;
  EXPECT_EQ(distance_field(1, 5, two).nearest[2], 0);
  // Nothing set: infinite everywhere.
  const DistanceField none = distance_field(4, 3, PixelMask(12, 0));
  for (double d : none.dist) EXPECT_TRUE(std::isinf(d));
}

TEST(InflateRaster, OwnersAreTheWindowedScanOfBoundaryPointsInIndexOrder) {
  // The claiming scan as written: every boundary point in index order claims
  // the empty pixels of its window that it is strictly nearer to.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 30; ++trial) {
    const std::size_t w = 20 + rng() % 10, h = 18 + rng() % 10;
    PixelMask m(w * h, 0);
    for (int k = 0; k < 6; ++k) {
      const std::size_t cx = 4 + rng() % (w - 8), cy = 4 + rng() % (h - 8), r = rng() % 3;
      for (std::size_t y = cy - r; y <= cy + r; ++y)
        for (std::size_t x = cx - r; x <= cx + r; ++x) m[y * w + x] = 1;
    }
    const double E = 6.5;
    std::vector<double> best(w * h, INFINITY);
    GridIndices expected(w * h, -1);
    GridDoubles dout;
    const GridIndices owners = boundary_owners(w, h, m, E, dout);
    const long c = long(std::ceil(E)) + 2;
    for (std::size_t y = 1; y + 1 < h; ++y)
      for (std::size_t x = 1; x + 1 < w; ++x) {
        const std::size_t p = y * w + x;
        if (!m[p] || (m[p - 1] && m[p + 1] && m[p - w] && m[p + w])) continue;
        for (long dy = -c; dy <= c; ++dy)
          for (long dx = -c; dx <= c; ++dx) {
            const long qx = long(x) + dx, qy = long(y) + dy;
            if (qx < 0 || qy < 0 || qx >= long(w) || qy >= long(h)) continue;
            const std::size_t q = std::size_t(qy) * w + std::size_t(qx);
            if (m[q] || !(dout[q] <= E)) continue;
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (d < best[q]) {
              best[q] = d;
              expected[q] = std::int32_t(p);
            }
          }
      }
    ASSERT_EQ(owners, expected) << "trial " << trial;
  }
}

TEST(InflateRaster, BackgroundLabelsOfARing) {
  const PixelMask ring = mask_of({
      ".......",
      ".#####.",
      ".#...#.",
      ".#...#.",
      ".#####.",
      ".......",
  });
  const BackgroundLabels l = label_background(7, 6, ring);
  EXPECT_EQ(l.count, 2u);
  EXPECT_EQ(l.labels[0], 1u);
  EXPECT_EQ(l.labels[2 * 7 + 3], 2u);
  EXPECT_EQ(l.labels[1 * 7 + 1], 0u);
  // Diagonal contact does not join regions (4-connectivity), and rows do not wrap.
  const BackgroundLabels d = label_background(3, 2, mask_of({".#.", "#.#"}));
  EXPECT_EQ(d.count, 3u);
}

TEST(InflateRaster, PointAveragingWindows) {
  const std::vector<GridPoint> pts = {{0, 0}, {1, 0}, {5, 5}, {9, 9}};
  const std::vector<double> vals = {2, 4, 10, 7};
  // Radius 0: each point alone; radius 1: the two neighbours share their mean;
  // the corner points' windows are clipped to the grid.
  EXPECT_EQ(smooth_point_values(10, 10, pts, vals, 0), vals);
  const auto r1 = smooth_point_values(10, 10, pts, vals, 1);
  EXPECT_DOUBLE_EQ(r1[0], 3);
  EXPECT_DOUBLE_EQ(r1[1], 3);
  EXPECT_DOUBLE_EQ(r1[2], 10);
  EXPECT_DOUBLE_EQ(r1[3], 7);
  const auto r5 = smooth_point_values(10, 10, pts, vals, 5);
  EXPECT_DOUBLE_EQ(r5[3], (10 + 7) / 2.0);
}

TEST(InflateRaster, ThinningAndCornerClearing) {
  // A bar three pixels high thins to one line one pixel high.
  PixelMask bar = mask_of({
      "............",
      ".##########.",
      ".##########.",
      ".##########.",
      "............",
  });
  thin_to_skeleton(12, 5, bar);
  for (std::size_t x = 0; x < 12; ++x) EXPECT_EQ(bar[x] + bar[12 + x] + bar[36 + x] + bar[48 + x], 0);
  EXPECT_GE(std::count(bar.begin() + 24, bar.begin() + 36, 1), 6);
  // A staircase loses the corner pixels, staying 8-connected.
  PixelMask stairs = mask_of({
      "......",
      ".##...",
      "..##..",
      "...##.",
      "......",
  });
  clear_skeleton_corners(6, 5, stairs);
  EXPECT_EQ(stairs, mask_of({
                        "......",
                        ".#....",
                        "..#...",
                        "...##.",
                        "......",
                    }));
}

TEST(InflateRaster, SkeletonGraphShapes) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::size_t chains;
  };
  const std::vector<Case> cases = {
      {"line", {".......", ".#####.", "......."}, 1},
      {"T", {".........", ".#######.", "....#....", "....#....", "....#....", "........."}, 3},
      {"loop", {"......", "..##..", ".#..#.", "..##..", "......"}, 1},
      {"lone pixel", {"...", ".#.", "..."}, 1},
      {"two touching pixels", {"....", ".##.", "...."}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t w = c.rows[0].size(), h = c.rows.size();
    const SkeletonGraph g = skeleton_graph(w, h, mask_of(c.rows));
    ASSERT_EQ(g.chains.size(), c.chains);
    if (std::string(c.name) == "line") {
      EXPECT_EQ(g.chains[0].size(), 5u);
      EXPECT_EQ(g.ends[0], std::make_pair(std::int64_t(w + 1), std::int64_t(w + 5)));
    }
    if (std::string(c.name) == "T") {
      // Each arm runs between its end pixel and a junction pixel; the
      // junction pixels (where the arms meet) belong to no chain.
      for (std::size_t k = 0; k < 3; ++k) {
        const int da = g.degree[std::size_t(g.ends[k].first)], db = g.degree[std::size_t(g.ends[k].second)];
        EXPECT_EQ(std::min(da, db), 1);
        EXPECT_GE(std::max(da, db), 3);
        for (std::int64_t p : g.chains[k]) EXPECT_LE(g.degree[std::size_t(p)], 2);
      }
    }
    if (std::string(c.name) == "loop" || std::string(c.name) == "lone pixel") {
      EXPECT_EQ(g.ends[0], std::make_pair(std::int64_t(-1), std::int64_t(-1)));
    }
  }
}

TEST(InflateRaster, FreedGridArraysAreReusedByTheNextOfASimilarSize) {
  release_grid_buffers();
  const void* first = nullptr;
  {
    GridDoubles a(200'000);
    first = a.data();
  }
  {
    GridDoubles b(150'000);  // fits, wasting less than half: the same block
    EXPECT_EQ(static_cast<const void*>(b.data()), first);
  }
  {
    GridVector<std::uint8_t> small(300'000);  // under half the block: a new one
    EXPECT_NE(static_cast<const void*>(small.data()), first);
    GridDoubles c(200'000);
    EXPECT_EQ(static_cast<const void*>(c.data()), first);
  }
  release_grid_buffers();
}

}  // namespace
}  // namespace quillora
