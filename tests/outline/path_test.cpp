#include "core/outline/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>
#include <numbers>
#include <vector>

#include "outline/test_shapes.h"

namespace quillora::geom {
namespace {

using namespace test_shapes;

double polygon_area(const std::vector<Polyline>& lines) {
  double twice = 0;
  for (const Polyline& l : lines)
    for (std::size_t i = 0; i < l.points.size(); ++i) {
      const Point a = l.points[i], b = l.points[(i + 1) % l.points.size()];
      twice += a.x * b.y - a.y * b.x;
    }
  return twice / 2;
}

PathSegment cubic(Point a, Point b, Point c, Point d) {
  return {PathVerb::Cubic, {a, b, c, d}};
}

TEST(PathGeometry, SignedAreaIsExactForLinesQuadsAndCubicsAndFollowsDirection) {
  EXPECT_DOUBLE_EQ(path_area(rect(0, 0, 10, 20), true), 200);
  EXPECT_DOUBLE_EQ(path_area(rect(0, 0, 10, 20, false), true), -200);
  // An unclosed subpath counts as closed.
  Path open;
  open.move_to({0, 0});
  open.line_to({10, 0});
  open.line_to({10, 10});
  EXPECT_DOUBLE_EQ(path_area(open, true), 50);
  // Left open, only the drawn segments count, about the origin: 0 + 10·10/2.
  EXPECT_DOUBLE_EQ(path_area(open, false), 50);
  Path shifted_open;
  shifted_open.move_to({10, 0});
  shifted_open.line_to({10, 10});
  EXPECT_DOUBLE_EQ(path_area(shifted_open, false), 50);
  EXPECT_DOUBLE_EQ(path_area(shifted_open, true), 0);
  // Parabola y = x² on [−1, 1] closed by its chord: area 4/3.
  Path parabola;
  parabola.move_to({1, 1});
  parabola.quad_to({0, -1}, {-1, 1});
  parabola.close();
  EXPECT_NEAR(path_area(parabola, true), -4.0 / 3.0, 1e-12);
  // Cubics: compared with a very fine polygon of the same curves.
  for (bool ccw : {true, false}) {
    const Path c = circle(30, -40, 100, ccw);
    EXPECT_NEAR(path_area(c, true), polygon_area(flatten_path(c, 1e-5)), 1e-2);
    EXPECT_NEAR(std::fabs(path_area(c, true)), std::numbers::pi * 100 * 100, 0.001 * 31416);
  }
}

TEST(PathGeometry, BoundsFollowTheCurvesNotTheirControlPoints) {
  Path p;
  p.move_to({0, 0});
  p.cubic_to({0, 100}, {100, 100}, {100, 0});
  const auto box = path_bounds(p);
  ASSERT_TRUE(box);
  EXPECT_DOUBLE_EQ(box->x_min, 0);
  EXPECT_DOUBLE_EQ(box->x_max, 100);
  EXPECT_DOUBLE_EQ(box->y_min, 0);
  EXPECT_DOUBLE_EQ(box->y_max, 75);
  const auto c = path_bounds(circle(0, 0, 50));
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->y_max, 50, 1e-9);
  EXPECT_NEAR(c->x_min, -50, 1e-9);
  EXPECT_FALSE(path_bounds(Path{}));
  Path lone;
  lone.move_to({3, 4});
  EXPECT_EQ(path_bounds(lone), (Rect{3, 4, 3, 4}));
}

TEST(PathGeometry, WindingCountsDirectionAndNesting) {
  Path nested = circle(0, 0, 100);
  append_path(nested, circle(0, 0, 50, false));
  Path same = circle(0, 0, 100);
  append_path(same, circle(0, 0, 50));
  const Path tie = bowtie();
  struct Case {
    const Path* path;
    Point at;
    int winding;
  };
  const Path ccw = rect(0, 0, 10, 10), cw = rect(0, 0, 10, 10, false);
  for (const Case& c : std::initializer_list<Case>{{&ccw, {5, 5}, 1},
                                                   {&cw, {5, 5}, -1},
                                                   {&ccw, {15, 5}, 0},
                                                   {&nested, {75, 0}, 1},
                                                   {&nested, {0, 0}, 0},
                                                   {&same, {0, 0}, 2},
                                                   {&tie, {10, 50}, 1},
                                                   {&tie, {90, 50}, -1},
                                                   {&tie, {50, 80}, 0},
                                                   // Level with a curve's extreme node, outside.
                                                   {&nested, {-150, -100}, 0},
                                                   {&nested, {-150, 100}, 0},
                                                   {&nested, {-75, -50}, 1}}) {
    EXPECT_EQ(path_winding(*c.path, c.at), c.winding) << c.at.x << "," << c.at.y;
  }
}

TEST(PathGeometry, FlatteningStaysWithinTolerance) {
  const PathSegment s = cubic({0, 0}, {0, 300}, {400, -200}, {400, 100});
  Path p;
  p.move_to(s.p[0]);
  p.cubic_to(s.p[1], s.p[2], s.p[3]);
  for (double tol : {1.0, 0.1, 0.01}) {
    const auto lines = flatten_path(p, tol);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].closed);
    const auto& pts = lines[0].points;
    EXPECT_EQ(pts.front(), s.p[0]);
    EXPECT_EQ(pts.back(), s.p[3]);
    // Between two consecutive points the curve stays near their chord.
    const int n = int(pts.size()) - 1;
    for (int i = 0; i < n; ++i) {
      for (double f : {0.25, 0.5, 0.75}) {
        const Point c = segment_point(s, (i + f) / n);
        const Point a = pts[i], b = pts[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double d = std::fabs((c.x - a.x) * dy - (c.y - a.y) * dx) / std::hypot(dx, dy);
        EXPECT_LE(d, tol * 1.0001);
      }
    }
  }
  // A closed subpath keeps its flag and does not repeat its start point.
  const auto sq = flatten_path(rect(0, 0, 1, 1), 0.1);
  ASSERT_EQ(sq.size(), 1u);
  EXPECT_TRUE(sq[0].closed);
  EXPECT_EQ(sq[0].points.size(), 4u);
}

// A control point far out (as a pasted SVG can give) once overflowed
// lib2geom's root finding, whose subdivision then ran the stack out. Such a
// curve now gives the times its shape gives: those of the same curve brought
// near, and nothing for a curve with a coordinate that is not finite.
TEST(PathGeometry, FarOutCurvesGiveTheirTimes) {
  for (double far : {8e82, 1e150, 1e300}) {
    SCOPED_TRACE(far);
    const PathSegment wild = cubic({0, 0}, {far, 0}, {far, far}, {0, far});
    const PathSegment tame = cubic({0, 0}, {1, 0}, {1, 1}, {0, 1});
    const auto near = nearest_point_on_segment(wild, {far, far / 2});
    const auto near_tame = nearest_point_on_segment(tame, {1, 0.5});
    ASSERT_TRUE(near && near_tame);
    EXPECT_NEAR(near->t, near_tame->t, 1e-6);
    const auto hits = segment_line_crossings(wild, {-far, far / 2}, {2 * far, far / 2});
    const auto hits_tame = segment_line_crossings(tame, {-1, 0.5}, {2, 0.5});
    ASSERT_EQ(hits.size(), hits_tame.size());
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i].t, hits_tame[i].t, 1e-6);
    EXPECT_TRUE(std::isfinite(segment_length(wild, 1e-3 * far)));
  }
  // A query point so far from an ordinary curve that every point of it is as
  // near, to double precision: some time of the curve.
  const PathSegment s = cubic({0, 0}, {0, 100}, {100, 100}, {100, 0});
  const auto from_far = nearest_point_on_segment(s, {50, 1e200});
  ASSERT_TRUE(from_far);
  EXPECT_GE(from_far->t, 0);
  EXPECT_LE(from_far->t, 1);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(nearest_point_on_segment(cubic({0, 0}, {inf, 0}, {1, 1}, {0, 1}), {0, 0}));
  EXPECT_TRUE(segment_line_crossings(cubic({0, 0}, {inf, 0}, {1, 1}, {0, 1}), {-1, 0.5}, {2, 0.5}).empty());
}

TEST(PathGeometry, PortionExtremaAndCrossings) {
  const PathSegment s = cubic({0, 0}, {0, 100}, {100, 100}, {100, 0});
  const PathSegment piece = segment_portion(s, 0.25, 0.75);
  for (double u : {0.0, 0.3, 1.0}) {
    const Point a = segment_point(piece, u), b = segment_point(s, 0.25 + 0.5 * u);
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
  }
  const PathSegment back = segment_portion(s, 0.75, 0.25);
  EXPECT_NEAR(segment_point(back, 0).x, segment_point(s, 0.75).x, 1e-9);
  EXPECT_NEAR(segment_point(back, 1).x, segment_point(s, 0.25).x, 1e-9);

  const auto ex = segment_extrema(s);
  ASSERT_EQ(ex.size(), 1u);  // only the vertical extremum; x is monotonic
  EXPECT_NEAR(ex[0], 0.5, 1e-12);

  const auto hits = segment_line_crossings(s, {-10, 50}, {110, 50});
  ASSERT_EQ(hits.size(), 2u);
  for (const auto& h : hits) EXPECT_NEAR(h.point.y, 50, 1e-6);
  EXPECT_LT(hits[0].t, hits[1].t);
  EXPECT_TRUE(segment_line_crossings(s, {-10, 80}, {110, 80}).empty());
  // A line against a short line segment that it does not reach.
  const PathSegment line{PathVerb::Line, {Point{0, 0}, Point{10, 10}}};
  EXPECT_TRUE(segment_line_crossings(line, {20, 0}, {20, 5}).empty());
  const auto x = segment_line_crossings(line, {0, 10}, {10, 0});
  ASSERT_EQ(x.size(), 1u);
  EXPECT_NEAR(x[0].t, 0.5, 1e-12);
  EXPECT_NEAR(x[0].u, 0.5, 1e-12);
}

TEST(PathGeometry, HorizontalExtentOverEverySegmentKind) {
  // An open triangle: its closing line counts. A quadratic arch: x = 100 t.
  Path triangle;
  triangle.move_to({0, 0});
  triangle.line_to({100, 0});
  triangle.line_to({50, 100});
  Path arch;
  arch.move_to({0, 0});
  arch.quad_to({50, 200}, {100, 0});
  arch.close();
  const double t = (1 - std::sqrt(0.5)) / 2;
  struct Case {
    const Path* path;
    double y;
    std::optional<std::pair<double, double>> expected;
  } cases[] = {
      {&triangle, 50, std::pair{25.0, 75.0}},
      {&triangle, 150, std::nullopt},
      {&arch, 50, std::pair{100 * t, 100 * (1 - t)}},
      {&arch, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = horizontal_extent(*c.path, c.y);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.y;
    if (!got) continue;
    EXPECT_NEAR(got->first, c.expected->first, 1e-9);
    EXPECT_NEAR(got->second, c.expected->second, 1e-9);
  }
  const auto round = horizontal_extent(circle(0, 0, 100), 0);
  ASSERT_TRUE(round);
  EXPECT_NEAR(round->first, -100, 1e-6);
  EXPECT_NEAR(round->second, 100, 1e-6);
}

// The many-heights form gives exactly what each height alone gives: heights
// on node levels, between them, outside the outline, repeated, and the
// unsorted or NaN lists it hands back to the one-height form.
TEST(PathGeometry, HorizontalExtentsEqualEachHeightAlone) {
  Path shape = circle(0, 0, 100);
  append_path(shape, circle(250, 40, 60, false));
  shape.move_to({-50, -300});
  shape.line_to({400, -120});
  shape.quad_to({200, 160}, {-50, -300});
  const auto segments = path_segments(shape, true);
  std::vector<double> heights;
  for (double y = -320; y <= 130; y += 7.25) heights.push_back(y);
  for (double y : {-300.0, -120.0, 0.0, 100.0, 100.0}) heights.push_back(y);
  std::sort(heights.begin(), heights.end());
  const std::vector<std::vector<double>> lists = {
      heights, {}, {100, -300, 0}, {0, std::numeric_limits<double>::quiet_NaN(), 40}};
  for (const auto& list : lists) {
    const auto many = horizontal_extents(segments, list);
    ASSERT_EQ(many.size(), list.size());
    for (std::size_t k = 0; k < list.size(); ++k) EXPECT_EQ(many[k], horizontal_extent(segments, list[k])) << list[k];
  }
}

TEST(PathGeometry, ArcLengthAndNearestPoint) {
  const PathSegment line{PathVerb::Line, {Point{0, 0}, Point{3, 4}}};
  EXPECT_DOUBLE_EQ(segment_length(line, 0.01), 5);
  EXPECT_DOUBLE_EQ(segment_time_at_length(line, 2.5, 0.01), 0.5);
  // A quarter of the cubic circle is within 0.03 % of a true quarter circle.
  const PathSegment quarter = cubic({100, 0}, {100, kKappa * 100}, {kKappa * 100, 100}, {0, 100});
  EXPECT_NEAR(segment_length(quarter, 1e-6), std::numbers::pi * 50, 0.03);
  // Symmetric curve: half its length is reached at t = 0.5.
  const double half = segment_length(quarter, 1e-6) / 2;
  EXPECT_NEAR(segment_time_at_length(quarter, half, 1e-6), 0.5, 1e-4);
  EXPECT_EQ(segment_time_at_length(quarter, -1, 0.01), 0);
  EXPECT_EQ(segment_time_at_length(quarter, 1e9, 0.01), 1);
  EXPECT_NEAR(path_length(circle(0, 0, 100), 1e-6), 2 * std::numbers::pi * 100, 0.2);
  EXPECT_DOUBLE_EQ(path_length(rect(0, 0, 10, 20), 0.01), 60);

  const auto near = nearest_point(circle(0, 0, 100), {200, 1});
  ASSERT_TRUE(near);
  EXPECT_EQ(near->segment, 0u);
  EXPECT_NEAR(near->distance, 100, 0.05);
  EXPECT_NEAR(near->point.x, 100, 0.05);
  // The closing segment of a square counts: nearest to (−1, 5) is the left side.
  const auto side = nearest_point(rect(0, 0, 10, 10), {-1, 5});
  ASSERT_TRUE(side);
  EXPECT_EQ(side->segment, 3u);
  EXPECT_NEAR(side->point.x, 0, 1e-12);
  EXPECT_NEAR(side->point.y, 5, 1e-12);
  EXPECT_FALSE(nearest_point(Path{}, {0, 0}));
}

TEST(PathGeometry, AffineTransformsAndFiniteness) {
  Path p;
  p.move_to({1, 2});
  p.cubic_to({3, 4}, {5, 6}, {7, 8});
  p.close();
  // [xx, xy, yx, yy, dx, dy]: a quarter turn then a move.
  const Path q = transformed_path(p, {0, 1, -1, 0, 10, 20});
  EXPECT_EQ(q.elements[0].pt(0), (Point{8, 21}));
  EXPECT_EQ(q.elements[1].pt(2), (Point{2, 27}));
  EXPECT_EQ(q.elements[2].verb, PathVerb::Close);
  // A mirror turns the direction and so the sign of the area.
  EXPECT_DOUBLE_EQ(path_area(transformed_path(rect(0, 0, 2, 3), {-1, 0, 0, 1, 0, 0}), true), -6);
  EXPECT_TRUE(path_is_finite(p));
  Path bad = p;
  bad.elements[1].pt(1).y = std::nan("");
  EXPECT_FALSE(path_is_finite(bad));
  bad.elements[1].pt(1).y = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(path_is_finite(bad));
}

TEST(PathSvg, WritesAbsoluteCommandsAndReadsTheFullGrammar) {
  Path p;
  p.move_to({0, 0});
  p.line_to({10.5, -3});
  p.quad_to({1, 2}, {3, 4});
  p.cubic_to({0.1, 1e-7}, {123456.75, 2}, {0, 0});
  p.close();
  const std::string svg = path_to_svg(p);
  EXPECT_EQ(svg, "M0 0 L10.5 -3 Q1 2 3 4 C0.1 1e-07 123456.75 2 0 0 Z");
  auto back = path_from_svg(svg);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, p);

  // Relative commands and shorthands.
  auto rel = path_from_svg("m10 10 h20 v20 h-20 z");
  ASSERT_TRUE(rel) << rel.error();
  EXPECT_DOUBLE_EQ(path_area(*rel, true), 400);
  // An arc becomes cubics that end exactly at the arc's end point.
  auto arc = path_from_svg("M100 0 A100 100 0 0 1 -100 0 Z");
  ASSERT_TRUE(arc) << arc.error();
  ASSERT_GE(arc->elements.size(), 3u);
  const PathElement& last = arc->elements[arc->elements.size() - 2];
  ASSERT_EQ(last.verb, PathVerb::Cubic);
  EXPECT_EQ(last.end(), (Point{-100, 0}));
  EXPECT_NEAR(std::fabs(path_area(*arc, true)), std::numbers::pi * 100 * 100 / 2, 20);

  EXPECT_FALSE(path_from_svg("M 10 L"));
  EXPECT_FALSE(path_from_svg("M 1 2 X 3"));
  // An arc the geometry cannot build after a smooth quadratic: a failure, and
  // nothing of the parser's left behind.
  EXPECT_FALSE(path_from_svg("M0 01e38A40 50 0 1 1 010 0 50 50 1e380 0 0   0 50 t20 20 z"));
}

TEST(PathSegments, ClosingSegmentsAndSubpaths) {
  Path p;
  p.move_to({0, 0});
  p.line_to({10, 0});
  p.line_to({10, 10});  // open, no close-path
  p.move_to({20, 0});
  p.line_to({30, 0});
  p.line_to({20, 0});  // ends on its start: no closing segment needed
  p.close();
  const auto open = path_segments(p, false);
  ASSERT_EQ(open.size(), 4u);
  EXPECT_EQ(open[2].subpath, 1u);
  const auto all = path_segments(p, true);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_TRUE(all[2].closing);
  EXPECT_EQ(all[2].p[1], (Point{0, 0}));
}

// Found by fuzzing: a radius next to nothing made an ellipse so thin that
// its cubics never reached their tolerance. Such an arc is a line, as a zero
// radius is; a huge arc splits into a bounded number of cubics.
TEST(PathSvg, DegenerateAndHugeArcsReadQuickly) {
  auto thin = path_from_svg("M0 0A50 50 0 0 1 1 1-1.e-50 50 0 0 1 0 0Z");
  ASSERT_TRUE(thin) << thin.error();
  ASSERT_GE(thin->elements.size(), 3u);
  const PathElement& line = thin->elements[thin->elements.size() - 2];
  EXPECT_EQ(line.verb, PathVerb::Line);
  EXPECT_EQ(line.p1, (Point{0, 0}));
  for (const char* text : {"M0 0A1e300 1e300 0 0 1 1e300 0", "M0 0A1e-3 1e6 30 1 0 5 5", "M0 0A1e30 2 0 0 1 1e10 0"}) {
    auto huge = path_from_svg(text);
    ASSERT_TRUE(huge) << text << ": " << huge.error();
    EXPECT_LT(huge->elements.size(), 2000u) << text;
  }
}

}  // namespace
}  // namespace quillora::geom
