/*
 * Strokes simple paths and compares the area and bounding box of the result with values worked out
 * by hand. stroked() wraps stroke_path and reduces its outline to those two measures, and
 * expect_box compares the four edges. The cases cover joins, caps, curves, single points and input
 * that yields no outline. An empty result and a failed one are different: stroke_path returns an
 * empty Path for the first and no value for the second.
 */
#include "core/outline/stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "test_shapes.h"

namespace quillora::geom {
namespace {

// Starts the path at the first point and draws lines to the rest; without the move, the lines
// would have no start.
Path polyline(std::initializer_list<Point> points, bool closed = false) {
  Path p;
  bool first = true;
  for (Point q : points) {
    if (first) p.move_to(q);
    else p.line_to(q);
    first = false;
  }
  if (closed) p.close();
  return p;
}

// The zero defaults are what a caller sees when stroking fails or yields nothing.
struct Measured {
  double area = 0;
  Rect box;
};

Measured stroked(const Path& path, StrokeStyle style) {
  std::optional<Path> out = stroke_path(path, style);
  // A non-fatal check is used because a fatal one cannot leave a function that returns a value.
  // The early return below keeps a missing result from being dereferenced.
  EXPECT_TRUE(out);
  Measured m;
  if (!out || out->empty()) return m;
  m.area = path_area(*out);
  m.box = path_bounds(*out).value_or(Rect{});
  return m;
}

void expect_box(const Rect& box, Rect expected, double tolerance) {
  EXPECT_NEAR(box.x_min, expected.x_min, tolerance);
  EXPECT_NEAR(box.y_min, expected.y_min, tolerance);
  EXPECT_NEAR(box.x_max, expected.x_max, tolerance);
  EXPECT_NEAR(box.y_max, expected.y_max, tolerance);
}

TEST(Stroke, ClosedSquareWithMitresIsAFrame) {
  const Measured m = stroked(test_shapes::rect(0, 0, 100, 100), {20, StrokeJoin::Miter,
                                                                 StrokeCap::Butt, 8, 0.1});
  // A width of 20 puts 10 on each side of the line: the outer square is 120 wide, the inner one
  // 80, and 14400 − 6400 = 8000.
  EXPECT_NEAR(m.area, 120 * 120 - 80 * 80, 1e-6);
  expect_box(m.box, {-10, -10, 110, 110}, 1e-9);
  // Clockwise input gives the same band.
  const Measured cw = stroked(test_shapes::rect(0, 0, 100, 100, false),
                              {20, StrokeJoin::Miter, StrokeCap::Butt, 8, 0.1});
  EXPECT_NEAR(cw.area, m.area, 1e-6);
}

TEST(Stroke, JoinsAndCapsOfAnOpenCorner) {
  const Path corner = polyline({{0, 0}, {100, 0}, {100, 100}});
  struct Case {
    StrokeJoin join;
    StrokeCap cap;
    double miter_limit;
    double area;
    Rect box;
  } cases[] = {
      // Two 100 × 10 bands sharing a 5 × 5 square, plus the 5 × 5 mitre square.
      {StrokeJoin::Miter, StrokeCap::Butt, 4, 2 * 1000 - 25 + 25, {0, -5, 105, 100}},
      // A mitre limit below √2 bevels the corner: half of that square.
      {StrokeJoin::Miter, StrokeCap::Butt, 1.2, 2000 - 25 + 12.5, {0, -5, 105, 100}},
      {StrokeJoin::Bevel, StrokeCap::Butt, 4, 2000 - 25 + 12.5, {0, -5, 105, 100}},
      // A quarter disc of radius 5 at the corner.
      {StrokeJoin::Round, StrokeCap::Butt, 4, 2000 - 25 + 25 * std::numbers::pi / 4,
       {0, -5, 105, 100}},
      {StrokeJoin::Miter, StrokeCap::Square, 4, 2000 + 2 * 50, {-5, -5, 105, 105}},
      {StrokeJoin::Round, StrokeCap::Round, 4,
       2000 - 25 + 25 * std::numbers::pi / 4 + 25 * std::numbers::pi, {-5, -5, 105, 105}},
  };
  // Square caps add a 10 × 5 block at each end, 50 apiece, and two round caps add up to one disc
  // of radius 5. They also push the box out to x = −5 and y = 105, where butt caps stop at 0 and
  // 100.
  for (const Case& c : cases) {
    const Measured m = stroked(corner, {10, c.join, c.cap, c.miter_limit, 0.05});
    EXPECT_NEAR(m.area, c.area, c.area * 0.002) << int(c.join) << int(c.cap);
    expect_box(m.box, c.box, 0.06);
  }
}

TEST(Stroke, CurvesAndDotsKeepTheirArea) {
  // A ring 20 wide around a circle of radius 50.
  const Measured ring = stroked(test_shapes::circle(0, 0, 50),
                                {20, StrokeJoin::Round, StrokeCap::Round, 4, 0.1});
  EXPECT_NEAR(ring.area, std::numbers::pi * (60 * 60 - 40 * 40), 0.005 * ring.area);
  // A click: a line of 0.01 with round caps is a disc; so is a lone point.
  const double disc = std::numbers::pi * 100;
  // The line's length adds only 0.01 × 20 = 0.2 to a disc of about 314, well within the 1 %
  // margin.
  const Measured click = stroked(polyline({{0, 0}, {0.01, 0}}),
                                 {20, StrokeJoin::Round, StrokeCap::Round, 4, 0.25});
  EXPECT_NEAR(click.area, disc, 0.01 * disc);
  Path point;
  point.move_to({5, 5});
  const Measured dot = stroked(point, {20, StrokeJoin::Round, StrokeCap::Round, 4, 0.25});
  EXPECT_NEAR(dot.area, disc, 0.01 * disc);
  // The disc has radius 10 around (5, 5), so each side of the box runs from −5 to 15.
  expect_box(dot.box, {-5, -5, 15, 15}, 0.3);
}

TEST(Stroke, NothingToStroke) {
  // A zero width, a negative width and a non-finite coordinate each give no pieces at all.
  EXPECT_TRUE(stroke_pieces(test_shapes::rect(0, 0, 10, 10), {0}).empty());
  EXPECT_TRUE(stroke_pieces(test_shapes::rect(0, 0, 10, 10), {-3}).empty());
  EXPECT_TRUE(stroke_pieces(polyline({{0, 0}, {NAN, 5}}), {4}).empty());
  Path point;
  point.move_to({5, 5});
  // A lone point has no length, so with butt caps it covers no area; with round caps, as in the
  // test above, it is a disc.
  EXPECT_TRUE(stroke_pieces(point, {4, StrokeJoin::Miter, StrokeCap::Butt}).empty());
  std::optional<Path> none = stroke_path(Path{}, {4});
  // The value must be present and empty: nothing to draw is not an error.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace quillora::geom
