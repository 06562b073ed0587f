/*
 * Checks the node lists that the rectangle and polygon builders return, comparing exact text where
 * the coordinates are whole and distances from the centre where they are rounded. Both builders
 * accept out-of-range input: corners are sorted, and side counts and ratios are clamped instead of
 * refused.
 */
#include "core/outline/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/model/outline.h"
#include "node_text.h"

namespace quillora {
namespace {

using testing::text_of;

TEST(RectContour, CornersInAnyOrder) {
  const Contour r = rect_contour(10, 20, 0, 0);
  EXPECT_TRUE(r.closed);
  EXPECT_FALSE(r.ink.has_value());
  // The corners came as (10, 20) and (0, 0). Sorting each axis puts the minimum first and keeps
  // the contour counter-clockwise, hence the positive area.
  EXPECT_EQ(text_of(r), "l0,0 l10,0 l10,20 l0,20");
  EXPECT_GT(contour_area(r), 0);
  // Nothing is refused or rounded.
  EXPECT_EQ(text_of(rect_contour(5, 0.25, 5, 7)), "l5,0.25 l5,0.25 l5,7 l5,7");
  // A missing coordinate yields to the other.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Both x values become 4, which leaves a rectangle of no width but still four nodes.
  EXPECT_EQ(text_of(rect_contour(nan, 0, 4, 3)), "l4,0 l4,0 l4,3 l4,3");
}

TEST(RegularPolygon, SidesRatioAndRounding) {
  // The first node is straight above the centre and the rest follow counter-clockwise.
  EXPECT_EQ(text_of(regular_polygon_path(0, 0, 100, 4, false, 0)), "l0,100 l-100,0 l0,-100 l100,0");
  for (std::uint64_t sides : {0, 1, 2, 3})
    EXPECT_EQ(regular_polygon_path(0, 0, 100, sides, false, 0).nodes.size(), 3u) << sides;
  // Side counts are held between 3 and 64.
  EXPECT_EQ(regular_polygon_path(0, 0, 100, 100, false, 0).nodes.size(), 64u);

  const Contour star = regular_polygon_path(10, 20, 100, 5, true, 0.5);
  ASSERT_EQ(star.nodes.size(), 10u);
  EXPECT_TRUE(star.closed);
  for (std::size_t i = 0; i < star.nodes.size(); ++i) {
    const double r = std::hypot(star.nodes[i].x - 10, star.nodes[i].y - 20);
    // Even nodes are the tips at radius 100, odd ones the inner corners at 100 × 0.5 = 50. The
    // margin of 1 absorbs coordinate rounding.
    EXPECT_NEAR(r, i % 2 ? 50 : 100, 1) << i;
    EXPECT_EQ(star.nodes[i].kind, NodeKind::Line);
  }
  EXPECT_EQ(star.nodes[0].x, 10);
  EXPECT_EQ(star.nodes[0].y, 120);
  // The inner ratio is held within [0.05, 1].
  EXPECT_EQ(regular_polygon_path(0, 0, 1000, 5, true, 0.01).nodes[1],
            regular_polygon_path(0, 0, 1000, 5, true, 0.05).nodes[1]);
  EXPECT_EQ(regular_polygon_path(0, 0, 1000, 5, true, 2).nodes[1],
            regular_polygon_path(0, 0, 1000, 5, true, 1).nodes[1]);
}

}  // namespace
}  // namespace quillora
