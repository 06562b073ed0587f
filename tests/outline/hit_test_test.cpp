#include "core/outline/hit_test.h"

#include <gtest/gtest.h>

#include "node_text.h"

namespace quillora {
namespace {

using testing::contour_of;

Layer layer_of(std::vector<Contour> contours) {
  Layer l;
  l.contours = std::move(contours);
  return l;
}

TEST(OpenEnds, ListsFirstAndLastOnCurveNodes) {
  const Layer l = layer_of({contour_of("l0,0 l10,0 l10,10", true),
                            contour_of("o-5,0 m0,0 o3,3 o6,6 c10,10 o12,12", false),
                            contour_of("m50,50 o60,60", false),  // one on-curve node
                            contour_of("m20,0 l30,0", false)});
  const std::vector<OpenEnd> ends = open_contour_ends(l);
  const std::vector<OpenEnd> expected = {
      {1, 1, 0, 0}, {1, 4, 10, 10}, {3, 0, 20, 0}, {3, 1, 30, 0}};
  EXPECT_EQ(ends, expected);
}

TEST(OpenEnds, NearestLeavesOutTheGivenEnd) {
  const Layer l = layer_of({contour_of("m0,0 l100,0", false), contour_of("m103,0 l200,0", false)});
  // The end being dragged is never its own target, even when it is the only one in reach.
  EXPECT_FALSE(nearest_open_end(l, {0, 1}, 100, 0, 2).has_value());
  // An end exactly at the maximum distance is still found.
  const auto hit = nearest_open_end(l, {0, 1}, 100, 0, 3);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(*hit, (Point{103, 0}));
  // Equal distances: the earlier end wins.
  const Layer tie = layer_of({contour_of("m0,0 l10,0", false), contour_of("m20,0 l30,0", false)});
  EXPECT_EQ(nearest_open_end(tie, {9, 9}, 15, 0, 10), (Point{10, 0}));
  // Closed contours have no ends.
  EXPECT_FALSE(nearest_open_end(layer_of({contour_of("l0,0 l10,0 l10,10", true)}), {9, 9}, 0, 0,
                                100).has_value());
}

TEST(OpenEnds, TouchingPairs) {
  // A contour whose ends nearly meet is not touching itself; ends half a unit apart are.
  EXPECT_TRUE(touching_open_ends(layer_of({contour_of("m0,0 l50,50 l0.005,0", false)}), 4).empty());
  const auto own = touching_open_ends(layer_of({contour_of("m0,0 l50,50 l0.5,0", false)}), 4);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0], (std::pair<NodeRef, NodeRef>{{0, 0}, {0, 2}}));
  // One end may pair with several others, in the order found.
  const auto many = touching_open_ends(
      layer_of({contour_of("m0,0 l-50,0", false), contour_of("m1,0 l1,50", false),
                contour_of("m0,2 l0,60", false)}),
      4);
  const std::vector<std::pair<NodeRef, NodeRef>> expected = {
      {{0, 0}, {1, 0}}, {{0, 0}, {2, 0}}, {{1, 0}, {2, 0}}};
  EXPECT_EQ(many, expected);
}

TEST(NearestSegment, LinesCurvesAndTies) {
  EXPECT_FALSE(nearest_segment(Layer{}, 0, 0).has_value());
  const Layer l = layer_of({contour_of("m0,0 l100,0", false),
                            contour_of("m0,50 o0,100 o100,100 c100,50", false)});
  // Beyond the end of a straight segment: t = 1 and the distance to the end node.
  auto hit = nearest_segment(l, 110, -10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->contour, 0u);
  EXPECT_EQ(hit->segment, 0u);
  EXPECT_DOUBLE_EQ(hit->t, 1);
  EXPECT_NEAR(hit->distance, std::hypot(10, 10), 1e-9);
  // The top of the symmetric arch, at t = 0.5 and y = 87.5.
  hit = nearest_segment(l, 50, 95);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->contour, 1u);
  EXPECT_NEAR(hit->t, 0.5, 0.01);
  EXPECT_NEAR(hit->distance, 7.5, 0.1);
  // Two segments at the same distance: the one met first.
  const Layer tie = layer_of({contour_of("m0,10 l100,10", false), contour_of("m0,-10 l100,-10", false)});
  hit = nearest_segment(tie, 50, 0);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->contour, 0u);
  // A zero-length segment gives t = 0.
  hit = nearest_segment(layer_of({contour_of("m5,5 l5,5", false)}), 0, 0);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->t, 0);
}

}  // namespace
}  // namespace quillora
