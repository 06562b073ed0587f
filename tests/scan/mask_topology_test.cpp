// The pieces and holes of small masks of ink: drawn shapes with known
// counts, and random masks against a plain flood fill of each piece.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/scan/mask_topology.h"

namespace quillora {
namespace {

// A mask from rows of text, '#' for ink.
std::vector<std::uint8_t> topology_mask(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> ink;
  // Rows are laid end to end, so pixel (x, y) sits at y * width + x only when all rows have the
  // same length.
  for (const std::string& r : rows)
    for (char c : r) ink.push_back(c == '#');
  return ink;
}

TEST(MaskTopology, CountsPiecesHolesAndTheirSizes) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    bool corners;
    // Tiny holes are counted among the holes as well, and specks among the pieces: the ring round
    // one pixel gives 1 hole and 1 tiny hole, the four-pixel diagonal 1 piece and 1 speck.
    std::size_t pieces, holes, tiny_holes, specks;
  };
  const std::vector<Case> cases = {
      {"an empty box", {"....", "....", "...."}, false, 0, 0, 0, 0},
      {"a ring round one pixel", {".....", ".###.", ".#.#.", ".###.", "....."}, false, 1, 1, 1, 0},
      {"an o with a counter of six", {"......", ".####.", ".#..#.", ".#..#.", ".#..#.", ".####.", "......"}, false, 1, 1, 0, 0},
      {"two bowls, as a figure 8", {".....", ".###.", ".#.#.", ".###.", ".#.#.", ".###.", "....."}, false, 1, 2, 2, 0},
      {"a diagonal joins ink at corners", {"#...", ".#..", "..#.", "...#"}, false, 1, 0, 0, 1},
      {"a counter pinched at a corner is closed for paper 4-connected",
       {"......", ".###..", ".#.#..", ".##.#.", "..#.#.", "..###.", "......"}, false, 1, 2, 2, 0},
      {"the same counters opened to the outside through their corners",
       {"......", ".###..", ".#.#..", ".##.#.", "..#.#.", "..###.", "......"}, true, 1, 0, 0, 0},
      {"a hole reaching the border is none", {"###", "#..", "###"}, false, 1, 0, 0, 0},
      {"three specks and a stroke", {"#.#.#......", "...........", "...######.."}, false, 4, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The width comes from the first row alone, so a row of another length would shift the pixels
    // after it.
    const auto w = std::uint32_t(c.rows[0].size()), h = std::uint32_t(c.rows.size());
    const MaskTopology t = mask_topology(topology_mask(c.rows), w, h, c.corners);
    EXPECT_EQ(t.pieces, c.pieces);
    EXPECT_EQ(t.holes, c.holes);
    EXPECT_EQ(t.tiny_holes, c.tiny_holes);
    EXPECT_EQ(t.specks, c.specks);
  }
  EXPECT_EQ(mask_topology({}, 0, 0).pieces, 0u);
}

// The count by filling each piece from a pixel not yet reached.
MaskTopology topology_by_fill(const std::vector<std::uint8_t>& ink, int w, int h, bool corners, std::size_t least_hole) {
  MaskTopology t;
  std::vector<bool> seen(ink.size());
  for (int start = 0; start < w * h; ++start) {
    if (seen[start]) continue;
    const bool is_ink = ink[start] != 0;
    std::vector<int> stack{start};
    // Pixels are marked when pushed, not when popped; otherwise one reached from two neighbours
    // would be stacked twice and counted twice in size.
    seen[start] = true;
    std::size_t size = 0;
    bool border = false;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      ++size;
      const int x = p % w, y = p / w;
      // One pixel on the edge is enough to make a paper region open, and the flag then holds for
      // the rest of the fill.
      border = border || x == 0 || y == 0 || x == w - 1 || y == h - 1;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          // Ink joins through its corners in either mode; paper takes a diagonal step only when
          // corners is set.
          if ((!dx && !dy) || (!is_ink && !corners && dx && dy)) continue;
          const int u = x + dx, v = y + dy;
          // The bounds are tested before seen and ink are read: with w = 5, u = 5 on row 0 would
          // otherwise index the first pixel of row 1.
          if (u < 0 || v < 0 || u >= w || v >= h || seen[v * w + u] || (ink[v * w + u] != 0) != is_ink) continue;
          seen[v * w + u] = true;
          stack.push_back(v * w + u);
        }
    }
    if (is_ink) ++t.pieces, t.specks += size <= 4;
    else if (!border) ++t.holes, t.tiny_holes += size <= 2, t.sized_holes += size >= least_hole;
  }
  return t;
}

TEST(MaskTopology, AgreesWithAFloodFillOnRandomMasks) {
  // The fixed seed gives the same masks on each run, so a failing round can be repeated.
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    // Sides start at 1, where each pixel lies on the border and no hole can exist.
    const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 40);
    const unsigned density = 20 + rng() % 60;
    std::vector<std::uint8_t> ink(std::size_t(w) * h);
    // Ink is 1 or 2, so the comparison also covers masks whose ink is nonzero but not 1.
    for (auto& v : ink) v = (rng() % 100) < density ? std::uint8_t(1 + rng() % 2) : 0;
    // At 1 sized_holes equals holes; at 3 it leaves out just the tiny ones.
    const std::size_t least_hole = 1 + rng() % 6;
    for (bool corners : {false, true}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " corners " << corners);
      const MaskTopology want = topology_by_fill(ink, w, h, corners, least_hole);
      const MaskTopology got = mask_topology(ink, std::uint32_t(w), std::uint32_t(h), corners, least_hole);
      ASSERT_EQ(got.pieces, want.pieces);
      ASSERT_EQ(got.holes, want.holes);
      ASSERT_EQ(got.tiny_holes, want.tiny_holes);
      ASSERT_EQ(got.specks, want.specks);
      ASSERT_EQ(got.sized_holes, want.sized_holes);
    }
  }
}

}  // namespace
}  // namespace quillora
