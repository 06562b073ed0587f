// Segment chains of the crossing: building, joints, cutting, alignment, and
// the arc-length match of two closed contours.
#include <gtest/gtest.h>

#include <cmath>

#include "core/interpolation/segment_chain.h"

namespace quillora {
namespace {

EditPoint point_at(double x, double y, std::optional<Point> in = {}, std::optional<Point> out = {}) {
  EditPoint e;
  e.node.x = x;
  e.node.y = y;
  e.in_handle = in;
  e.out_handle = out;
  return e;
}

// A straight run along the x axis through the given stations.
SegmentChain line_chain(const std::vector<double>& xs) {
  std::vector<EditPoint> points;
  for (double x : xs) points.push_back(point_at(x, 0));
  return segments_from_points(points, points.size(), 0, points.size() - 1);
}

std::vector<EditPoint> square_points(double size) {
  return {point_at(0, 0), point_at(size, 0), point_at(size, size), point_at(0, size)};
}

double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(SegmentChain, BuildsCubicsFromEditPoints) {
  const std::vector<EditPoint> points = {point_at(0, 0), point_at(300, 0),
                                         point_at(300, 300, Point{300, 200})};
  const SegmentChain chain = segments_from_points(points, 3, 0, 3);
  ASSERT_EQ(chain.size(), 3u);
  // A straight segment: controls at one and two thirds.
  EXPECT_EQ(chain[0].line, 1);
  EXPECT_EQ(chain[0].p1, (Point{100, 0}));
  EXPECT_EQ(chain[0].p2, (Point{200, 0}));
  // Only an incoming handle: the first control sits on the start node.
  EXPECT_EQ(chain[1].line, 0);
  EXPECT_EQ(chain[1].p1, (Point{300, 0}));
  EXPECT_EQ(chain[1].p2, (Point{300, 200}));
  // The last segment wraps back to the first point.
  EXPECT_EQ(chain[2].p3, (Point{0, 0}));
}

TEST(SegmentChain, JointsAreFractionsOfTheLength) {
  const std::vector<double> joints = segment_joints(line_chain({0, 100, 200, 300, 400}));
  ASSERT_EQ(joints.size(), 3u);
  EXPECT_NEAR(joints[0], 0.25, 1e-9);
  EXPECT_NEAR(joints[1], 0.5, 1e-9);
  EXPECT_NEAR(joints[2], 0.75, 1e-9);
  EXPECT_TRUE(segment_joints(line_chain({0, 100})).empty());
}

TEST(SegmentChain, CutsKeepTheirClamps) {
  // A fraction on the end of a segment belongs to it and lands at 0.96.
  const SegmentChain halves = split_chain_at(line_chain({0, 100, 200}), {0.5});
  ASSERT_EQ(halves.size(), 3u);
  EXPECT_NEAR(halves[0].p3.x, 96, 1e-6);
  EXPECT_NEAR(halves[2].p3.x, 200, 1e-9);

  // Two nearly equal fractions inside one segment stay 0.02 apart in parameter.
  const SegmentChain close = split_chain_at(line_chain({0, 1000}), {0.1, 0.1000001});
  ASSERT_EQ(close.size(), 3u);
  EXPECT_NEAR(close[0].p3.x, 100, 0.5);
  EXPECT_GE(close[1].p3.x - close[0].p3.x, 20 - 1e-6);
  EXPECT_EQ(close[1].line, 1);

  // Fractions at 0 or past the end land nowhere.
  EXPECT_EQ(split_chain_at(line_chain({0, 1000}), {0, 1.5}).size(), 1u);
}

TEST(SegmentChain, AlignmentMatchesCloseJoints) {
  const SegmentChain a = line_chain({0, 300, 600, 1000});
  const SegmentChain b = line_chain({0, 310, 620, 1000});
  const auto [a2, b2] = align_segment_chains(a, b, 0.2);
  EXPECT_EQ(a2, a);
  EXPECT_EQ(b2, b);
}

TEST(SegmentChain, AlignmentCutsASingleSegmentAtTheOtherJoints) {
  const SegmentChain a = line_chain({0, 1000});
  const SegmentChain b = line_chain({0, 250, 500, 750, 1000});
  const auto [a2, b2] = align_segment_chains(a, b, 0.2);
  EXPECT_EQ(b2, b);
  ASSERT_EQ(a2.size(), 4u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a2[k].p3.x, b[k].p3.x, 0.5);
}

TEST(SegmentChain, AlignmentMergesRunsWithoutMatchedJoints) {
  const SegmentChain a = line_chain({0, 500, 1000});
  const SegmentChain b = line_chain({0, 250, 750, 1000});
  const auto [a2, b2] = align_segment_chains(a, b, 0.01);
  ASSERT_EQ(a2.size(), 4u);
  ASSERT_EQ(b2.size(), 4u);
  const std::vector<double> ja = segment_joints(a2), jb = segment_joints(b2);
  EXPECT_NEAR(ja[0], 0.25, 0.01);
  EXPECT_NEAR(ja[1], 0.5, 1e-9);
  EXPECT_NEAR(ja[2], 0.75, 0.01);
  EXPECT_NEAR(jb[0], 0.25, 1e-9);
  EXPECT_NEAR(jb[1], 0.5, 0.01);
  EXPECT_NEAR(jb[2], 0.75, 1e-9);
}

TEST(ArcLengthMatch, IdenticalContoursStayAsTheyAre) {
  const std::vector<EditPoint> square = square_points(400);
  const Rect rect{0, 0, 400, 400};
  const auto [a, b] = match_by_arc_length(square, 4, square, 4, rect, rect);
  EXPECT_EQ(a, segments_from_points(square, 4, 0, 4));
  EXPECT_EQ(b, a);
}

TEST(ArcLengthMatch, RestartsAtTheCorrespondingJointWithoutCutting) {
  // B is A started one quarter of the way along: best shift 54, and B's
  // joint at three quarters is A's first node.
  const std::vector<EditPoint> a = square_points(400);
  const std::vector<EditPoint> b = {a[1], a[2], a[3], a[0]};
  const Rect rect{0, 0, 400, 400};
  const auto [ca, cb] = match_by_arc_length(a, 4, b, 4, rect, rect);
  ASSERT_EQ(cb.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_LT(dist(cb[k].p0, ca[k].p0), 1e-9);
}

TEST(ArcLengthMatch, CutsBetweenJointsWhenNoneIsClose) {
  // A starts halfway along the bottom side, where B has no node: B gains one
  // cut there before it is turned to start at it.
  const std::vector<EditPoint> b = square_points(400);
  const std::vector<EditPoint> a = {point_at(200, 0), b[1], b[2], b[3], b[0]};
  const Rect rect{0, 0, 400, 400};
  const auto [ca, cb] = match_by_arc_length(a, 5, b, 4, rect, rect);
  ASSERT_EQ(ca.size(), 5u);
  ASSERT_EQ(cb.size(), 5u);
  EXPECT_LT(dist(cb[0].p0, Point{200, 0}), 1.0);
  EXPECT_LT(dist(cb[1].p0, Point{400, 0}), 1e-9);
}

TEST(ArcLengthMatch, ResamplesFlatLayersWithoutDividingByZero) {
  const std::vector<Point> samples =
      resample_contour(line_chain({0, 100, 0}), Rect{0, 0, 100, 0});
  ASSERT_EQ(samples.size(), 72u);
  for (const Point& p : samples) {
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_EQ(p.y, 0);
  }
  EXPECT_NEAR(samples[18].x, 0.5, 1e-3);
}

}  // namespace
}  // namespace quillora
