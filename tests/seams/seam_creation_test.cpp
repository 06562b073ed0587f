// Creating, changing and removing seams.
#include <gtest/gtest.h>

#include "core/model/seam_id.h"
#include "core/seam/seams.h"
#include "seam_fixtures.h"

namespace quillora {
namespace {

using namespace seam_test;

// Builds small layers by hand, runs the creation, change and removal calls on them, and reads back
// nodes, seam records and returned values. A seam lives in two places that share an id: a record
// in layer.seams and a mark on a node. The tests therefore look at both after a call, since one
// can outlive the other. Node and contour indexes shift when contours are joined, so expected
// positions are given for the layer as it stands after the call.
const SeamParams kTangentSeam{Continuity::Tangent, 0.2, 0, true};
const SeamParams kCurvature{Continuity::Curvature, 0.2, 0, true};

// The first node is a Move and the second takes the default Line kind, so both nodes are ends that
// a bridge can be joined to.
Contour open_path(double x0, double y0, double x1, double y1) {
  return contour({on(x0, y0, NodeKind::Move), on(x1, y1)}, false);
}

TEST(SeamCreation, SewingAnOpenContourToItselfClosesIt) {
  Layer layer;
  layer.contours.push_back(contour({on(0, 0, NodeKind::Move), on(100, 0), on(100, 100)}, false));
  // Arguments are contour and node of one end, contour and node of the other, then the id for the
  // new seam. The same contour twice with different ends asks for a closing bridge.
  const auto made = join_with_bridge(layer, 0, 0, 0, 2, 5, kTangentSeam);
  ASSERT_TRUE(std::holds_alternative<BridgeStart>(made));
  // The bridge runs from the old last node back to node 0, so it starts at node 2. Its two handles
  // are appended as nodes 3 and 4, which makes 3 + 2 = 5 nodes.
  EXPECT_EQ(std::get<BridgeStart>(made), (BridgeStart{0, 2}));
  const Contour& c = layer.contours[0];
  EXPECT_TRUE(c.closed);
  ASSERT_EQ(c.nodes.size(), 5u);
  EXPECT_EQ(c.nodes[2].seam(), 5u);
  EXPECT_EQ(c.nodes[3].kind, NodeKind::Off);
  EXPECT_EQ(c.nodes[4].kind, NodeKind::Off);
  // Node 0 was the Move of an open path. Now the bridge's cubic arrives there, so its kind has to
  // be Curve.
  EXPECT_EQ(c.nodes[0].kind, NodeKind::Curve);
  ASSERT_EQ(layer.seams.size(), 1u);
  EXPECT_EQ(layer.seams[0].kind, SeamKind::Bridge);
  EXPECT_TRUE(layer.seams[0].last_solve);

  // Naming one node as both ends leaves nothing to bridge. It is refused for the first and the
  // last node alike, and the copy taken beforehand shows that no handle, mark or record was added.
  for (std::size_t end : {0, 2}) {
    Layer again;
    again.contours.push_back(contour({on(0, 0, NodeKind::Move), on(100, 0), on(100, 100)}, false));
    const Layer before = again;
    const auto refused = join_with_bridge(again, 0, end, 0, end, 5, kTangentSeam);
    EXPECT_EQ(std::get<SeamError>(refused), SeamError::SameEnd);
    EXPECT_EQ(again, before);
  }
}

TEST(SeamCreation, JoiningTwoContoursReversesAndRenumbers) {
  // Contour 0 is a tangent target, contour 1 the second path, contour 2 the
  // first path, contour 3 another tangent target.
  Layer layer;
  layer.contours.push_back(open_path(0, 300, 400, 300));
  // This path runs from 400 to 200, so its last node is the end nearer to the first path. It has
  // to be reversed for the joined outline to run on from 200 to 400.
  layer.contours.push_back(open_path(400, 0, 200, 0));
  layer.contours.push_back(open_path(-100, 0, 0, 0));
  layer.contours.push_back(open_path(0, -300, 400, -300));
  Seam to_first, to_joined, to_last;
  to_first.id = 7;
  to_first.kind = SeamKind::Tangent;
  to_first.target = 0;
  to_joined = to_first;
  to_joined.id = 8;
  to_joined.target = 1;
  to_last = to_first;
  to_last.id = 9;
  to_last.target = 3;
  layer.seams = {to_first, to_joined, to_last};
  // Last node of contour 2 to last node of contour 1.
  const auto made = join_with_bridge(layer, 2, 1, 1, 1, 1, kTangentSeam);
  ASSERT_TRUE(std::holds_alternative<BridgeStart>(made));
  // The joined path takes the lower of the two indexes, 1, although the first path was contour 2.
  // The bridge starts at node 1, the end of that first path at (0, 0).
  EXPECT_EQ(std::get<BridgeStart>(made), (BridgeStart{1, 1}));
  ASSERT_EQ(layer.contours.size(), 3u);
  const Contour& c = layer.contours[1];
  EXPECT_FALSE(c.closed);
  ASSERT_EQ(c.nodes.size(), 6u);
  // Entries 2 and 3 only hold the place of the bridge handles, whose positions depend on the
  // solve, so the loop skips them.
  const double xs[] = {-100, 0, 0, 0, 200, 400};
  for (int i : {0, 1, 4, 5}) EXPECT_EQ(c.nodes[i].x, xs[i]) << i;
  EXPECT_EQ(c.nodes[1].seam(), 1u);
  EXPECT_EQ(c.nodes[4].kind, NodeKind::Curve);
  // Targets are contour indexes and must follow the removal of contour 2. Target 0 lies before the
  // change and stays, 1 is the joined contour itself, and 3 moves down to 2.
  EXPECT_EQ(layer.seams[0].target, 0u);
  EXPECT_EQ(layer.seams[1].target, 1u);
  EXPECT_EQ(layer.seams[2].target, 2u);
}

TEST(SeamCreation, RefusalsLeaveTheLayerUntouched) {
  Layer layer;
  layer.contours.push_back(open_path(0, 0, 100, 0));
  layer.contours.push_back(contour({on(0, 50, NodeKind::Move), off(30, 80), off(60, 80), curve(90, 50)}, false));
  layer.contours.push_back(square(0, 200, 100));
  const Layer before = layer;
  // Three ways to lack an open end give the same error: a closed contour (2), a handle instead of
  // an end node, and a contour index past the list (5).
  EXPECT_EQ(std::get<SeamError>(join_with_bridge(layer, 0, 1, 2, 0, 1, kTangentSeam)), SeamError::OpenEndsNeeded);
  EXPECT_EQ(std::get<SeamError>(join_with_bridge(layer, 0, 1, 1, 1, 1, kTangentSeam)), SeamError::OpenEndsNeeded)
      << "node 1 of contour 1 is a handle";
  EXPECT_EQ(std::get<SeamError>(join_with_bridge(layer, 0, 1, 5, 0, 1, kTangentSeam)), SeamError::OpenEndsNeeded);
  // Here the arguments are contour, node, target contour and id. Node 1 is a handle and node 9
  // does not exist, and both count as not being on-curve.
  EXPECT_EQ(create_tangent_seam(layer, 1, 1, 0, 1, kTangentSeam), SeamError::OnCurveNeeded);
  EXPECT_EQ(create_tangent_seam(layer, 1, 9, 0, 1, kTangentSeam), SeamError::OnCurveNeeded);
  // A target equal to the node's own contour and a target index past the end (3, with three
  // contours) share one error.
  EXPECT_EQ(create_tangent_seam(layer, 1, 0, 1, 1, kTangentSeam), SeamError::SameContour);
  EXPECT_EQ(create_tangent_seam(layer, 1, 0, 3, 1, kTangentSeam), SeamError::SameContour);
  EXPECT_FALSE(convert_contour_to_spiro(layer, 9, 1));
  EXPECT_EQ(layer, before);

  // Conversion needs cubic segments and more than one on-curve node. The first contour has a
  // single handle between its points, the second only one point on the curve.
  Layer odd;
  odd.contours.push_back(contour({on(0, 0, NodeKind::Move), off(50, 80), curve(100, 0)}, false));
  odd.contours.push_back(contour({on(0, 0, NodeKind::Move), off(50, 80)}, false));
  const Layer odd_before = odd;
  EXPECT_FALSE(convert_contour_to_spiro(odd, 0, 1)) << "quadratic";
  EXPECT_FALSE(convert_contour_to_spiro(odd, 1, 1)) << "one on-curve node";
  EXPECT_EQ(odd, odd_before);
}

TEST(SeamCreation, MessagesInBothLanguages) {
  EXPECT_EQ(seam_error_text(SeamError::NoContact).fr, "Bord à bord : les deux contours ne se touchent pas.");
  EXPECT_EQ(seam_error_text(SeamError::JoinFailed).en, "Edge to edge: the two contours could not be joined.");
  EXPECT_EQ(seam_error_message(SeamError::OnCurveNeeded, Lang::En), "Tangent: choose an on-curve node.");
}

TEST(SeamCreation, NewSeamsReplaceTheFormerSeamOfTheirNodes) {
  Layer layer;
  layer.contours.push_back(open_path(0, 0, 200, 0));
  layer.contours.push_back(contour({on(0, 50, NodeKind::Move), off(30, 80), off(60, 80), curve(90, 50)}, false));
  // The call returns an error or nothing, so a false result means success. The next call repeats
  // it on the same node with id 2, and the record of id 1 must go, or two seams would claim one
  // node.
  ASSERT_FALSE(create_tangent_seam(layer, 1, 0, 0, 1, kTangentSeam));
  ASSERT_FALSE(create_tangent_seam(layer, 1, 0, 0, 2, kTangentSeam));
  ASSERT_EQ(layer.seams.size(), 1u);
  EXPECT_EQ(layer.seams[0].id, 2u);
  EXPECT_EQ(layer.contours[1].nodes[0].seam(), 2u);
  // The target is the horizontal line y = 0, so creation has already solved the seam and moved the
  // node down from y = 50.
  EXPECT_EQ(layer.contours[1].nodes[0].y, 0);

  ASSERT_TRUE(convert_contour_to_spiro(layer, 1, 3));
  ASSERT_TRUE(convert_contour_to_spiro(layer, 1, 4));
  ASSERT_TRUE(find_seam_node(layer.contours, 4));
  EXPECT_EQ(find_seam_node(layer.contours, 4)->contour, 1u);
  EXPECT_FALSE(find_seam_node(layer.contours, 3));
  // The former spline seam is gone; the tangent seam lost its node to the
  // new one and goes at its next solve.
  ASSERT_EQ(layer.seams.size(), 2u);
  EXPECT_EQ(layer.seams[0].id, 2u);
  EXPECT_EQ(layer.seams[1].id, 4u);
  // The conversion takes no parameters from the caller, so these are the values it gives a new
  // smooth-spline seam.
  EXPECT_EQ(layer.seams[1].params, (SeamParams{Continuity::Curvature, 0.45, 0.2, true}));
  // The result counts the seams that were solved. Seam 2 no longer has a marked node and is
  // dropped without being counted, which leaves 1 for seam 4.
  EXPECT_EQ(reapply_seams(layer, true), 1u);
  ASSERT_EQ(layer.seams.size(), 1u);
  EXPECT_EQ(layer.seams[0].id, 4u);
}

TEST(SeamCreation, BridgePiecesFollowTheContinuityAndTheHint) {
  // Arcs of radius 200 turning left on both sides, arriving and leaving
  // along the chord: one cubic along the chord has no curvature at its ends.
  const auto layer_of = [] {
    Layer layer;
    layer.contours.push_back(
        contour({on(-100, 26.8, NodeKind::Move), off(-69.6, 9.25), off(-35.1, 0), curve(0, 0)}, false));
    layer.contours.push_back(
        contour({on(300, 0, NodeKind::Move), off(335.1, 0), off(369.6, 9.25), curve(400, 26.8)}, false));
    return layer;
  };
  struct Case {
    SeamParams params;
    // An empty hint lets the solver choose the number of pieces, while a given hint decides it,
    // even where the continuity alone would lead to another number.
    std::optional<std::uint8_t> hint;
    std::uint8_t pieces;
  };
  const Case cases[] = {
      {{Continuity::Angle, 0.2, 0, true}, {}, 1},
      {kTangentSeam, {}, 1},
      {kCurvature, {}, 2},
      {kCurvature, 1, 1},
      {kTangentSeam, 2, 2},
  };
  for (const Case& c : cases) {
    Layer layer = layer_of();
    const auto made = create_bridge_seam(layer, 0, 3, 1, 0, 1, c.params, c.hint);
    ASSERT_TRUE(std::holds_alternative<BridgeSeam>(made));
    EXPECT_EQ(std::get<BridgeSeam>(made).pieces, c.pieces) << int(c.params.continuity);
    EXPECT_EQ(layer.seams[0].parts, c.pieces);
    // Joining brings together 4 + 4 = 8 nodes. One piece adds two handles, giving 10; two pieces
    // add four handles and a middle on-curve node, giving 13.
    EXPECT_EQ(layer.contours[0].nodes.size(), c.pieces == 2 ? 13u : 10u);
    if (c.pieces == 2 && c.params.continuity == Continuity::Curvature && !c.hint)
      EXPECT_TRUE(layer.seams[0].last_solve && layer.seams[0].last_solve->matched);
  }
}

TEST(SeamCreation, UnsewOptionsAndIds) {
  Layer layer;
  layer.contours.push_back(open_path(0, 0, 200, 0));
  layer.contours.push_back(contour({on(0, 50, NodeKind::Move), off(30, 80), off(60, 80), curve(90, 50)}, false));
  ASSERT_FALSE(create_tangent_seam(layer, 1, 3, 0, 3, kTangentSeam));
  // Only the record's parameters change here. Turning live off matters for the two reapply calls
  // below.
  EXPECT_TRUE(set_seam_params(layer, 3, {Continuity::Angle, 0, 0, false}));
  EXPECT_EQ(layer.seams[0].params.live, false);
  EXPECT_FALSE(set_seam_params(layer, 4, kTangentSeam));
  // With true, only live seams are solved, so this one is passed over but kept. With false it is
  // solved as well and counted.
  EXPECT_EQ(reapply_seams(layer, true), 0u);
  EXPECT_EQ(reapply_seams(layer, false), 1u);
  const auto guide = seam_guide_geometry(layer, layer.seams[0]);
  ASSERT_TRUE(std::holds_alternative<SeamGuideTangent>(guide));
  EXPECT_EQ(std::get<SeamGuideTangent>(guide).position, (Point{90, 0}));

  Glyph glyph;
  glyph.layers["m01"] = layer;
  glyph.layers["m02"].contours.push_back(layer.contours[1]);
  glyph.layers["m02"].contours[0].nodes[0].set_seam(11);  // a mark whose record is gone
  // The new id must exceed marks as well as records, across the layers of the glyph. The highest
  // record is 3, but the stray mark is 11, so the answer is 12; reusing 11 would tie a new seam to
  // that node.
  EXPECT_EQ(next_seam_id(glyph), 12u);

  const std::vector<Contour> outline = layer.contours;
  EXPECT_TRUE(remove_seam(layer, 3));
  EXPECT_TRUE(layer.seams.empty());
  EXPECT_FALSE(find_seam_node(layer.contours, 3));
  // A mark without a record: removal reports false because there was no record to erase, yet still
  // clears the mark.
  layer.contours[0].nodes[1].set_seam(6);
  EXPECT_FALSE(remove_seam(layer, 6));
  EXPECT_FALSE(layer.contours[0].nodes[1].seam());
  // Only positions are compared, since the marks are meant to differ. Removing a seam keeps the
  // shape that its last solve produced.
  for (std::size_t i = 0; i < outline.size(); ++i)
    for (std::size_t j = 0; j < outline[i].nodes.size(); ++j)
      EXPECT_EQ(at(layer.contours[i].nodes[j]), at(outline[i].nodes[j]));
}

}  // namespace
}  // namespace quillora
