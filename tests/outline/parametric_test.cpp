/*
 * Builds ovals, rings, bands and skeleton strokes from plain numbers and checks their nodes,
 * extents, directions and refusal messages. The contour builders take the message language as an
 * argument and return a Result, so a test settles success or failure before it reads the contour
 * or the error. Expected coordinates are rounded to hundredths, which is why several tolerances
 * sit just above 0.01. The sign of contour_area gives the direction: positive for ovals and outer
 * rings, negative for the inside of a ring and for strokes.
 */
#include "core/outline/parametric.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "core/common/text.h"
#include "core/model/outline.h"
#include "node_text.h"

namespace quillora {
namespace {

using testing::text_of;

// In a closed contour each on-curve node ends one line or curve, so this is also the number of
// pieces.
int on_curve_count(const Contour& c) {
  int n = 0;
  for (const Node& node : c.nodes) n += is_on_curve(node.kind);
  return n;
}

TEST(ParametricOval, TwelveNodesStartingAtZeroDegreesWithSmoothQuarters) {
  // Centre (10, 20), radii 100 and 50, then the tension. Node 0 is the point at zero degrees, x =
  // 10 + 100 = 110.
  Result<Contour> oval = build_oval_shape({10, 20, 100, 50, 0.5523}, Lang::Fr);
  ASSERT_TRUE(oval);
  ASSERT_EQ(oval->nodes.size(), 12u);
  EXPECT_TRUE(oval->closed);
  EXPECT_EQ(oval->nodes[0].kind, NodeKind::Curve);
  EXPECT_EQ(oval->nodes[0].x, 110);
  EXPECT_EQ(oval->nodes[0].y, 20);
  for (const Node& n : oval->nodes) {
    EXPECT_EQ(n.smooth, n.kind == NodeKind::Curve);
    EXPECT_DOUBLE_EQ(n.x, std::round(n.x * 100) / 100);
    EXPECT_DOUBLE_EQ(n.y, std::round(n.y * 100) / 100);
  }
  // A handle is the radius times the tension: 50 * 0.5523 = 27.615, so y = 20 + 27.615 is written
  // 47.62 and 20 - 27.615 is written -7.62.
  EXPECT_EQ(text_of(*oval),
            "c110,20s o110,47.62 o65.23,70 c10,70s o-45.23,70 o-90,47.62 c-90,20s o-90,-7.62 "
            "o-45.23,-30 c10,-30s o65.23,-30 o110,-7.62");
  EXPECT_GT(contour_area(*oval), 0);
}

TEST(ParametricOval, TensionBoundsAndMessagesFollowTheThreadLanguage) {
  // The not-a-number radius has to be refused like a zero one. A plain "radius <= 0" test would
  // let it through, since comparisons with NaN are false.
  struct Case {
    OvalSpec oval;
    const char* fr;
    const char* en;
  } cases[] = {
      {{0, 0, 10, 10, 0.09}, "tension hors bornes (0,1 à 1,2)", "tension out of range (0.1 to 1.2)"},
      {{0, 0, 10, 10, 1.25}, "tension hors bornes (0,1 à 1,2)", "tension out of range (0.1 to 1.2)"},
      // Radii are checked before the tension.
      {{0, 0, 0, 10, 5}, "les rayons doivent être positifs", "radii must be positive"},
      {{0, 0, 10, std::nan(""), 0.5}, "les rayons doivent être positifs", "radii must be positive"},
  };
  for (const Case& c : cases) {
    {
      Result<Contour> r = build_oval_shape(c.oval, Lang::Fr);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.fr);
    }
    Result<Contour> r = build_oval_shape(c.oval, Lang::En);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.en);
  }
  // Both ends of the tension range are themselves accepted.
  EXPECT_TRUE(build_oval_shape({0, 0, 10, 10, 0.1}, Lang::Fr));
  EXPECT_TRUE(build_oval_shape({0, 0, 10, 10, 1.2}, Lang::Fr));
}

TEST(ParametricOval, ArcsSplitAtQuartersAndReverse) {
  const OvalSpec circle{0, 0, 100, 100, 0.5523};
  const std::vector<ShapePiece> up = oval_arc_cubics(circle, 30, 120);
  // The span crosses 90 degrees, so it splits there: one piece from 30 to 90, one from 90 to 120.
  ASSERT_EQ(up.size(), 2u);
  auto at = [&](double deg) { return oval_point_at_angle(circle, deg); };
  auto near = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-6; };
  EXPECT_TRUE(near(up[0].p0, at(30)));
  EXPECT_TRUE(near(up[0].p3, {0, 100}));
  EXPECT_TRUE(near(up[1].p3, at(120)));
  // The polar angle of the point is the one asked for.
  EXPECT_NEAR(std::atan2(up[0].p0.y, up[0].p0.x) * 180 / M_PI, 30, 1e-9);
  // Swapped angles run the same points backwards, so the first piece now ends at 90 degrees, where
  // the second upward piece began.
  const std::vector<ShapePiece> down = oval_arc_cubics(circle, 120, 30);
  ASSERT_EQ(down.size(), 2u);
  EXPECT_TRUE(near(down[0].p0, at(120)));
  EXPECT_TRUE(near(down[0].p3, up[1].p0));
  EXPECT_TRUE(near(down[1].p3, at(30)));
  EXPECT_EQ(oval_arc_cubics(circle, 0, 360).size(), 4u);
  // Far-off angles give the same points without a walk through every quarter.
  const std::vector<ShapePiece> far = oval_arc_cubics(circle, 36e9 + 30, 36e9 + 120);
  // 36e9 is exactly 100 million full turns, so these angles must land on the points of 30 and 120
  // degrees.
  ASSERT_EQ(far.size(), 2u);
  EXPECT_TRUE(near(far[0].p0, at(30)));
  // An infinite angle gives an empty list rather than an endless split into quarters.
  EXPECT_TRUE(oval_arc_cubics(circle, 0, INFINITY).empty());
}

TEST(ParametricRing, InnerContourRunsClockwiseAndArcSpanIsBounded) {
  // Flank 20 and head 10 come off the radii 100 and 80, leaving an inner oval of 80 by 70.
  Result<std::vector<Contour>> ring = build_ring_shape({0, 0, 100, 80, 0.5523}, 20, 10, Lang::Fr);
  ASSERT_TRUE(ring);
  ASSERT_EQ(ring->size(), 2u);
  EXPECT_GT(contour_area((*ring)[0]), 0);
  EXPECT_LT(contour_area((*ring)[1]), 0);
  // Turning the inner contour clockwise keeps its start at zero degrees, at x = 100 - 20.
  EXPECT_EQ((*ring)[1].nodes[0].x, 80);
  {
    // A flank equal to the radius would leave an inner radius of 0, so the limit itself is
    // refused.
    Result<std::vector<Contour>> bad = build_ring_shape({0, 0, 100, 80, 0.5523}, 100, 10, Lang::En);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "flank and head must be positive and smaller than the radii");
    // A complete turn is refused here, while 359.9 degrees below is accepted; a full ring is built
    // by build_ring_shape as two contours.
    Result<Contour> full = build_ring_arc_shape({0, 0, 100, 80, 0.5523}, 20, 10, 0, 360, 0, 90, Lang::En);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), "empty arc, or more than one turn");
  }
  Result<Contour> arc = build_ring_arc_shape({0, 0, 100, 80, 0.5523}, 20, 10, 0, 359.9, 0, 90, Lang::Fr);
  ASSERT_TRUE(arc);
  Result<Contour> quarter = build_ring_arc_shape({0, 0, 100, 100, 0.5523}, 20, 20, 0, 90, 0, 90, Lang::Fr);
  ASSERT_TRUE(quarter);
  // Outer quarter, a line inwards, the inner quarter back, the closing line.
  EXPECT_EQ(on_curve_count(*quarter), 4);
  EXPECT_GT(contour_area(*quarter), 0);
}

TEST(ParametricTangent, CommonTangentOfTwoCircles) {
  std::optional<TangentOvals> t = build_tangent_ovals(0, 0, 10, 10, 1, 100, 0, 10, 10, 1);
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->p1.x, 0, 1e-9);
  EXPECT_NEAR(t->p1.y, -10, 1e-9);
  EXPECT_NEAR(t->p2.x, 100, 1e-9);
  EXPECT_NEAR(t->p2.y, -10, 1e-9);
  // The angles point from each centre to its tangent point, here straight down.
  EXPECT_NEAR(t->a1, -90, 1e-6);
  EXPECT_NEAR(t->a2, -90, 1e-6);
  // Two identical ovals on the same centre have no single common tangent, so the result is empty.
  EXPECT_FALSE(build_tangent_ovals(0, 0, 10, 20, 1, 0, 0, 10, 20, 1));
}

TEST(ParametricBand, TrapezoidCutsAndParallelCut) {
  // Width 40 at the first end and 10 at the second put the corners 20 and 5 units from the axis.
  // With no cuts given, the ends stay square to it.
  Result<Contour> band = build_band_shape({0, 0}, {100, 0}, 40, 10, std::nullopt, std::nullopt, Lang::Fr);
  ASSERT_TRUE(band);
  EXPECT_EQ(text_of(*band), "l0,-20 l100,-5 l100,5 l0,20");
  // A band at 45 degrees cut vertically through a: both a-corners lie on x = 0.
  Result<Contour> cut = build_band_shape({0, 0}, {100, 100}, 20, 20, 0.0, std::nullopt, Lang::Fr);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->nodes[0].x, 0);
  EXPECT_EQ(cut->nodes[3].x, 0);
  // The sides run 10 units from a 45-degree axis, so they meet the vertical cut at 10 * sqrt(2) =
  // 14.142 above and below it, rounded to 14.14.
  EXPECT_NEAR(cut->nodes[0].y, -14.14, 1e-9);
  EXPECT_NEAR(cut->nodes[3].y, 14.14, 1e-9);
  // Cut angles count from the vertical: 0 cuts upright and 90 cuts level. A level cut never
  // crosses the sides of a level band.
  Result<Contour> parallel = build_band_shape({0, 0}, {100, 0}, 20, 20, 90.0, std::nullopt, Lang::En);
  ASSERT_FALSE(parallel);
  EXPECT_EQ(parallel.error(), "cut almost parallel to the stroke");
  EXPECT_EQ(build_band_shape({0, 0}, {0, 0}, 20, 20, {}, {}, Lang::En).error(), "zero-length band");
  EXPECT_EQ(build_band_shape({0, 0}, {9, 0}, 20, 0, {}, {}, Lang::En).error(), "band width must be positive");
}

// The kind keeps its default, which has to be a line for these tests to hold.
SkeletonPiece line(double x0, double y0, double x1, double y1) {
  SkeletonPiece p;
  p.x0 = x0;
  p.y0 = y0;
  p.x1 = x1;
  p.y1 = y1;
  return p;
}
// Angles are in degrees; a1 above a0 runs counter-clockwise, and the piece starts at the point of
// a0.
SkeletonPiece arc(double a0, double a1, double cx, double cy, double rx, double ry) {
  SkeletonPiece p;
  p.kind = SkeletonPieceKind::Arc;
  p.a0 = a0;
  p.a1 = a1;
  p.cx = cx;
  p.cy = cy;
  p.rx = rx;
  p.ry = ry;
  return p;
}

TEST(ParametricStroke, OneLineIsARectangle) {
  Result<Contour> r = build_stroke_shape({line(0, 0, 100, 0)}, 20, 20, 0.5523, {}, {}, Lang::Fr);
  ASSERT_TRUE(r);
  // Forward along the left side, back along the right: clockwise.
  EXPECT_EQ(text_of(*r), "l0,10 l100,10 l100,-10 l0,-10");
}

TEST(ParametricStroke, LineIntoArcFollowsBothSidesWithTheHeadAcrossTheTop) {
  // Up the right side of a bowl, round its top counter-clockwise, down the left.
  const std::vector<SkeletonPiece> skeleton{line(100, -50, 100, 0), arc(0, 180, 0, 0, 100, 100),
                                            line(-100, 0, -100, -50)};
  // The pieces touch at (100, 0) and (-100, 0) and share a vertical direction there, so both joins
  // are accepted. Half the flank of 20 reaches x = 110, and half the head of 10 reaches y = 105.
  Result<Contour> r = build_stroke_shape(skeleton, 20, 10, 0.5523, {}, {}, Lang::Fr);
  ASSERT_TRUE(r) << r.error();
  const std::optional<Rect> box = path_bounds(contour_path(*r));
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x_max, 110, 0.02);
  EXPECT_NEAR(box->x_min, -110, 0.02);
  EXPECT_NEAR(box->y_max, 105, 0.02);  // the head is half as thick as the flank
  EXPECT_NEAR(box->y_min, -50, 0.02);
  EXPECT_LT(contour_area(*r), 0);
}

TEST(ParametricStroke, RefusalsNamePiecesFromOne) {
  // For arcs, half the width must stay below the radius: width 30 on radius 10 is too much, and so
  // is 20, which would shrink the inner side to a point.
  struct Case {
    std::vector<SkeletonPiece> pieces;
    double width;
    const char* message;
  } cases[] = {
      {{}, 10, "empty skeleton"},
      {{line(0, 0, 10, 0)}, 0, "stroke weight must be positive"},
      // The arc starts at (101, 0), one unit from the line's end.
      {{line(100, -50, 100, 0), arc(0, 90, 1, 0, 100, 100)}, 10, "skeleton: pieces 1 and 2 do not touch"},
      // A 3-degree kink between two lines.
      {{line(0, 0, 100, 0), line(100, 0, 200, 100 * std::tan(3 * M_PI / 180))}, 10,
       "skeleton: pieces 1 and 2 are not tangent"},
      {{arc(0, 90, 0, 0, 10, 10)}, 30, "stroke wider than the radius of its arc"},
      {{arc(0, 90, 0, 0, 10, 10)}, 20, "stroke wider than the radius of its arc"},
      {{arc(0, 1e12, 0, 0, 100, 100)}, 10,
       "skeleton: an arc turns more than ten times or has an angle that is not finite"},
      {{arc(0, NAN, 0, 0, 100, 100)}, 10,
       "skeleton: an arc turns more than ten times or has an angle that is not finite"},
  };
  for (const Case& c : cases) {
    Result<Contour> r = build_stroke_shape(c.pieces, c.width, c.width, 0.5523, {}, {}, Lang::En);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error(), c.message);
  }
  Result<Contour> r = build_stroke_shape({line(100, -50, 100, 0), arc(0, 90, 1, 0, 100, 100)}, 10,
                                         10, 0.5523, {}, {}, Lang::Fr);
  EXPECT_EQ(r.error(), "squelette : les morceaux 1 et 2 ne se touchent pas");
  EXPECT_EQ(build_stroke_shape({line(0, 0, 1, 0)}, 1, 1, 2, {}, {}, Lang::Fr).error(),
            "tension hors bornes (0,1 à 1,2)");
}

TEST(ParametricStroke, TenTurnsAreAcceptedAndStayCheap) {
  // The largest allowed span is itself accepted. Each side then has one curve per quarter turn,
  // ten turns of four.
  Result<Contour> r = build_stroke_shape({arc(0, kMaxSkeletonArcSpan, 0, 0, 100, 100)}, 10, 10,
                                         0.5523, {}, {}, Lang::Fr);
  ASSERT_TRUE(r);
  EXPECT_EQ(on_curve_count(*r), 40 + 1 + 40 + 1);  // forty quarters a side, two end lines
}

TEST(ParametricStroke, CutArcEndsOnTheCutLine) {
  // A quarter bowl cut horizontally at its start (angle 0, on the x axis).
  Result<Contour> r = build_stroke_shape({arc(0, 90, 0, 0, 100, 100)}, 20, 20, 0.5523, 90.0, {}, Lang::Fr);
  ASSERT_TRUE(r) << r.error();
  // Both sides start on the line y = 0.
  int on_axis = 0;
  // The tolerance covers one hundredth of rounding. The far end of the arc lies at y = 90 and 110,
  // so only the nodes at the cut can count.
  for (const Node& n : r->nodes)
    if (is_on_curve(n.kind) && std::abs(n.y) < 0.011) ++on_axis;
  EXPECT_EQ(on_axis, 2);
  // An upright cut through the start is the line x = 100. The outer side, radius 110, crosses it,
  // but the inner side of radius 90 never reaches it, so the cut is refused.
  Result<Contour> miss = build_stroke_shape({arc(0, 90, 0, 0, 100, 100)}, 20, 20, 0.5523, 0.0, {}, Lang::En);
  ASSERT_FALSE(miss);
  EXPECT_EQ(miss.error(), "the cut does not meet the stroke");
}

}  // namespace
}  // namespace quillora
