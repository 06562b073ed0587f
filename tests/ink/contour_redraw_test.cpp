// The redraw of one closed contour into lines and cubics.
#include <gtest/gtest.h>

#include <cmath>

#include "ink_fixtures.h"
#include "core/outline/path.h"
#include "core/redraw/contour_redraw.h"

namespace quillora {
namespace {

using namespace ink_shapes;

// Closed contours are redrawn as lines and cubics, and the tests check the shape of the result
// instead of exact coordinates: how many segments there are, whether they join, which way the
// handles point at extremes and how near the drawing stays to the source. Most tests use a
// tolerance of 4.5. The last one calls the curve fitter alone, on open runs of points with given
// end directions.
std::size_t count_lines(const std::vector<RedrawSegment>& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](const RedrawSegment& x) { return x.line; }));
}

// The index wraps around, so the last segment must end where the first begins. Points are compared
// exactly, since neighbouring segments should share the joint and not merely come close.
void expect_joined(const std::vector<RedrawSegment>& s) {
  for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].p3, s[(i + 1) % s.size()].p0) << i;
}

TEST(ContourRedraw, CircleBecomesFourCubicsWithAxisHandlesFromItsLowestSample) {
  const auto s = redraw_segments(circle(0, 0, 300), 4.5);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->size(), 4u);
  expect_joined(*s);
  // The redraw starts at the lowest point of the circle, (0, -300). The wider margin in x allows
  // for samples that do not fall exactly on it.
  EXPECT_NEAR(s->front().p0.x, 0, 3);
  EXPECT_NEAR(s->front().p0.y, -300, 1);
  for (const RedrawSegment& c : *s) {
    EXPECT_FALSE(c.line);
    // Every joint is an extreme: one handle coordinate equals its node's.
    const bool horizontal_start = c.p1.y == c.p0.y, vertical_start = c.p1.x == c.p0.x;
    const bool horizontal_end = c.p2.y == c.p3.y, vertical_end = c.p2.x == c.p3.x;
    EXPECT_TRUE(horizontal_start || vertical_start);
    EXPECT_TRUE(horizontal_end || vertical_end);
    // A quarter that leaves (0, -300) horizontally must arrive at the next extreme vertically, so
    // exactly one of its two ends is horizontal.
    EXPECT_NE(horizontal_start, horizontal_end) << "a quarter turns from one axis to the other";
  }
}

TEST(ContourRedraw, StraightShapesBecomeLines) {
  Contour haired = rect(0, 0, 300, 300);
  // A hair one unit wide and 30 long standing on the top side.
  haired.nodes.insert(haired.nodes.begin() + 3, {{150.5, 300, NodeKind::Line}, {150.5, 330, NodeKind::Line},
                                                  {149.5, 330, NodeKind::Line}, {149.5, 300, NodeKind::Line}});
  struct Case {
    const char* what;
    Contour contour;
  } cases[] = {{"rectangle", rect(0, 0, 200, 100)}, {"square with a hair", haired}};
  for (const Case& c : cases) {
    const auto s = redraw_segments(c.contour, 4.5);
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(s->size(), 4u) << c.what;
    EXPECT_EQ(count_lines(*s), 4u) << c.what;
    expect_joined(*s);
    // The hair reaches y 330 above a top side at 300, so a joint at 305 or higher would mean that
    // part of it survived.
    for (const RedrawSegment& l : *s) EXPECT_LT(std::max(l.p0.y, l.p3.y), 305) << c.what << ": the hair is gone";
  }
}

TEST(ContourRedraw, ShortOrEmptyContoursAreRejected) {
  EXPECT_FALSE(redraw_segments(rect(0, 0, 10, 6), 4.5)) << "32 units around";
  EXPECT_FALSE(redraw_segments(Contour{}, 4.5));
  EXPECT_FALSE(redraw_segments(rect(0, 0, 1e7, 100), 4.5)) << "too long to sample";
}

TEST(ContourRedraw, DKeepsItsStemStraightAndCutsTheBowlAtItsRightmostPoint) {
  // A D: stem from (0, 0) to (0, 700), bowl out to x = 500.
  Contour d;
  d.closed = true;
  // Two cubics form the bowl and meet at (500, 350), where both neighbouring handles lie on x =
  // 500, so the tangent there is vertical.
  d.nodes = {{0, 0, NodeKind::Line},       {150, 0, NodeKind::Line},     {426, 0, NodeKind::Off},
             {500, 200, NodeKind::Off},    {500, 350, NodeKind::Curve},  {500, 500, NodeKind::Off},
             {426, 700, NodeKind::Off},    {150, 700, NodeKind::Curve},  {0, 700, NodeKind::Line}};
  const auto s = redraw_segments(d, 4.5);
  ASSERT_TRUE(s);
  expect_joined(*s);
  bool stem = false;
  // The stem must come back as one line: more than 690 of its 700 units in a single segment, with
  // both ends within 2 units of x = 0. A stem broken into shorter runs would not count.
  for (const RedrawSegment& seg : *s)
    if (seg.line && std::abs(seg.p0.x) < 2 && std::abs(seg.p3.x) < 2 && std::abs(seg.p3.y - seg.p0.y) > 690) stem = true;
  EXPECT_TRUE(stem);
  bool cut_at_right = false;
  for (std::size_t i = 0; i < s->size(); ++i) {
    // Looks for two curves in succession whose joint lies beyond x = 497 and whose handles on both
    // sides share its x exactly, which means that the bowl is cut at its extreme and not somewhere
    // beside it.
    const RedrawSegment& a = (*s)[i];
    const RedrawSegment& b = (*s)[(i + 1) % s->size()];
    if (!a.line && !b.line && a.p3.x > 497 && a.p2.x == a.p3.x && b.p1.x == b.p0.x) cut_at_right = true;
  }
  EXPECT_TRUE(cut_at_right);
}

TEST(ContourRedraw, AGentlyCurvingStrokeIsNotCollapsedIntoOneLine) {
  // The lower part of DejaVu Sans's integral (in thousandths of the em): its
  // inner side bends slowly enough to be read as a chain of straight runs,
  // each within 3 degrees of the next.
  const auto path = geom::path_from_svg(
      "M307.13 941.89 L307.13 311.52 C307.13 299.8 306.64 272.95 305.66 230.96 C301.76 63.31 284.34 -56.64 253.42 "
      "-128.91 C222.49 -201.17 174.15 -237.3 108.4 -237.3 C82.36 -237.3 61.2 -230.47 44.92 -216.8 C28.65 -203.13 "
      "20.51 -185.71 20.51 -164.55 C20.51 -146.97 25.72 -132.98 36.13 -122.56 C46.55 -112.47 60.71 -107.42 78.61 "
      "-107.42 C92.61 -107.42 104.17 -110.51 113.28 -116.7 C121.09 -121.91 127.44 -130.7 132.32 -143.07 C134.28 "
      "-147.95 135.9 -156.25 137.21 -167.97 C138.83 -179.69 142.25 -185.55 147.46 -185.55 C181.32 -185.55 201.01 "
      "-84.8 206.54 116.7 C209.15 214.68 210.45 264 210.45 264.65 L210.45 941.89 Z");
  ASSERT_TRUE(path.ok());
  const Contour integral = contours_from_path(*path).front();
  const auto s = redraw_segments(integral, 4.5);
  ASSERT_TRUE(s);
  Path drawn;
  drawn.move_to(s->front().p0);
  for (const RedrawSegment& seg : *s) seg.line ? drawn.line_to(seg.p3) : drawn.cubic_to(seg.p1, seg.p2, seg.p3);
  drawn.close();
  // Points along the slowly bending inner side. A single chord from its foot at (147.46, -185.55)
  // to its top at (210.45, 941.89) would pass about 42 units from (206.54, 116.7), far over the
  // limit of 6.5.
  for (const Point p : {Point{206.54, 116.7}, Point{210.45, 264.65}, Point{201.0, -20.0}}) {
    const auto near = geom::nearest_point(drawn, p);
    ASSERT_TRUE(near);
    EXPECT_LT(near->distance, 6.5) << p.x << " " << p.y;
  }
}

TEST(ContourRedraw, TighterToleranceGivesMoreCurves) {
  // A wobbly hand-drawn bowl: a circle with a slow ripple.
  Contour bowl;
  bowl.closed = true;
  for (int i = 0; i < 72; ++i) {
    // One point every 5 degrees, with the radius swinging between 244 and 256 in five waves. The
    // loose tolerance can smooth over much of that ripple, while 0.5 has to follow it and needs
    // more segments.
    const double a = i * 5 * std::acos(-1.0) / 180, r = 250 + 6 * std::sin(5 * a);
    bowl.nodes.push_back({r * std::cos(a), r * std::sin(a), NodeKind::Line});
  }
  const auto loose = redraw_segments(bowl, 4.5);
  const auto tight = redraw_segments(bowl, 0.5);
  ASSERT_TRUE(loose);
  ASSERT_TRUE(tight);
  EXPECT_LT(loose->size(), tight->size());
  EXPECT_LE(loose->size(), 8u);
}

TEST(ContourRedraw, FitCubicsSplitsUntilWithinTolerance) {
  std::vector<Point> quarter;
  for (int i = 0; i <= 60; ++i) {
    const double a = i * 1.5 * std::acos(-1.0) / 180;  // 90 degrees
    quarter.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  // The end directions follow the travel of the points: upwards at (100, 0) and leftwards at (0,
  // 100). One cubic comes within 1 unit of a quarter circle of this size.
  EXPECT_EQ(fit_cubics(quarter, {0, 1}, {-1, 0}, 1).size(), 1u);
  std::vector<Point> s_curve;
  // Two full sine waves, 80 units high, over a length of 400, which is too much bending for a
  // single cubic at a tolerance of 0.5.
  for (int i = 0; i <= 80; ++i) s_curve.push_back({double(i) * 5, 80 * std::sin(i * std::acos(-1.0) / 20)});
  const auto pieces = fit_cubics(s_curve, {1, 0}, {1, 0}, 0.5);
  EXPECT_GT(pieces.size(), 2u);
  // Splitting must not move the ends: the first and last samples are kept exactly, and each piece
  // starts on the very point where the one before it stopped.
  EXPECT_EQ(pieces.front().p0, s_curve.front());
  EXPECT_EQ(pieces.back().p3, s_curve.back());
  for (std::size_t i = 1; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].p0, pieces[i - 1].p3);
}

}  // namespace
}  // namespace quillora
