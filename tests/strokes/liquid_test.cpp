// Liquid strokes: the field, its contour tracing, the loop fitting, the
// outline builder and its writing into a master.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/path.h"
#include "core/stroke/liquid.h"
#include "stroke_fixtures.h"

namespace quillora {
namespace {

using test::square_contour;

LiquidStroke stroke_of(std::initializer_list<LiquidNode> nodes) { return LiquidStroke{nodes}; }

LiquidGrid grid_of(std::size_t nx, std::size_t ny, double fill) {
  LiquidGrid g;
  g.nx = nx;
  g.ny = ny;
  g.values.assign((nx + 1) * (ny + 1), fill);
  return g;
}

TEST(LiquidRadius, PressureLaw) {
  struct Case {
    double pressure_min, pressure_curve;
    std::optional<double> pressure;
    double radius;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0.2, 1, 1, 60},
      {0.2, 1, std::nullopt, 60},
      {0.2, 1, nan, 60},                      // not a number: full pressure
      {0.2, 1, 3, 60},                        // held to 1
      {0.2, 1, 0, 60 * (0.2 + 0.2 * 0.8)},   // held to 0.2
      {0.2, 1, -3, 60 * (0.2 + 0.2 * 0.8)},
      {0, 1, 0.2, 60 * (0.02 + 0.2 * 0.98)},  // floor held to 0.02
      {0.2, 10, 0.5, 60 * (std::pow(0.5, 5) * 0.8 + 0.2)},  // curve held to 5
  };
  for (const Case& c : cases) {
    LiquidStyle s;
    s.pressure_min = c.pressure_min;
    s.pressure_curve = c.pressure_curve;
    EXPECT_DOUBLE_EQ(liquid_radius(s, c.pressure), c.radius) << c.pressure_min << " " << c.pressure.value_or(-1);
  }
}

TEST(LiquidField, UnionNoiseAndBase) {
  // Two discs of radius 10 whose centres are 40 apart: midway each distance is 10.
  const std::vector<LiquidCapsule> discs{{0, 0, 10, 0, 0, 10}, {40, 0, 10, 40, 0, 10}};
  LiquidGrid g = grid_of(2, 2, 0);
  g.x0 = 0;
  g.y0 = 0;
  g.h = 10;
  LiquidFieldParams p;
  p.melt = 40;
  liquid_field(discs, p, nullptr, g);
  EXPECT_DOUBLE_EQ(g.values[g.index(2, 0)], 10 - 40.0 / 4);  // node (20, 0)
  p.melt = 0;
  liquid_field(discs, p, nullptr, g);
  EXPECT_DOUBLE_EQ(g.values[g.index(2, 0)], 10);
  EXPECT_DOUBLE_EQ(g.values[g.index(0, 0)], -10);

  for (double x = -300; x < 300; x += 7.3)
    EXPECT_LE(std::fabs(liquid_noise(x, x * 0.7, 25)), 1.0);

  // Base distances: winding 2 is inside, a node on a crossing's x does not count it.
  const Contour a = square_contour(0, 0, 100), b = square_contour(20, 20, 40);
  const auto polygons = liquid_base_polygons({a, b});
  ASSERT_EQ(polygons.size(), 2u);
  LiquidGrid bg = grid_of(10, 10, 0);
  bg.x0 = -20;
  bg.y0 = -20;
  bg.h = 14;
  const auto d = liquid_base_distances(polygons, bg, 30, 30);
  EXPECT_LT(d[bg.index(4, 4)], 0);               // (36, 36): inside both squares
  EXPECT_DOUBLE_EQ(d[bg.index(0, 0)], std::hypot(20, 20) > 30 ? 30 : std::hypot(20, 20));
  LiquidGrid on = grid_of(2, 2, 0);
  on.x0 = 0;  // the node at x = 0 lies on the left edge's crossing: outside
  on.y0 = 50;
  on.h = 50;
  EXPECT_GE(liquid_base_distances(polygons, on, 30, 30)[on.index(0, 0)], 0);

  // With base every border node is at least h.
  LiquidGrid with_base = bg;
  LiquidFieldParams q;
  q.melt = 40;
  liquid_field({{50, 50, 30, 50, 50, 30}}, q, &d, with_base);
  for (std::size_t c = 0; c <= with_base.nx; ++c) EXPECT_GE(with_base.values[with_base.index(c, 0)], with_base.h);
}

TEST(LiquidField, ACapsuleIsItsSegmentWidenedByTheTaperedRadius) {
  // A slanted capsule from (0, 0) radius 10 to (60, 80) radius 30 (length
  // 100), melt 0, mass 1: before its start, along it and past its end.
  const std::vector<LiquidCapsule> cap{{0, 0, 10, 60, 80, 30}};
  struct Case {
    double x, y, value;
  } cases[] = {
      {-30, -40, 50 - 10},                  // 50 before the start, on its line
      {0, 0, -10},                          // the start
      {30 + 40, 40 - 30, 50 - 20},          // 50 aside at the middle (t = 0.5)
      {60 + 30, 80 + 40, 50 - 30},          // 50 past the end, on its line
      {-40 * 0.6, 30 * 0.6, 30 - 10},       // 30 aside of the start (t = 0)
  };
  for (const Case& c : cases) {
    LiquidGrid g = grid_of(1, 1, 0);
    g.x0 = c.x;
    g.y0 = c.y;
    LiquidFieldParams p;
    liquid_field(cap, p, nullptr, g);
    EXPECT_NEAR(g.values[g.index(0, 0)], c.value, 1e-9) << c.x << ", " << c.y;
  }
}

TEST(LiquidField, SkippingFarCapsulesChangesNothing) {
  // Long capsules criss-crossing the grid, and short ones scattered like a
  // pen's dots (most of them far from most of the grid), on a grid whose
  // sides are no multiple of the skipping blocks.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> pos(0, 600), rad(2, 40), step(-15, 15);
  std::vector<LiquidCapsule> long_ones, short_ones;
  for (int i = 0; i < 60; ++i) long_ones.push_back({pos(random), pos(random), rad(random), pos(random), pos(random), rad(random)});
  for (int i = 0; i < 120; ++i) {
    const double x = pos(random), y = pos(random);
    short_ones.push_back({x, y, rad(random) / 2, x + step(random), y + step(random), rad(random) / 2});
  }
  for (const auto* caps : {&long_ones, &short_ones})
    for (double melt : {0.0, 40.0}) {
      LiquidGrid fast = grid_of(91, 77, 0), plain = fast;
      fast.x0 = plain.x0 = -50;
      fast.y0 = plain.y0 = -50;
      fast.h = plain.h = 7.5;
      LiquidFieldParams p;
      p.melt = melt;
      p.wobble = 3;
      p.mean_radius = 20;
      p.base_step = 6;
      liquid_field(*caps, p, nullptr, fast);
      liquid_field_plain(*caps, p, nullptr, plain);
      EXPECT_EQ(fast.values, plain.values) << caps->size() << " capsules, melt " << melt;
    }
}

TEST(LiquidTrace, MarchingSquaresCases) {
  // A single inside node: a chain of 4 crossings.
  LiquidGrid one = grid_of(4, 4, 1);
  one.values[one.index(2, 2)] = -1;
  const auto loops = liquid_zero_loops(one);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].size(), 4u);
  // Exactly 0 is outside.
  LiquidGrid zero = grid_of(4, 4, 1);
  zero.values[zero.index(2, 2)] = 0;
  EXPECT_TRUE(liquid_zero_loops(zero).empty());
  // A saddle with BL and TR inside: joined when the corner sum is negative.
  for (double outside : {0.5, 3.0}) {
    LiquidGrid s = grid_of(4, 4, 1);
    s.values[s.index(1, 1)] = -2;
    s.values[s.index(2, 2)] = -2;
    s.values[s.index(2, 1)] = outside;
    s.values[s.index(1, 2)] = outside;
    EXPECT_EQ(liquid_zero_loops(s).size(), outside < 2 ? 1u : 2u) << outside;
  }
  // A loop shorter than 4 steps still gets 8 points, fitted into a contour.
  const auto contours = trace_liquid_contours(one, 6, 0.5);
  EXPECT_LE(contours.size(), 1u);
}

TEST(LiquidTrace, EqualSharpestTurnsStartAtTheLaterOne) {
  // One inside node of a 10-unit grid: a diamond of four crossings, resampled
  // to 8 points with its four equal right-angle turns at 0, 2, 4 and 6. The
  // contour starts at the last of them, the loop's fourth crossing.
  LiquidGrid one = grid_of(4, 4, 1);
  one.h = 10;
  one.values[one.index(2, 2)] = -1;
  const auto loops = liquid_zero_loops(one);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].size(), 4u);
  const auto contours = trace_liquid_contours(one, 0, 0.5);
  ASSERT_EQ(contours.size(), 1u);
  std::vector<Point> on;
  for (const Node& n : contours[0].nodes)
    if (n.kind != NodeKind::Off) on.push_back({n.x, n.y});
  ASSERT_EQ(on.size(), 4u);
  EXPECT_EQ(on[0], (Point{std::round(loops[0][3].x), std::round(loops[0][3].y)}))
      << fmt::format("{} {} / {} {}", on[0].x, on[0].y, loops[0][0].x, loops[0][0].y);
}

TEST(LiquidFit, LoopSpans) {
  // A quarter circle of radius 100 sampled every unit fits in one segment.
  std::vector<Point> pts, tan;
  const int n = 157;
  for (int i = 0; i <= n; ++i) {
    const double a = (M_PI / 2) * i / n;
    pts.push_back({100 * std::cos(a), 100 * std::sin(a)});
    tan.push_back({-std::sin(a), std::cos(a)});
  }
  // Close the loop far away so the span is a plain arc.
  pts.push_back({-50, -50});
  tan.push_back({1, 0});
  std::vector<CubicPoints> out;
  fit_loop_span(pts, tan, 0, std::size_t(n), 1, out);
  ASSERT_EQ(out.size(), 1u);
  for (std::size_t i = 0; i <= std::size_t(n); ++i) {
    double best = 1e9;
    for (int k = 0; k <= 400; ++k) {
      const double u = k / 400.0, v = 1 - u;
      const Point b{v * v * v * out[0][0].x + 3 * u * v * v * out[0][1].x + 3 * u * u * v * out[0][2].x + u * u * u * out[0][3].x,
                    v * v * v * out[0][0].y + 3 * u * v * v * out[0][1].y + 3 * u * u * v * out[0][2].y + u * u * u * out[0][3].y};
      best = std::min(best, std::hypot(b.x - pts[i].x, b.y - pts[i].y));
    }
    EXPECT_LT(best, 1.0) << i;
  }
  // Two points: handles a third of the chord along the tangents; coincident ends: none.
  out.clear();
  fit_loop_span({{0, 0}, {30, 0}, {10, 10}}, {{1, 0}, {1, 0}, {0, 1}}, 0, 1, 1, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][1], (Point{10, 0}));
  EXPECT_EQ(out[0][2], (Point{20, 0}));
  out.clear();
  fit_loop_span({{5, 5}, {5, 5}, {0, 0}}, {{1, 0}, {0, 1}, {0, 1}}, 0, 1, 1, out);
  EXPECT_EQ(out[0][1], (Point{5, 5}));
  out.clear();
  fit_loop_span(pts, tan, 3, 3, 1, out);
  EXPECT_TRUE(out.empty());
}

TEST(LiquidOutline, DiscsMeltMirrorAndWidth) {
  // One node: a round contour of its radius, equal side bearings.
  const auto one = liquid_outline({stroke_of({{300, 200, 60}})}, {}, LiquidStyle{}, 0);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->first.size(), 1u);
  EXPECT_EQ(one->second, 600);
  const Path path = contour_path(one->first[0]);
  for (double a = 0; a < 2 * M_PI; a += 0.1) {
    const auto near = geom::nearest_point(path, {300 + 60 * std::cos(a), 200 + 60 * std::sin(a)});
    ASSERT_TRUE(near);
    EXPECT_LT(near->distance, 0.02 * 60) << a;
  }
  struct Row {
    double gap, melt;
    std::size_t contours;
  };
  for (const Row& r : std::vector<Row>{{10, 40, 1}, {10, 0, 2}, {30, 40, 2}}) {
    LiquidStyle s;
    s.melt = r.melt;
    const double x1 = 200 + 60 + r.gap + 60;
    const auto two = liquid_outline({stroke_of({{200, 200, 60}}), stroke_of({{x1, 200, 60}})}, {}, s, 0);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->first.size(), r.contours) << r.gap << " " << r.melt;
  }
  EXPECT_FALSE(liquid_outline({stroke_of({{100, 100, 0}})}, {}, LiquidStyle{}, 0));
  EXPECT_FALSE(liquid_outline({}, {}, LiquidStyle{}, 0));
  EXPECT_FALSE(liquid_outline({LiquidStroke{}}, {}, LiquidStyle{}, 0));

  LiquidStyle mirror;
  mirror.mirror = true;
  const auto both = liquid_outline({stroke_of({{100, 200, 40}})}, {}, mirror, 500);
  ASSERT_TRUE(both);
  ASSERT_EQ(both->first.size(), 2u);
  EXPECT_EQ(both->second, 500);
  std::vector<double> centres;
  for (const Contour& c : both->first) {
    const auto box = path_bounds(contour_path(c));
    centres.push_back(std::round((box->x_min + box->x_max) / 2));
  }
  std::sort(centres.begin(), centres.end());
  EXPECT_NEAR(centres[0], 100, 1);
  EXPECT_NEAR(centres[1], 400, 1);

  // Without base the width follows the drawing; with a closed base it stays.
  EXPECT_EQ(liquid_outline({stroke_of({{300, 200, 60}})}, {}, LiquidStyle{}, 600)->second, 600);
  EXPECT_EQ(liquid_outline({stroke_of({{200, 200, 60}})}, {}, LiquidStyle{}, 600)->second, 400);
  const auto based = liquid_outline({stroke_of({{200, 200, 60}})}, {square_contour(400, 0, 100)}, LiquidStyle{}, 600);
  ASSERT_TRUE(based);
  EXPECT_EQ(based->second, 600);
  EXPECT_EQ(based->first.size(), 2u);  // the base square is kept where no stroke reaches it
}

TEST(LiquidMaster, StylesWritingAndBase) {
  Font font;
  font.masters.resize(2);
  font.masters[0].id = "m01";
  font.masters[1].id = "m02";
  Glyph g = new_glyph("o");
  g.liquid = {stroke_of({{200, 200, 50}, {300, 260, 50}})};
  Layer drawn;
  drawn.contours = {square_contour(500, 0, 80)};
  drawn.width = 700;
  g.layers["m01"] = drawn;
  font.glyphs.push_back(g);
  Glyph base = new_glyph("base");
  base.layers["m01"].contours = {square_contour(0, 0, 50)};
  font.glyphs.push_back(base);
  Glyph comp = new_glyph("comp");
  Component c;
  c.base = "base";
  comp.layers["m01"].components = {c};
  comp.layers["m02"].contours = {test::polyline_stroke({{0, 0}, {10, 10}})};  // open only
  font.glyphs.push_back(comp);
  reindex_glyphs(font);

  capture_liquid_base(font, 2);
  ASSERT_EQ(font.glyphs[2]->liquid_base.size(), 1u);
  EXPECT_EQ(font.glyphs[2]->liquid_base.at("m01").size(), 1u);  // decomposed from the component

  capture_liquid_base(font, 0);
  ASSERT_TRUE(write_liquid_outline(font, 0, "m01"));
  const Layer first = font.glyphs[0]->layers.at("m01");
  EXPECT_EQ(first.width, 700);
  ASSERT_TRUE(write_liquid_outline(font, 0, "m01"));
  EXPECT_EQ(font.glyphs[0]->layers.at("m01"), first);  // the base, not the layer, is melted into
  ASSERT_TRUE(write_liquid_outline(font, 0, "m02"));  // a new layer for a new key
  EXPECT_EQ(font.glyphs[0]->layers.at("m02").width, std::round(150 + 350));

  // Style order: the master's own, then the font's, then the defaults.
  LiquidStyle fat;
  fat.mass = 1.5;
  font.liquid = fat;
  LiquidStyle thin;
  thin.mass = 0.5;
  font.liquid_masters["m02"] = thin;
  EXPECT_EQ(liquid_style_for_master(font, "m02"), thin);
  EXPECT_EQ(liquid_style_for_master(font, "m01"), fat);
  font.liquid.reset();
  EXPECT_EQ(liquid_style_for_master(font, "m01"), LiquidStyle{});

  EXPECT_EQ(write_liquid_glyphs(font, "m01"), 1u);
  Font plain;
  EXPECT_EQ(write_liquid_glyphs(plain, "m01"), 0u);
}

}  // namespace
}  // namespace quillora
