/*
 * Covers joining, cutting and reopening strokes at their nodes, with layers written and compared
 * as node text. In that text an m starts an open contour, o is a handle, c ends a curve, a
 * trailing s marks a smooth node and Z a closed contour. Most operations take contour and node
 * indices and edit the layer in place, so indices into it can be stale after a join or a cut.
 * Refusals are checked by comparing the layer with an earlier copy.
 */
#include "core/outline/stroke_joins.h"

#include <gtest/gtest.h>

#include "layer_text.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::layer_of;
using testing::text_of;
using testing::texts;

TEST(JoinTouchingEnds, StrokesMeetAtTheRoundedMidpoint) {
  // B runs towards A's end: it is reversed so that A's end meets B's start.
  Layer layer = layer_of({{"l0,0 l9,0 l9,9", true}, {"m0,0 l100,0", false}, {"m200,0 l103,0", false}});
  // The two end nodes that will merge carry different values, 10 and 20, so that the result shows
  // their mean, 15.
  layer.contours[1].nodes[1].set_w(10);
  layer.contours[2].nodes[1].set_w(20);
  // The gap from 100 to 103 is 3, within the limit of 4. The midpoint 101.5 rounds to 102, and the
  // node is smooth because the strokes run on in a straight line.
  EXPECT_EQ(join_touching_ends(layer, 4), 1u);
  EXPECT_EQ(texts(layer), (std::vector<std::string>{"l0,0 l9,0 l9,9 Z", "m0,0 l102,0s l200,0"}));
  EXPECT_EQ(layer.contours[1].nodes[1].w(), 15);
  // A sharp meeting is not smooth.
  Layer corner = layer_of({{"m0,0 l100,0", false}, {"m101,1 l101,100", false}});
  // The midpoint (100.5, 0.5) rounds to (101, 1).
  EXPECT_EQ(join_touching_ends(corner, 4), 1u);
  EXPECT_EQ(texts(corner), (std::vector<std::string>{"m0,0 l101,1 l101,100"}));
}

TEST(JoinTouchingEnds, AStrokeWhoseEndsTouchBecomesALoop) {
  Layer layer = layer_of({{"m0,0 l100,0 l100,100 l2,0", false}});
  // Here the end at (2, 0) moves onto the start instead of both meeting halfway, so the start
  // stays at (0, 0). A second call finds nothing more to join.
  EXPECT_EQ(join_touching_ends(layer, 4), 1u);
  EXPECT_EQ(texts(layer), (std::vector<std::string>{"m0,0 l100,0 l100,100 l0,0"}));
  EXPECT_EQ(join_touching_ends(layer, 4), 0u);
  Layer apart = layer_of({{"m0,0 l100,0", false}, {"m110,0 l200,0", false}});
  EXPECT_EQ(join_touching_ends(apart, 4), 0u);
}

TEST(JoinEndsWithLine, TwoStartsReverseTheFirstAndKeepTheLowerIndex) {
  Layer layer = layer_of({{"l5,5 l9,5 l9,9", true}, {"m0,0 l100,0", false}, {"m0,50 l100,50", false}});
  layer.contours[1].ink = Brush{};
  // The arguments are contour and node of A, then contour and node of B. Both are starts, so A is
  // reversed to run 100,50 to 0,50 and then continues into B. The result takes index 1, the lower
  // of the two, and contour 2 disappears.
  ASSERT_TRUE(join_ends_with_line(layer, 2, 0, 1, 0));
  EXPECT_EQ(texts(layer), (std::vector<std::string>{"l5,5 l9,5 l9,9 Z",
                                                    "m100,50 l0,50 l0,0 l100,0"}));
  EXPECT_TRUE(layer.contours[1].ink.has_value());  // A had none: B's is taken
}

TEST(JoinEndsWithLine, BothEndsOfOneStrokeCloseIt) {
  Layer layer = layer_of({{"m0,0 l100,0 l100,100", false}});
  // An end cannot be joined to itself; the next call names the two different ends and closes the
  // stroke.
  EXPECT_FALSE(join_ends_with_line(layer, 0, 0, 0, 0));
  ASSERT_TRUE(join_ends_with_line(layer, 0, 2, 0, 0));
  EXPECT_EQ(texts(layer), (std::vector<std::string>{"l0,0 l100,0 l100,100 Z"}));
}

TEST(JoinEndsWithLine, RefusesWhatIsNotAnOpenEnd) {
  // In order: an inner node, a closed contour, an empty contour, a handle, and a contour index
  // past the end.
  struct Case {
    std::size_t ca, na, cb, nb;
  } cases[] = {{0, 1, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}, {0, 0, 1, 2}, {5, 0, 1, 0}};
  for (const Case& c : cases) {
    Layer layer = layer_of({{"m0,0 l10,0 l20,0", false},
                            {"m0,5 o1,6 o2,7 c3,5", false},
                            {"l0,0 l1,0 l1,1", true},
                            {"", false}});
    const Layer before = layer;
    EXPECT_FALSE(join_ends_with_line(layer, c.ca, c.na, c.cb, c.nb)) << c.ca << c.na << c.cb << c.nb;
    EXPECT_EQ(layer, before);
  }
}

TEST(OpenContourAtNode, ClosedContourOpensAndOpenStrokeIsCutInTwo) {
  Layer square = layer_of({{"l0,0 l100,0 l100,100 l0,100", true}});
  open_contour_at_node(square, 0, 2);
  // The node list is rotated to begin at node 2, and that corner is repeated at the end, so four
  // nodes become five.
  EXPECT_EQ(texts(square), (std::vector<std::string>{"m100,100 l0,100 l0,0 l100,0 l100,100"}));

  Layer curve = layer_of({{"l0,0 o50,-20 o100,20 c100,50 l0,50", true}});
  open_contour_at_node(curve, 0, 3);
  // The curve's end node becomes the new start as a plain move, while its copy at the end keeps
  // the curve type and both handles.
  EXPECT_EQ(texts(curve), (std::vector<std::string>{"m100,50 l0,50 l0,0 o50,-20 o100,20 c100,50"}));

  Layer stroke = layer_of({{"m0,0 l10,0 o20,0 o30,10 c30,20 l30,30", false}});
  stroke.contours[0].ink = Brush{};
  const Layer before = stroke;
  // Nodes 0 and 5 are the stroke's own ends, where a cut would split nothing off; contour 1, tried
  // below, does not exist.
  open_contour_at_node(stroke, 0, 0);
  open_contour_at_node(stroke, 0, 5);
  open_contour_at_node(stroke, 0, 2);  // a handle
  open_contour_at_node(stroke, 1, 0);
  EXPECT_EQ(stroke, before);
  open_contour_at_node(stroke, 0, 4);
  // The cut node (30, 20) ends the first piece and starts the second, which is inserted after it
  // and keeps the ink.
  EXPECT_EQ(texts(stroke), (std::vector<std::string>{"m0,0 l10,0 o20,0 o30,10 c30,20",
                                                     "m30,20 l30,30"}));
  EXPECT_TRUE(stroke.contours[1].ink.has_value());
}

TEST(OpenCorners, SquareCornerOverlapsByTheDistanceAndReconnectsBack) {
  Layer layer = layer_of({{"l0,0 l100,0 l100,100 l0,100", true}});
  // The contour 7 and node 9 entries do not exist and are skipped, so only one corner counts. The
  // incoming side runs 30 past (100, 0) to (130, 0), and the outgoing side starts 30 before it at
  // (100, −30).
  EXPECT_EQ(open_corners(layer, {{0, 1}, {7, 0}, {0, 9}}, 30), 1u);
  EXPECT_EQ(texts(layer), (std::vector<std::string>{"l0,0 l130,0 l100,-30 l100,100 l0,100 Z"}));
  // The two nodes are given in reverse order on purpose. The sides' lines cross at (100, 0), which
  // restores the single corner.
  ASSERT_TRUE(reconnect_corner(layer, 0, 2, 0, 1));
  EXPECT_EQ(texts(layer), (std::vector<std::string>{"l0,0 l100,0 l100,100 l0,100 Z"}));
}

TEST(OpenCorners, SmoothNearlyStraightAndEndNodesStay) {
  Layer layer = layer_of({{"l0,0 l100,0s l200,1 l200,100 l100,100 l0,105", true},
                          {"m0,0 l10,0 l10,10", false}});
  // At node 4 the direction changes by about 2.9 degrees, since the next side rises 5 over 100.
  const Layer before = layer;
  // Node 1 is smooth, node 4 joins segments at less than five degrees, open ends never.
  EXPECT_EQ(open_corners(layer, {{0, 1}, {0, 4}, {1, 0}, {1, 2}}, 30), 0u);
  EXPECT_EQ(layer, before);
}

TEST(OpenCorners, CurvedSidesKeepACopyOfTheCorner) {
  Layer layer = layer_of({{"m0,0 o50,0 o100,50 c100,100 l200,100", false}});
  // The incoming tangent comes from the handle (100, 50) and points up, giving (100, 110). The
  // outgoing side points right, so its start is pulled back to (90, 100).
  EXPECT_EQ(open_corners(layer, {{0, 3}}, 10), 1u);
  // The curve still ends at the corner; the overlap lines run on from there.
  EXPECT_EQ(texts(layer), (std::vector<std::string>{
                              "m0,0 o50,0 o100,50 c100,100 l100,110 l90,100 l200,100"}));
}

TEST(ReconnectCorner, RefusesParallelTangentsAndNonNeighbours) {
  Layer layer = layer_of({{"l0,0 l100,0 l100,10 l0,10", true}, {"m0,0 l10,0 l20,0 l30,5", false}});
  const Layer before = layer;
  EXPECT_FALSE(reconnect_corner(layer, 0, 1, 0, 2));  // incoming and outgoing both horizontal
  EXPECT_FALSE(reconnect_corner(layer, 0, 0, 0, 2));  // not neighbours
  EXPECT_FALSE(reconnect_corner(layer, 0, 1, 1, 2));  // two contours
  EXPECT_FALSE(reconnect_corner(layer, 1, 0, 1, 1));  // the open start has no incoming tangent
  EXPECT_EQ(layer, before);
}

TEST(PointTangents, HandlesComeFirstAndOpenEndsHaveNone) {
  const std::vector<EditPoint> points =
      contour_points(contour_of("m0,0 o0,10 o10,20 c20,20 l40,20", false));
  // Points are indexed by on-curve node: 0 is (0, 0), 1 is (20, 20) and 2 is (40, 20), with the
  // handles attached to them.
  PointTangents first = point_tangents(points, 0, false);
  EXPECT_FALSE(first.in);
  ASSERT_TRUE(first.out);
  EXPECT_EQ(*first.out, (Point{0, 1}));
  PointTangents middle = point_tangents(points, 1, false);
  // Both tangents point along the direction of travel and have unit length: the incoming one runs
  // from the handle (10, 20) to the node, the outgoing one on to (40, 20).
  EXPECT_EQ(*middle.in, (Point{1, 0}));
  EXPECT_EQ(*middle.out, (Point{1, 0}));
  EXPECT_FALSE(point_tangents(points, 2, false).out);
}

}  // namespace
}  // namespace quillora
