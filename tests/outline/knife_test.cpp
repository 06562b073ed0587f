/*
 * Cuts small layers with knife_cut and checks the number of cuts returned, the contours left in
 * the layer and the area they cover. Layers are written as contour texts and changed in place.
 * Areas are signed, so a counter subtracts from its outer contour and an unchanged sum shows that
 * cutting lost nothing. The last test calls knife_piece directly, on points rather than on a
 * layer.
 */
#include "core/outline/knife.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/model/outline.h"
#include "layer_text.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::layer_of;
using testing::text_of;

TEST(Knife, SquareCutIntoTwoClosedRectangles) {
  Layer layer = layer_of({{"l0,0 l100,0 l100,100 l0,100", true}});
  EXPECT_EQ(knife_cut(layer, -10, 40, 110, 40), 1u);
  ASSERT_EQ(layer.contours.size(), 2u);
  for (const Contour& c : layer.contours) {
    EXPECT_TRUE(c.closed);
    EXPECT_GT(contour_area(c), 0);
  }
  // Ordered by decreasing area after the directions are corrected.
  EXPECT_NEAR(contour_area(layer.contours[0]), 6000, 1e-9);
  EXPECT_NEAR(contour_area(layer.contours[1]), 4000, 1e-9);
  // The piece runs from one crossing through the original nodes to the other; closing the contour
  // draws the edge along the cut.
  EXPECT_EQ(text_of(layer.contours[1]), "l0,40 l0,0 l100,0 l100,40");
}

TEST(Knife, ShortOrOneSidedStrokesCutNothing) {
  const Layer before = layer_of({{"l0,0 l100,0 l100,100 l0,100", true}});
  Layer layer = before;
  // A stroke of length 1e-7 is too short to have a direction worth cutting along.
  EXPECT_EQ(knife_cut(layer, 50, 50, 50, 50.0000001), 0u);
  EXPECT_EQ(knife_cut(layer, 50, 50, 150, 50), 0u);  // starts inside: one crossing
  EXPECT_EQ(layer, before);
}

TEST(Knife, UShapeIsCutTwiceIntoThreePieces) {
  Layer layer = layer_of({{"l0,0 l100,0 l100,100 l70,100 l70,30 l30,30 l30,100 l0,100", true}});
  const double area = testing::closed_area(layer);
  // The line meets the outline at x = 0, 30, 70 and 100. Pairs 0–30 and 70–100 span the arms, so
  // the base and two arm tops remain.
  EXPECT_EQ(knife_cut(layer, -10, 60, 110, 60), 2u);
  EXPECT_EQ(layer.contours.size(), 3u);
  EXPECT_NEAR(testing::closed_area(layer), area, 1e-6);
  // Inside the gap only: both crossings bound the outside.
  Layer gap = layer_of({{"l0,0 l100,0 l100,100 l70,100 l70,30 l30,30 l30,100 l0,100", true}});
  const Layer before = gap;
  EXPECT_EQ(knife_cut(gap, 20, 60, 80, 60), 0u);
  EXPECT_EQ(gap, before);
}

TEST(Knife, OuterAndCounterAreEachCutOnce) {
  Layer layer = layer_of({{"l0,0 l100,0 l100,100 l0,100", true},
                          {"l25,25 l25,75 l75,75 l75,25", true},
                          {"m-50,0 l-50,100", false}});
  EXPECT_EQ(knife_cut(layer, -10, 50, 110, 50), 2u);
  // Two outer pieces, two counter pieces and the open contour, which the stroke starting at x =
  // -10 never reaches. Joining outer to counter would have left fewer contours.
  ASSERT_EQ(layer.contours.size(), 5u);
  EXPECT_NEAR(testing::closed_area(layer), 10000 - 2500, 1e-6);
  int open = 0;
  for (const Contour& c : layer.contours) open += !c.closed;
  EXPECT_EQ(open, 1);
}

TEST(Knife, CrossingsNearNodesUseTheNodes) {
  Layer layer = layer_of({{"l0,0 l100,0 l100,50.8 l100,100 l0,100 l0,49.5", true}});
  EXPECT_EQ(knife_cut(layer, -10, 50, 110, 50), 1u);
  ASSERT_EQ(layer.contours.size(), 2u);
  std::size_t nodes = 0;
  for (const Contour& c : layer.contours) {
    nodes += c.nodes.size();
    for (const Node& n : c.nodes) EXPECT_NE(n.y, 50);
  }
  // The crossings lie 0.8 and 0.5 units from existing nodes. Those two nodes go into both pieces,
  // 6 + 2 = 8; inserting new ones would give 10.
  EXPECT_EQ(nodes, 8u);
}

TEST(Knife, CurvesAreSplitExactly) {
  // A circle of four cubics cut through its middle: two half discs.
  Layer layer = layer_of({{"c100,0s o100,55.23 o55.23,100 c0,100s o-55.23,100 o-100,55.23 "
                           "c-100,0s o-100,-55.23 o-55.23,-100 c0,-100s o55.23,-100 o100,-55.23",
                           true}});
  const double area = testing::closed_area(layer);
  EXPECT_EQ(knife_cut(layer, -200, 30, 200, 30), 1u);
  ASSERT_EQ(layer.contours.size(), 2u);
  // Splitting a cubic keeps its shape, so the tolerance covers rounding only.
  EXPECT_NEAR(testing::closed_area(layer), area, 1e-6 * area);
  for (const Contour& c : layer.contours) EXPECT_FALSE(c.ink);
}

TEST(KnifePiece, WrapsAndDropsOuterHandles) {
  const std::vector<EditPoint> points =
      contour_points(contour_of("l0,0 o10,-5 o20,-5 c30,0s l30,30 l0,30", true));
  // From point 3 the piece wraps past the end to 0 and stops at 1. The last node loses its smooth
  // flag, as a corner now forms there.
  std::optional<Contour> piece = knife_piece(points, 3, 1);
  ASSERT_TRUE(piece);
  EXPECT_EQ(text_of(*piece), "l0,30 l0,0 o10,-5 o20,-5 c30,0");
  // Points 0 and 1 are neighbours: a piece of two nodes is refused, even with a curve between
  // them.
  EXPECT_FALSE(knife_piece(points, 0, 1));
}

}  // namespace
}  // namespace quillora
