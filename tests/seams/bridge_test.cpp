// The bridge solver and the two-piece fit.
#include <gtest/gtest.h>

#include "core/seam/bridge.h"
#include "core/seam/seams.h"
#include "seam_fixtures.h"

namespace quillora {
namespace {

using namespace seam_test;

// An open contour that is only a bridge: S (node 0), two handles, E (node 3).
Layer lone_bridge(const SeamParams& params, std::uint8_t parts = 1) {
  Layer layer;
  Contour c = contour({on(0, 0, NodeKind::Move, true), off(10, 40), off(250, -30), curve(300, 0, true)}, false);
  if (parts == 2) c.nodes.insert(c.nodes.begin() + 3, {curve(150, 80), off(160, 80), off(200, 60)});
  c.nodes[0].set_seam(1);
  layer.contours.push_back(c);
  Seam s;
  s.id = 1;
  s.params = params;
  s.parts = parts;
  layer.seams.push_back(s);
  return layer;
}

// A curved path arriving at S = (0, 0), a bridge to E = (300, 40), and a
// curved path leaving E.
Layer curved_neighbours(const SeamParams& params, Node out_handle) {
  Layer layer;
  Contour c = contour({on(-200, -60, NodeKind::Move), off(-120, -20), off(-50, -5), curve(0, 0), off(100, 10),
                       off(200, 30), curve(300, 40), out_handle, off(450, 140), curve(500, 220)},
                      false);
  c.nodes[3].set_seam(1);
  layer.contours.push_back(c);
  Seam s;
  s.id = 1;
  s.params = params;
  layer.seams.push_back(s);
  return layer;
}

TEST(BridgeSolver, HandleLengthsWithoutNeighboursFollowTheTension) {
  struct Case {
    double tension;
    double length;  // of both handles, as a share of the chord
  };
  const Case cases[] = {{0, 1 / 1.8}, {1, 1 / 4.5}, {-3, 1 / 1.8}, {7, 1 / 4.5}, {0.5, 1 / 3.15}};
  for (const Case& c : cases) {
    Layer layer = lone_bridge({Continuity::Tangent, c.tension, 0, true});
    ASSERT_TRUE(apply_seams(layer, 1, false));
    const auto& n = layer.contours[0].nodes;
    EXPECT_NEAR(n[1].x, 300 * c.length, 1e-9) << c.tension;
    EXPECT_NEAR(n[1].y, 0, 1e-9);
    EXPECT_NEAR(n[2].x, 300 - 300 * c.length, 1e-9) << c.tension;
    EXPECT_FALSE(n[0].smooth);
    EXPECT_FALSE(n[3].smooth);
    ASSERT_TRUE(layer.seams[0].last_solve);
    EXPECT_TRUE(layer.seams[0].last_solve->matched);
  }
}

TEST(BridgeSolver, AngleContinuityLaysTheBridgeOnItsChord) {
  Layer one = lone_bridge({Continuity::Angle, 0.3, 0, true});
  ASSERT_TRUE(apply_seams(one, 1, false));
  EXPECT_EQ(at(one.contours[0].nodes[1]), (Point{100, 0}));
  EXPECT_EQ(at(one.contours[0].nodes[2]), (Point{200, 0}));
  Layer two = lone_bridge({Continuity::Angle, 0.3, 0, true}, 2);
  ASSERT_TRUE(apply_seams(two, 1, false));
  const double xs[] = {0, 50, 100, 150, 200, 250, 300};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(two.contours[0].nodes[i].x, xs[i], 1e-9) << i;
    EXPECT_EQ(two.contours[0].nodes[i].y, 0) << i;
  }
  EXPECT_FALSE(two.contours[0].nodes[0].smooth);
  EXPECT_FALSE(two.contours[0].nodes[6].smooth);
}

TEST(BridgeSolver, UnchangedBridgeIsLeftAloneUntilForced) {
  for (std::uint8_t parts : {1, 2}) {
    Layer layer = curved_neighbours({Continuity::Curvature, 0.2, 0, true}, off(380, 60));
    if (parts == 2) {
      auto& n = layer.contours[0].nodes;
      n.insert(n.begin() + 6, {curve(150, 20), off(160, 20), off(200, 30)});
      layer.seams[0].parts = 2;
    }
    ASSERT_TRUE(apply_seams(layer, 1, false));
    const Layer solved = layer;
    // Handles are not inputs: moving one is kept by the next solve.
    layer.contours[0].nodes[4].x += 17;
    Layer moved = layer;
    ASSERT_TRUE(apply_seams(layer, 1, false));
    EXPECT_EQ(layer, moved);
    // Forced, a one-piece bridge comes back to the same outline; two pieces
    // start their fit from the bridge as it stands.
    ASSERT_TRUE(apply_seams(layer, 1, true));
    if (parts == 1)
      for (std::size_t i = 0; i < layer.contours[0].nodes.size(); ++i)
        EXPECT_NEAR(dist(at(layer.contours[0].nodes[i]), at(solved.contours[0].nodes[i])), 0, 1e-9) << i;
    else
      EXPECT_NE(layer.contours, moved.contours);
    // A moved end is a new input.
    layer.contours[0].nodes.back().y += 1;
    layer.contours[0].nodes[parts == 1 ? 6 : 9].x += 5;
    ASSERT_TRUE(apply_seams(layer, 1, false));
    EXPECT_NE(layer.seams[0].last_solve, solved.seams[0].last_solve);
  }
}

TEST(BridgeSolver, EndDraggedOntoTheStartIsLeftAsItIs) {
  Layer layer = lone_bridge({Continuity::Tangent, 0, 0, true});
  layer.contours[0].nodes[3].x = 0;
  const Layer before = layer;
  ASSERT_TRUE(apply_seams(layer, 1, false));
  EXPECT_EQ(layer.contours, before.contours);
  EXPECT_EQ(layer.seams[0].last_solve, (SeamSolve{0, true}));
}

TEST(BridgeSolver, MatchedCurvatureBridgeContinuesTheCurvatureOfBothSides) {
  // Arcs of one circle of radius 200 on both sides of a bridge that spans a
  // sixth of it; the bridge starts straight.
  Layer layer;
  Contour arcs = contour({on(200, 0, NodeKind::Move), off(200, 71.45), off(161.88, 137.48), curve(100, 173.205),
                          off(50, 173.205), off(-50, 173.205), curve(-100, 173.205), off(-161.88, 137.48),
                          off(-200, 71.45), curve(-200, 0)},
                         false);
  arcs.nodes[3].set_seam(1);
  layer.contours.push_back(arcs);
  Seam seam;
  seam.id = 1;
  seam.params = {Continuity::Curvature, 0.2, 0, true};
  layer.seams.push_back(seam);
  ASSERT_TRUE(apply_seams(layer, 1, false));
  ASSERT_TRUE(layer.seams[0].last_solve);
  ASSERT_TRUE(layer.seams[0].last_solve->matched);
  const auto segs = contour_segments(layer.contours[0]);
  ASSERT_EQ(segs.size(), 3u);
  const double k0 = segment_curvature_at(segs[0], 1), k1 = segment_curvature_at(segs[2], 0);
  const auto& n = layer.contours[0].nodes;
  const double f = dist(at(n[3]), at(n[6]));
  EXPECT_NEAR(measured_curvature(at(n[3]), at(n[4]), at(n[5]), at(n[6]), 0), k0, 0.002 / f);
  EXPECT_NEAR(measured_curvature(at(n[3]), at(n[4]), at(n[5]), at(n[6]), 1), k1, 0.002 / f);
  EXPECT_TRUE(n[3].smooth);
  EXPECT_TRUE(n[6].smooth);
}

TEST(BridgeSolver, TwoPieceFitMatchesBothEndsAndTheMiddle) {
  // An S-shaped join that one cubic cannot match.
  BridgeProblem pr{{0, 0}, {300, 0}, {1, 0}, {1, 0}, 0.005, 0.005};
  ASSERT_FALSE(fit_bridge_curvature(pr, 100, 100) && curvature_within_bound(pr, 100, 100));
  const auto fit = fit_two_piece_bridge(pr, {{150, 0}, {1, 0.2}, 60, 60, 60, 60});
  ASSERT_TRUE(fit);
  const double f = 300;
  for (double l : {fit->l1, fit->l2, fit->l3, fit->l4}) {
    EXPECT_GT(l, 0.01 * f);
    EXPECT_LT(l, 1.5 * f);
  }
  const Point m = fit->middle, u = fit->direction;
  const Point a1{pr.p0.x + fit->l1, 0}, a2{m.x - fit->l2 * u.x, m.y - fit->l2 * u.y};
  const Point b1{m.x + fit->l3 * u.x, m.y + fit->l3 * u.y}, b2{pr.p3.x - fit->l4, 0};
  EXPECT_NEAR(measured_curvature(pr.p0, a1, a2, m, 0), pr.k0, 0.002 / f);
  EXPECT_NEAR(measured_curvature(m, b1, b2, pr.p3, 1), pr.k1, 0.002 / f);
  EXPECT_NEAR(measured_curvature(pr.p0, a1, a2, m, 1), measured_curvature(m, b1, b2, pr.p3, 0), 0.002 / f);
}

TEST(BridgeSolver, TwoPieceFitRefusesHandlesOutsideTheLengthBounds) {
  // Straight through: the fit converges at once, but from handles that are
  // already too long or too short, which the final check refuses.
  BridgeProblem pr{{0, 0}, {300, 0}, {1, 0}, {1, 0}, 0, 0};
  EXPECT_TRUE(fit_two_piece_bridge(pr, {{150, 0}, {1, 0}, 50, 50, 50, 50}));
  EXPECT_FALSE(fit_two_piece_bridge(pr, {{150, 0}, {1, 0}, 460, 50, 50, 50}));
  EXPECT_FALSE(fit_two_piece_bridge(pr, {{150, 0}, {1, 0}, 50, 50, 2.5, 50}));
}

TEST(BridgeSolver, CoincidentMiddleHandlesAreNotAStartingPoint) {
  // With the middle handles on one point the current bridge is not offered,
  // so wherever that point lies the fit starts from the split guess alone.
  const auto solved = [](Point middle) {
    Layer layer = curved_neighbours({Continuity::Curvature, 0.2, 0, true}, off(380, 60));
    auto& n = layer.contours[0].nodes;
    n.insert(n.begin() + 6, {curve(middle.x, middle.y), off(middle.x, middle.y), off(200, 30)});
    n[5] = off(middle.x, middle.y);
    layer.seams[0].parts = 2;
    apply_seams(layer, 1, false);
    return layer.contours;
  };
  EXPECT_EQ(solved({150, 20}), solved({40, -70}));
}

}  // namespace
}  // namespace quillora
