#include "core/outline/curve_joins.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "node_text.h"
#include "core/outline/ellipse.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

Layer layer_of(const char* text, bool closed) {
  Layer layer;
  layer.contours.push_back(contour_of(text, closed));
  return layer;
}

TEST(BalanceSegments, EvensOutTensionRatios) {
  // Tension point (100, 0); ratios 0.5 and 0.3 become 0.4 each.
  Layer layer = layer_of("m0,0 o50,0 o100,70 c100,100 l0,100", false);
  EXPECT_EQ(balance_segments(layer, {}), 1u);
  EXPECT_EQ(text_of(layer.contours[0]), "m0,0 o40,0 o100,60 c100,100 l0,100");
  // 0.5 against 0.504: nothing.
  layer = layer_of("m0,0 o50,0 o100,49.6 c100,100", false);
  EXPECT_EQ(balance_segments(layer, {}), 0u);
  // A selection counts the cubic when any of its four nodes is chosen.
  layer = layer_of("m0,0 o50,0 o100,70 c100,100 l0,100", false);
  EXPECT_EQ(balance_segments(layer, {{0, 4}}), 0u);
  EXPECT_EQ(balance_segments(layer, {{0, 2}}), 1u);
}

TEST(CurveJoins, FlattenTheCurveWhereItLeavesALine) {
  // A line into a quarter circle whose near handle continues the line.
  const char* join = "m0,0 l100,0 o155,0 o200,45 c200,100";
  Layer layer = layer_of(join, false);
  EXPECT_EQ(smooth_curve_joins(layer, {}), (JoinCounts{1, 0}));
  const auto& n = layer.contours[0].nodes;
  EXPECT_NEAR(n[3].y, 0, 1e-9);  // the far handle is on the line's continuation
  EXPECT_NEAR(n[3].x, 200, 1e-9);  // where its own line meets it
  EXPECT_NEAR(n[2].x, 155, 1e-9);  // the near handle kept its length (< s)
  EXPECT_EQ(smooth_curve_joins(layer, {}), (JoinCounts{0, 0}));  // nothing left to do
  // A corner (near handle 30° off the line) is not touched.
  layer = layer_of("m0,0 l100,0 o143,25 o200,45 c200,100", false);
  const Contour corner = layer.contours[0];
  EXPECT_EQ(smooth_curve_joins(layer, {}), (JoinCounts{0, 0}));
  EXPECT_EQ(layer.contours[0], corner);
  // A far handle pointing away (crossing behind the join) is counted as left.
  layer = layer_of("m0,0 l100,0 o150,0 o90,60 c200,100", false);
  const Contour away = layer.contours[0];
  EXPECT_EQ(smooth_curve_joins(layer, {}), (JoinCounts{0, 1}));
  EXPECT_EQ(layer.contours[0], away);
  // A near handle of zero length gets 0.4·s; the curve arriving into a line works too.
  layer = layer_of("m200,100 o200,45 o100,0 c100,0 l0,0", false);
  EXPECT_EQ(smooth_curve_joins(layer, {}), (JoinCounts{1, 0}));
  EXPECT_NEAR(layer.contours[0].nodes[2].x, 100 + 0.4 * 100, 1e-9);
  EXPECT_NEAR(layer.contours[0].nodes[1].y, 0, 1e-9);
}

TEST(SlideAlongCurve, MovesTheNodeAndKeepsTheDrawing) {
  Contour circle = ellipse_contour(-100, -100, 100, 100);
  ASSERT_TRUE(slide_along_curve(circle, 3, 30));
  // The node moved about 30 units along the circle and stays on it.
  const Node& moved = circle.nodes[3];
  EXPECT_NEAR(std::hypot(moved.x, moved.y), 100, 0.05);
  EXPECT_NEAR(std::atan2(moved.y, moved.x), M_PI / 2 + 0.3, 0.01);
  for (const auto& line : geom::flatten_path(contour_path(circle), 0.5))
    for (Point p : line.points) EXPECT_NEAR(std::hypot(p.x, p.y), 100, 0.3);
  // A huge distance stops at 90 % of the segment, both ways.
  for (double x : {1000.0, -1000.0}) {
    Contour c = ellipse_contour(-100, -100, 100, 100);
    ASSERT_TRUE(slide_along_curve(c, 3, x));
    const double angle = std::atan2(c.nodes[3].y, c.nodes[3].x);
    EXPECT_NEAR(angle, M_PI / 2 + (x > 0 ? 0.9 : -0.9) * M_PI / 2, 0.01) << x;
  }
  // Corners, nodes beside lines and an open contour's second node: nothing.
  for (auto [text, closed, node] :
       {std::tuple{"m0,0 o0,50 o50,100 c100,100 o150,50 o150,0 c200,0", false, 3},
        std::tuple{"m0,0 l100,100 o150,100 o200,50 c200,0", false, 1},
        std::tuple{"m0,0 o0,50 o50,100 c100,100s o150,100 o200,50 c200,0", false, 0}}) {
    Contour c = contour_of(text, closed);
    const Contour was = c;
    EXPECT_FALSE(slide_along_curve(c, node, 10)) << text;
    EXPECT_EQ(c, was);
  }
}

}  // namespace
}  // namespace quillora
