#include "core/outline/curve_measures.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "node_text.h"
#include "core/outline/ellipse.h"

namespace quillora {
namespace {

using testing::contour_of;

Segment cubic_segment(Point p0, Point p1, Point p2, Point p3) {
  Segment s;
  s.kind = SegmentKind::Cubic;
  s.start = p0;
  s.p1 = p1;
  s.p2 = p2;
  s.p3 = p3;
  return s;
}

TEST(CurveMeasures, TangentAndCurvatureOfDegenerateSegments) {
  // First handle on the start node: the tangent comes from the first retry.
  const Segment s = cubic_segment({0, 0}, {0, 0}, {10, 10}, {20, 0});
  const Point t = segment_tangent_at(s, 0);
  EXPECT_NEAR(t.x, std::sqrt(0.5), 1e-3);
  EXPECT_NEAR(t.y, std::sqrt(0.5), 1e-3);
  // Everything on one point: (1, 0) and curvature 0.
  const Segment dot = cubic_segment({5, 5}, {5, 5}, {5, 5}, {5, 5});
  EXPECT_EQ(segment_tangent_at(dot, 0.3).x, 1);
  EXPECT_EQ(segment_curvature_at(dot, 0.3), 0);
  // A line: its direction, no curvature; t outside [0, 1] is clamped.
  Segment line;
  line.start = {0, 0};
  line.p1 = {0, -4};
  EXPECT_EQ(segment_tangent_at(line, 7).y, -1);
  EXPECT_EQ(segment_curvature_at(line, 0.5), 0);
}

TEST(CurveMeasures, CircleOfFourCubicsHasCurvatureOneOverRadius) {
  const double r = 250;
  const Contour circle = ellipse_contour(-r, -r, r, r);
  const auto comb = curvature_comb_samples(circle, 24);
  ASSERT_EQ(comb.size(), 4u);
  double sum = 0;
  int count = 0;
  for (const auto& segment : comb) {
    ASSERT_EQ(segment.size(), 25u);
    for (const CombSample& s : segment) {
      EXPECT_NEAR(s.k * r, 1, 0.025);  // the four-cubic circle wobbles by about 2 %
      EXPECT_NEAR(std::hypot(s.x, s.y), r, 0.1);
      // The normal points to the centre of a counter-clockwise circle.
      EXPECT_NEAR(s.nx * s.x + s.ny * s.y, -r, 0.1);
      sum += s.k;
      ++count;
    }
  }
  EXPECT_NEAR(sum / count * r, 1, 0.003);
}

TEST(CurveMeasures, CombSkipsLinesAndTakesAtLeastTwoSteps) {
  const Contour c = contour_of("l0,0 l100,0 o100,50 o50,100 c0,100", true);
  for (unsigned n : {0u, 1u}) {
    const auto comb = curvature_comb_samples(c, n);
    ASSERT_EQ(comb.size(), 1u);
    EXPECT_EQ(comb[0].size(), 3u);
  }
}

TEST(CurveMeasures, SegmentTension) {
  // Handles meeting at (100, 100): ratios 0.5 and 0.25.
  Contour c = contour_of("m0,0 o50,0 o100,75 c100,100", false);
  auto t = segment_tension(c, 0);
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->x, 100, 1e-9);
  EXPECT_NEAR(t->y, 0, 1e-9);
  EXPECT_NEAR(t->first_ratio, 0.5, 1e-12);
  EXPECT_NEAR(t->second_ratio, 0.25, 1e-12);
  EXPECT_EQ(*tension_handle_position(c, 0), (Point{75, 37.5}));

  ASSERT_TRUE(set_segment_tension(c, 0, 3, 0));
  EXPECT_NEAR(c.nodes[1].x, 150, 1e-9);  // clamped to 1.5
  EXPECT_NEAR(c.nodes[2].y, 98, 1e-9);   // clamped to 0.02

  // Dragging keeps the difference of the ratios and moves their mean to the pointer.
  c = contour_of("m0,0 o50,0 o100,75 c100,100", false);
  // Chord middle (50, 50), tension point (100, 0): p = 0.8 at (90, 10).
  ASSERT_TRUE(drag_segment_tension(c, 0, {90, 10}));
  t = segment_tension(c, 0);
  EXPECT_NEAR(t->first_ratio, 0.925, 1e-9);
  EXPECT_NEAR(t->second_ratio, 0.675, 1e-9);

  // An S-shaped cubic and parallel handles have no tension and stay as they are.
  for (const char* text : {"m0,0 o50,0 o50,100 c100,100", "m0,0 o10,0 o90,100 c100,100",
                           "m0,0 l10,0 o100,75 c100,100"}) {
    Contour s = contour_of(text, false);
    const Contour before = s;
    EXPECT_FALSE(segment_tension(s, 0)) << text;
    EXPECT_FALSE(set_segment_tension(s, 0, 0.5, 0.5)) << text;
    EXPECT_FALSE(drag_segment_tension(s, 0, {10, 10})) << text;
    EXPECT_EQ(s, before);
  }
}

TEST(CurveMeasures, ContinuityReportListsCurvatureJumpsAtTangentJoins) {
  // A straight line flowing into a quarter circle of radius 100 at (100, 0).
  const double k = 0.5522847498 * 100;
  Layer layer;
  Contour c;
  c.closed = false;
  c.nodes = contour_of("m0,0 l100,0", false).nodes;
  for (Point p : {Point{100 + k, 0}, Point{200, 100 - k}}) {
    Node h;
    h.kind = NodeKind::Off;
    h.x = p.x;
    h.y = p.y;
    c.nodes.push_back(h);
  }
  Node end;
  end.kind = NodeKind::Curve;
  end.x = 200;
  end.y = 100;
  c.nodes.push_back(end);
  layer.contours.push_back(contour_of("m0,0 l10,0 l10,10", false));  // two lines: never listed
  layer.contours.push_back(c);
  auto report = layer_continuity_report(layer);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].contour, 1u);
  EXPECT_EQ(report[0].node, 1u);
  EXPECT_TRUE(report[0].line_join);
  EXPECT_EQ(report[0].k_in, 0);
  EXPECT_NEAR(report[0].k_out, 0.0098, 0.0005);

  // A corner and a cusp are never listed, whatever the curvatures.
  EXPECT_TRUE(continuity_report(contour_of("m0,0 l100,0 o150,10 o200,50 c200,100", false), 0)
                  .empty());
  EXPECT_TRUE(continuity_report(contour_of("m0,0 l100,0 o50,1 o0,50 c0,100", false), 0).empty());
}

// A closed stadium 400 by 200 (half circles of radius 100): its straight
// sides in `line_pieces` collinear lines each, each half circle in `arcs`
// equal cubics, starting at (0, 0).
Contour stadium(std::size_t line_pieces, std::size_t arcs) {
  const double pi = std::acos(-1.0), length = 400, r = 100;
  Contour c;
  c.closed = true;
  auto on = [&](double x, double y, NodeKind kind) {
    Node n;
    n.x = x;
    n.y = y;
    n.kind = kind;
    c.nodes.push_back(n);
  };
  auto line = [&](double x0, double x1, double y) {
    for (std::size_t i = 1; i <= line_pieces; ++i) on(x0 + (x1 - x0) * double(i) / double(line_pieces), y, NodeKind::Line);
  };
  // A half circle around (cx, r) from angle `from`, counter-clockwise; the
  // last on-curve node is left out when it is the contour's first.
  auto half = [&](double cx, double from, bool last_is_first) {
    const double step = pi / double(arcs), h = 4.0 / 3.0 * std::tan(step / 4) * r;
    for (std::size_t i = 0; i < arcs; ++i) {
      const double a0 = from + step * double(i), a1 = a0 + step;
      on(cx + r * std::cos(a0) - h * std::sin(a0), r + r * std::sin(a0) + h * std::cos(a0), NodeKind::Off);
      on(cx + r * std::cos(a1) + h * std::sin(a1), r + r * std::sin(a1) - h * std::cos(a1), NodeKind::Off);
      if (!(last_is_first && i + 1 == arcs)) on(cx + r * std::cos(a1), r + r * std::sin(a1), NodeKind::Curve);
    }
  };
  on(0, 0, NodeKind::Curve);
  line(0, length, 0);
  half(length, -pi / 2, false);
  line(length, 0, 2 * r);
  half(0, pi / 2, true);
  return c;
}

// The four joins of a stadium's sides and half circles, and nothing else,
// whether the stadium has a dozen nodes or a hundred thousand: the joins
// between collinear lines and between equal arcs are never listed.
TEST(CurveMeasures, ContinuityReportOfAManyPointContourIsTheSmallOnes) {
  const auto small = continuity_report(stadium(1, 2), 3);
  const Contour large_contour = stadium(2000, 16000);
  ASSERT_GE(large_contour.nodes.size(), 100000u);
  const auto large = continuity_report(large_contour, 3);
  ASSERT_EQ(small.size(), 4u);
  ASSERT_EQ(large.size(), small.size());
  for (std::size_t i = 0; i < small.size(); ++i) {
    EXPECT_EQ(large[i].contour, 3u);
    EXPECT_NEAR(large[i].x, small[i].x, 1e-9) << i;
    EXPECT_NEAR(large[i].y, small[i].y, 1e-9) << i;
    EXPECT_TRUE(large[i].line_join && small[i].line_join) << i;
    // The curved side's curvature is the circle's, 1/100, in both.
    for (const ContinuityJump* j : {&small[i], &large[i]})
      EXPECT_NEAR(std::max(std::fabs(j->k_in), std::fabs(j->k_out)), 0.01, 0.0005) << i;
  }
}

TEST(CurveMeasures, FitWithTangentsRecoversASampledCubic) {
  // Four passes of least squares and reparametrisation come within 0.02 unit
  // of these 200-unit cubics (the passes converge linearly).
  const double k = 0.5522847498 * 100;
  for (const Cubic& source : {Cubic{{100, 0}, {100, k}, {k, 100}, {0, 100}},
                              Cubic{{0, 0}, {50, 50}, {150, 50}, {200, 0}}}) {
    std::vector<Point> points;
    for (int i = 0; i <= 24; ++i) points.push_back(cubic_point(source, i / 24.0));
    auto unit = [](Point v) {
      return Point{v.x / std::hypot(v.x, v.y), v.y / std::hypot(v.x, v.y)};
    };
    const Point t1 = unit({source.p1.x - source.p0.x, source.p1.y - source.p0.y});
    const Point t2 = unit({source.p3.x - source.p2.x, source.p3.y - source.p2.y});
    const Cubic fit = fit_cubic_with_tangents(points, t1, t2);
    EXPECT_EQ(fit.p0, source.p0);
    EXPECT_EQ(fit.p3, source.p3);
    double worst = 0;
    for (int i = 0; i <= 100; ++i) {
      const Point a = cubic_point(source, i / 100.0);
      const Point b = cubic_point(fit, cubic_nearest_t(fit, a));
      worst = std::max(worst, std::hypot(a.x - b.x, a.y - b.y));
    }
    EXPECT_LT(worst, 0.02);
  }

  // One point: a cubic collapsed on it with handles of 1e-9/3 along the tangents.
  const Cubic dot = fit_cubic_with_tangents({{5, 5}}, {1, 0}, {0, 1});
  EXPECT_EQ(dot.p0, (Point{5, 5}));
  EXPECT_NEAR(dot.p1.x - 5, 1e-9 / 3, 1e-15);
  EXPECT_NEAR(5 - dot.p2.y, 1e-9 / 3, 1e-15);
  // Least squares giving negative lengths keep chord / 3.
  const Cubic back = fit_cubic_with_tangents({{0, 0}, {50, 10}, {100, 0}}, {-1, 0}, {-1, 0});
  EXPECT_NEAR(back.p1.x, -100.0 / 3, 1e-9);
}

}  // namespace
}  // namespace quillora
