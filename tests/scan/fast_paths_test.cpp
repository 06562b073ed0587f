// The fast ways of the scan reader against plain ones on random blobs: the
// run-length labelling of ink against a flood fill, the corner-table tracing
// of pixel boundaries against a sorted edge list, the passes over grey rows
// 16 bytes at a time against byte-by-byte loops. Each must give the same
// marks, loops (starting points and order included) and figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "literal_marks.h"
#include "core/scan/grey_rows.h"
#include "core/scan/ink_segment.h"
#include "core/scan/mark_trace.h"

namespace quillora {
namespace {

// Boundaries traced from an edge list sorted by start corner, each corner
// found by binary search: the ink on the right, the right turn taken where
// two boundaries share a corner.
std::vector<TracedPolygon> plain_trace(const PreparedMark& mark) {
  const std::uint64_t w = mark.width, h = mark.height, rows = h + 1;
  struct Edge {
    std::uint64_t from, to;
  };
  std::vector<Edge> edges;
  auto ink = [&](std::uint64_t x, std::uint64_t y) { return mark.bytes[y * w + x] != 0; };
  auto key = [&](std::uint64_t x, std::uint64_t y) { return x * rows + y; };
  for (std::uint64_t j = 0; j < h; ++j)
    for (std::uint64_t i = 0; i < w; ++i) {
      if (!ink(i, j)) continue;
      if (j == 0 || !ink(i, j - 1)) edges.push_back({key(i, j), key(i + 1, j)});
      if (i + 1 == w || !ink(i + 1, j)) edges.push_back({key(i + 1, j), key(i + 1, j + 1)});
      if (j + 1 == h || !ink(i, j + 1)) edges.push_back({key(i + 1, j + 1), key(i, j + 1)});
      if (i == 0 || !ink(i - 1, j)) edges.push_back({key(i, j + 1), key(i, j)});
    }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.from < b.from; });
  std::vector<std::uint64_t> corners;
  std::vector<std::size_t> first, left;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    if (corners.empty() || corners.back() != edges[e].from) {
      corners.push_back(edges[e].from);
      first.push_back(e);
      left.push_back(0);
    }
    ++left.back();
  }
  auto corner_of = [&](std::uint64_t k) {
    return std::size_t(std::lower_bound(corners.begin(), corners.end(), k) - corners.begin());
  };
  auto take = [&](std::size_t c, std::size_t slot) {
    const std::uint64_t to = edges[first[c] + slot].to;
    edges[first[c] + slot] = edges[first[c] + left[c] - 1];
    --left[c];
    return to;
  };
  auto point_of = [&](std::uint64_t k) { return Point{double(k / rows), double(k % rows)}; };
  std::vector<TracedPolygon> loops;
  for (std::size_t s = 0; s < corners.size(); ++s)
    while (left[s] > 0) {
      TracedPolygon loop{point_of(corners[s])};
      std::uint64_t prev = corners[s], at = take(s, 0);
      while (at != corners[s]) {
        loop.push_back(point_of(at));
        const std::size_t c = corner_of(at);
        std::size_t slot = 0;
        const Point a = point_of(prev), b = point_of(at);
        const Point right{b.x - (b.y - a.y), b.y + (b.x - a.x)};
        for (std::size_t k = 0; k < left[c]; ++k)
          if (point_of(edges[first[c] + k].to) == right) {
            slot = k;
            break;
          }
        prev = at;
        at = take(c, slot);
      }
      if (loop.size() > 3) loops.push_back(std::move(loop));
    }
  return loops;
}

// A page of random blobs: noise of a random density, so that pieces meet at
// corners, wrap round holes and join late in the raster walk.
GreyScan blob_page(std::mt19937& rng) {
  const std::uint32_t w = 1 + rng() % 90, h = 1 + rng() % 70;
  const std::uint32_t density = 20 + rng() % 50;
  GreyScan s{std::vector<std::uint8_t>(std::size_t(w) * h, 255), w, h, rng() % 5 == 0};
  for (std::uint8_t& v : s.pixels) {
    const bool ink = rng() % 100 < density;
    v = std::uint8_t(ink != s.light_ink ? rng() % 100 : 156 + rng() % 100);
  }
  return s;
}

TEST(FastPaths, RunLabellingGivesTheFloodFillsMarks) {
  std::mt19937 rng(70);
  for (int page = 0; page < 300; ++page) {
    const GreyScan s = blob_page(rng);
    const std::vector<InkMark> fast = segment_marks(s, 128);
    const std::vector<InkMark> plain = literal::segment(s, 128);
    ASSERT_EQ(fast.size(), plain.size()) << "page " << page;
    for (std::size_t i = 0; i < fast.size(); ++i) {
      const std::array<std::uint32_t, 6> a{fast[i].x0, fast[i].y0, fast[i].x1, fast[i].y1, fast[i].area, fast[i].line};
      const std::array<std::uint32_t, 6> b{plain[i].x0, plain[i].y0, plain[i].x1, plain[i].y1, plain[i].area,
                                           plain[i].line};
      ASSERT_EQ(a, b) << "page " << page << ", mark " << i;
      ASSERT_EQ(fast[i].mask, plain[i].mask) << "page " << page << ", mark " << i;
    }
  }
}

TEST(FastPaths, RunLabellingBoxesComeInRasterOrder) {
  // A U whose arms meet only on its last row, a diagonal chain and a lone
  // pixel: three pieces, ordered by their first pixel.
  const std::vector<const char*> rows = {
      "#...#..#.",  //
      "#...#...#",  //
      "#...#..#.",  //
      "#####....",  //
      "......#..",
  };
  const std::uint32_t w = 9, h = std::uint32_t(rows.size());
  GreyScan s{std::vector<std::uint8_t>(std::size_t(w) * h, 255), w, h, false};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (rows[y][x] == '#') s.pixels[std::size_t(y) * w + x] = 0;
  using Box = std::array<std::uint32_t, 4>;
  EXPECT_EQ(ink_component_boxes(s, 128), (std::vector<Box>{{0, 0, 5, 4}, {7, 0, 9, 3}, {6, 4, 7, 5}}));
}

TEST(FastPaths, GreyRowPassesGiveTheByteByByteFigures) {
  std::mt19937 rng(28);
  for (int k = 0; k < 200; ++k) {
    // Widths around the 16- and 64-byte steps, greys that cluster near the threshold.
    const std::size_t w = 4 * (1 + rng() % 40) + rng() % 4, h = 4;
    const std::uint8_t t = std::uint8_t(rng() % 256);
    std::vector<std::uint8_t> rows(w * h);
    for (std::uint8_t& v : rows) v = std::uint8_t(rng() % 3 == 0 ? int(t) - 1 + int(rng() % 3) : int(rng() % 256));
    // Stretches of white paper, which the histogram counts 16 bytes at a time.
    for (int run = int(rng() % 4); run > 0; --run) {
      const std::size_t from = rng() % rows.size();
      std::fill(rows.begin() + std::ptrdiff_t(from), rows.begin() + std::ptrdiff_t(std::min(rows.size(), from + rng() % 48)), 255);
    }

    std::uint64_t sum = 0, counts[256] = {}, plain_counts[256] = {};
    for (std::uint8_t v : rows) sum += v, ++plain_counts[v];
    EXPECT_EQ(grey_sum(rows.data(), rows.size()), sum);
    add_grey_histogram(rows.data(), rows.size(), counts);
    EXPECT_TRUE(std::equal(counts, counts + 256, plain_counts));

    const std::size_t blocks = w / 4;
    std::vector<std::uint8_t> darkest(blocks), plain(blocks, 255);
    darkest_of_blocks(rows.data(), w, blocks, darkest.data());
    for (std::size_t x = 0; x < blocks; ++x)
      for (std::size_t y = 0; y < 4; ++y)
        for (std::size_t i = 4 * x; i < 4 * x + 4; ++i) plain[x] = std::min(plain[x], rows[y * w + i]);
    EXPECT_EQ(darkest, plain);
  }
}

TEST(FastPaths, CornerTableTracingGivesTheSortedEdgeLoops) {
  std::mt19937 rng(103);
  for (int k = 0; k < 300; ++k) {
    std::mt19937 page_rng(rng());
    const GreyScan s = blob_page(page_rng);
    PreparedMark mark;
    mark.width = s.width + 2;
    mark.height = s.height + 2;
    mark.bytes.assign(std::size_t(mark.width) * mark.height, 0);
    // Some blobs reach the bitmap's border, as an unpadded one would.
    const std::uint32_t pad = k % 3 == 0 ? 0 : 1;
    for (std::uint32_t y = 0; y < s.height; ++y)
      for (std::uint32_t x = 0; x < s.width; ++x)
        mark.bytes[std::size_t(y + pad) * mark.width + x + pad] = s.pixels[std::size_t(y) * s.width + x] <= 128;
    ASSERT_EQ(trace_outlines(mark), plain_trace(mark)) << "blob " << k;
  }
}

}  // namespace
}  // namespace quillora
