#include "core/outline/pencil.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "node_text.h"
#include "core/outline/curve_fit.h"
#include "core/outline/fair.h"
#include "core/outline/path.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

Path polyline_path(const std::vector<Point>& pts, bool closed) {
  Path p;
  p.move_to(pts[0]);
  for (std::size_t i = 1; i < pts.size(); ++i) p.line_to(pts[i]);
  if (closed) p.close();
  return p;
}

std::vector<Point> circle_points(double r, int count) {
  std::vector<Point> pts;
  for (int i = 0; i < count; ++i)
    pts.push_back({r * std::cos(2 * M_PI * i / count), r * std::sin(2 * M_PI * i / count)});
  return pts;
}

TEST(CurveFitting, SmoothLoopsBecomeFewCubicsAndCornersStay) {
  const Path circle = polyline_path(circle_points(300, 400), true);
  for (auto level : {geom::FitLevel::Optimising, geom::FitLevel::Subdividing}) {
    auto fitted = geom::fit_path_cubics(circle, 1, 0.6, level);
    ASSERT_TRUE(fitted);
    EXPECT_LE(path_deviation(circle, *fitted), 1.3);
    std::size_t cubics = 0;
    for (const PathElement& e : fitted->elements) cubics += e.verb == PathVerb::Cubic;
    EXPECT_GE(cubics, 2u);
    EXPECT_LE(cubics, level == geom::FitLevel::Optimising ? 6u : 12u);
  }
  // A square stays four lines.
  const Path square = polyline_path({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
  auto fitted = geom::fit_path_cubics(square, 1, 0.6, geom::FitLevel::Optimising);
  ASSERT_TRUE(fitted);
  const auto contours = contours_from_path(*fitted);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(text_of(contours[0]), "l0,0 l100,0 l100,100 l0,100");
  // Non-finite input fails.
  Path bad = square;
  bad.elements[1].p1.x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(geom::fit_path_cubics(bad, 1, 0.6, geom::FitLevel::Subdividing));
}

// The fitted path's nodes (move, line and cubic ends) and, per node, the
// direction in which its cubic leaves or arrives there.
std::string verbs_of(const Path& path) {
  std::string out;
  for (const PathElement& e : path.elements)
    out += e.verb == PathVerb::Move ? 'm' : e.verb == PathVerb::Line ? 'l' : e.verb == PathVerb::Cubic ? 'c' : 'z';
  return out;
}

TEST(CurveFitting, NodesLandOnTurningPointsAndStraightStretchesStayWhole) {
  // An ellipse traced from a point that is no turning point: one cubic per
  // quarter, meeting at the four turning points with level or upright handles.
  std::vector<Point> ellipse;
  for (int i = 0; i < 400; ++i) {
    const double a = 0.3 + 2 * M_PI * i / 400;
    ellipse.push_back({300 * std::cos(a), 200 * std::sin(a)});
  }
  auto fitted = geom::fit_path_cubics(polyline_path(ellipse, true), 1, 0.6,
                                      geom::FitLevel::Optimising);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(verbs_of(*fitted), "mccccz");
  for (const PathElement& e : fitted->elements) {
    if (e.verb != PathVerb::Cubic) continue;
    const bool side = std::fabs(std::fabs(e.p3.x) - 300) < 1;
    EXPECT_TRUE(side || std::fabs(std::fabs(e.p3.y) - 200) < 1) << e.p3.x << "," << e.p3.y;
    EXPECT_NEAR(side ? e.p2.x : e.p2.y, side ? e.p3.x : e.p3.y, 1e-9);  // level or upright
  }
  // A U: two stems running into a half circle. Each stem stays one line, and
  // the bowl is two cubics meeting at its bottom.
  std::vector<Point> u{{0, 400}};
  for (int i = 0; i <= 100; ++i) {
    const double a = M_PI + M_PI * i / 100;
    u.push_back({100 + 100 * std::cos(a), 100 + 100 * std::sin(a)});
  }
  u.push_back({200, 400});
  fitted = geom::fit_path_cubics(polyline_path(u, false), 1, 0.6, geom::FitLevel::Optimising);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(verbs_of(*fitted), "mlccl");
  EXPECT_NEAR(fitted->elements[2].p3.x, 100, 0.5);
  EXPECT_NEAR(fitted->elements[2].p3.y, 0, 0.5);
  EXPECT_LE(path_deviation(polyline_path(u, false), *fitted), 1);
}

TEST(GuardedFitting, NoResultOnlyWhenTheRetryFails) {
  EXPECT_TRUE(simplify_path_caught(polyline_path(circle_points(50, 60), true), 1, 0.6));
  Path bad = polyline_path({{0, 0}, {std::numeric_limits<double>::infinity(), 0}}, false);
  EXPECT_FALSE(simplify_path_caught(bad, 1, 0.6));
}

TEST(Polylines, DouglasPeucker) {
  std::vector<Point> out;
  simplify_open_polyline({{0, 0}, {1, 0.2}, {2, 0}, {3, 5}, {4, 0}}, 0.5, out);
  EXPECT_EQ(out, (std::vector<Point>{{0, 0}, {2, 0}, {3, 5}}));
  out.clear();
  simplify_open_polyline({{0, 0}, {5, 5}}, 0.5, out);
  EXPECT_EQ(out, (std::vector<Point>{{0, 0}}));
  // The closed polygon keeps its first point and the vertex farthest from it.
  const std::vector<Point> square{{0, 0}, {50, 0.1}, {100, 0}, {100, 100}, {50, 100}, {0, 100}};
  EXPECT_EQ(simplify_closed_polygon(square, 1),
            (std::vector<Point>{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  const std::vector<Point> three{{0, 0}, {1, 0}, {0, 1}};
  EXPECT_EQ(simplify_closed_polygon(three, 5), three);
}

TEST(MergeCloseNodes, AbsorbsTheNextPoint) {
  struct Case {
    const char* in;
    bool closed;
    std::uint64_t removed;
    const char* out;
  } cases[] = {
      {"l0,0 l1,0 l0,1", true, 0, "l0,0 l1,0 l0,1"},  // a triangle keeps three points
      {"m0,0 l1,0", false, 1, "m0,0"},
      {"m0,0 o10,0 o20,10 c20,20 l21.5,20 o30,20 o40,30 c40,40", false, 1,
       "m0,0 o10,0 o20,10 c20,20 o30,20 o40,30 c40,40"},
      {"m0,0 l50,0", false, 0, "m0,0 l50,0"},
  };
  for (const Case& c : cases) {
    Contour contour = contour_of(c.in, c.closed);
    EXPECT_EQ(merge_close_nodes(contour, 2), c.removed) << c.in;
    EXPECT_EQ(text_of(contour), c.out) << c.in;
  }
}

}  // namespace
}  // namespace quillora
