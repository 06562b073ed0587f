#include <gtest/gtest.h>

#include <cmath>

#include "core/outline/kernels.h"
#include "node_text.h"

using namespace quillora;

namespace {

TEST(Kernels, PolygonNormalsPointLeftAndVanishOnCoincidentNeighbours) {
  const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const auto normals = polygon_normals(square, 0, 4);
  const double s = std::sqrt(0.5);
  ASSERT_EQ(normals.size(), 4u);
  EXPECT_NEAR(normals[0].x, s, 1e-12);  // neighbours (0, 10) and (10, 0)
  EXPECT_NEAR(normals[0].y, s, 1e-12);
  EXPECT_NEAR(normals[1].x, -s, 1e-12);
  EXPECT_NEAR(normals[1].y, s, 1e-12);
  const auto flat = polygon_normals({{0, 0}, {5, 5}, {0, 0}, {1, 1}}, 1, 2);
  EXPECT_EQ(flat, std::vector<Point>{(Point{0, 0})});
}

TEST(Kernels, NodeSignaturesOfASquareAndACircleLikeCurve) {
  // A square: straight segments, so the directions come from the chords and
  // every node is a corner.
  std::vector<EditPoint> square;
  for (Point p : {Point{0, 0}, Point{100, 0}, Point{100, 100}, Point{0, 100}}) square.push_back({Node{p.x, p.y}});
  const auto sq = node_signature(square, {0, 0, 100, 100}, 1, 1);
  ASSERT_EQ(sq.size(), 4u);
  EXPECT_EQ(sq[1].position, (Point{1, 0}));
  EXPECT_EQ(sq[1].incoming, (Point{1, 0}));
  EXPECT_EQ(sq[1].outgoing, (Point{0, 1}));
  EXPECT_TRUE(sq[1].corner);
  // A smooth node: handles on one line through it.
  std::vector<EditPoint> curve = {
      {Node{0, 0}, Point{-50, 0}, Point{50, 0}},
      {Node{100, 100}, std::nullopt, std::nullopt},
  };
  const auto cv = node_signature(curve, {0, 0, 100, 100}, 1, 1);
  EXPECT_EQ(cv[0].incoming, (Point{1, 0}));
  EXPECT_EQ(cv[0].outgoing, (Point{1, 0}));
  EXPECT_FALSE(cv[0].corner);
  // Node 1 has no handles, but its neighbour does: its near handles fall on
  // itself, so the neighbour's handles give the directions.
  EXPECT_NEAR(cv[1].incoming.x, 1 / std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(cv[1].incoming.y, 2 / std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(cv[1].outgoing.x, -3 / std::sqrt(13.0), 1e-12);
  EXPECT_NEAR(cv[1].outgoing.y, -2 / std::sqrt(13.0), 1e-12);
  EXPECT_TRUE(cv[1].corner);
  // The scale factors stretch the directions before they are made unit; a box
  // of zero size divides positions by 1.
  std::vector<EditPoint> triangle;
  for (Point p : {Point{0, 0}, Point{100, 100}, Point{0, 100}}) triangle.push_back({Node{p.x, p.y}});
  const auto scaled = node_signature(triangle, {0, 0, 0, 0}, 1, 0.5);
  EXPECT_EQ(scaled[1].position, (Point{100, 100}));
  EXPECT_EQ(scaled[0].incoming, (Point{0, -1}));
  EXPECT_NEAR(scaled[0].outgoing.x, 1 / std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(scaled[0].outgoing.y, 2 / std::sqrt(5.0), 1e-12);
}

TEST(Kernels, SlidingMedianClampsOpenEndsAndWrapsClosedOnes) {
  const std::vector<double> v = {1, 9, 9, 9};
  EXPECT_EQ(sliding_median(v, 1, false, 0, 4), (std::vector<double>{1, 9, 9, 9}));
  EXPECT_EQ(sliding_median(v, 1, true, 0, 1), std::vector<double>{9});  // 9, 1, 9
  EXPECT_EQ(sliding_median({5, 1, 4, 2, 3}, 2, false, 2, 3), std::vector<double>{3});
  EXPECT_EQ(sliding_median({5, 1, 4}, 0, false, 0, 3), (std::vector<double>{5, 1, 4}));
  EXPECT_TRUE(sliding_median({}, 1, true, 0, 3).empty());
}

}  // namespace

namespace quillora {
namespace {

TEST(Kernels, AContourTouchesInkOnlyWhereTheOutlinesMeet) {
  const Contour triangle = testing::contour_of("l0,0 l100,0 l0,100", true);
  const Contour square = testing::contour_of("l70,70 l90,70 l90,90 l70,90", true);
  const std::vector<Contour> silhouette = {testing::contour_of("l80,80 l95,80 l95,95 l80,95", true)};
  // The triangle's box holds the silhouette's, but its hypotenuse stays clear of it.
  EXPECT_FALSE(contour_touches_ink(triangle, silhouette));
  EXPECT_TRUE(contour_touches_ink(square, silhouette));
}

}  // namespace
}  // namespace quillora
