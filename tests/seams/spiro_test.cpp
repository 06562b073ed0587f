// The smooth-spline contour solver.
#include <gtest/gtest.h>

#include "core/seam/seams.h"
#include "core/seam/spiro.h"
#include "seam_fixtures.h"

namespace quillora {
namespace {

using namespace seam_test;

// Curvature on both sides of every smooth on-curve node between two cubics.
void expect_curvature_continuous(const Contour& c) {
  const auto segs = contour_segments(c);
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const Segment& a = segs[i];
    const Segment& b = segs[(i + 1) % segs.size()];
    if (!c.closed && i + 1 == segs.size()) break;
    if (a.kind != SegmentKind::Cubic || b.kind != SegmentKind::Cubic || !c.nodes[a.end_index].smooth) continue;
    const double ka = measured_curvature(a.start, a.p1, a.p2, a.p3, 1);
    const double kb = measured_curvature(b.start, b.p1, b.p2, b.p3, 0);
    EXPECT_NEAR(ka, kb, 1e-5 + 1e-3 * std::fabs(ka)) << "at node " << a.end_index;
  }
}

// A closed contour of four cubics whose handles all start at the origin;
// node 0 is smooth or a corner.
Contour four_curves(bool first_smooth) {
  return contour({curve(0, 0, first_smooth), off(0, 0), off(0, 0), curve(200, 30, true), off(0, 0), off(0, 0),
                  curve(260, 220, true), off(0, 0), off(0, 0), curve(40, 250, true), off(0, 0), off(0, 0)},
                 true);
}

TEST(SpiroSolver, RunsAndTheirEnds) {
  {
    // One cubic, no neighbouring line: a straight segment.
    Contour c = contour({on(0, 0, NodeKind::Move), off(50, 80), off(200, 90), curve(300, 60)}, false);
    ASSERT_TRUE(solve_spiro(c, std::nullopt));
    EXPECT_NEAR(c.nodes[1].x, 100, 1e-9);
    EXPECT_NEAR(c.nodes[1].y, 20, 1e-9);
    EXPECT_NEAR(c.nodes[2].x, 200, 1e-9);
    EXPECT_NEAR(c.nodes[2].y, 40, 1e-9);
  }
  {
    // After a line the first handle follows the line at a third of the chord.
    Contour c = contour({on(-100, -100, NodeKind::Move), on(0, 0), off(50, 80), off(200, 90), curve(300, 0)}, false);
    ASSERT_TRUE(solve_spiro(c, std::nullopt));
    const double third = 300.0 / 3;
    EXPECT_NEAR(c.nodes[2].x, third / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(c.nodes[2].y, third / std::sqrt(2.0), 1e-9);
  }
}

TEST(SpiroSolver, AllSmoothClosedContourIsOneCyclicRun) {
  Contour c = four_curves(true);
  ASSERT_TRUE(solve_spiro(c, std::nullopt));
  expect_curvature_continuous(c);
  // Moving one point re-shapes every handle.
  Contour moved = c;
  moved.nodes[6].x += 40;
  const auto fp = solve_spiro(moved, std::nullopt);
  ASSERT_TRUE(fp);
  for (std::size_t i = 0; i < c.nodes.size(); ++i)
    if (c.nodes[i].kind == NodeKind::Off) EXPECT_NE(at(moved.nodes[i]), at(c.nodes[i])) << i;
  expect_curvature_continuous(moved);
  // The same points again: the fingerprint holds and a moved handle stays.
  moved.nodes[1].x += 3;
  const Contour kept = moved;
  EXPECT_EQ(solve_spiro(moved, fp), fp);
  EXPECT_EQ(moved, kept);
}

TEST(SpiroSolver, OneCornerMakesARunWithFreeEndsAtTheCorner) {
  Contour c = four_curves(false);
  ASSERT_TRUE(solve_spiro(c, std::nullopt));
  expect_curvature_continuous(c);
  // Natural ends: no curvature at the corner on either side.
  const auto segs = contour_segments(c);
  EXPECT_NEAR(measured_curvature(segs[0].start, segs[0].p1, segs[0].p2, segs[0].p3, 0), 0, 1e-5);
  EXPECT_NEAR(measured_curvature(segs[3].start, segs[3].p1, segs[3].p2, segs[3].p3, 1), 0, 1e-5);
}

TEST(SpiroSolver, CoincidentPointsAndQuadratics) {
  EXPECT_EQ(knot_intervals({{0, 0}, {0, 0}, {9, 0}}, 2), (std::vector<double>{1e-6, 3}));
  Contour quad = contour({on(0, 0, NodeKind::Move), off(50, 80), curve(300, 60)}, false);
  EXPECT_FALSE(solve_spiro(quad, std::nullopt));
}

}  // namespace
}  // namespace quillora
