// Solving one seam: the seams that are dropped, and the tangent solve.
#include <gtest/gtest.h>

#include <functional>

#include "core/seam/seams.h"
#include "seam_fixtures.h"

namespace quillora {
namespace {

using namespace seam_test;

// Sets up layers whose seams have not been solved yet, calls apply_seams on one id and checks what
// moved. The call finds the seam's record and its marked node by that id, then either solves it
// and returns true, or returns false. A seam that can't be solved loses both record and mark,
// while the points stay where they are. Several tests solve twice, because a second solve of a
// settled seam must not drift.
Seam seam_of(std::uint32_t id, SeamKind kind, Continuity continuity, std::optional<std::uint64_t> target = {}) {
  Seam s;
  s.id = id;
  s.kind = kind;
  s.params = {continuity, 0, 0, true};
  s.target = target;
  return s;
}

// A horizontal line target (contour 0) and an open contour whose first node
// (node 0) anchors tangent seam 1 aimed at the target.
Layer tangent_layer(Continuity continuity, std::optional<std::uint64_t> target = 0) {
  Layer layer;
  layer.contours.push_back(contour({on(0, 0, NodeKind::Move), on(200, 0)}, false));
  layer.contours.push_back(contour({on(50, 30, NodeKind::Move), off(80, 40), off(110, 40), curve(140, 30)}, false));
  // Mark and record are set by hand with the same id instead of through create_tangent_seam, so
  // the node still sits at (50, 30), off the target, when a test begins.
  layer.contours[1].nodes[0].set_seam(1);
  layer.seams.push_back(seam_of(1, SeamKind::Tangent, continuity, target));
  return layer;
}

TEST(SeamSolver, SeamsThatCanNoLongerBeSolvedAreDropped) {
  struct Case {
    const char* what;
    std::function<void(Layer&)> spoil;
  };
  // Each entry breaks one thing the seam relies on: its mark, its target, or the handles that its
  // kind needs. Changing the kind in the last two lets one base layer serve for bridges and smooth
  // splines too.
  const Case cases[] = {
      {"anchoring node deleted", [](Layer& l) { l.contours[1].nodes[0].set_seam(std::nullopt); }},
      {"no contours left", [](Layer& l) { l.contours.clear(); }},
      {"target is its own contour", [](Layer& l) { l.seams[0].target = 1; }},
      {"target past the end", [](Layer& l) { l.seams[0].target = 2; }},
      {"no target", [](Layer& l) { l.seams[0].target.reset(); }},
      {"empty target contour", [](Layer& l) { l.contours[0].nodes.clear(); }},
      {"bridge without handles", [](Layer& l) {
         // A bridge needs two handles after its marked node. Making node 1 a Line node takes the
         // first of them away.
         l.seams[0].kind = SeamKind::Bridge;
         l.contours[1].nodes[1].kind = NodeKind::Line;
       }},
      {"smooth-spline contour with a quadratic", [](Layer& l) {
         l.seams[0].kind = SeamKind::Spiro;
         // Without node 1 a single handle is left between the end points, which makes the segment
         // quadratic.
         l.contours[1].nodes.erase(l.contours[1].nodes.begin() + 1);
       }},
  };
  for (const Case& c : cases) {
    Layer layer = tangent_layer(Continuity::Tangent);
    c.spoil(layer);
    // Copied after the spoiling, so the comparison below covers only what apply_seams does. It
    // compares points rather than whole nodes, because the mark is expected to vanish.
    const std::vector<Contour> before = layer.contours;
    EXPECT_FALSE(apply_seams(layer, 1, false)) << c.what;
    EXPECT_TRUE(layer.seams.empty()) << c.what;
    EXPECT_FALSE(find_seam_node(layer.contours, 1)) << c.what;
    for (std::size_t i = 0; i < before.size(); ++i)
      for (std::size_t j = 0; j < before[i].nodes.size(); ++j)
        EXPECT_EQ(at(layer.contours[i].nodes[j]), at(before[i].nodes[j])) << c.what;
  }
  Layer layer = tangent_layer(Continuity::Tangent);
  // An unknown id also gives false, but nothing is dropped: seam 1 keeps its record and its mark.
  EXPECT_FALSE(apply_seams(layer, 9, false));
  EXPECT_EQ(layer, tangent_layer(Continuity::Tangent));
}

TEST(SeamSolver, TangentNodeAtAnOpenEndMovesOntoTheTargetWithItsOneHandle) {
  Layer layer = tangent_layer(Continuity::Tangent);
  ASSERT_TRUE(apply_seams(layer, 1, false));
  const auto& n = layer.contours[1].nodes;
  EXPECT_EQ(at(n[0]), (Point{50, 0}));
  // The handle moved with the node (to (80, 10)) and turned onto the tangent
  // with its length kept.
  EXPECT_NEAR(n[1].x, 50 + std::hypot(30, 10), 1e-9);
  EXPECT_NEAR(n[1].y, 0, 1e-12);
  // An end node has one handle and so nothing to be smooth with. The tangent solve also stores no
  // last_solve, unlike a bridge.
  EXPECT_FALSE(n[0].smooth);
  EXPECT_FALSE(layer.seams[0].last_solve);
  // On a straight target the second solve must reproduce the layer exactly, not just closely.
  const Layer once = layer;
  ASSERT_TRUE(apply_seams(layer, 1, false));
  EXPECT_EQ(layer, once);

  // With Angle the handle is carried along by the node's shift of (0, -30), from (80, 40) to (80,
  // 10), but is not turned onto the tangent.
  Layer corner = tangent_layer(Continuity::Angle);
  ASSERT_TRUE(apply_seams(corner, 1, false));
  EXPECT_EQ(at(corner.contours[1].nodes[1]), (Point{80, 10}));
}

TEST(SeamSolver, TangentNodeWhoseHandlesCoincideMovesWithoutAligning) {
  Layer layer;
  layer.contours.push_back(contour({on(0, 0, NodeKind::Move), on(200, 0)}, false));
  layer.contours.push_back(
      contour({off(60, 60), on(60, 60, NodeKind::Curve), off(60, 60), off(100, 90), curve(150, 90), off(40, 80)}, true));
  // Both handles of this node lie on the node itself, so they have no direction to turn. The solve
  // must cope with the zero length and just shift the three points by (0, -60).
  layer.contours[1].nodes[1].set_seam(1);
  layer.seams.push_back(seam_of(1, SeamKind::Tangent, Continuity::Curvature, 0));
  ASSERT_TRUE(apply_seams(layer, 1, false));
  const auto& n = layer.contours[1].nodes;
  for (int i : {0, 1, 2}) EXPECT_EQ(at(n[i]), (Point{60, 0}));
  EXPECT_FALSE(n[1].smooth);
}

TEST(SeamSolver, TangentOnACurveIsStableAndTheCurvatureLengthStepsByAtMostFour) {
  // The target's top at (0, 150) turns right; the held node starts above it.
  const Contour target = contour({on(-400, 0, NodeKind::Move), off(-133, 200), off(133, 200), curve(400, 0)}, false);
  const auto held = [&](Continuity continuity, Node far) {
    Layer layer;
    layer.contours.push_back(target);
    layer.contours.push_back(contour({on(0, 200, NodeKind::Move), off(5, 200), far, curve(200, 0)}, false));
    // When the far node is on-curve it already ends the segment. Dropping the node after it leaves
    // a single handle, which gives a quadratic neighbour.
    if (far.kind != NodeKind::Off) layer.contours[1].nodes.pop_back();
    layer.contours[1].nodes[0].set_seam(1);
    layer.seams.push_back(seam_of(1, SeamKind::Tangent, continuity, 0));
    return layer;
  };
  const auto handle_length = [](const Layer& l) {
    return dist(at(l.contours[1].nodes[0]), at(l.contours[1].nodes[1]));
  };
  {
    Layer layer = held(Continuity::Tangent, off(100, 100));
    ASSERT_TRUE(apply_seams(layer, 1, false));
    EXPECT_NEAR(layer.contours[1].nodes[0].x, 0, 1e-5);
    EXPECT_NEAR(layer.contours[1].nodes[0].y, 150, 1e-5);
    // On a curved target the contact point is found numerically, so repeated solves are held to a
    // small tolerance instead of exact equality.
    const Layer once = layer;
    ASSERT_TRUE(apply_seams(layer, 1, false));
    for (int i : {0, 1})
      EXPECT_NEAR(dist(at(layer.contours[1].nodes[i]), at(once.contours[1].nodes[i])), 0, 1e-5);
  }
  {
    // The matching length is about 133; from 5 it grows by four at a time.
    Layer layer = held(Continuity::Curvature, off(100, 100));
    std::vector<double> lengths;
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(apply_seams(layer, 1, false));
      lengths.push_back(handle_length(layer));
    }
    // The length can at most quadruple in one solve: 5 becomes 20, then 80. The third step could
    // reach 320 but stops short of it, so that length comes from the curvature and not from the
    // limit, and the fourth solve keeps it.
    EXPECT_NEAR(lengths[0], 20, 1e-4);
    EXPECT_NEAR(lengths[1], 80, 1e-3);
    EXPECT_GT(lengths[2], 100);
    EXPECT_LT(lengths[2], 320);
    EXPECT_NEAR(lengths[3], lengths[2], 1e-4);
    // The segment now starts with the target's curvature.
    const auto& n = layer.contours[1].nodes;
    const Segment s = contour_segments(layer.contours[0])[0];
    // The top of the symmetric target is at t = 0.5, with a curvature of about -0.00188. The
    // second handle lies 50 below the tangent there, so a first handle of length L gives 2 * 50 /
    // (3 * L * L), which equals that size at L of about 133.
    const double k = segment_curvature_at(s, 0.5);
    EXPECT_NEAR(measured_curvature(at(n[0]), at(n[1]), at(n[2]), at(n[3]), 0), k, 2e-5);
  }
  {
    // A quadratic neighbour keeps its handle length and only turns.
    Layer layer = held(Continuity::Curvature, curve(200, 0));
    ASSERT_TRUE(apply_seams(layer, 1, false));
    // A quadratic has one handle shared by both ends, so its length is left at 5 even though
    // Curvature is asked for.
    EXPECT_NEAR(handle_length(layer), 5, 1e-4);
    EXPECT_NEAR(layer.contours[1].nodes[1].y, 150, 1e-4);
  }
}

}  // namespace
}  // namespace quillora
