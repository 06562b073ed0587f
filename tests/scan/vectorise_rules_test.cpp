// The rules of the mark tracing and vectorisation that show in their
// results: the simplification of traced polygons, the engines' tolerances
// and corner clamps, and the turning of flat cubics into lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/model/outline.h"
#include "core/outline/path.h"
#include "core/outline/pencil.h"
#include "core/outline/point_ops.h"
#include "core/scan/vectorise.h"

namespace quillora {
namespace {

TEST(TracedPolygons, SimplificationKeepsCornersAndSplitsReturningRuns) {
  // The 4 × 4 square with all 16 corner points of its boundary.
  std::vector<Point> square;
  for (int x = 0; x < 4; ++x) square.push_back({double(x), 0});
  for (int y = 0; y < 4; ++y) square.push_back({4, double(y)});
  for (int x = 4; x > 0; --x) square.push_back({double(x), 4});
  for (int y = 4; y > 0; --y) square.push_back({0, double(y)});
  EXPECT_EQ(simplify_closed_polygon(square, 0.2), (std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));

  // A run that returns to its start: its chord is under 1e-9, so the point
  // farthest from the start splits it and is kept.
  std::vector<Point> out;
  simplify_open_polyline({{0, 0}, {1, 0.1}, {3, 0}, {1, -0.1}, {0, 0}}, 0.5, out);
  EXPECT_EQ(out, (std::vector<Point>{{0, 0}, {3, 0}}));
  EXPECT_EQ(simplify_closed_polygon({{0, 0}, {1, 0}, {0, 1}}, 5), (std::vector<Point>{{0, 0}, {1, 0}, {0, 1}}));
}

// A mark of a disc with a notch: curves, corners and straight runs.
InkMark test_mark() {
  InkMark m;
  const int n = 40;
  m.x1 = n, m.y1 = n;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double dx = x + 0.5 - 20, dy = y + 0.5 - 20;
      const bool ink = dx * dx + dy * dy < 18 * 18 && !(x > 20 && y > 20);
      m.mask.push_back(ink);
      m.area += ink;
    }
  return m;
}

std::vector<Contour> vectorised(VectorizeEngine engine, double smooth, double corner) {
  VecParams v;
  v.engine = engine;
  v.smooth = smooth;
  v.corner = corner;
  return vectorise_marks(test_mark(), v, [](Point p) { return Point{p.x, -p.y}; }, 1.0);
}

TEST(MarkVectorise, EngineTolerancesAndCornerClamps) {
  using enum VectorizeEngine;
  struct Case {
    const char* what;
    VectorizeEngine engine;
    double smooth_a, corner_a, smooth_b, corner_b;
  };
  // Each pair of settings falls on the same clamped values, so the contours agree.
  const std::vector<Case> same = {
      {"classic: polygon tolerance at least 0.2 px, fit accuracy at least 2 units", Classic, 0, 33, 0.1, 33},
      {"classic: corners 0 and 5 give 5 degrees", Classic, 1, 0, 1, 5},
      {"classic: corner 200 gives 170 degrees", Classic, 1, 200, 1, 170},
      {"precise: smoothing 0 or less is the default 1.1", Precise, -1, 33, 1.1, 33},
      {"precise: corner 0 or less is the default 33", Precise, 1, 0, 1, 33},
      {"precise: corner below 0 as well", Precise, 1, -10, 1, 33},
      {"precise: corner 90 and more give 90 degrees", Precise, 1, 90, 1, 200},
  };
  for (const Case& c : same)
    EXPECT_EQ(vectorised(c.engine, c.smooth_a, c.corner_a), vectorised(c.engine, c.smooth_b, c.corner_b)) << c.what;
  // And settings within the clamps do change them.
  EXPECT_NE(vectorised(Precise, 0.3, 33), vectorised(Precise, 4, 33));
  EXPECT_NE(vectorised(Precise, 1, 10), vectorised(Precise, 1, 90));
  EXPECT_NE(vectorised(Classic, 1, 5), vectorised(Classic, 1, 90));
}

// A dash two or three pixels thick (an en dash at 150 dpi) still gives its
// outline with either engine: a named dash never vanishes from the font.
TEST(MarkVectorise, ThinBarsGiveAnOutline) {
  for (std::uint32_t thickness : {1u, 2u, 3u})
    for (VectorizeEngine engine : {VectorizeEngine::Precise, VectorizeEngine::Classic}) {
      InkMark m;
      m.x1 = 24, m.y1 = thickness;
      m.mask.assign(std::size_t(24) * thickness, 1);
      m.area = 24 * thickness;
      VecParams v;
      v.engine = engine;
      const std::vector<Contour> out = vectorise_marks(m, v, [](Point p) { return Point{p.x, -p.y}; }, 1.0);
      EXPECT_EQ(out.size(), 1u) << thickness << " px, engine " << int(engine);
    }
}

// The small holes of a mark, with the precise engine the readers use: a
// counter printed as a sliver, its paper pixels meeting only at their
// corners, comes back as one counter, as does one of two pixels; a paper
// pixel alone in the ink is a speck and does not.
TEST(MarkVectorise, SliverCountersComeBackAndSpecksOfPaperDoNot) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;  // '#' ink
    std::size_t contours;
  };
  const std::vector<Case> cases = {
      {"a diagonal chain of paper pixels",
       {"##########", "##########", "###.######", "####.#####", "#####.####", "##########", "##########"},
       2},
      {"a counter of two pixels", {"##########", "##########", "####..####", "##########", "##########"}, 2},
      {"one paper pixel", {"##########", "##########", "####.#####", "##########", "##########"}, 1},
  };
  for (const Case& c : cases) {
    InkMark m;
    m.x1 = std::uint32_t(c.rows[0].size()), m.y1 = std::uint32_t(c.rows.size());
    for (const std::string& row : c.rows)
      for (char ch : row) m.mask.push_back(ch == '#'), m.area += ch == '#';
    const auto out = vectorise_marks(m, VecParams{}, [](Point p) { return Point{10 * p.x, -10 * p.y}; }, 10.0);
    EXPECT_EQ(out.size(), c.contours) << c.what;
  }
}

TEST(MarkVectorise, FlatCubicsBecomeLinesWithinTheChord) {
  struct Case {
    const char* what;
    Point c1, c2;
    bool line;
  };
  const std::vector<Case> cases = {
      {"on the chord", {30, 0}, {70, 0}, true},
      {"within the limit of it", {30, 0.4}, {70, -0.4}, true},
      {"beyond the limit", {30, 0.6}, {70, 0}, false},
      {"beyond the end by 2 %", {30, 0}, {102, 0}, true},
      {"beyond the end by more than 2 %", {30, 0}, {102.5, 0}, false},
      {"before the start by more than 2 %", {-2.5, 0}, {70, 0}, false},
  };
  for (const Case& c : cases) {
    Path path;
    path.move_to({0, 0});
    path.cubic_to(c.c1, c.c2, {100, 0});
    path.line_to({100, 50});
    path.close();
    flat_cubics_to_lines(path, 0.5);
    EXPECT_EQ(path.elements[1].verb == PathVerb::Line, c.line) << c.what;
  }
  // After a close the chord starts again from the subpath's start.
  Path two;
  two.move_to({0, 0});
  two.line_to({10, 10});
  two.close();
  two.cubic_to({30, 0}, {70, 0}, {100, 0});
  flat_cubics_to_lines(two, 0.5);
  EXPECT_EQ(two.elements[3].verb, PathVerb::Line);
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

using namespace point_ops;

InkMark mark_of(std::uint32_t w, std::uint32_t h, const std::function<bool(double, double)>& ink) {
  InkMark m;
  m.x1 = w, m.y1 = h;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const bool in = ink(x + 0.5, y + 0.5);
      m.mask.push_back(in);
      m.area += in;
    }
  return m;
}

struct Shape {
  std::size_t nodes = 0, lines = 0, curves = 0;
};

Shape shape_of(const Contour& c) {
  Shape s;
  for (const Node& n : c.nodes) s.nodes += is_on_curve(n.kind);
  for (const Segment& seg : contour_segments(c)) (seg.kind == SegmentKind::Line ? s.lines : s.curves) += 1;
  return s;
}

bool disc(double x, double y, double cx, double cy, double r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; }

// Traced ink comes back as a type designer draws it: straight sides as
// lines meeting at sharp corners, one node a corner however the threshold
// chipped it, round shapes as curves with their nodes at the extremes, down
// to a dot or a counter a few pixels wide, with the settings the specimen
// window starts with as with the default ones.
TEST(MarkVectorise, CurvesWhereRoundCornersWhereSharp) {
  struct Case {
    const char* what;
    InkMark mark;
    std::vector<std::size_t> nodes;  // on-curve nodes of each contour
    bool curves;                      // every piece a curve; else every piece a line
  };
  const std::vector<Case> cases = {
      {"a bar", mark_of(40, 12, [](double, double) { return true; }), {4}, false},
      {"a bar with a chipped corner, one node there",
       mark_of(40, 12, [](double x, double y) { return x + y > 1.5; }), {4}, false},
      {"a slab-serif I",
       mark_of(30, 60, [](double x, double y) { return y < 5 || y > 55 || (x > 10 && x < 20); }), {12}, false},
      {"a disc", mark_of(30, 30, [](double x, double y) { return disc(x, y, 15, 15, 13); }), {4}, true},
      {"a dot seven pixels wide", mark_of(9, 9, [](double x, double y) { return disc(x, y, 4.5, 4.5, 3.5); }), {4}, true},
      {"a ring round a counter five pixels wide",
       mark_of(21, 21, [](double x, double y) { return disc(x, y, 10.5, 10.5, 9) && !disc(x, y, 10.5, 10.5, 2.6); }),
       {4, 4}, true},
  };
  const VecParams clean{VectorizeEngine::Precise, 0, 0, 0, 1.1, 33, 0};
  for (const Case& c : cases)
    for (const VecParams& v : {clean, VecParams{}}) {
      SCOPED_TRACE(std::string(c.what) + (v.smooth > 0 ? ", clean settings" : ", default settings"));
      const std::vector<Contour> out = vectorise_marks(c.mark, v, [](Point p) { return Point{10 * p.x, -10 * p.y}; }, 10);
      ASSERT_EQ(out.size(), c.nodes.size());
      for (std::size_t k = 0; k < out.size(); ++k) {
        const Shape s = shape_of(out[k]);
        EXPECT_EQ(s.nodes, c.nodes[k]) << k;
        EXPECT_EQ(c.curves ? s.lines : s.curves, 0u) << k;
        if (!c.curves) continue;
        // Each node of a round contour at an extreme: its handles level or upright.
        for (const Segment& seg : contour_segments(out[k])) {
          const Point d = seg.p1 - seg.start;
          EXPECT_LT(std::min(std::fabs(d.x), std::fabs(d.y)), 0.05 * std::hypot(d.x, d.y) + 1) << k;
        }
      }
    }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// A node at every extreme: no handle of a traced outline stands out past
// the outline's own box, the round sides of shapes whose extremes are a
// stretch of pixel edge (a squircle, the bowl of a 9 running into its tail)
// included.
TEST(MarkVectorise, NoHandleStandsOutOfTheOutline) {
  auto squircle = [](double p) {
    return [p](double x, double y) { return std::pow(std::fabs(x - 20) / 19, p) + std::pow(std::fabs(y - 30) / 29, p) < 1; };
  };
  // A ring for the bowl, and the tail a quarter of a larger ring from the
  // bowl's right side down to the foot.
  auto nine = [](double x, double y) {
    const double r = std::hypot(x - 20, y - 20), t = std::hypot(x, y - 20);
    return (r < 20 && r > 12) || (y > 20 && t < 40 && t > 32);
  };
  struct Case {
    const char* what;
    InkMark mark;
  };
  const std::vector<Case> cases = {{"a squircle of power 3", mark_of(40, 60, squircle(3))},
                                   {"a squircle of power 5", mark_of(40, 60, squircle(5))},
                                   {"a 9", mark_of(41, 62, nine)}};
  const VecParams clean{VectorizeEngine::Precise, 0, 0, 0, 1.1, 33, 0};
  for (const Case& c : cases)
    for (const VecParams& v : {clean, VecParams{}}) {
      SCOPED_TRACE(std::string(c.what) + (v.smooth > 0 ? ", clean settings" : ", default settings"));
      const std::vector<Contour> out = vectorise_marks(c.mark, v, [](Point p) { return Point{10 * p.x, -10 * p.y}; }, 10);
      ASSERT_FALSE(out.empty());
      for (const Contour& contour : out) {
        Path path;
        append_contour_path(contour, path);
        const Rect drawn = path_bounds(path).value();
        for (const Node& n : contour.nodes) {
          EXPECT_GE(n.x, drawn.x_min - 5);
          EXPECT_LE(n.x, drawn.x_max + 5);
          EXPECT_GE(n.y, drawn.y_min - 5);
          EXPECT_LE(n.y, drawn.y_max + 5);
        }
      }
    }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// A stem eight pixels wide whose left edge steps out by a pixel for its
// top and bottom eight rows (where a serif's bracket and a tail leave it):
// its straight left side lies on the pixel edge along the stem's middle,
// not halfway across the step, so the stem comes back as wide as printed.
TEST(MarkVectorise, AStemsStraightSideLiesOnItsPixelEdge) {
  const InkMark stem = mark_of(20, 50, [](double x, double y) {
    const double left = y < 8 || y > 42 ? 5 : 6;
    return x > left && x < 14;
  });
  const VecParams clean{VectorizeEngine::Precise, 0, 0, 0, 1.1, 33, 0};
  const std::vector<Contour> out = vectorise_marks(stem, clean, [](Point p) { return p; }, 1);
  ASSERT_EQ(out.size(), 1u);
  // Across its middle row the outline runs from x = 6 to x = 14.
  Path path;
  append_contour_path(out[0], path);
  const auto extent = geom::horizontal_extent(path, 25.0);
  ASSERT_TRUE(extent);
  EXPECT_NEAR(extent->first, 6.0, 0.15);
  EXPECT_NEAR(extent->second, 14.0, 0.15);
}

}  // namespace
}  // namespace quillora
