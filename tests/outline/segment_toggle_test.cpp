#include "core/outline/segment_toggle.h"

#include <gtest/gtest.h>

#include "node_text.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

TEST(ToggleSegmentCurve, LineToThirdsAndBack) {
  Contour c = contour_of("l0,0 l30,0 l30,30s", true);
  toggle_segment_curve(c, 0);
  EXPECT_EQ(text_of(c), "l0,0 o10,0 o20,0 c30,0 l30,30s");
  toggle_segment_curve(c, 0);
  EXPECT_EQ(text_of(c), "l0,0 l30,0 l30,30s");
  // The closing segment of a closed contour.
  toggle_segment_curve(c, 2);
  EXPECT_EQ(text_of(c), "c0,0 l30,0 l30,30s o20,20 o10,10");
  // An index past the segments changes nothing.
  const Contour before = c;
  toggle_segment_curve(c, 3);
  EXPECT_EQ(c, before);
  // A quadratic counts as a curve and becomes straight.
  Contour q = contour_of("m0,0 o5,5 l10,0", false);
  toggle_segment_curve(q, 0);
  EXPECT_EQ(text_of(q), "m0,0 l10,0");
}

Layer layer_of(const std::string& text, bool closed) {
  Layer l;
  l.contours.push_back(contour_of(text, closed));
  return l;
}

TEST(MergeNodes, IntoTheCloseNeighbour) {
  // The higher node merges into the lower and takes its outgoing handle.
  Layer l = layer_of("m0,0 l50,0s l50.5,0s o60,10 o70,10 c80,0", false);
  EXPECT_EQ(merge_nodes_into_neighbours(l, {{0, 1}, {0, 2}}, 1), 1u);
  EXPECT_EQ(text_of(l.contours[0]), "m0,0 l50,0 o60,10 o70,10 c80,0");

  // A closed triangle falls to two points and stops there.
  Layer tri = layer_of("l0,0 l100,0 l100.2,0", true);
  EXPECT_EQ(merge_nodes_into_neighbours(tri, {{0, 0}, {0, 1}, {0, 2}}, 1), 1u);
  EXPECT_EQ(tri.contours[0].nodes.size(), 2u);

  // A closed two-point contour is never changed; an open one may end with one point.
  Layer two = layer_of("l0,0 l0.5,0", true);
  EXPECT_EQ(merge_nodes_into_neighbours(two, {{0, 1}}, 1), 0u);
  Layer open_two = layer_of("m0,0 l0.5,0", false);
  EXPECT_EQ(merge_nodes_into_neighbours(open_two, {{0, 1}}, 1), 1u);
  EXPECT_EQ(text_of(open_two.contours[0]), "m0,0");

  // The first node of an open contour looks to its next neighbour.
  Layer first = layer_of("m0,0 l0.5,0 l50,0", false);
  EXPECT_EQ(merge_nodes_into_neighbours(first, {{0, 0}}, 1), 1u);
  EXPECT_EQ(text_of(first.contours[0]), "m0.5,0 l50,0");

  // Exactly the tolerance apart, handles only, or no contour: nothing merges.
  Layer apart = layer_of("m0,0 l1,0 l50,0", false);
  EXPECT_EQ(merge_nodes_into_neighbours(apart, {{0, 1}}, 1), 0u);
  Layer handles = layer_of("m0,0 o0.2,0 o0.4,0 c0.5,0 l50,0", false);
  EXPECT_EQ(merge_nodes_into_neighbours(handles, {{0, 1}, {0, 2}, {3, 0}}, 1), 0u);
}

}  // namespace
}  // namespace quillora
