// Layer redraw, zone snapping and the offset that keeps the zones.
#include <gtest/gtest.h>

#include <cmath>

#include "ink_fixtures.h"
#include "outline/outline_fixtures.h"
#include "core/ink/measures.h"
#include "core/rules/layer_redraw.h"
#include "core/rules/offset_zones.h"

namespace quillora {
namespace {

using namespace ink_shapes;

// A circle of radius 200 about (300, 300) drawn as a polygon of 40 nodes.
Contour polygon_circle() {
  // The testing:: prefix is needed: in here the bare name finds this function, which takes no
  // arguments.
  Contour c = testing::polygon_circle(40, false);
  for (Node& n : c.nodes) n.x += 300, n.y += 300;
  return c;
}

TEST(LayerRedraw, ReplacesContoursOnlyWhenTheyGetFewerNodes) {
  Layer layer;
  Contour open = rect(0, 0, 100, 100);
  open.closed = false;
  // One contour for each outcome: a polygon that gains, a circle that does not, an open contour
  // that cannot be redrawn, and a second polygon that the selection leaves out.
  layer.contours = {polygon_circle(), circle(300, 300, 200), open, polygon_circle()};
  const RedrawCounts counts = redraw_layer(layer, {0, 1, 2}, 4.5, 1000);
  // The node totals cover the selected contours only, and those left alone count the same before
  // and after: 56 nodes become 28, all of it from the polygon going from 40 to 12. The circle
  // would come back with 12 nodes again, and a tie is no gain.
  EXPECT_EQ(counts, (RedrawCounts{1, 1, 1, 40 + 12 + 4, 12 + 12 + 4}));
  EXPECT_EQ(layer.contours[1], circle(300, 300, 200)) << "no gain: left as it was";
  EXPECT_EQ(layer.contours[3].nodes.size(), 40u) << "outside the selection";
  // The redrawn circle: four smooth extremes with handles on the axes.
  const Contour& redrawn = layer.contours[0];
  ASSERT_EQ(redrawn.nodes.size(), 12u);
  EXPECT_TRUE(redrawn.closed);
  for (std::size_t i = 0; i < 12; ++i) {
    const Node& n = redrawn.nodes[i];
    if (n.kind == NodeKind::Off) continue;
    EXPECT_EQ(n.kind, NodeKind::Curve);
    EXPECT_TRUE(n.smooth) << i;
    // Adding 11 modulo 12 steps back one node and wraps from the first to the last. That node is
    // the incoming handle, and sharing an x or a y with its point makes it vertical or horizontal.
    const Node& before = redrawn.nodes[(i + 11) % 12];
    EXPECT_TRUE(before.x == n.x || before.y == n.y) << i;
  }
  EXPECT_NEAR(redrawn.nodes[0].y, 100, 1.5) << "starts at the lowest point, smoothed";
}

TEST(LayerRedraw, CornersStaySharpAndSpecialContoursAreNotRedrawn) {
  Contour many = rect(0, 0, 300, 200);
  // Inserting at position k puts the nine nodes in order between (0, 0) and (300, 0), so the
  // outline keeps its shape with 13 nodes. The redraw has to drop exactly these nine.
  for (int k = 1; k < 10; ++k) many.nodes.insert(many.nodes.begin() + k, Node{30.0 * k, 0, NodeKind::Line});
  const auto lines = redraw_contour(many, 4.5, 1000);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->nodes.size(), 4u);
  for (const Node& n : lines->nodes) {
    EXPECT_EQ(n.kind, NodeKind::Line);
    EXPECT_FALSE(n.smooth);
  }
  Contour seamed = many;
  // A seam on a single node in the middle of a side is enough to have the whole contour refused,
  // although its outline equals the one redrawn above.
  seamed.nodes[3].set_seam(7);
  Contour inked = many;
  inked.ink = Brush{};
  EXPECT_FALSE(redraw_contour(seamed, 4.5, 1000));
  EXPECT_FALSE(redraw_contour(inked, 4.5, 1000));
  // At 2048 units per em the same drawing scaled up redraws the same way.
  Contour big = many;
  for (Node& n : big.nodes) n.x *= 2.048, n.y *= 2.048;
  // The tolerance is in font units and grows with the em: 4.5 * 2.048 is about 9.
  const auto scaled = redraw_contour(big, 9, 2048);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->nodes.size(), 4u);
}

TEST(ZoneSnapping, FlatAndRoundNodesSnapWithinTheMargin) {
  // Each zone has a flat height, then a round one. The cap zone sits at 20 only to make a tie with
  // the baseline for a node at 10.
  const std::vector<AlignmentZone> zones = {{"baseline", 0, -10, 3, 3}, {"x", 500, 510, 3, 3}, {"cap", 20, 30, 3, 3}};
  Contour c;
  c.closed = true;
  c.nodes = {{0, 0, NodeKind::Line},        {400, 0, NodeKind::Line},      {400, 400, NodeKind::Line},
             {400, 460, NodeKind::Off},     {380, 503, NodeKind::Off},     {340, 503, NodeKind::Curve},
             {0, 503, NodeKind::Line}};
  Contour round;  // an o's top at 512 between horizontal handles
  round.closed = true;
  round.nodes = {{0, 250, NodeKind::Curve}, {0, 400, NodeKind::Off},   {100, 512, NodeKind::Off},
                 {250, 512, NodeKind::Curve}, {400, 512, NodeKind::Off}, {500, 400, NodeKind::Off}};
  Contour far = rect(600, 10, 900, 515);  // 15 from 500; its foot at 10 is as far from 0 as from 20
  Layer layer;
  layer.contours = {c, round, far};
  // The five are two nodes of the first contour, the top of the round one and the two feet of the
  // last. Handles that move along are not counted, nor are nodes already on a zone, such as the
  // first contour's feet at 0.
  EXPECT_EQ(align_layer_to_zones(layer, zones, 14), 5u);
  const auto& n = layer.contours[0].nodes;
  EXPECT_EQ(n[5].y, 500);
  EXPECT_EQ(n[6].y, 500);
  EXPECT_EQ(n[4].y, 500) << "the handle before the moved node";
  // This handle belongs to the node at (400, 400), which is too far from any zone to move, so it
  // stays although its neighbour was shifted.
  EXPECT_EQ(n[3].y, 460);
  // Horizontal handles on both sides make this node round, so it goes to 510, although the flat
  // height 500 is also within the margin of 14.
  EXPECT_EQ(layer.contours[1].nodes[3].y, 510);
  EXPECT_EQ(layer.contours[1].nodes[2].y, 510);
  EXPECT_EQ(layer.contours[1].nodes[4].y, 510);
  EXPECT_EQ(layer.contours[2].nodes[0].y, 0) << "equal distance: the earlier zone";
  // The node is flat, so only 500 counts for it, 15 away and just outside the margin; the round
  // height 510 would have been near enough.
  EXPECT_EQ(layer.contours[2].nodes[2].y, 515);
  EXPECT_EQ(align_layer_to_zones(layer, {}, 14), 0u);
}

// A sans H: two stems and a bar, on the zones baseline 0 and cap 700.
std::vector<Contour> letter_h(double top = 700) {
  return {rect(100, 0, 180, top), rect(420, 0, 500, top), rect(180, 320, 420, 380)};
}

// The layer must have an outline, because the optional bounds are unwrapped without a test.
Rect box_of(const Layer& layer) { return *path_bounds(contours_path(layer)); }

TEST(OffsetKeepingZones, HeightsComeBackToTheZonesBeforeTheOffset) {
  struct Case {
    const char* what;
    OffsetMode mode;
    double amount;
    double bottom, top;
    double stem;  // the left stem's width at mid-height
  } cases[] = {
      {"expand", OffsetMode::Expand, 20, 0, 700, 120},
      {"contract", OffsetMode::Contract, 10, 0, 700, 60},
  };
  for (const Case& c : cases) {
    Font font = font_with({drawn("H", letter_h())});
    font.glyphs[0].edit().unicodes = {'H'};
    // Expanding by 20 alone would put H at -20 to 720, and contracting by 10 at 10 to 690. Only
    // the heights are mapped back; the stem keeps its change on both sides, 80 + 2 * 20 = 120 or
    // 80 - 2 * 10 = 60.
    EXPECT_EQ(offset_keeping_zones(font, "m01", {0}, c.amount, c.amount, c.mode, false), 1u) << c.what;
    const Layer& layer = font.glyphs[0]->layers.at("m01");
    EXPECT_EQ(box_of(layer).y_min, c.bottom) << c.what;
    EXPECT_EQ(box_of(layer).y_max, c.top) << c.what;
    // A height of 150 passes below the bar, which starts at 320. Through the bar the cut would be
    // a single run across the letter, and its first interval would not be the stem.
    const auto cut = ink_intervals_along_line(contours_path(layer), false, 150);
    ASSERT_FALSE(cut.empty()) << c.what;
    EXPECT_NEAR(cut.front().end - cut.front().start, c.stem, 1) << c.what;
  }
}

TEST(OffsetKeepingZones, TopZonesFollowTheCategory) {
  Contour accent = rect(200, 600, 300, 700);
  // The glyphs x and l stay out of the selection below. They stand at 500 and 750, the heights to
  // which the others must return.
  Font font = font_with({drawn("x", {rect(0, 0, 400, 500)}), drawn("l", {rect(0, 0, 80, 750)}),
                         drawn("b", {rect(0, 0, 80, 750), rect(80, 0, 400, 500)}),
                         drawn("eacute", {rect(0, 0, 400, 500), accent}), drawn("period", {rect(0, 0, 100, 100)})});
  font.glyphs[2].edit().unicodes = {'b'};
  font.glyphs[3].edit().unicodes = {0xE9};
  font.glyphs[4].edit().unicodes = {'.'};
  EXPECT_EQ(offset_keeping_zones(font, "m01", {2, 3, 4}, 20, 20, OffsetMode::Expand, false), 3u);
  const Layer& b = font.glyphs[2]->layers.at("m01");
  EXPECT_EQ(box_of(b).y_min, 0);
  EXPECT_EQ(box_of(b).y_max, 750) << "the ascender pair";
  // Two tops are restored within one glyph: the stem from 770 to 750 and the bowl from 520 to 500.
  // The cut at x = 300 passes only through the bowl.
  EXPECT_EQ(ink_intervals_along_line(contours_path(b), true, 300).front().end, 500) << "the x pair";
  const Layer& e = font.glyphs[3]->layers.at("m01");
  // The accent's top goes to 720 with the offset and comes down by the same 20 as the letter below
  // it, so the gap between them is not stretched.
  EXPECT_EQ(box_of(e).y_max, 700) << "the accent moves with the x pair's shift";
  EXPECT_EQ(ink_intervals_along_line(contours_path(e), true, 100).front().end, 500);
  const Layer& period = font.glyphs[4]->layers.at("m01");
  EXPECT_EQ(box_of(period).y_min, -20) << "punctuation is offset, not remapped";
  // A stroke offsets without remapping.
  Font stroke = font_with({drawn("H", letter_h())});
  stroke.glyphs[0].edit().unicodes = {'H'};
  EXPECT_EQ(offset_keeping_zones(stroke, "m01", {0}, 10, 10, OffsetMode::Stroke, false), 1u);
  // The outline reaches 10 units past the old top at 700 and stays there.
  EXPECT_EQ(box_of(stroke.glyphs[0]->layers.at("m01")).y_max, 710);
}

}  // namespace
}  // namespace quillora
