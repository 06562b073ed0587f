// Edge to edge: two closed contours joined, their junctions rounded into
// bridge seams.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/seam/seams.h"
#include "seam_fixtures.h"

namespace quillora {
namespace {

using namespace seam_test;

// Shared by all the tests below: tangent continuity, tension 0.2, and the last flag set so that
// the seams are live.
const SeamParams kTangent{Continuity::Tangent, 0.2, 0, true};

// The squares overlap in one corner region, so their outlines cross at exactly two points, (100,
// 50) and (50, 100). The tests below count on those two junctions.
Layer two_squares() {
  Layer layer;
  layer.contours.push_back(square(0, 0, 100));
  layer.contours.push_back(square(50, 50, 100));
  return layer;
}

TEST(EdgeSeam, OverlappingSquaresGetOneSmoothBridgePerJunction) {
  Layer layer = two_squares();
  const auto made = create_edge_seam(layer, 0, 1, 20, 4, kTangent);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint32_t>>(made));
  // New ids count up from the first free id passed in, one per junction: 4 gives 4 and 5.
  EXPECT_EQ(std::get<std::vector<std::uint32_t>>(made), (std::vector<std::uint32_t>{4, 5}));
  ASSERT_EQ(layer.contours.size(), 1u);
  ASSERT_EQ(layer.seams.size(), 2u);
  const Contour& c = layer.contours[0];
  for (std::uint32_t id : {4u, 5u}) {
    const auto node = find_seam_node(layer.contours, id);
    ASSERT_TRUE(node);
    const auto segs = contour_segments(c);
    // The bridge leaves its start node and arrives at its end node without a kink.
    for (const Segment& s : segs) {
      // The seam is marked on the node where the bridge starts, so the bridge is the segment whose
      // start index is that node.
      if (s.start_index != node->node) continue;
      const Segment* before = nullptr;
      const Segment* after = nullptr;
      for (const Segment& t : segs) {
        // Neighbours are matched by shared node index, not by position in the list, so a bridge
        // next to the contour's closing point still finds both.
        if (t.end_index == s.start_index) before = &t;
        if (t.start_index == s.end_index) after = &t;
      }
      ASSERT_TRUE(before && after);
      const Point a = segment_tangent_at(*before, 1), b = segment_tangent_at(s, 0);
      const Point d = segment_tangent_at(s, 1), e = segment_tangent_at(*after, 0);
      // The dot product of two unit tangents is the cosine of the angle between them, so 1 means
      // the same direction; a handle pointing backwards would give -1.
      EXPECT_NEAR(a.x * b.x + a.y * b.y, 1, 1e-9);
      EXPECT_NEAR(d.x * e.x + d.y * e.y, 1, 1e-9);
      EXPECT_TRUE(c.nodes[s.start_index].smooth);
      EXPECT_TRUE(c.nodes[s.end_index].smooth);
    }
  }
}

TEST(EdgeSeam, ContoursThatDoNotMeetAtACornerAreRefusedUnchanged) {
  struct Case {
    const char* what;
    Contour b;
  };
  // One square spans 20 to 50 inside the 0 to 100 square, the other starts at 300, so neither
  // outline crosses the first.
  const Case cases[] = {{"inside", square(20, 20, 30)}, {"apart", square(300, 0, 50)}};
  for (const Case& c : cases) {
    Layer layer;
    layer.contours.push_back(square(0, 0, 100));
    layer.contours.push_back(c.b);
    const Layer before = layer;
    const auto made = create_edge_seam(layer, 0, 1, 20, 1, kTangent);
    ASSERT_TRUE(std::holds_alternative<SeamError>(made)) << c.what;
    EXPECT_EQ(std::get<SeamError>(made), SeamError::NoContact) << c.what;
    EXPECT_EQ(layer, before) << c.what;
  }
  Layer layer = two_squares();
  layer.contours.push_back(contour({on(0, 0, NodeKind::Move), on(9, 9)}, false));
  // These calls share one layer and rely on each refusal leaving the indices alone. std::get
  // throws if a call succeeds instead, which fails the test.
  EXPECT_EQ(std::get<SeamError>(create_edge_seam(layer, 0, 0, 20, 1, kTangent)), SeamError::SameContour);
  EXPECT_EQ(std::get<SeamError>(create_edge_seam(layer, 0, 2, 20, 1, kTangent)), SeamError::ClosedContoursNeeded);
  // An index past the end gets the same error as the open contour at index 2.
  EXPECT_EQ(std::get<SeamError>(create_edge_seam(layer, 0, 7, 20, 1, kTangent)), SeamError::ClosedContoursNeeded);
}

TEST(EdgeSeam, FailedUnionIsReportedAsSuchAndChangesNothing) {
  Layer layer = two_squares();
  layer.contours[1].nodes[2].x = std::numeric_limits<double>::quiet_NaN();
  const auto made = create_edge_seam(layer, 0, 1, 20, 1, kTangent);
  ASSERT_TRUE(std::holds_alternative<SeamError>(made));
  EXPECT_EQ(std::get<SeamError>(made), SeamError::JoinFailed);
  // NaN never equals itself, so comparing whole layers would fail even when nothing changed; the
  // count and the NaN are checked instead.
  EXPECT_EQ(layer.contours.size(), 2u);
  EXPECT_TRUE(std::isnan(layer.contours[1].nodes[2].x));
}

TEST(EdgeSeam, RadiusZeroOnlyUnitesAndTinySidesStaySharp) {
  Layer plain = two_squares();
  const auto made = create_edge_seam(plain, 0, 1, 0, 1, kTangent);
  EXPECT_TRUE(std::get<std::vector<std::uint32_t>>(made).empty());
  ASSERT_EQ(plain.contours.size(), 1u);
  // Three remaining corners from each square plus the two crossings: 3 + 3 + 2 = 8.
  EXPECT_EQ(plain.contours[0].nodes.size(), 8u);
  EXPECT_TRUE(plain.seams.empty());

  // The union is cleaned to whole units with nodes at least 1.5 apart, so
  // a cut below half a unit comes from the radius here: every junction stays sharp.
  Layer sharp = two_squares();
  const auto none = create_edge_seam(sharp, 0, 1, 0.4, 1, kTangent);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint32_t>>(none));
  EXPECT_TRUE(std::get<std::vector<std::uint32_t>>(none).empty());
  EXPECT_EQ(sharp.contours, plain.contours);
}

TEST(EdgeSeam, TangentTargetsFollowTheContours) {
  // 0: a line target, 1 and 2 the squares, 3: a line target after them,
  // 4: a path whose two ends are held on contour 3 and on square 2.
  Layer layer;
  layer.contours.push_back(contour({on(-50, -50, NodeKind::Move), on(-50, 300)}, false));
  layer.contours.push_back(square(0, 0, 100));
  layer.contours.push_back(square(50, 50, 100));
  layer.contours.push_back(contour({on(300, -50, NodeKind::Move), on(300, 300)}, false));
  layer.contours.push_back(contour({on(250, 0, NodeKind::Move), off(240, 30), off(200, 100), curve(170, 120)}, false));
  // The result holds an error if there is one, so false means the seam was made. Seam 1 holds node
  // 0 on contour 3.
  ASSERT_FALSE(create_tangent_seam(layer, 4, 0, 3, 1, kTangent));
  ASSERT_FALSE(create_tangent_seam(layer, 4, 3, 2, 2, kTangent));
  // Ids start at 10 to stay clear of seams 1 and 2.
  const auto made = create_edge_seam(layer, 1, 2, 10, 10, kTangent);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint32_t>>(made));
  ASSERT_EQ(layer.contours.size(), 4u);
  // Contours 1 and 2 are removed and the union goes to the end, so 3 becomes 3 - 2 = 1 and the
  // union is the last of four, index 3.
  EXPECT_EQ(find_seam(layer, 1)->target, 1u) << "the target after the squares moves down by two";
  EXPECT_EQ(find_seam(layer, 2)->target, 3u) << "a seam held on a square follows the union";
}

}  // namespace
}  // namespace quillora
