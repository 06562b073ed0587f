/*
 * Runs the contour-level boolean operations on upright squares, whose result areas can be worked
 * out by hand. Squares are written as node text and parsed into contours, and results are judged
 * by signed area, contour count and order. The menu operation edits a layer in place, so its tests
 * also compare the layer with a copy taken beforehand.
 */
#include "core/outline/combine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/model/outline.h"
#include "node_text.h"
#include "core/outline/boolean.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

Contour square(double x0, double y0, double x1, double y1) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "l%g,%g l%g,%g l%g,%g l%g,%g", x0, y0, x1, y0, x1, y1, x0, y1);
  return contour_of(buf, true);
}

// Areas are signed, so a clockwise hole would subtract; open contours are left out.
double total_area(const Layer& l) {
  double a = 0;
  for (const Contour& c : l.contours)
    if (c.closed) a += contour_area(c);
  return a;
}

// Two 100-unit squares overlapping on a 50 × 50 corner; the second is chosen.
Layer two_squares() {
  Layer l;
  l.contours = {square(0, 0, 100, 100), square(50, 50, 150, 150),
                contour_of("m0,200 l0,300", false)};
  return l;
}

TEST(BooleanMenuOperation, SubtractIntersectXorUnion) {
  // Each square covers 10000 and the overlap 2500: subtracting leaves 7500, the union 20000 − 2500
  // = 17500, and xor two pieces of 7500.
  struct Case {
    std::uint8_t code;
    std::size_t contours;  // closed ones
    double area;
  } cases[] = {
      {kMenuSubtract, 1, 7500},   // the other square with a notch
      {kMenuIntersect, 1, 2500},  // the overlap only
      {kMenuXor, 2, 15000},       // both minus the overlap
      {kMenuUnion, 1, 17500},
  };
  for (const Case& c : cases) {
    Layer l = two_squares();
    const Contour open = l.contours[2];
    // Index 7 is beyond the three contours; the operation must still succeed on contour 1.
    ASSERT_TRUE(boolean_menu_operation(l, {1, 7}, c.code)) << int(c.code);
    // The extra one is the open contour, which comes through unchanged and last.
    ASSERT_EQ(l.contours.size(), c.contours + 1) << int(c.code);
    EXPECT_DOUBLE_EQ(total_area(l), c.area) << int(c.code);
    EXPECT_EQ(l.contours.back(), open);
    // Ordered by decreasing size, outer contours counter-clockwise.
    for (std::size_t i = 0; i + 1 < c.contours; ++i)
      EXPECT_GE(std::abs(contour_area(l.contours[i])), std::abs(contour_area(l.contours[i + 1])));
    EXPECT_GT(contour_area(l.contours[0]), 0);
  }
}

TEST(BooleanMenuOperation, NeedsClosedContoursOnBothSides) {
  Layer l = two_squares();
  const Layer before = l;
  EXPECT_FALSE(boolean_menu_operation(l, {2}, kMenuSubtract));     // only the open contour
  // Both closed squares are chosen, which leaves only the open contour as the other operand.
  EXPECT_FALSE(boolean_menu_operation(l, {0, 1}, kMenuSubtract));  // nothing on the other side
  EXPECT_FALSE(boolean_menu_operation(l, {}, kMenuSubtract));
  EXPECT_FALSE(boolean_menu_operation(l, {1}, 9));  // no such operation
  EXPECT_EQ(l, before);

  // A failing operand leaves the layer as it was and says so.
  l.contours[0].nodes[1].y = std::numeric_limits<double>::infinity();
  // Copied after the infinity goes in, so the comparison is with the damaged contour.
  const Layer broken = l;
  EXPECT_FALSE(boolean_menu_operation(l, {1}, kMenuSubtract));
  EXPECT_EQ(text_of(l.contours[0]), text_of(broken.contours[0]));
}

TEST(BooleanContours, CleansWithoutCorrectingDirection) {
  // Corners round to 0 and 10, giving exactly 100; unrounded, the area would be 10.1 × 10.2 =
  // 103.02.
  const auto r = boolean_contours({square(0.3, 0, 10.4, 10.2)}, {}, geom::kBooleanUnion);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 1u);
  EXPECT_DOUBLE_EQ(std::abs(contour_area((*r)[0])), 100);
  for (const Node& n : (*r)[0].nodes) {
    EXPECT_EQ(n.x, std::round(n.x));
    EXPECT_EQ(n.y, std::round(n.y));
  }
  // The cutter overhangs by 10 above and below, so half the square remains: 50 × 100.
  const auto cut = boolean_contours({square(0, 0, 100, 100)}, {square(50, -10, 150, 110)},
                                    geom::kBooleanDifference);
  ASSERT_TRUE(cut.has_value());
  ASSERT_EQ(cut->size(), 1u);
  EXPECT_DOUBLE_EQ(std::abs(contour_area((*cut)[0])), 5000);
}

TEST(MergedOperandPath, UnitesBeforeCombining) {
  // The squares share a 5 × 10 strip: 100 + 100 − 50 = 150, where merely joined paths would sum to
  // 200.
  const auto p = merged_operand_path({square(0, 0, 10, 10), square(5, 0, 15, 10)});
  ASSERT_TRUE(p.has_value());
  EXPECT_DOUBLE_EQ(std::abs(path_area(*p)), 150);
}

}  // namespace
}  // namespace quillora
