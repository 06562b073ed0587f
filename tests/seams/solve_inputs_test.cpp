// What the solve fingerprints are made of: the rounding of their numbers,
// and the segments found on either side of a node.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/seam/fingerprint.h"
#include "core/seam/segment_walk.h"
#include "seam_fixtures.h"

namespace quillora {
namespace {

using namespace seam_test;

// Checks the two ingredients of a solve fingerprint apart from any solve. Numbers are scaled and
// rounded to 64-bit integers, where halves, huge values and NaN need fixed results. Segments
// beside a node are looked up directly, and the answers are held against a full walk over the
// contour, which serves as the reference.
TEST(SolveInputs, FingerprintIntegersRoundHalvesAwayFromZero) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  const double inf = std::numeric_limits<double>::infinity();
  // Adding 0.5 and taking the floor would fail here: 0.49999999999999994 would become 1, and
  // 4503599627370497 would become ...498, because the sums themselves round. Values beyond the
  // integer range stop at its limits, and NaN gives 0.
  const struct {
    double v;
    std::int64_t expected;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.49999999999999994, 0},
      {0.5, 1},
      {-0.5, -1},
      {-0.49999999999999994, 0},
      {2.5, 3},
      {-2.5, -3},
      {-7.25, -7},
      {4503599627370495.5, 4503599627370496},
      {4503599627370497.0, 4503599627370497},
      {-9007199254740993.0, -9007199254740992},
      {1e300, max},
      {-1e300, min},
      {inf, max},
      {-inf, min},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(fingerprint_integer(c.v, 1), c.expected) << c.v;
  // The second argument multiplies before rounding: 0.375 * 4 = 1.5, which rounds to 2.
  EXPECT_EQ(fingerprint_integer(0.375, 4), 2);
}

// The segments on either side of each node are those of the whole walk.
TEST(SolveInputs, SegmentsAroundANodeAreThoseOfTheWalk) {
  // The shapes cover handles left over at the ends of open contours, a segment that wraps past the
  // last node, a lone point, a loop from one point to itself, and contours with no on-curve node
  // or no nodes.
  const std::vector<Contour> contours = {
      contour({on(0, 0, NodeKind::Move), off(1, 1), off(2, 1), curve(3, 0), on(4, 0), off(5, 1)}, false),
      contour({off(0, 0), on(1, 0), on(2, 0)}, false),
      contour({on(0, 0), off(1, 1), off(2, 1), curve(3, 0), on(3, -2)}, true),
      contour({off(0, 1), curve(1, 0), on(2, 0), off(3, 1), curve(2, 2), off(1, 2)}, true),
      contour({on(0, 0)}, true),
      contour({curve(0, 0), off(1, 1), off(2, 0)}, true),
      contour({off(0, 0), off(1, 1)}, true),
      contour({}, true),
  };
  const auto same = [](const std::optional<seam_walk::SegmentNodes>& a,
                       const std::optional<seam_walk::SegmentNodes>& b) {
    // Two missing segments count as equal, and one missing against one present does not. This also
    // keeps the dereferences below valid.
    if (!a || !b) return !a && !b;
    return a->start == b->start && a->end == b->end && a->handles == b->handles &&
           a->first_handle == b->first_handle && a->last_handle == b->last_handle;
  };
  for (std::size_t c = 0; c < contours.size(); ++c) {
    std::vector<seam_walk::SegmentNodes> walk;
    seam_walk::for_each_segment(contours[c], [&](const seam_walk::SegmentNodes& s) {
      walk.push_back(s);
      return true;
    });
    // The range includes the index one past the last node, so out-of-range lookups are compared
    // too, and the empty contour is still asked about index 0.
    for (std::size_t k = 0; k <= contours[c].nodes.size(); ++k) {
      std::optional<seam_walk::SegmentNodes> starting, ending;
      for (const auto& s : walk) {
        // The first match in walk order is kept.
        if (!starting && s.start == k) starting = s;
        if (!ending && s.end == k) ending = s;
      }
      EXPECT_TRUE(same(seam_walk::segment_starting_at(contours[c], k), starting)) << "contour " << c << " node " << k;
      EXPECT_TRUE(same(seam_walk::segment_ending_at(contours[c], k), ending)) << "contour " << c << " node " << k;
    }
  }
}

}  // namespace
}  // namespace quillora
