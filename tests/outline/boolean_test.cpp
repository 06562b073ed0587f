#include "core/outline/boolean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "outline/test_shapes.h"

namespace quillora::geom {
namespace {

using namespace test_shapes;

double total_area(const std::vector<Path>& paths) {
  double a = 0;
  for (const Path& p : paths) a += path_area(p, true);
  return a;
}

std::size_t count_verb(const std::vector<Path>& paths, PathVerb verb) {
  std::size_t n = 0;
  for (const Path& p : paths)
    for (const PathElement& e : p.elements) n += e.verb == verb;
  return n;
}

Path joined(std::initializer_list<Path> parts) {
  Path out;
  for (const Path& p : parts) append_path(out, p);
  return out;
}

std::vector<Path> remove_overlap_of(const Path& p) {
  auto r = boolean_with_retry(p, Path{}, kFillNonZero, kBooleanUnion);
  EXPECT_TRUE(r);
  return r ? *r : std::vector<Path>{};
}

// Largest distance from sample points of the result's curves to the source path.
double farthest_from(const std::vector<Path>& result, const Path& source) {
  double worst = 0;
  for (const Path& p : result)
    for (const PathSegment& s : path_segments(p, true))
      for (double t : {0.0, 0.2, 0.5, 0.8, 1.0}) {
        const auto near = nearest_point(source, segment_point(s, t));
        worst = std::max(worst, near ? near->distance : 1e9);
      }
  return worst;
}

TEST(BezierBoolean, OperationsOnTwoSquares) {
  const Path a = rect(0, 0, 100, 100), b = rect(50, 50, 150, 150);
  struct Case {
    std::uint8_t op;
    double area;
    std::size_t contours;
  };
  for (const Case& c : {Case{kBooleanUnion, 17500, 1}, Case{kBooleanIntersection, 2500, 1},
                        Case{kBooleanDifference, 7500, 1}, Case{kBooleanXor, 15000, 2}}) {
    auto r = boolean_with_retry(a, b, kFillNonZero, c.op);
    ASSERT_TRUE(r) << int(c.op);
    EXPECT_EQ(r->size(), c.contours) << int(c.op);
    EXPECT_NEAR(std::fabs(total_area(*r)), c.area, 1e-6) << int(c.op);
    EXPECT_EQ(count_verb(*r, PathVerb::Cubic), 0u);
  }
  // Union of the squares drawn in one path, one of them clockwise: under the
  // non-zero rule the opposite windings cancel where they overlap.
  const auto same = remove_overlap_of(joined({a, b}));
  ASSERT_EQ(same.size(), 1u);
  EXPECT_NEAR(total_area(same), 17500, 1e-6);
  EXPECT_EQ(same[0].elements.size(), 1u + 8u + 1u);  // move, eight sides, close
  const auto opposite = remove_overlap_of(joined({a, rect(50, 50, 150, 150, false)}));
  EXPECT_NEAR(std::fabs(total_area(opposite)), 15000, 1e-6);
}

TEST(BezierBoolean, LetterOKeepsItsCounterOnlyWhenTheInnerContourRunsTheOtherWay) {
  const Path outer = circle(0, 0, 300), inner_cw = circle(0, 0, 200, false),
             inner_ccw = circle(0, 0, 200);
  const auto o = remove_overlap_of(joined({outer, inner_cw}));
  ASSERT_EQ(o.size(), 2u);
  EXPECT_NEAR(total_area(o), path_area(outer, true) + path_area(inner_cw, true), 1e-6);
  // The result is made of the source curves, not of a polygon.
  EXPECT_EQ(count_verb(o, PathVerb::Cubic), 8u);
  EXPECT_EQ(count_verb(o, PathVerb::Line), 0u);
  EXPECT_LT(farthest_from(o, joined({outer, inner_cw})), 1e-6);

  const auto filled = remove_overlap_of(joined({outer, inner_ccw}));
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_NEAR(total_area(filled), path_area(outer, true), 1e-6);
}

TEST(BezierBoolean, NestedContoursOfBothDirections) {
  // Three concentric squares; the windings inside each ring decide what is filled.
  struct Case {
    bool outer, middle, inner;
    double area;
    std::size_t contours;
  };
  for (const Case& c : {
           Case{true, false, true, 100 * 100 - 60 * 60 + 20 * 20, 3},  // bullseye
           Case{true, true, true, 100 * 100, 1},                       // all one way
           Case{true, false, false, 100 * 100 - 60 * 60 + 20 * 20, 3},  // inner winds −1
           Case{false, true, false, 100 * 100 - 60 * 60 + 20 * 20, 3},
       }) {
    const Path p = joined({rect(0, 0, 100, 100, c.outer), rect(20, 20, 80, 80, c.middle),
                           rect(40, 40, 60, 60, c.inner)});
    const auto r = remove_overlap_of(p);
    EXPECT_EQ(r.size(), c.contours);
    // Every filled piece comes back counter-clockwise, every hole clockwise.
    EXPECT_NEAR(total_area(r), c.area, 1e-6);
  }
}

TEST(BezierBoolean, SelfOverlappingContours) {
  // A bow tie: its lobes wind +1 and −1, both filled under the non-zero rule.
  const auto b = remove_overlap_of(bowtie());
  EXPECT_EQ(b.size(), 2u);
  EXPECT_NEAR(total_area(b), 5000, 1e-6);

  // A pentagram drawn in one stroke winds twice around its centre: non-zero
  // fills the centre (one contour), even-odd leaves it empty.
  Path star;
  for (int i = 0; i < 5; ++i) {
    const double a = std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    const Point p{1000 * std::cos(a), 1000 * std::sin(a)};
    if (i == 0)
      star.move_to(p);
    else
      star.line_to(p);
  }
  star.close();
  const auto nonzero = remove_overlap_of(star);
  ASSERT_EQ(nonzero.size(), 1u);
  EXPECT_EQ(nonzero[0].elements.size(), 1u + 10u + 1u);
  auto evenodd = boolean_with_retry(star, Path{}, kFillEvenOdd, kBooleanUnion);
  ASSERT_TRUE(evenodd);
  EXPECT_LT(std::fabs(total_area(*evenodd)), std::fabs(total_area(nonzero)));

  // A curved loop that crosses itself twice around: the result keeps the
  // source curves, split at the crossings.
  Path loop;
  loop.move_to({0, 0});
  loop.cubic_to({600, 0}, {600, 400}, {300, 400});
  loop.cubic_to({0, 400}, {0, 100}, {400, 100});
  loop.cubic_to({800, 100}, {700, -200}, {0, 0});
  loop.close();
  const auto l = remove_overlap_of(loop);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(count_verb(l, PathVerb::Line), 0u);
  EXPECT_LT(farthest_from(l, loop), 0.05);
  for (const Path& p : l) EXPECT_GT(path_area(p, true), 0);

  // Two overlapping circles: the union is the source arcs, cut where they meet.
  const Path two = joined({circle(0, 0, 100), circle(120, 0, 100)});
  const auto u = remove_overlap_of(two);
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(count_verb(u, PathVerb::Line), 0u);
  EXPECT_LT(farthest_from(u, two), 0.05);
  const double lens = 2 * 100 * 100 * std::acos(0.6) - 2 * 60 * std::sqrt(100.0 * 100 - 60 * 60);
  EXPECT_NEAR(total_area(u), 2 * std::numbers::pi * 100 * 100 - lens, 0.002 * 60000);
}

TEST(BezierBoolean, QuadraticPiecesStayQuadraticAndEvenOddDropsDoubleCover) {
  // Two overlapping lenses of quadratic arcs, drawn clockwise.
  auto lens = [](double dx) {
    Path p;
    p.move_to({dx, 0});
    p.quad_to({dx + 50, 80}, {dx + 100, 0});
    p.quad_to({dx + 50, -80}, {dx, 0});
    p.close();
    return p;
  };
  const Path both = joined({lens(0), lens(60)});
  const auto nonzero = remove_overlap_of(both);
  ASSERT_EQ(nonzero.size(), 1u);
  EXPECT_EQ(count_verb(nonzero, PathVerb::Cubic), 0u);
  EXPECT_EQ(count_verb(nonzero, PathVerb::Quad), 4u);
  EXPECT_LT(farthest_from(nonzero, both), 1e-6);
  auto evenodd = boolean_with_retry(both, Path{}, kFillEvenOdd, kBooleanUnion);
  ASSERT_TRUE(evenodd);
  // Even-odd leaves the doubly covered middle out: the union less twice the overlap.
  auto overlap = boolean_with_retry(lens(0), lens(60), kFillNonZero, kBooleanIntersection);
  ASSERT_TRUE(overlap);
  EXPECT_NEAR(total_area(*evenodd), total_area(nonzero) - total_area(*overlap), 1e-6);
  EXPECT_NEAR(total_area(nonzero),
              2 * std::fabs(path_area(lens(0), true)) - total_area(*overlap), 1e-6);
}

TEST(BezierBoolean, EmptyOperandsAndBadInput) {
  auto empty = boolean_with_retry(Path{}, Path{}, kFillNonZero, kBooleanUnion);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  auto cut = boolean_with_retry(rect(0, 0, 10, 10), Path{}, kFillNonZero, kBooleanIntersection);
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->empty());
  EXPECT_FALSE(bezier_boolean(rect(0, 0, 1, 1), Path{}, kFillNonZero, 7));
  EXPECT_FALSE(bezier_boolean(rect(0, 0, 1e12, 1), Path{}, kFillNonZero, kBooleanUnion));
}

// Very thin ellipses flatten into thousands of tiny chords at their tips; the
// union of two of them still comes back as finite closed contours.
TEST(BezierBoolean, CrowdedChordsOfVeryThinEllipses) {
  auto a = geom::path_from_svg(
      "M0 0A 1 100200 0 1 0 -200 0 l50 50 t20 2A 1 100200 4 1 0 -20050 50 t20 2 z");
  ASSERT_TRUE(a);
  const Path b = transformed_path(*a, {1, 0, 0, 1, 7.5, 3.25});
  auto united = boolean_with_retry(*a, b, kFillNonZero, kBooleanUnion);
  ASSERT_TRUE(united);
  ASSERT_FALSE(united->empty());
  for (const Path& p : *united) {
    EXPECT_TRUE(geom::path_is_finite(p));
    ASSERT_FALSE(p.elements.empty());
    EXPECT_EQ(p.elements.back().verb, PathVerb::Close);
  }
}

TEST(BezierBoolean, CrossingFamiliesOfLongBars) {
  // Two families of 29 bars, 940 long, at 45° and 135°, over a ring: the
  // boxes of the slanted chords crowd every grid cell, which once made the
  // chord grid split its cells without end.
  const double c = std::cos(std::numbers::pi / 4);
  auto slanted = [&](double y0, double y1, bool flip) {
    Path p = rect(-170, y0, 770, y1);
    for (PathElement& e : p.elements) {
      if (e.verb == PathVerb::Close) continue;
      const double dx = e.p1.x - 300, dy = e.p1.y - 300;
      e.p1 = flip ? Point{300 + c * dx + c * dy, 300 - c * dx + c * dy}
                  : Point{300 + c * dx - c * dy, 300 + c * dx + c * dy};
    }
    return p;
  };
  Path bars;
  for (int k = -14; k <= 14; ++k) {
    const double y = 300 + k * 36.0;
    append_path(bars, slanted(y - 6, y + 6, false));
    append_path(bars, slanted(y - 6, y + 6, true));
  }
  const Path ring = joined({circle(300, 300, 300), circle(300, 300, 180, false)});
  auto r = boolean_with_retry(ring, bars, kFillNonZero, kBooleanIntersection);
  ASSERT_TRUE(r);
  // About the fraction of the ring the grid covers: 1 − (24/36)².
  const double ring_area = std::numbers::pi * (300.0 * 300 - 180.0 * 180);
  EXPECT_NEAR(total_area(*r), ring_area * (1 - (24.0 / 36) * (24.0 / 36)), ring_area * 0.03);
}

// A facility that fails in a chosen way, to watch the guard.
int g_calls = 0;
int g_fail_first = 0;
bool g_saw_inside = false;

Result<std::vector<Path>> throwing_facility(const Path&, const Path&, std::uint8_t, std::uint8_t) {
  ++g_calls;
  g_saw_inside = inside_boolean();
  throw std::runtime_error("internal error");
}

Result<std::vector<Path>> flaky_facility(const Path& a, const Path& b, std::uint8_t rule,
                                         std::uint8_t op) {
  if (g_calls++ < g_fail_first) return fail("not this time");
  return bezier_boolean(a, b, rule, op);
}

TEST(BooleanGuard, NonFiniteOperandFailsOnceWithoutReachingTheFacility) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {std::nan(""), inf, -inf}) {
    Path p = rect(0, 0, 10, 10);
    p.elements[2].pt(0).x = bad;
    g_calls = 0;
    EXPECT_FALSE(boolean_with_retry(&throwing_facility, p, Path{}, kFillNonZero, kBooleanUnion));
    EXPECT_EQ(g_calls, 0);
    // Either operand.
    EXPECT_FALSE(boolean_with_retry(rect(0, 0, 1, 1), p, kFillNonZero, kBooleanUnion));
  }
}

TEST(BooleanGuard, ThrownErrorsAreCaughtAndRetried) {
  g_calls = 0;
  g_saw_inside = false;
  EXPECT_FALSE(inside_boolean());
  EXPECT_FALSE(boolean_with_retry(&throwing_facility, rect(0, 0, 1, 1), Path{}, kFillNonZero,
                                  kBooleanUnion));
  EXPECT_EQ(g_calls, 3);
  EXPECT_TRUE(g_saw_inside);
  EXPECT_FALSE(inside_boolean());

  // Nested use restores the outer value, not simply false.
  {
    InsideBooleanScope outer;
    EXPECT_FALSE(boolean_run_caught(&throwing_facility, rect(0, 0, 1, 1), Path{}, 1, 0));
    EXPECT_TRUE(inside_boolean());
  }
  EXPECT_FALSE(inside_boolean());
}

TEST(BooleanGuard, RetriesUntilAnAttemptSucceeds) {
  for (int fail_first : {0, 1, 2}) {
    g_calls = 0;
    g_fail_first = fail_first;
    auto r = boolean_with_retry(&flaky_facility, rect(0, 0, 100, 100), rect(50, 0, 150, 100),
                                kFillNonZero, kBooleanUnion);
    ASSERT_TRUE(r) << fail_first;
    EXPECT_EQ(g_calls, fail_first + 1);
    EXPECT_NEAR(total_area(*r), 15000, 0.1);
  }
}

TEST(BooleanGuard, SnapToGridDropsElementsThatNoLongerMove) {
  Path p;
  p.move_to({10, 10});
  p.line_to({10.0001, 10});                  // snaps onto the current point
  p.cubic_to({10, 10}, {10.0002, 10}, {10, 9.9999});  // all three snap onto it
  p.cubic_to({20, 20}, {30, 20}, {10, 10});   // only the end point on it: kept
  p.line_to({0.5 / 1024, -0.5 / 1024});      // halves away from zero
  p.close();
  const Path s = snap_path_to_grid(p);
  ASSERT_EQ(s.elements.size(), 4u);
  EXPECT_EQ(s.elements[0].verb, PathVerb::Move);
  EXPECT_EQ(s.elements[1].verb, PathVerb::Cubic);
  EXPECT_EQ(s.elements[2].pt(0), (Point{1.0 / 1024, -1.0 / 1024}));
  EXPECT_EQ(s.elements[3].verb, PathVerb::Close);
  EXPECT_EQ(snap_path_to_grid(s), s);
}

TEST(BooleanGuard, JitterMovesEachSubpathRigidly) {
  const Path p = joined({rect(0, 0, 10, 10), rect(20, 20, 30, 30)});
  const Path j = jitter_path(p, 0.13);
  auto offset = [&](std::size_t i) {
    return Point{j.elements[i].pt(0).x - p.elements[i].pt(0).x,
                     j.elements[i].pt(0).y - p.elements[i].pt(0).y};
  };
  for (std::size_t i : {0u, 1u, 3u}) {
    EXPECT_NEAR(offset(i).x, 0.001496, 1e-12);
    EXPECT_NEAR(offset(i).y, 0.001088, 1e-12);
  }
  for (std::size_t i : {5u, 6u, 8u}) {
    EXPECT_NEAR(offset(i).x, 0.000732, 1e-12);
    EXPECT_NEAR(offset(i).y, 0.001916, 1e-12);
  }
  EXPECT_EQ(j.elements[4].verb, PathVerb::Close);
}

}  // namespace
}  // namespace quillora::geom
