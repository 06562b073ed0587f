#include "core/outline/edit_point.h"

#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "node_text.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

// Split into the working form and written back with the contour's own flag.
std::string round_trip(const std::string& text, bool closed) {
  const Contour c = contour_of(text, closed);
  return text_of(contour_from_points(contour_points(c), closed));
}

TEST(EditPoints, RoundTripsNormaliseTheNodeList) {
  struct Case {
    const char* in;
    bool closed;
    const char* out;
  } cases[] = {
      // Handles before the first on-curve node of a closed contour move to the end.
      {"o1,1 o2,2 l3,3 l4,4 l5,5", true, "c3,3 l4,4 l5,5 o1,1 o2,2"},
      {"m0,0 o1,0 o2,1 c2,2 l3,2", false, "m0,0 o1,0 o2,1 c2,2 l3,2"},
      // A quadratic becomes straight; the middle handle of a longer run vanishes.
      {"m0,0 o5,5 l10,0", false, "m0,0 l10,0"},
      {"m0,0 o1,1 o2,2 o3,3 c4,4", false, "m0,0 o1,1 o3,3 c4,4"},
      // An open contour beginning with a handle has no segments, so no curves.
      {"o0,0 l1,1 o2,2 o3,3 c4,4", false, "m1,1 l4,4"},
      // One on-curve node with two handles: both handles read, neither written.
      {"l0,0 o5,5 o6,6", true, "l0,0"},
      {"o5,5 o6,6", true, ""},
      {"", false, ""},
      // Move nodes anywhere are read as plain on-curve nodes.
      {"m0,0 l10,0 m10,10", true, "l0,0 l10,0 l10,10"},
      {"l0,0 l10,0 o10,5 o5,10 c0,10", true, "l0,0 l10,0 o10,5 o5,10 c0,10"},
      {"l7,7", false, "m7,7"},
      // Handles after the last on-curve node of an open contour are dropped.
      {"m0,0 l5,0 o6,1 o7,2", false, "m0,0 l5,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.in, c.closed), c.out) << c.in;
}

TEST(EditPoints, HandlesComeFromTheFirstAndLastOffNodes) {
  const auto points = contour_points(contour_of("o1,1 o2,2 l3,3 l4,4 l5,5", true));
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].in_handle, (Point{2, 2}));
  EXPECT_EQ(points[2].out_handle, (Point{1, 1}));
  EXPECT_FALSE(points[0].out_handle);
  EXPECT_FALSE(points[1].in_handle);

  const auto single = contour_points(contour_of("l0,0 o5,5 o6,6", true));
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].out_handle, (Point{5, 5}));
  EXPECT_EQ(single[0].in_handle, (Point{6, 6}));
}

TEST(EditPoints, AMissingHandleIsWrittenOnItsNodeAndAttributesStayOnCurve) {
  std::vector<EditPoint> points(2);
  points[0].node = {0, 0, NodeKind::Off, true, true};
  points[0].node.set_w(3.0);
  points[0].node.set_cap(1.0);
  points[0].node.set_seam(7u);
  points[0].node.set_a(0.5);
  points[0].out_handle = Point{4, 0};
  points[1].node = {10, 10, NodeKind::Off};
  const Contour c = contour_from_points(points, false);
  EXPECT_EQ(text_of(c), "m0,0s o4,0 o10,10 c10,10");
  EXPECT_TRUE(c.nodes[0].star);
  EXPECT_EQ(c.nodes[0].w(), 3.0);
  EXPECT_EQ(c.nodes[0].seam(), 7u);
  for (const Node* off : {&c.nodes[1], &c.nodes[2]})
    EXPECT_EQ(*off, (Node{off->x, off->y, NodeKind::Off}));
  EXPECT_FALSE(c.ink);
}

TEST(Selection, BoundsOfNamedNodesOrOfTheWholeOutline) {
  Layer layer;
  layer.contours.push_back(contour_of("l0,0 l100,0 o150,50 o100,100 c0,100", true));
  EXPECT_EQ(selection_bounds(layer, {{0, 1}, {0, 2}}), (Rect{100, 0, 150, 50}));
  EXPECT_FALSE(selection_bounds(layer, {{0, 99}, {3, 0}}));
  // The whole outline counts the curve's extreme, not its handle.
  const auto box = selection_bounds(layer, {});
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x_max, 119.6152422706632, 1e-9);
  EXPECT_EQ(box->y_max, 100);
  Layer components_only;
  components_only.components.push_back(Component{});
  EXPECT_FALSE(selection_bounds(components_only, {}));
}

TEST(Selection, TransformMovesSelectedNodesAndTheirAdjacentHandles) {
  Layer layer;
  layer.contours.push_back(contour_of("l0,0 o10,0 o20,10 c20,20 o20,30 o10,40 c0,40", true));
  layer.anchors.push_back({"top", 0, 100});
  transform_selection(layer, {{0, 3}}, translation(5, 0));
  EXPECT_EQ(text_of(layer.contours[0]), "l0,0 o10,0 o25,10 c25,20 o25,30 o10,40 c0,40");
  // The first node of a closed contour takes the last node along when it is a handle.
  Layer wrap;
  wrap.contours.push_back(contour_of("c0,0 l10,0 o10,10 o0,10", true));
  transform_selection(wrap, {{0, 0}}, translation(0, 1));
  EXPECT_EQ(text_of(wrap.contours[0]), "c0,1 l10,0 o10,10 o0,11");
  EXPECT_EQ(layer.anchors[0].y, 100);
}

TEST(Selection, PicturesFollowAWholeOutlineSelectionOnlyWhileTheSwitchIsOn) {
  Layer layer;
  layer.contours.push_back(contour_of("l0,0 l10,0 o10,5 o5,10 c0,10", true));
  layer.anchors.push_back({"top", 0, 100});
  layer.scan_xform = Affine{};
  const NodeSelection all_on_curve = {{0, 0}, {0, 1}, {0, 4}};
  transform_selection(layer, all_on_curve, translation(3, 0));
  EXPECT_EQ(layer.scan_xform->dx, 3);
  EXPECT_EQ(layer.anchors[0].x, 0);
  set_backdrop_follows(false);
  transform_selection(layer, all_on_curve, translation(3, 0));
  set_backdrop_follows(true);
  EXPECT_EQ(layer.scan_xform->dx, 3);
  // An empty selection moves everything, the anchors and pictures included.
  transform_selection(layer, {}, translation(1, 0));
  EXPECT_EQ(layer.anchors[0].x, 1);
  EXPECT_EQ(layer.scan_xform->dx, 4);
  EXPECT_EQ(layer.contours[0].nodes[0].x, 7);
}

}  // namespace
}  // namespace quillora
