/*
 * Checks the operations that bend, blend and copy contours of a layer in place. The tests build
 * small layers, run an operation and compare coordinates or whole nodes with values worked out by
 * hand or by a simple loop. Warps and envelopes place nodes relative to the box of the selection,
 * so a result depends on the selection as a whole. An empty selection stands for the whole layer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/model_fixtures.h"
#include "core/outline/filter_geometry.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// A bar 1000 wide and 100 high with on-curve nodes at x = 0, 500, 1000 on both edges.
Layer flat_bar(double fraction = 0) {
  // The bottom edge runs left to right and the top edge back, so nodes 0 to 2 are the bottom and
  // node 5 sits above node 0; the expected points and selections below rely on this order. The
  // fraction shifts x only.
  Layer layer;
  Contour c;
  c.closed = true;
  for (double x : {0.0, 500.0, 1000.0}) c.nodes.push_back({x + fraction, 0, NodeKind::Line});
  for (double x : {1000.0, 500.0, 0.0}) c.nodes.push_back({x + fraction, 100, NodeKind::Line});
  layer.contours.push_back(c);
  return layer;
}

std::vector<Point> points_of(const Contour& c) {
  std::vector<Point> out;
  for (const Node& n : c.nodes) out.push_back({n.x, n.y});
  return out;
}

// A closed curve of three cubic segments: on-curve nodes 0, 3 and 6, each
// followed by the two handles of the segment it starts.
Contour three_lobes() {
  Contour c;
  c.closed = true;
  c.nodes = {{0, 0, NodeKind::Curve},      {100, 100, NodeKind::Off},  {300, 100, NodeKind::Off},
             {400, 0, NodeKind::Curve},    {400, -100, NodeKind::Off}, {300, -200, NodeKind::Off},
             {200, -200, NodeKind::Curve}, {100, -200, NodeKind::Off}, {0, -100, NodeKind::Off}};
  return c;
}

TEST(FilterGeometry, WarpsOfAFlatBar) {
  struct Case {
    WarpKind kind;
    double amount;
    std::vector<Point> expected;
  };
  // An arc amount of 1.5 acts as 1: both lift the middle by 50, half the height. Perspective at
  // 0.5 scales x about the centre 500, by 0.5 at the bottom and 1.5 at the top, so 0 becomes 250
  // and 1000 becomes 1250.
  const Case cases[] = {
      {WarpKind::Arc, 1, {{0, 0}, {500, 50}, {1000, 0}, {1000, 100}, {500, 150}, {0, 100}}},
      {WarpKind::Arc, 1.5, {{0, 0}, {500, 50}, {1000, 0}, {1000, 100}, {500, 150}, {0, 100}}},
      {WarpKind::Flag, 1, {{0, -50}, {500, 0}, {1000, 50}, {1000, 150}, {500, 100}, {0, 50}}},
      {WarpKind::Perspective, 0.5, {{250, 0}, {500, 0}, {750, 0}, {1250, 100}, {500, 100}, {-250, 100}}},
      {WarpKind::Bulge, -1, {{0, 0}, {500, 0}, {1000, 0}, {1000, 100}, {500, 100}, {0, 100}}},
      {WarpKind::Wave, 1, {{0, 0}, {500, 0}, {1000, 0}, {1000, 100}, {500, 100}, {0, 100}}},
  };
  for (const Case& c : cases) {
    Layer layer = flat_bar();
    ASSERT_TRUE(warp_selection(layer, {}, c.kind, c.amount));
    EXPECT_EQ(points_of(layer.contours[0]), c.expected) << int(c.kind) << " " << c.amount;
  }
  // The middle height of a perspective keeps its width; a wave peaks at a quarter.
  Layer tall;
  tall.contours.push_back(square(0, 0, 1000));
  tall.contours[0].nodes.push_back({0, 500, NodeKind::Line});
  tall.contours[0].nodes.push_back({250, 0, NodeKind::Line});
  // Copied before the perspective warp, which changes tall in place.
  Layer wave = tall;
  ASSERT_TRUE(warp_selection(tall, {}, WarpKind::Perspective, 0.5));
  EXPECT_EQ(tall.contours[0].nodes[4].x, 0);
  ASSERT_TRUE(warp_selection(wave, {}, WarpKind::Wave, 1));
  EXPECT_EQ(wave.contours[0].nodes[5].y, 250);
}

TEST(FilterGeometry, AmountZeroOnlyRounds) {
  Layer layer = flat_bar(0.4);
  ASSERT_TRUE(warp_selection(layer, {}, WarpKind::Arc, 0));
  EXPECT_EQ(points_of(layer.contours[0]), points_of(flat_bar().contours[0]));
  Layer enveloped = flat_bar(-0.5);
  ASSERT_TRUE(envelope_selection(enveloped, {}, EnvelopeOffsets{}));
  EXPECT_EQ(enveloped.contours[0].nodes[0].x, -1);  // halves away from zero
  EXPECT_EQ(enveloped.contours[0].nodes[1].x, 500);
}

TEST(FilterGeometry, HandlesFollowTheirSelectedNodes) {
  Layer layer;
  layer.contours.push_back(three_lobes());
  layer.contours.push_back(square(1000, 0, 100));
  // The handles of both segments at node 3 move with it; those of the segment
  // from 6 back to 0 do not.
  const NodeSelection selection = {{0, 3}, {1, 0}, {1, 2}};
  // A handle is flagged when either end of its segment is selected: 1 and 2 belong to the segment
  // from 0 to 3, 4 and 5 to the one from 3 to 6.
  EXPECT_EQ(selected_node_flags(layer, 0, selection),
            (std::vector<bool>{false, true, true, true, true, true, false, false, false}));
  // Before the first on-curve node the last one counts, after the last the first.
  EXPECT_EQ(selected_node_flags(layer, 0, {{0, 0}}),
            (std::vector<bool>{true, true, true, false, false, false, false, true, true}));
  EXPECT_EQ(selected_node_flags(layer, 0, {}), std::vector<bool>(9, true));

  const Layer before = layer;
  ASSERT_TRUE(warp_selection(layer, selection, WarpKind::Flag, 1));
  ASSERT_TRUE(envelope_selection(layer, selection, {0, 0, 0, 0, 0, 0, 0, 10}));
  const auto& moved = layer.contours[0].nodes;
  const auto& old = before.contours[0].nodes;
  for (std::size_t i : {0u, 6u, 7u, 8u}) EXPECT_EQ(moved[i], old[i]) << i;
  for (std::size_t i : {1u, 2u, 3u, 4u, 5u}) EXPECT_NE(moved[i].y, old[i].y) << i;
  // The square has no handles, so its unselected nodes 1 and 3 stay put between selected
  // neighbours.
  EXPECT_EQ(layer.contours[1].nodes[1], before.contours[1].nodes[1]);
  EXPECT_EQ(layer.contours[1].nodes[3], before.contours[1].nodes[3]);
}

TEST(FilterGeometry, ThinSelectionBoxesDoNothing) {
  Layer layer = flat_bar();
  const Layer before = layer;
  // These three nodes share y = 0, so their box has no height to measure a position against.
  const NodeSelection bottom = {{0, 0}, {0, 1}, {0, 2}};
  EXPECT_FALSE(warp_selection(layer, bottom, WarpKind::Arc, 1));
  EXPECT_FALSE(envelope_selection(layer, bottom, {1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_FALSE(warp_selection(layer, {{5, 0}}, WarpKind::Arc, 1));  // names no node: no box
  Layer empty;
  EXPECT_FALSE(envelope_selection(empty, {}, {}));
  EXPECT_EQ(layer, before);
}

TEST(FilterGeometry, EnvelopeFollowsTheCornersBilinearly) {
  Layer layer;
  layer.contours.push_back(square(0, 0, 100));
  layer.contours[0].nodes.push_back({50, 50, NodeKind::Line});
  layer.contours[0].nodes.push_back({200, 0, NodeKind::Line});  // outside the box: extrapolated
  // The box is 0 … 200 by 0 … 100; the top-left corner rises by 100.
  ASSERT_TRUE(envelope_selection(layer, {}, {0, 0, 0, 0, 0, 0, 0, 100}));
  // A corner's shift fades linearly both ways. Node {100, 100} is halfway across at the top and
  // rises by 50; {50, 50} is a quarter across and half up, so it rises by 0.75 * 0.5 * 100 = 37.5,
  // and 87.5 rounds to 88.
  EXPECT_EQ(points_of(layer.contours[0]),
            (std::vector<Point>{{0, 0}, {100, 0}, {100, 150}, {0, 200}, {50, 88}, {200, 0}}));
}

TEST(FilterGeometry, InterpolationMovesOnlyCompatibleContours) {
  Layer layer;
  layer.contours = {square(0, 0, 100), square(0, 0, 100), square(0, 0, 100)};
  Contour longer = square(0, 0, 200);
  longer.nodes.push_back({0, 100, NodeKind::Line});
  // Contours pair with the background by index; the second pair differs in node count, 4 against
  // 5.
  layer.background = {square(0, 0, 200), longer};  // no third background contour
  Layer half = layer;
  EXPECT_EQ(interpolate_with_background(half, 0.5), 1u);
  EXPECT_EQ(half.contours[0], square(0, 0, 150));
  EXPECT_EQ(half.contours[1], layer.contours[1]);
  EXPECT_EQ(half.contours[2], layer.contours[2]);
  Layer beyond = layer;
  // The factor is not clamped: 100 + 1.5 * (200 - 100) = 250.
  EXPECT_EQ(interpolate_with_background(beyond, 1.5), 1u);
  EXPECT_EQ(beyond.contours[0], square(0, 0, 250));
  // A handle against an on-curve node breaks the pattern.
  Layer mixed = layer;
  mixed.background[0].nodes[2].kind = NodeKind::Off;
  EXPECT_EQ(interpolate_with_background(mixed, 1), 0u);
}

TEST(FilterGeometry, CopiesBuildARosetteFromRoundedSteps) {
  Layer layer;
  Contour petal = square(100, -10, 20);
  petal.ink = Brush{};
  // With the ink and this value set, comparing whole contours also checks that the copies carry
  // them.
  petal.nodes[0].set_w(3);
  layer.contours.push_back(petal);
  const double a = std::numbers::pi / 6;
  const Affine rotation{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
  // Index 7 names no contour and is skipped. Eleven copies at 30° steps complete the circle with
  // the original, and the result lists the indices of the new contours.
  const auto added = transform_copies(layer, {0, 7}, rotation, 11);
  ASSERT_EQ(added.size(), 11u);
  EXPECT_EQ(added.front(), 1u);
  EXPECT_EQ(added.back(), 11u);
  ASSERT_EQ(layer.contours.size(), 12u);
  EXPECT_EQ(layer.contours[0], petal);
  Contour expected = petal;
  // The expected contour is not reset between steps: each copy is the previous rounded one turned
  // once more, so rounding errors add up. Turning the petal by k * 30° in one go could round
  // differently.
  for (std::size_t k = 1; k <= 11; ++k) {
    for (Node& n : expected.nodes) {
      const Point p = apply(rotation, {n.x, n.y});
      n.x = std::round(p.x);
      n.y = std::round(p.y);
    }
    EXPECT_EQ(layer.contours[k], expected) << k;
  }
  EXPECT_TRUE(transform_copies(layer, {0}, rotation, 0).empty());
  EXPECT_EQ(layer.contours.size(), 12u);
}

}  // namespace
