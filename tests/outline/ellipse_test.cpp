#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "core/outline/ellipse.h"

using namespace quillora;

namespace {

TEST(Ellipse, FourSmoothPointsFromTheRightCounterClockwise) {
  const Contour c = ellipse_contour(0, 0, 200, 100);
  ASSERT_TRUE(c.closed);
  ASSERT_EQ(c.nodes.size(), 12u);
  EXPECT_FALSE(c.ink);
  std::vector<Point> on;
  for (const Node& n : c.nodes)
    if (is_on_curve(n.kind)) {
      on.push_back({n.x, n.y});
      EXPECT_TRUE(n.smooth);
      EXPECT_EQ(n.kind, NodeKind::Curve);
    } else {
      EXPECT_FALSE(n.smooth);
    }
  EXPECT_EQ(on, (std::vector<Point>{{200, 50}, {100, 100}, {0, 50}, {100, 0}}));
  EXPECT_EQ(c.nodes.front().x, 200);  // starts at the rightmost point
  EXPECT_GT(contour_area(c), 0);
  // The area of a four-arc ellipse is within a fraction of a percent of π·rx·ry.
  EXPECT_NEAR(contour_area(c), 3.14159265 * 100 * 50, 0.001 * 3.14159265 * 100 * 50);
}

TEST(Ellipse, HandlesLieAlongTheBoxSides) {
  const Contour c = ellipse_contour(200, 100, 0, 0);  // corners in either order
  const auto segments = contour_segments(c);
  ASSERT_EQ(segments.size(), 4u);
  for (const Segment& s : segments) EXPECT_EQ(s.kind, SegmentKind::Cubic);
  // right → top: the right point's handle is vertical, the top's horizontal.
  EXPECT_DOUBLE_EQ(segments[0].p1.x, 200);
  EXPECT_NEAR(segments[0].p1.y - 50, 27.614, 1e-3);
  EXPECT_DOUBLE_EQ(segments[0].p2.y, 100);
  EXPECT_NEAR(segments[0].p2.x - 100, 55.228, 1e-3);
  // The closing quarter ends on the first node with the right point's in handle.
  EXPECT_EQ(segments[3].end_index, 0u);
  EXPECT_NEAR(segments[3].p2.y, 50 - 27.614, 1e-3);
}

TEST(Ellipse, DegenerateBoxIsNotRefused) {
  const Contour c = ellipse_contour(10, 10, 10, 30);
  ASSERT_EQ(c.nodes.size(), 12u);
  for (const Node& n : c.nodes) EXPECT_EQ(n.x, 10);
}

}  // namespace
