#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/outline/precise_fit.h"

using namespace quillora;

namespace {

// The 4-connected boundary of a w × h block of pixels, counter-clockwise from
// its lower left corner, rotated to begin at `offset`.
std::vector<Point> block_boundary(int w, int h, std::size_t offset = 0) {
  std::vector<Point> pts;
  for (int x = 0; x < w; ++x) pts.push_back({double(x), 0});
  for (int y = 0; y < h; ++y) pts.push_back({double(w), double(y)});
  for (int x = w; x > 0; --x) pts.push_back({double(x), double(h)});
  for (int y = h; y > 0; --y) pts.push_back({0, double(y)});
  std::rotate(pts.begin(), pts.begin() + std::ptrdiff_t(offset % pts.size()), pts.end());
  return pts;
}

std::vector<Point> vertex_points(const PreciseBoundary& b, const PrecisePolygon& polygon) {
  std::vector<Point> out;
  for (std::size_t v : polygon.vertices) out.push_back(b.points[v % b.points.size()]);
  std::sort(out.begin(), out.end(), [](Point a, Point c) { return a.x != c.x ? a.x < c.x : a.y < c.y; });
  return out;
}

TEST(PreciseFit, ASquareBecomesItsFourCornersFromAnyStart) {
  const std::vector<Point> corners = {{0, 0}, {0, 100}, {100, 0}, {100, 100}};
  for (std::size_t offset : {0u, 1u, 37u, 150u, 399u}) {
    const PreciseBoundary b = prepare_precise_boundary(block_boundary(100, 100, offset));
    const auto polygon = choose_precise_polygon(b);
    ASSERT_TRUE(polygon) << offset;
    EXPECT_EQ(vertex_points(b, *polygon), corners) << offset;
    EXPECT_EQ(polygon->penalty, 0) << offset;
  }
}

TEST(PreciseFit, SquareCornersAreLinesOrCurvesByTheThreshold) {
  const auto boundary = block_boundary(100, 100, 37);
  const auto sharp = precise_fit_driver(boundary, 1.0);
  ASSERT_TRUE(sharp);
  ASSERT_EQ(sharp->elements.size(), 1u + 8u + 1u);
  std::vector<Point> on_corners;
  for (const PathElement& e : sharp->elements) {
    if (e.verb == PathVerb::Close) continue;
    EXPECT_NE(e.verb, PathVerb::Cubic);
    // Every point is a corner or an edge midpoint.
    const Point p = e.p1;
    auto is = [](double v, double want) { return std::abs(v - want) < 1e-9; };
    auto edge = [&](double v) { return is(v, 0) || is(v, 100); };
    const bool corner = edge(p.x) && edge(p.y);
    const bool midpoint = (is(p.x, 50) && edge(p.y)) || (is(p.y, 50) && edge(p.x));
    EXPECT_TRUE(corner || midpoint) << p.x << "," << p.y;
    if (corner) on_corners.push_back(p);
  }
  EXPECT_EQ(on_corners.size(), 4u);

  // α = (1 − 2/100) / 0.75 ≈ 1.307 stays under 4/3: four curves whose handles
  // both sit on the corner between their ends.
  const auto round = precise_fit_driver(boundary, 4.0 / 3.0);
  ASSERT_TRUE(round);
  ASSERT_EQ(round->elements.size(), 1u + 4u + 1u);
  for (std::size_t i = 1; i <= 4; ++i) {
    const PathElement& e = round->elements[i];
    ASSERT_EQ(e.verb, PathVerb::Cubic);
    EXPECT_NEAR(e.p1.x, e.p2.x, 1e-9);
    EXPECT_NEAR(e.p1.y, e.p2.y, 1e-9);
    EXPECT_NEAR(std::min(std::abs(e.p1.x), std::abs(e.p1.x - 100)), 0, 1e-9);
    EXPECT_NEAR(std::min(std::abs(e.p1.y), std::abs(e.p1.y - 100)), 0, 1e-9);
  }
}

TEST(PreciseFit, TooShortBoundariesGiveNothing) {
  EXPECT_FALSE(precise_fit_driver(std::vector<Point>{}, 1.0));
  EXPECT_FALSE(precise_fit_driver(std::vector<Point>{{0, 0}, {1, 0}, {1, 1}}, 1.0));
  // The boundary of one pixel: no edge may cover the whole walk, and two
  // vertices make no polygon.
  EXPECT_FALSE(precise_fit_driver(block_boundary(1, 1), 4.0 / 3.0));
}

TEST(PreciseFit, StraightReachIsBoundedByTheWalkAndTheCone) {
  const PreciseBoundary pixel = prepare_precise_boundary(block_boundary(1, 1));
  for (std::size_t r : pixel.reach) EXPECT_EQ(r, 2u);
  // A 2 × 1 block: right, right, up, left, left, down. From the first corner
  // the boundary stays straight for n − 2 steps.
  const PreciseBoundary bar = prepare_precise_boundary(block_boundary(2, 1));
  EXPECT_EQ(straight_reach(bar, 0), 4u);
  // A 2 × 2 block: from a corner, two steps right and two up fit one edge; the
  // step left leaves the cone.
  const PreciseBoundary block = prepare_precise_boundary(block_boundary(2, 2));
  EXPECT_EQ(straight_reach(block, 0), 4u);
  // Along a long straight side the reach runs to the far corner and a little beyond.
  const PreciseBoundary wide = prepare_precise_boundary(block_boundary(50, 50));
  EXPECT_GE(wide.reach[0], 50u);
  for (std::size_t r : wide.reach) EXPECT_LE(r, wide.points.size() - 2);
}

TEST(PreciseFit, CoordinatesAreRoundedAwayFromZeroAndSaturate) {
  const std::vector<Point> pts = {{0.5, -0.5}, {1.49, 2.5}, {NAN, 1e300}, {-1e300, -2.5}};
  const PreciseBoundary b = prepare_precise_boundary(pts);
  EXPECT_EQ(b.points[0], (Point{1, -1}));
  EXPECT_EQ(b.points[1], (Point{1, 3}));
  EXPECT_EQ(b.points[2].x, 0);
  EXPECT_EQ(b.points[2].y, 9223372036854775807.0);
  EXPECT_EQ(b.points[3], (Point{-9223372036854775807.0, -3}));
}

TEST(PreciseFit, VertexPlacementStaysWithinHalfAPixel) {
  // Lines meeting far away pull the vertex to the nearest corner of its square.
  const EdgeLine vertical{1, 0, 10};
  const EdgeLine horizontal{0, 1, 10};
  const Point far = place_vertex({0, 0}, vertical, horizontal);
  EXPECT_NEAR(far.x, 0.5, 1e-6);
  EXPECT_NEAR(far.y, 0.5, 1e-6);
  // Lines meeting inside the square are met there (up to the slight pull).
  const Point near = place_vertex({0, 0}, EdgeLine{1, 0, 0.2}, EdgeLine{0, 1, -0.3});
  EXPECT_NEAR(near.x, 0.2, 1e-3);
  EXPECT_NEAR(near.y, -0.3, 1e-3);
  // A line beside the vertex: the best point lies on one side of the square.
  const double s = std::sqrt(0.5);
  const Point side = place_vertex({0, 0}, EdgeLine{s, s, 3}, EdgeLine{s, s, 3});
  EXPECT_LE(std::max(std::abs(side.x), std::abs(side.y)), 0.5);
  EXPECT_NEAR(side.x, 0.5, 1e-6);
  EXPECT_NEAR(side.y, 0.5, 1e-6);
}


// Closed walks of runs of equal steps, of random lengths and ways (now and
// then a diagonal or a longer step), returning to their start.
std::vector<Point> random_run_walk(std::mt19937& rng) {
  const Point ways[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {2, 0}};
  std::vector<Point> pts{{0, 0}};
  const int runs = 2 + int(rng() % 40);
  for (int r = 0; r < runs; ++r) {
    const Point w = ways[rng() % 10 < 9 ? rng() % 4 : 4 + rng() % 2];
    const int length = 1 + int(rng() % (rng() % 3 == 0 ? 40 : 5));
    for (int i = 0; i < length; ++i) pts.push_back({pts.back().x + w.x, pts.back().y + w.y});
  }
  // Back to the start along x, then along y.
  while (pts.back().x != 0) pts.push_back({pts.back().x + (pts.back().x > 0 ? -1 : 1), pts.back().y});
  while (pts.back().y != 0) pts.push_back({pts.back().x, pts.back().y + (pts.back().y > 0 ? -1 : 1)});
  pts.pop_back();
  return pts;
}

TEST(PreciseFit, RunsOfEqualStepsReachAsFarAsThePointByPointWalk) {
  // prepare_precise_boundary walks whole-number boundaries a run of equal
  // steps at a time; straight_reach walks the same boundary point by point.
  std::mt19937 rng(29);
  for (int k = 0; k < 600; ++k) {
    std::vector<Point> pts = k % 3 == 0 ? block_boundary(1 + int(rng() % 60), 1 + int(rng() % 60), rng())
                                        : random_run_walk(rng);
    if (pts.size() < 3) continue;
    const PreciseBoundary b = prepare_precise_boundary(pts);
    for (std::size_t i = 0; i < pts.size(); ++i) ASSERT_EQ(b.reach[i], straight_reach(b, i)) << k << " at " << i;
  }
}

}  // namespace
