// Node correspondence of contour pairs, compatible layer pairs and the
// collapsing counterparts of unmatched contours.
#include <gtest/gtest.h>

#include <cmath>

#include "crossing_fixtures.h"
#include "core/interpolation/compatibility.h"
#include "core/interpolation/compatible_pair.h"
#include "core/interpolation/contour_match.h"
#include "core/model/outline.h"
#include "core/outline/handles.h"
#include "core/outline/path.h"

namespace quillora {
namespace {

using test::box_contour;
using test::ellipse_contour;
using test::layer_of;

// Exercises node matching from a single contour up to whole layers. Fixture boxes and ellipses go
// through match_contour_pair, layers through make_compatible_pair, and contours without a partner
// through collapsed_counterpart or collapse_point. The helpers reduce a contour to what the checks
// compare: its sequence of node kinds, its number of on-curve nodes, and whether it has shrunk to
// a point. The tests share nothing but constants and these helpers, so they can run in any order.
std::vector<NodeKind> kinds_of(const Contour& c) {
  std::vector<NodeKind> kinds;
  for (const Node& n : c.nodes) kinds.push_back(n.kind);
  return kinds;
}

std::size_t on_curve(const Contour& c) {
  std::size_t n = 0;
  for (const Node& node : c.nodes) n += is_on_curve(node.kind);
  return n;
}

// The comparison is exact, so nodes that nearly coincide do not count as collapsed. nodes[0] is
// read only inside the loop, which makes an empty contour return true instead of reading out of
// range.
bool all_on_one_point(const Contour& c) {
  for (const Node& n : c.nodes)
    if (n.x != c.nodes[0].x || n.y != c.nodes[0].y) return false;
  return true;
}

// Passed for both sides of each match, so neither contour is placed differently from the other. It
// equals the bounds of the 600 by 700 box below and encloses the ellipse, which spans 50 to 550
// and 50 to 650.
const Rect kRect{0, 0, 600, 700};

TEST(ContourMatch, IdenticalContoursComeBackUnchanged) {
  const Contour o = ellipse_contour(300, 350, 250, 300);
  const auto matched = match_contour_pair(o, o, kRect, kRect);
  ASSERT_TRUE(matched);
  // Exact equality on both sides: matching a contour with itself may neither add a node nor move
  // one by rounding.
  EXPECT_EQ(matched->first, o);
  EXPECT_EQ(matched->second, o);
}

TEST(ContourMatch, ALineStaysStraightOnlyWhenBothSidesAreStraight) {
  const Contour a = box_contour(0, 0, 600, 700);
  // The same box whose bottom side bows down.
  std::vector<EditPoint> points = contour_points(a);
  // The side from (0, 0) to (600, 0) becomes a cubic once its two ends carry handles. With both
  // handles at -80 it dips to -60 at its middle, while the other three sides stay lines.
  points[0].out_handle = Point{200, -80};
  points[1].in_handle = Point{400, -80};
  const Contour b = contour_from_points(points, true);
  const auto matched = match_contour_pair(a, b, kRect, kRect);
  ASSERT_TRUE(matched);
  EXPECT_EQ(kinds_of(matched->first), kinds_of(matched->second));
  // Four on-curve nodes mean that no side was cut. The two off-curve nodes counted next belong to
  // A's bottom side, which had to become a curve to face B's; a conversion of all four sides would
  // give eight.
  EXPECT_EQ(on_curve(matched->first), 4u);
  const auto offs = std::count_if(matched->first.nodes.begin(), matched->first.nodes.end(),
                                  [](const Node& n) { return n.kind == NodeKind::Off; });
  EXPECT_EQ(offs, 2);
}

TEST(ContourMatch, RefusesOpenAndSingleNodeContours) {
  const Contour closed = box_contour(0, 0, 100, 100);
  Contour open = closed;
  open.closed = false;
  Contour single;
  single.closed = true;
  single.nodes = {{10, 10}};
  // Each bad contour is tried on either side, because a check of the first argument alone would
  // pass half of these calls.
  for (const Contour& bad : {open, single}) {
    EXPECT_FALSE(match_contour_pair(bad, closed, kRect, kRect));
    EXPECT_FALSE(match_contour_pair(closed, bad, kRect, kRect));
  }
}

TEST(ContourMatch, ExtraNodesOfTheOtherSideAreSkippedAndCutInto) {
  // A three-node curved contour against a copy cut at four more points: the
  // three shared nodes match, and A's runs are cut at B's extra nodes.
  std::vector<EditPoint> points;
  // Nodes sit 120 degrees apart on a circle of radius 250, with handles along the tangent. Here d
  // is about 0.754, so each handle is about 188.5 long: for i = 0 the node is (550, 350), its in
  // handle (550, 161.5) and its out handle (550, 538.5).
  for (int i = 0; i < 3; ++i) {
    const double t = i * 2 * M_PI / 3, d = 2 * M_PI / 3 * 0.36;
    EditPoint e;
    e.node.x = 300 + 250 * std::cos(t);
    e.node.y = 350 + 250 * std::sin(t);
    e.node.smooth = true;
    e.in_handle = Point{300 + 250 * (std::cos(t) + d * std::sin(t)), 350 + 250 * (std::sin(t) - d * std::cos(t))};
    e.out_handle = Point{300 + 250 * (std::cos(t) - d * std::sin(t)), 350 + 250 * (std::sin(t) + d * std::cos(t))};
    points.push_back(e);
  }
  const Contour a = contour_from_points(points, true);
  Contour b = a;
  // Cut segments 2, 1 and 0 (from the last, so indices stay valid).
  split_segment(b, 2, 0.5);
  split_segment(b, 1, 0.3);
  // Index 1 is cut a second time, so 0.6 is a fraction of the piece now at that index, not of the
  // original segment.
  split_segment(b, 1, 0.6);
  split_segment(b, 0, 0.5);
  // Three nodes plus four cuts. Stopping here keeps a fixture that was cut wrongly from being
  // mistaken for a matching error.
  ASSERT_EQ(on_curve(b), 7u);
  const auto matched = match_contour_pair(a, b, kRect, kRect);
  ASSERT_TRUE(matched);
  EXPECT_EQ(on_curve(matched->first), 7u);
  EXPECT_EQ(on_curve(matched->second), 7u);
  EXPECT_EQ(kinds_of(matched->first), kinds_of(matched->second));
  // B keeps its drawing: the same nodes where it had them.
  EXPECT_NEAR(std::abs(contour_area(matched->second)), std::abs(contour_area(b)), 1e-6 * std::abs(contour_area(b)));
}

TEST(CompatiblePair, OuterPairsWithOuterAndCounterWithCounter) {
  const Layer a = test::o_layer(300, 250, 300, 80, 600);
  // B's counter has radii 240 by 300, nearer to A's outer ellipse of 250 by 300 than B's own outer
  // of 280 by 320. Pairing by size alone would therefore cross outer with counter.
  const Layer b = test::o_layer(320, 280, 320, 40, 640);
  const CompatiblePair pair = make_compatible_pair(a, b, 0, 0);
  ASSERT_EQ(pair.a.contours.size(), 2u);
  EXPECT_EQ(compare_layers(pair.a, pair.b, Lang::En), std::nullopt);
  for (std::size_t k = 0; k < 2; ++k) {
    const bool outer_a = contour_area(pair.a.contours[k]) > 0;
    EXPECT_EQ(outer_a, contour_area(pair.b.contours[k]) > 0) << k;
    // Two collapsed contours could also satisfy the compatibility check, so this makes sure that
    // real partners were found.
    EXPECT_FALSE(all_on_one_point(pair.a.contours[k]));
    EXPECT_FALSE(all_on_one_point(pair.b.contours[k]));
  }
  EXPECT_EQ(pair.a.width, 600);
  EXPECT_EQ(pair.b.width, 640);
}

TEST(CompatiblePair, AnUnmatchedContourCollapsesIntoTheOtherInk) {
  // An "i" (stem and dot) against a dotless stem.
  const Layer a = layer_of({box_contour(100, 0, 200, 500), box_contour(100, 600, 200, 700)});
  const Layer b = layer_of({box_contour(110, 0, 190, 520)});
  const CompatiblePair pair = make_compatible_pair(a, b, 0, 0);
  ASSERT_EQ(pair.a.contours.size(), 2u);
  EXPECT_EQ(compare_layers(pair.a, pair.b, Lang::En), std::nullopt);
  // Contours correspond by index, so entry 1 on B's side faces A's dot.
  const Contour& dot = pair.b.contours[1];
  EXPECT_TRUE(all_on_one_point(dot));
  // A nonzero winding number puts the point inside B's stem, where the collapsed dot adds no
  // visible mark.
  EXPECT_NE(geom::path_winding(layer_outline_path(b), {dot.nodes[0].x, dot.nodes[0].y}), 0);
  EXPECT_FALSE(all_on_one_point(pair.a.contours[1]));
}

TEST(CompatiblePair, EmptyLayersGiveEmptyLayers) {
  const CompatiblePair pair = make_compatible_pair(layer_of({}, 300), layer_of({}, 400), 0, 0);
  EXPECT_TRUE(pair.a.contours.empty());
  EXPECT_TRUE(pair.b.contours.empty());
  EXPECT_EQ(pair.a.width, 300);
  EXPECT_EQ(pair.b.width, 400);
}

TEST(CompatiblePair, SlantedLayersMatchUprightAndEndOnWholeUnits) {
  // Moves x by 0.2 times y: the top of the first ellipse goes from (300, 600) to (420, 600), while
  // points on the baseline stay put. The same 0.2 is passed below as the slant of each layer.
  const Affine slant{1, 0, 0.2, 1, 0, 0};
  Layer a = test::o_layer(300, 250, 300, 80, 600);
  Layer b = test::o_layer(310, 240, 330, 50, 600);
  transform_layer_outline(a, slant);
  transform_layer_outline(b, slant);
  const CompatiblePair pair = make_compatible_pair(a, b, 0.2, 0.2);
  ASSERT_EQ(pair.a.contours.size(), 2u);
  EXPECT_EQ(compare_layers(pair.a, pair.b, Lang::En), std::nullopt);
  // Only on-curve nodes are held to whole units; handles may end on fractions.
  for (const Layer* layer : {&pair.a, &pair.b})
    for (const Contour& c : layer->contours)
      for (const Node& n : c.nodes)
        if (is_on_curve(n.kind)) {
          EXPECT_EQ(n.x, std::round(n.x));
          EXPECT_EQ(n.y, std::round(n.y));
        }
  // The slant is back: the outline keeps A's area and leans as A does.
  EXPECT_NEAR(path_area(layer_outline_path(pair.a)), path_area(layer_outline_path(a)),
              0.01 * path_area(layer_outline_path(a)));
}

TEST(CompatiblePair, KeepsOnlyClosedContoursOfTwoNodesAndNothingElse) {
  Layer a = layer_of({box_contour(0, 0, 300, 300)});
  Contour open = box_contour(400, 0, 500, 100);
  open.closed = false;
  // An open contour begins with a Move node, so the kind has to change along with the closed flag.
  open.nodes[0].kind = NodeKind::Move;
  Contour single;
  single.closed = true;
  single.nodes = {{50, 50}};
  a.contours.push_back(open);
  a.contours.push_back(single);
  a.components.push_back(new_component_at("b", 10, 10));
  a.anchors.push_back({"top", 100, 700});
  a.guides.push_back({});
  const Layer b = layer_of({box_contour(0, 0, 320, 310)});
  PrepareNotes notes;
  const Layer prepared = prepare_morph_layer(a, 0, &notes);
  EXPECT_TRUE(notes.dropped_contours);
  const CompatiblePair pair = make_compatible_pair(a, b, 0, 0);
  // The note about A must reach the pair under A's name only. B holds a single closed box, so its
  // own flag stays unset.
  EXPECT_TRUE(pair.notes_a.dropped_contours);
  EXPECT_FALSE(pair.notes_b.dropped_contours);
  ASSERT_EQ(pair.a.contours.size(), 1u);
  EXPECT_EQ(pair.b.contours.size(), 1u);
  EXPECT_TRUE(pair.a.components.empty());
  EXPECT_TRUE(pair.a.anchors.empty());
  EXPECT_TRUE(pair.a.guides.empty());
}

// The fallback point of a contour without partner, mapped through equal
// rectangles: its own centre when in the ink, 14 units past the outline when
// that is in the ink, else the outline point.
TEST(CollapsedCounterpart, FallsBackFromCentreToInsideToOutline) {
  const Rect rect{0, 0, 200, 100};
  // With ink up to x = 100, a centre at (150, 50) has (100, 50) as its nearest outline point, and
  // 14 units further in is (86, 50). On the stroke 10 wide the same step would reach x = -4,
  // outside the ink, so the outline point (10, 50) is taken.
  struct Case {
    const char* what;
    Contour ink;
    Point centre;
    Point expected;
  } cases[] = {
      {"centre in the ink", box_contour(0, 0, 100, 100), {50, 50}, {50, 50}},
      {"14 units inside", box_contour(0, 0, 100, 100), {150, 50}, {86, 50}},
      {"on a thin stroke", box_contour(0, 0, 10, 100), {50, 50}, {10, 50}},
  };
  for (const Case& c : cases) {
    const Contour lone = box_contour(c.centre.x - 5, c.centre.y - 5, c.centre.x + 5, c.centre.y + 5);
    const Contour got = collapsed_counterpart(lone, rect, rect, contour_path(c.ink));
    // The collapsed contour keeps one node for each node of the original, since compatible layers
    // need equal counts.
    ASSERT_EQ(got.nodes.size(), lone.nodes.size()) << c.what;
    EXPECT_TRUE(all_on_one_point(got)) << c.what;
    EXPECT_NEAR(got.nodes[0].x, c.expected.x, 1e-6) << c.what;
    EXPECT_NEAR(got.nodes[0].y, c.expected.y, 1e-6) << c.what;
  }
  // With nothing to land in, the mapped centre itself.
  const Contour lone = box_contour(140, 40, 160, 60);
  // The centre (150, 50) doubles to (300, 100) because the target rectangle is twice as wide and
  // twice as high.
  EXPECT_EQ(collapsed_counterpart(lone, rect, Rect{0, 0, 400, 200}, Path{}).nodes[0], (Node{300, 100}));
}

TEST(CollapsePoint, CarriesThePlaceBetweenTwoNodesOverToTheOtherSide) {
  // The matched outer contour of X and its counterpart in Y, twice as large.
  const std::vector<Contour> mx = {box_contour(0, 0, 400, 400)};
  const std::vector<Contour> my = {box_contour(0, 0, 800, 800)};
  struct Case {
    Point centre;
    Point expected;
  } cases[] = {
      {{100, 100}, {200, 200}},  // a quarter of the way from (0, 0) to (400, 400)
      {{20, 20}, {160, 160}},    // clamped to one fifth
      {{0, 0}, {0, 0}},          // on a node: that node's counterpart
  };
  // The place is measured along the diagonal of X's box. For (20, 20) it is 20 / 400 = 0.05,
  // raised to 0.2, and 0.2 of 800 gives 160.
  for (const Case& c : cases) {
    const Contour lone = box_contour(c.centre.x - 4, c.centre.y - 4, c.centre.x + 4, c.centre.y + 4);
    const std::optional<Point> p = collapse_point(lone, mx, my);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, c.expected.x, 1e-9);
    EXPECT_NEAR(p->y, c.expected.y, 1e-9);
  }
  // Without matched contours there are no nodes to measure between, so no point is returned.
  EXPECT_FALSE(collapse_point(box_contour(0, 0, 1, 1), {}, {}));
}

}  // namespace
}  // namespace quillora
