/*
 * Runs the shape builder and the eraser on layers parsed from short node strings and judges the
 * results mostly by area. Each test builds its own Layer, lets shape_builder_merge or erase_at
 * edit it in place, then reads the contours back. The boolean result says whether anything was
 * done, and refused calls are checked against a copy of the layer taken beforehand. The last test
 * looks at the eraser's outline alone, without a layer.
 */
#include "core/outline/shape_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/model/outline.h"
#include "layer_text.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::layer_of;

const char* kSquareA = "l0,0 l100,0 l100,100 l0,100";
const char* kSquareB = "l50,50 l150,50 l150,150 l50,150";
const char* kFar = "l300,0 l320,0 l320,20 l300,20";

TEST(ShapeBuilder, ClickInAnOverlapMergesThoseContours) {
  Layer layer = layer_of({{kSquareA, true}, {kFar, true}, {kSquareB, true}});
  // (75, 75) lies in both squares, which share the 50 × 50 area from (50, 50) to (100, 100). The
  // union is 10000 + 10000 − 2500 = 17500, and two contours are left because the far square was
  // not hit.
  ASSERT_TRUE(shape_builder_merge(layer, 75, 75, false));
  ASSERT_EQ(layer.contours.size(), 2u);
  // Ordered by area after the direction pass: the merged shape first.
  EXPECT_NEAR(contour_area(layer.contours[0]), 17500, 1e-6);
  EXPECT_NEAR(contour_area(layer.contours[1]), 400, 1e-6);
}

TEST(ShapeBuilder, AltClickRemovesTheSharedAreaOrDeletesALoneContour) {
  Layer layer = layer_of({{kSquareA, true}, {kSquareB, true}});
  ASSERT_TRUE(shape_builder_merge(layer, 75, 75, true));
  EXPECT_EQ(layer.contours.size(), 2u);
  // Each square loses the shared 2500 and keeps 7500, so the overlap belongs to neither
  // afterwards.
  EXPECT_NEAR(testing::closed_area(layer), 2 * 7500, 1e-6);

  Layer lone = layer_of({{kSquareA, true}, {kFar, true}});
  // (310, 10) is inside the far square only, so Alt has no overlap to cut and the whole contour
  // goes.
  ASSERT_TRUE(shape_builder_merge(lone, 310, 10, true));
  ASSERT_EQ(lone.contours.size(), 1u);
  EXPECT_NEAR(contour_area(lone.contours[0]), 10000, 1e-6);
}

TEST(ShapeBuilder, NothingToDo) {
  Layer layer = layer_of({{kSquareA, true}, {kFar, true}, {"m0,0 l50,50", false}});
  const Layer before = layer;
  EXPECT_FALSE(shape_builder_merge(layer, 200, 200, false));
  EXPECT_FALSE(shape_builder_merge(layer, 200, 200, true));
  EXPECT_FALSE(shape_builder_merge(layer, 10, 10, false));  // one contour, no Alt
  EXPECT_EQ(layer, before);
}

TEST(ShapeBuilder, APointInACounterHitsBothContours) {
  // The counter winds −1 on its own, which is not zero: both are hit, and
  // their union under the non-zero rule keeps the hole.
  Layer layer = layer_of({{kSquareA, true}, {"l25,25 l25,75 l75,75 l75,25", true}});
  ASSERT_TRUE(shape_builder_merge(layer, 50, 50, false));
  EXPECT_EQ(layer.contours.size(), 2u);
  // The hole is 50 × 50: 10000 − 2500 = 7500. A filled counter would give 10000.
  EXPECT_NEAR(testing::closed_area(layer), 7500, 1e-6);
}

TEST(Eraser, ADotRemovesACircleOfTheRadius) {
  Layer layer = layer_of({{"l0,0 l200,0 l200,200 l0,200", true}});
  ASSERT_TRUE(erase_at(layer, {{100, 100}}, 10));
  const double removed = 40000 - testing::closed_area(layer);
  // The disc has an area of about 314, and the 3 % margin allows for a circle that is only
  // approximated.
  EXPECT_NEAR(removed, std::numbers::pi * 100, 0.03 * std::numbers::pi * 100);
}

TEST(Eraser, RubsLeaveStrokesAndRefuseLayersWithoutClosedContours) {
  Layer layer = layer_of({{"l0,0 l200,0 l200,200 l0,200", true}, {"m-50,100 l250,100", false}});
  // The rub starts at x = −20 and ends at x = 220, past both sides of the square, so no bridge is
  // left to hold the halves together.
  ASSERT_TRUE(erase_at(layer, {{-20, 100}, {100, 100}, {220, 100}}, 10));
  // The rub cuts the square in two; the stroke follows unchanged.
  int closed = 0;
  bool stroke_kept = false;
  for (const Contour& c : layer.contours) {
    closed += c.closed;
    if (!c.closed) stroke_kept = c == contour_of("m-50,100 l250,100", false);
  }
  EXPECT_EQ(closed, 2);
  EXPECT_TRUE(stroke_kept);

  Layer open = layer_of({{"m0,0 l100,0", false}});
  const Layer before = open;
  EXPECT_FALSE(erase_at(open, {{50, 0}}, 10));
  // An empty track and a zero radius are refused even though this layer has closed contours.
  EXPECT_FALSE(erase_at(layer, {}, 10));
  EXPECT_FALSE(erase_at(layer, {{50, 0}}, 0));
  EXPECT_EQ(open, before);
}

TEST(Eraser, OutlineOfARub) {
  EXPECT_TRUE(eraser_outline({}, 10).empty());
  EXPECT_TRUE(eraser_outline({{0, 0}}, -1).empty());
  const std::vector<Contour> dot = eraser_outline({{0, 0}}, 10);
  ASSERT_EQ(dot.size(), 1u);
  EXPECT_TRUE(dot[0].closed);
  const std::vector<Contour> rub = eraser_outline({{0, 0}, {100, 0}}, 5);
  ASSERT_EQ(rub.size(), 1u);
  // A straight rub is a capsule: a 100 × 10 band plus two half discs of radius 5, about 1078.5.
  // The absolute value leaves the winding direction open.
  EXPECT_NEAR(std::abs(contour_area(rub[0])), 1000 + 25 * std::numbers::pi, 3);
}

}  // namespace
}  // namespace quillora
