// Stroke corners, soft pressure, run fitting and the silhouette of stamps.
#include <gtest/gtest.h>

#include <cmath>

#include "core/outline/path.h"
#include "core/stroke/run_fit.h"
#include "core/stroke/segments.h"
#include "core/stroke/silhouette.h"
#include "stroke_fixtures.h"

namespace quillora {
namespace {

using test::cubic_stroke;
using test::polyline_stroke;
using test::preset;

// Only the interior node can be a corner: the right angle at (100, 0) reports index 1, and the two
// ends are never listed. The second stroke leaves the same node at a heading of 20 degrees, under
// the limit, so the list is empty.
TEST(StrokeCorners, TurnsOfMoreThanTwentyFiveDegrees) {
  const double d = 20 * M_PI / 180;
  EXPECT_EQ(stroke_corners(polyline_stroke({{0, 0}, {100, 0}, {100, 100}})), std::vector<std::size_t>{1});
  EXPECT_TRUE(stroke_corners(polyline_stroke({{0, 0}, {100, 0}, {100 + 100 * std::cos(d), 100 * std::sin(d)}})).empty());
}

TEST(SplitStroke, KeepsValidIndicesAndEndCaps) {
  Contour s = polyline_stroke({{0, 0}, {100, 0}, {100, 100}, {200, 100}});
  s.nodes.front().set_cap(90);
  s.nodes.back().set_cap(45);
  s.nodes[1].set_cap(10);
  // Two cuts in four nodes give three pieces, each cut node closing one piece and opening the
  // next. The caps 90 and 45 stay on the stroke's true ends, while the 10 set on node 1 must
  // vanish from both sides of the cut, since a cut is no visible end.
  const auto pieces = split_stroke(s, {1, 2});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].nodes.front().cap(), 90);
  EXPECT_FALSE(pieces[0].nodes.back().cap());
  EXPECT_FALSE(pieces[1].nodes.front().cap());
  EXPECT_EQ(pieces[2].nodes.back().cap(), 45);
  EXPECT_EQ(pieces[1].nodes.front().kind, NodeKind::Line);
  // The last node and off-curve nodes are not cut points.
  EXPECT_EQ(split_stroke(s, {3}), std::vector<Contour>{s});
  const Contour curve = cubic_stroke({0, 0}, {30, 50}, {70, 50}, {100, 0});
  // When no index is usable the result is still a list of one, holding the whole stroke unchanged,
  // never an empty list.
  EXPECT_EQ(split_stroke(curve, {1, 2}), std::vector<Contour>{curve});
}

TEST(SoftPressure, MonotoneBetweenNodes) {
  // Three nodes joined by curves with pressures 0, 1, 0.
  Contour c;
  c.nodes = {test::stroke_node(0, 0, NodeKind::Move, 0.0), test::stroke_node(30, 40, NodeKind::Off),
             test::stroke_node(70, 60, NodeKind::Off), test::stroke_node(100, 60, NodeKind::Curve, 1.0),
             test::stroke_node(130, 60, NodeKind::Off), test::stroke_node(170, 40, NodeKind::Off),
             test::stroke_node(200, 0, NodeKind::Curve, 0.0)};
  // The handles at (70, 60) and (130, 60) are level with the node (100, 60), so the path runs
  // straight through it and the pressure is smoothed across the node.
  ASSERT_TRUE(stroke_corners(c).empty());
  const auto spans = soft_pressure_profile(c);
  ASSERT_EQ(spans.size(), 2u);
  // Pressure climbs to 1 and then falls, so a slope other than 0 at the peak would carry one of
  // the cubics above 1. The range check below would catch that.
  EXPECT_EQ(spans[0].m1, 0);  // the secants change sign at the middle node
  EXPECT_EQ(spans[1].m0, 0);
  for (const PressureSpan& s : spans)
    for (double t = 0; t <= 1; t += 0.05) {
      EXPECT_GE(s.hermite(t), -1e-12);
      EXPECT_LE(s.hermite(t), 1 + 1e-12);
    }
  // Equal pressures: flat; a straight segment: linear.
  for (const PressureSpan& s : soft_pressure_profile(cubic_stroke({0, 0}, {30, 50}, {70, 50}, {100, 0})))
    EXPECT_EQ(s, (PressureSpan{1, 1, 0, 0}));
  const auto line = soft_pressure_profile(polyline_stroke({{0, 0}, {100, 0}}));
  Contour ramp = polyline_stroke({{0, 0}, {100, 0}});
  ramp.nodes[0].set_w(0.2);
  const auto r = soft_pressure_profile(ramp);
  ASSERT_EQ(r.size(), 1u);
  // Node 0 has 0.2 and the untouched end counts as 1, so a quarter of the way along the pressure
  // is 0.2 + 0.2 = 0.4.
  EXPECT_NEAR(r[0].at(0.25), 0.2 + 0.8 * 0.25, 1e-12);
  EXPECT_EQ(line.size(), 1u);
}

TEST(StrokeSegments, LengthsPressuresAndFilters) {
  const Contour zero = polyline_stroke({{5, 5}, {5, 5}, {10, 5}});
  const auto segs = contour_segments(zero);
  const auto len = segment_lengths(segs);
  // The first two points coincide. Their segment gets a tiny length instead of 0, so that a slope
  // taken over it stays finite.
  EXPECT_EQ(len[0], 1e-6);
  const auto p = segment_start_pressures(segs, zero.nodes, 1.0);
  // Two segments give three pressures: the start of each, then the end of the last.
  EXPECT_EQ(p, (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(segment_pressure_slopes(p, len, 0, 2), (std::vector<double>{0, 0}));
  const Contour curve = cubic_stroke({0, 0}, {30, 50}, {70, 50}, {100, 0});
  // The end index is exclusive. Nodes 1 and 2 are handles, and including 3 would return the
  // curve's final node.
  EXPECT_TRUE(on_curve_indices(curve.nodes, 1, 3).empty());
  const std::vector<Contour> strokes{zero, curve};
  EXPECT_TRUE(retain_closed_contours(strokes).empty());
  const std::vector<Contour> shapes{test::square_contour(0, 0, 10)};
  EXPECT_EQ(retain_closed_contours(shapes), shapes);
}

TEST(SilhouetteTolerances, Rows) {
  struct Row {
    double A, B, T, S, E, R;
  } rows[] = {{50, 14, 1.4, 1.4, 75, 1}, {5, 1, 0.8, 0.5, 7.5, 0.5}};
  for (const Row& r : rows) {
    // Both rows have a long edge of 1.5 times the first argument: 75 for 50 and 7.5 for 5.
    // Precision is a tenth of 14 in the first row, but in the second it stays at 0.8 instead of
    // dropping to 0.1.
    const SilhouetteTolerances t = silhouette_tolerances(r.A, r.B);
    EXPECT_DOUBLE_EQ(t.precision, r.T);
    EXPECT_DOUBLE_EQ(t.coarse, r.S);
    EXPECT_DOUBLE_EQ(t.long_edge, r.E);
    EXPECT_DOUBLE_EQ(t.thinning, r.R);
  }
}

TEST(SilhouetteCheck, GridSizesAndLimits) {
  // The box grows by 2 units on each side. For 1000 × 1000 that is 1004 × 1004, scaled by 200 /
  // 1004 to 200 × 200 = 40000 cells. The small box would reach a scale near 10.9 by the same rule
  // but is held to 0.5: 24 × 0.5 = 12 columns and 14 × 0.5 = 7 rows.
  struct Grid {
    Rect box;
    double scale;
    std::size_t columns, rows;
  } grids[] = {{{0, 0, 1000, 1000}, std::sqrt(40000.0 / (1004.0 * 1004.0)), 200, 200},
               {{0, 0, 20, 10}, 0.5, 12, 7}};
  for (const Grid& g : grids) {
    const CheckGrid c = check_grid(g.box);
    EXPECT_DOUBLE_EQ(c.scale, g.scale);
    EXPECT_EQ(c.columns, g.columns);
    EXPECT_EQ(c.rows, g.rows);
  }
  // Both limits are inclusive: 0.03 and 2.4 pass, 0.031 and 2.5 do not.
  EXPECT_TRUE(silhouette_fit_accepted(1, 0.03, 0.8));
  EXPECT_FALSE(silhouette_fit_accepted(1, 0.031, 0.8));
  EXPECT_FALSE(silhouette_fit_accepted(2.5, 0, 0.8));  // D = max(2.4, 2)
  EXPECT_TRUE(silhouette_fit_accepted(2.4, 0, 0.8));
}

// The deviation is the largest of the nearest distances both ways, whether
// the outlines lie close (one vertex pushed out), apart (the search must
// reach far cells) or as a long thin edge crossing many cells.
TEST(SilhouetteCheck, FitDeviationBothWays) {
  auto square = [](double x0, double y0, double side) {
    return std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
  };
  auto polygon = [](const std::vector<Point>& pts) {
    Path p;
    p.move_to(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i) p.line_to(pts[i]);
    p.close();
    return p;
  };
  std::vector<Point> bumped = square(0, 0, 100);
  // The new vertex sits 7 below the bottom edge. Seen from the square, (50, 0) is only about 6.93
  // from the slanted edges, so the expected 7 appears only when distances are also taken from the
  // fitted outline.
  bumped.insert(bumped.begin() + 1, Point{50, -7});
  // A frame of many short edges around a small square: the cells near the
  // square's corners hold no edge.
  const std::vector<Point> frame = square(-100, -100, 200);
  std::vector<Point> dense;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const Point a = frame[i], b = frame[(i + 1) % frame.size()];
    // Stopping at k = 49 leaves each corner to the side that starts there, so no vertex is
    // doubled. The frame gets 200 vertices, 4 units apart.
    for (int k = 0; k < 50; ++k) dense.push_back({a.x + (b.x - a.x) * k / 50, a.y + (b.y - a.y) * k / 50});
  }
  struct Case {
    std::vector<Point> reference, fitted;
    double deviation;
  } cases[] = {
      {square(0, 0, 100), square(0, 0, 100), 0},
      {square(0, 0, 100), bumped, 7},
      {square(0, 0, 100), square(500, 500, 100), 500 * std::sqrt(2.0)},
      {{{0, 0}, {1000, 0}, {1000, 1}, {0, 1}}, {{0, 0}, {1000, 0}, {1000, 4}, {0, 4}}, 3},
      {square(-1, -1, 2), dense, 99 * std::sqrt(2.0)},
  };
  // The tolerance is for rounding only. In the last case a frame corner at (-100, -100) is nearest
  // to (-1, -1), which gives 99√2.
  for (const Case& c : cases) EXPECT_NEAR(fit_deviation(c.reference, polygon(c.fitted)), c.deviation, 1e-9);
}

TEST(RunFit, HandleTest) {
  // Chord from (0,0) to (1,0): handle projections t1 and t2 on it.
  struct Case {
    double t1, t2;
    bool good;
  } cases[] = {{0.7, 0.3, true}, {1.5, 0.2, false}, {-0.1, 0.6, false}, {0.3, 0.6, true}, {0.3, 1.2, false}};
  // Handles may cross, as 0.7 and 0.3 do, but one that projects before the start or past the end
  // of the chord is refused.
  for (const Case& c : cases)
    EXPECT_EQ(cubic_handles_good({0, 0}, {c.t1, 0.2}, {c.t2, 0.2}, {1, 0}), c.good) << c.t1 << " " << c.t2;
}

TEST(RunFit, StraightRunsStayOnTheChord) {
  std::vector<Point> run;
  for (int i = 0; i <= 20; ++i) run.push_back({i * 5.0, 0});
  // The points at -5 and 105 are the run's neighbours. They guide the end directions but are not
  // part of the result, which must end exactly at (100, 0).
  const RunFit f = fit_run(run, {-5, 0}, {105, 0}, 1, 1.4, true);
  ASSERT_FALSE(f.cubics.empty());
  for (const PathElement& e : f.cubics) {
    EXPECT_EQ(e.verb, PathVerb::Cubic);
    EXPECT_NEAR(e.p1.y, 0, 1e-9);
    EXPECT_NEAR(e.p2.y, 0, 1e-9);
  }
  EXPECT_EQ(f.cubics.back().p3, (Point{100, 0}));
  // A run that thins to two points: one cubic with handles at the thirds.
  const RunFit two = fit_run({{0, 0}, {0.2, 0}, {30, 0}}, {-1, 0}, {31, 0}, 1, 1.4, false);
  ASSERT_EQ(two.cubics.size(), 1u);
  EXPECT_NEAR(two.cubics[0].p1.x, 10, 1e-9);
  EXPECT_NEAR(two.cubics[0].p2.x, 20, 1e-9);
  // A source of zero length answers with its first point and (1, 0).
  const PolylineFitSource flat({{3, 3}, {3, 3}, {3, 3}});
  EXPECT_EQ(flat.point_and_tangent(0.5), (std::pair<Point, Point>{{3, 3}, {1, 0}}));
}

TEST(RunFit, CurvedRunsFitWithinTheAccuracy) {
  std::vector<Point> arc;
  for (int i = 0; i <= 40; ++i) {
    const double a = M_PI * i / 40;
    arc.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  for (bool optimised : {true, false}) {
    // The neighbours at y = -8 roughly continue the circle, whose points are about 7.85 apart, so
    // the ends should leave the arc along its tangents.
    const RunFit f = fit_run(arc, {100, -8}, {-100, -8}, 1, 1.4, optimised);
    Path p;
    // The cubics hold no starting point, so the path must first move to the run's first point.
    p.move_to(arc.front());
    for (const PathElement& e : f.cubics) p.elements.push_back(e);
    for (double a = 0; a <= M_PI; a += 0.05) {
      const auto near = geom::nearest_point(p, {100 * std::cos(a), 100 * std::sin(a)});
      ASSERT_TRUE(near);
      EXPECT_LT(near->distance, 1.5) << optimised;
    }
  }
}

TEST(Silhouette, OneStampBecomesOneRoundContour) {
  Path stamps;
  stamp_stroke(preset("Feutre"), {{std::nullopt, 100, 100, 1}}, stamps);
  const StampSilhouette made = silhouette_from_stamps(stamps, 24, 56, true, {});
  EXPECT_TRUE(made.clean);
  const std::vector<Contour>& contours = made.contours;
  ASSERT_EQ(contours.size(), 1u);
  Layer l;
  l.contours = contours;
  EXPECT_TRUE(test::whole_units(l));
  // The stamp is expected to be a disc of radius 36, area about 4072. The 3% margin, about 122,
  // leaves room for curve fitting and whole-unit coordinates.
  EXPECT_NEAR(test::layer_area(l), M_PI * 36 * 36, 0.03 * M_PI * 36 * 36);
  EXPECT_TRUE(contours[0].closed);
  EXPECT_FALSE(contours[0].ink);
  EXPECT_TRUE(silhouette_from_stamps(Path{}, 24, 56, true, {}).contours.empty());
}

TEST(Silhouette, DegenerateContoursAreDropped) {
  Contour lens;
  lens.closed = true;
  lens.nodes = {test::stroke_node(0, 0, NodeKind::Curve), test::stroke_node(10, 10, NodeKind::Off),
                test::stroke_node(20, 10, NodeKind::Off), test::stroke_node(30, 0, NodeKind::Curve),
                test::stroke_node(20, -10, NodeKind::Off), test::stroke_node(10, -10, NodeKind::Off)};
  Contour tiny = test::square_contour(0, 0, 1.4);  // area 1.96
  Contour dot;
  dot.closed = true;
  dot.nodes = {test::stroke_node(5, 5)};
  std::vector<Contour> list{tiny, lens, dot};
  // The list is edited in place. The lens has just two on-curve nodes but encloses 300 square
  // units, so it stays; the tiny square and the single node go.
  drop_degenerate_silhouette_contours(list);
  EXPECT_EQ(list, std::vector<Contour>{lens});
}

}  // namespace
}  // namespace quillora
