/*
 * Offsets a square, a thin bar, an open line and an "o" made of ellipses, and compares the outcome
 * with figures worked out by hand. Each test builds a Layer, lets offset_layer change it in place,
 * and mostly reduces the result to a Shape, since offset_layer returns false only in the cases
 * where nothing could be offset. The curve test has no hand-worked figures: it offsets the same
 * drawing twice, with and without a fit accuracy, and takes the polyline result as the reference.
 * An empty index set selects the whole layer throughout.
 */
#include "core/outline/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/model/outline.h"
#include "core/model/path.h"
#include "node_text.h"
#include "core/outline/fair.h"

namespace quillora {
namespace {

using testing::contour_of;

Layer square_layer() {
  Layer layer;
  layer.contours.push_back(contour_of("l0,0 l100,0 l100,100 l0,100", true));
  return layer;
}

// These figures do not depend on the node a contour starts at, so the checks hold wherever the
// offset begins its output.
struct Shape {
  std::size_t contours = 0;
  double area = 0;
  Rect box;
};

Shape shape_of(const Layer& layer) {
  Shape s;
  s.contours = layer.contours.size();
  // Areas are signed, so a clockwise inner contour is subtracted: the stroked square gives 14400 -
  // 6400 = 8000.
  for (const Contour& c : layer.contours) s.area += contour_area(c);
  s.box = path_bounds(contours_path(layer)).value_or(Rect{});
  return s;
}

TEST(Offset, SquareInTheThreeModes) {
  struct Case {
    // The cast value 7 expects the same figures as Stroke, so a value outside the modes named here
    // must take that branch.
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
    // A fresh square for each case, because offset_layer rewrites its argument.
    Layer layer = square_layer();
    ASSERT_TRUE(offset_layer(layer, {}, c.dx, c.dy, c.mode, false));
    const Shape s = shape_of(layer);
    EXPECT_EQ(s.contours, c.contours) << int(c.mode) << " " << c.dx;
    EXPECT_NEAR(s.area, c.area, 1e-6) << int(c.mode) << " " << c.dx;
    // Exact comparison works because the offset ends on whole coordinates.
    EXPECT_EQ(s.box, c.box) << int(c.mode) << " " << c.dx;
  }
}

TEST(Offset, RoundJoinsRoundTheCorners) {
  Layer layer = square_layer();
  ASSERT_TRUE(offset_layer(layer, {}, 10, 10, OffsetMode::Expand, true));
  const Shape s = shape_of(layer);
  // Four 100 by 10 strips add 4000 and four quarter discs of radius 10 add about 314, giving
  // 14314. Sharp corners would give 14400, which is 86 away and outside the tolerance of 30.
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
    // Square ends make the stroke 110 by 10. Round ends add two half discs of radius 5 to the 100
    // by 10 body, about 1078.5; the tolerance of 20 still rejects 1100.
    EXPECT_NEAR(s.area, round ? 1000 + 25 * std::numbers::pi : 1100, round ? 20 : 1e-6);
  }
}

TEST(Offset, ContractingTooFarLeavesNothingAndSetsKeepOthersAfter) {
  Layer thin;
  thin.contours.push_back(contour_of("l0,0 l10,0 l10,100 l0,100", true));
  // Six units from each side of a bar 10 wide leaves no width. The call still returns true,
  // because it did change the layer.
  ASSERT_TRUE(offset_layer(thin, {}, 6, 6, OffsetMode::Contract, false));
  EXPECT_TRUE(thin.contours.empty());

  Layer layer = square_layer();
  // Inserted in front, so that index 1 names the square. Its area of 2500 then puts it behind the
  // offset square.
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
  // Index 3 is past the single contour, so the selection is empty in effect, unlike {} which means
  // all contours.
  EXPECT_FALSE(offset_layer(layer, {3}, 10, 10, OffsetMode::Expand, false));
  EXPECT_FALSE(offset_layer(layer, {}, NAN, 10, OffsetMode::Expand, false));
  EXPECT_EQ(layer, before);
}

// Twelve nodes counter-clockwise from the rightmost point, with k the horizontal handle length and
// l the vertical one. The text opens with a curve node, so the last two handles belong to the
// curve that closes back onto it.
std::string fmt_nodes(double cx, double cy, double a, double b, double k, double l) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "c%g,%gs o%g,%g o%g,%g c%g,%gs o%g,%g o%g,%g c%g,%gs o%g,%g o%g,%g c%g,%gs o%g,%g o%g,%g",
                cx + a, cy, cx + a, cy + l, cx + k, cy + b, cx, cy + b, cx - k, cy + b, cx - a, cy + l, cx - a, cy,
                cx - a, cy - l, cx - k, cy - b, cx, cy - b, cx + k, cy - b, cx + a, cy - l);
  return buf;
}

// An ellipse of four smooth curve nodes, counter-clockwise unless reversed.
Contour ellipse(double cx, double cy, double a, double b, bool reversed) {
  const double k = 0.5523 * a, l = 0.5523 * b;
  Contour c = contour_of(fmt_nodes(cx, cy, a, b, k, l), true);
  if (reversed) reverse_contour(c);
  return c;
}

// An "o" of eight curve nodes: the outer ellipse and its counter.
Layer letter_o() {
  // The ring is 80 units thick on both axes, so the contracting cases, at most 20 a side, leave it
  // whole, and expanding by 30 does not close the counter.
  Layer layer;
  layer.contours.push_back(ellipse(250, 250, 200, 260, false));
  layer.contours.push_back(ellipse(250, 250, 120, 180, true));
  return layer;
}

TEST(Offset, FittedOffsetKeepsCurveNodes) {
  struct Case {
    OffsetMode mode;
    double dx, dy;
    bool round;
  } cases[] = {
      {OffsetMode::Expand, 10, 10, false}, {OffsetMode::Contract, 10, 10, false},
      {OffsetMode::Stroke, 10, 10, true},  {OffsetMode::Expand, 30, 12, true},
      {OffsetMode::Contract, 4, 20, false},
  };
  for (const Case& c : cases) {
    Layer fitted = letter_o(), flat = letter_o();
    ASSERT_TRUE(offset_layer(fitted, {}, c.dx, c.dy, c.mode, c.round, kOffsetFitAccuracy));
    // Without the accuracy argument the result is a polyline, the reference for the checks below.
    ASSERT_TRUE(offset_layer(flat, {}, c.dx, c.dy, c.mode, c.round));
    const std::string label = std::to_string(int(c.mode)) + " " + std::to_string(c.dx) + "/" + std::to_string(c.dy);
    ASSERT_EQ(fitted.contours.size(), flat.contours.size()) << label;
    for (const Contour& contour : fitted.contours) {
      std::size_t on = 0, off = 0, lines = 0;
      for (const Node& n : contour.nodes) {
        on += n.kind != NodeKind::Off;
        off += n.kind == NodeKind::Off;
        lines += n.kind == NodeKind::Line;
      }
      EXPECT_EQ(lines, 0u) << label;  // no straight piece on an ellipse
      EXPECT_LE(on, 8u) << label;
      // Two handles for each on-curve node means that the closed contour consists of cubics only.
      EXPECT_EQ(off, 2 * on) << label;
    }
    // Within the fit's accuracy of the polyline result, both rounded to whole units.
    EXPECT_LE(path_deviation(contours_path(fitted), contours_path(flat)), kOffsetFitAccuracy + 1) << label;
    const Shape a = shape_of(fitted), b = shape_of(flat);
    EXPECT_NEAR(a.area, b.area, 0.005 * std::abs(b.area)) << label;
  }
  // Corners stay corners and straight sides stay lines.
  Layer square = square_layer();
  ASSERT_TRUE(offset_layer(square, {}, 10, 10, OffsetMode::Expand, false, kOffsetFitAccuracy));
  ASSERT_EQ(square.contours.size(), 1u);
  EXPECT_EQ(shape_of(square).box, (Rect{-10, -10, 110, 110}));
  for (const Node& n : square.contours[0].nodes) EXPECT_EQ(n.kind, NodeKind::Line);
  // The fit must not leave extra nodes along the straight sides.
  EXPECT_EQ(square.contours[0].nodes.size(), 4u);
}

}  // namespace
}  // namespace quillora
