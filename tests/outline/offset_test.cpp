#include "outline/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/outline.h"
#include "node_text.h"

namespace quillora {
namespace {

using testing::contour_of;

Layer square_layer() {
  Layer layer;
  layer.contours.push_back(contour_of("l0,0 l100,0 l100,100 l0,100", true));
  return layer;
}

struct Shape {
  std::size_t contours = 0;
  double area = 0;
  Rect box;
};

Shape shape_of(const Layer& layer) {
  Shape s;
  s.contours = layer.contours.size();
  for (const Contour& c : layer.contours) s.area += contour_area(c);
  s.box = path_bounds(contours_path(layer)).value_or(Rect{});
  return s;
}

TEST(Offset, SquareInTheThreeModes) {
  struct Case {
    OffsetMode mode;
    double dx, dy;
    std::size_t contours;
    double area;
    Rect box;
  } cases[] = {
      {OffsetMode::Expand, 10, 10, 1, 120 * 120, {-10, -10, 110, 110}},
      {OffsetMode::Contract, 10, 10, 1, 80 * 80, {10, 10, 90, 90}},
      {OffsetMode::Stroke, 10, 10, 2, 120 * 120 - 80 * 80, {-10, -10, 110, 110}},
      // Only magnitudes count; the mode decides.
      {OffsetMode::Expand, -10, -10, 1, 120 * 120, {-10, -10, 110, 110}},
      {OffsetMode(7), 10, 10, 2, 120 * 120 - 80 * 80, {-10, -10, 110, 110}},
      // One axis: the other moves by 0.25, which rounding takes back.
      {OffsetMode::Expand, 20, 0, 1, 140 * 100, {-20, 0, 120, 100}},
      // An elliptical pen: vertical edges move by dx, horizontal ones by dy.
      {OffsetMode::Expand, 10, 4, 1, 120 * 108, {-10, -4, 110, 104}},
  };
  for (const Case& c : cases) {
    Layer layer = square_layer();
    ASSERT_TRUE(offset_layer(layer, {}, c.dx, c.dy, c.mode, false));
    const Shape s = shape_of(layer);
    EXPECT_EQ(s.contours, c.contours) << int(c.mode) << " " << c.dx;
    EXPECT_NEAR(s.area, c.area, 1e-6) << int(c.mode) << " " << c.dx;
    EXPECT_EQ(s.box, c.box) << int(c.mode) << " " << c.dx;
  }
}

TEST(Offset, RoundJoinsRoundTheCorners) {
  Layer layer = square_layer();
  ASSERT_TRUE(offset_layer(layer, {}, 10, 10, OffsetMode::Expand, true));
  const Shape s = shape_of(layer);
  EXPECT_NEAR(s.area, 10000 + 4000 + std::numbers::pi * 100, 30);
  EXPECT_EQ(s.box, (Rect{-10, -10, 110, 110}));
}

TEST(Offset, OpenLinesBecomeTheirClosedStroke) {
  for (bool round : {false, true}) {
    Layer layer;
    layer.contours.push_back(contour_of("m0,0 l100,0", false));
    ASSERT_TRUE(offset_layer(layer, {}, 5, 5, OffsetMode::Expand, round));
    ASSERT_EQ(layer.contours.size(), 1u);
    EXPECT_TRUE(layer.contours[0].closed);
    const Shape s = shape_of(layer);
    EXPECT_EQ(s.box, (Rect{-5, -5, 105, 5}));
    EXPECT_NEAR(s.area, round ? 1000 + 25 * std::numbers::pi : 1100, round ? 20 : 1e-6);
  }
}

TEST(Offset, ContractingTooFarLeavesNothingAndSetsKeepOthersAfter) {
  Layer thin;
  thin.contours.push_back(contour_of("l0,0 l10,0 l10,100 l0,100", true));
  ASSERT_TRUE(offset_layer(thin, {}, 6, 6, OffsetMode::Contract, false));
  EXPECT_TRUE(thin.contours.empty());

  Layer layer = square_layer();
  layer.contours.insert(layer.contours.begin(), contour_of("l500,0 l600,0 l600,50", true));
  const Contour untouched = layer.contours[0];
  ASSERT_TRUE(offset_layer(layer, {1}, 10, 10, OffsetMode::Expand, false));
  // Direction correction orders by area: the 120 square, then the triangle.
  ASSERT_EQ(layer.contours.size(), 2u);
  EXPECT_EQ(layer.contours[1], untouched);
  EXPECT_NEAR(contour_area(layer.contours[0]), 14400, 1e-6);
}

TEST(Offset, NothingToOffset) {
  Layer empty;
  EXPECT_FALSE(offset_layer(empty, {}, 10, 10, OffsetMode::Expand, false));
  Layer layer = square_layer();
  const Layer before = layer;
  EXPECT_FALSE(offset_layer(layer, {3}, 10, 10, OffsetMode::Expand, false));
  EXPECT_FALSE(offset_layer(layer, {}, NAN, 10, OffsetMode::Expand, false));
  EXPECT_EQ(layer, before);
}

}  // namespace
}  // namespace quillora
