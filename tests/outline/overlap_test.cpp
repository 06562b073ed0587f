#include "core/outline/overlap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/formats/ufo/ufo_sources.h"

#include <cmath>
#include <limits>

#include "core/model/outline.h"
#include "node_text.h"
#include "core/outline/boolean.h"
#include "core/outline/ellipse.h"
#include "core/outline/tidy.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

Contour closed(const std::string& text) { return contour_of(text, true); }
Contour square(double x0, double y0, double x1, double y1, bool ccw = true) {
  char buf[160];
  if (ccw)
    std::snprintf(buf, sizeof buf, "l%g,%g l%g,%g l%g,%g l%g,%g", x0, y0, x1, y0, x1, y1, x0, y1);
  else
    std::snprintf(buf, sizeof buf, "l%g,%g l%g,%g l%g,%g l%g,%g", x0, y0, x0, y1, x1, y1, x1, y0);
  return closed(buf);
}

Layer layer_of(std::vector<Contour> contours) {
  Layer l;
  l.contours = std::move(contours);
  return l;
}

bool all_whole(const Layer& l) {
  for (const Contour& c : l.contours)
    for (const Node& n : c.nodes)
      if (n.x != std::round(n.x) || n.y != std::round(n.y)) return false;
  return true;
}

TEST(DropTinyContours, KeepsOnlyDrawablePieces) {
  std::vector<Contour> contours = {
      square(0, 0, 1, 1),          // area 1: kept
      square(0, 0, 0.5, 1),        // area exactly 0.5: removed
      closed("l0,0"),              // one on-curve node
      closed("l0,0 l10,10"),       // two nodes, no area
      Contour{},                   // empty
      square(5, 5, 7, 7, false),   // clockwise, |area| 4: kept
  };
  drop_tiny_contours(contours);
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(text_of(contours[0]), "l0,0 l1,0 l1,1 l0,1");
  EXPECT_EQ(text_of(contours[1]), "l5,5 l5,7 l7,7 l7,5");
}

TEST(DropDegenerateContours, CountsOnCurveNodesOnly) {
  std::vector<Contour> contours = {closed("l0,0 l10,10"), closed("l0,0 o1,1 o2,2"),
                                   contour_of("m3,3", false), contour_of("o1,1", false),
                                   Contour{}};
  drop_degenerate_contours(contours);
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(text_of(contours[0]), "l0,0 l10,10");
  EXPECT_EQ(text_of(contours[1]), "m3,3");
}

TEST(TidyContours, StraightensRemovesAndMerges) {
  struct Case {
    const char* in;
    bool closed;
    const char* out;
    std::uint64_t removed;
  } cases[] = {
      // Both handles on the chord: the cubic becomes a line.
      {"m0,0 o30,0.5 o70,-0.5 c100,0", false, "m0,0 l100,0", 0},
      // One handle a unit off the chord: kept.
      {"m0,0 o30,1 o70,0 c100,0", false, "m0,0 o30,1 o70,0 c100,0", 0},
      // A handle pointing back past its node: dropped, the other kept.
      {"m0,0 o-10,1 o70,40 c100,0", false, "m0,0 o0,0 o70,40 c100,0", 0},
      // A node one unit from its predecessor is merged into it.
      {"m0,0 l1,0 l50,50", false, "m0,0 l50,50", 1},
      // A node 0.4 off the line between its neighbours goes; one outside the span stays.
      {"m0,0 l50,0.4 l100,0", false, "m0,0 l100,0", 1},
      {"m0,0 l100,0 l50,0 l50,50", false, "m0,0 l100,0 l50,0 l50,50", 0},
      // The ends of an open contour are never removed.
      {"m0,0 l0.5,0", false, "m0,0 l0.5,0", 0},
      // Three collinear points of a closed triangle end as two.
      {"l0,0 l50,0 l100,0", true, "l0,0 l100,0", 1},
      // Closed: a first point close to the last is folded into it, which takes
      // its outgoing handle.
      {"l0,0 o30,30 o70,30 c100,0 l100,100 l1,0", true, "c100,0 l100,100 l1,0 o30,30 o70,30",
       1},
      // Handles only: passed through.
      {"o1,1 o2,2", true, "o1,1 o2,2", 0},
  };
  for (const Case& c : cases) {
    Contour contour = contour_of(c.in, c.closed);
    EXPECT_EQ(tidy_contours(contour, true), c.removed) << c.in;
    EXPECT_EQ(text_of(contour), c.out) << c.in;
  }
  // Without the flag, the backward handle stays.
  Contour contour = contour_of("m0,0 o-10,1 o70,40 c100,0", false);
  tidy_contours(contour, false);
  EXPECT_EQ(text_of(contour), "m0,0 o-10,1 o70,40 c100,0");
}

TEST(TidyContours, KeepsQuadraticsAndInk) {
  // The working form would turn a quadratic straight: such a contour is left as drawn.
  Contour quad = contour_of("m0,0 o50,50 l100,0 l100,0.2", false);
  const Contour before = quad;
  EXPECT_EQ(tidy_contours(quad, true), 0u);
  EXPECT_EQ(quad, before);

  Contour inked = contour_of("m0,0 l1,0 l50,50", false);
  inked.ink = Brush{};
  tidy_contours(inked, true);
  EXPECT_TRUE(inked.ink.has_value());
}

TEST(TidyLayer, SumsRemovalsAndKeepsTwoPointContours) {
  Layer l = layer_of({closed("l0,0 l50,0 l100,0"), closed("l0,0 l0.5,0 l0.2,0.2"),
                      closed("l5,5"), square(0, 0, 10, 10)});
  EXPECT_EQ(tidy_layer(l), 2u);
  // A closed contour never falls below two points, and two are enough to
  // stay; the one-node contour is dropped.
  ASSERT_EQ(l.contours.size(), 3u);
  EXPECT_EQ(text_of(l.contours[0]), "l0,0 l100,0");
  EXPECT_EQ(l.contours[1].nodes.size(), 2u);
}

TEST(CleanBooleanResult, RoundsMergesAndDrops) {
  Path p;
  p.move_to({0, 0});
  p.line_to({10, 0});
  p.line_to({10.4, 0.2});
  p.line_to({20.2, 0});
  p.line_to({20, 19.7});
  p.line_to({0, 20});
  p.close();
  Path tiny;  // a sliver that rounds onto a line
  tiny.move_to({0, 0});
  tiny.line_to({5, 0.2});
  tiny.line_to({10, 0});
  tiny.close();
  const std::vector<Contour> out = clean_boolean_result({p, tiny});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(text_of(out[0]), "l0,0 l20,0 l20,20 l0,20");
  EXPECT_FALSE(out[0].ink.has_value());
}

TEST(RemoveOverlap, SquaresLetterOAndCounters) {
  // Two overlapping squares drawn the same way become one contour.
  Layer two = layer_of({square(0, 0, 100, 100), square(50, 50, 150, 150)});
  ASSERT_TRUE(remove_overlap(two));
  ASSERT_EQ(two.contours.size(), 1u);
  EXPECT_DOUBLE_EQ(contour_area(two.contours[0]), 17500);
  // Drawn clockwise, the union comes back counter-clockwise.
  Layer cw = layer_of({square(0, 0, 100, 100, false), square(50, 50, 150, 150, false)});
  ASSERT_TRUE(remove_overlap(cw));
  ASSERT_EQ(cw.contours.size(), 1u);
  EXPECT_DOUBLE_EQ(contour_area(cw.contours[0]), 17500);

  // Letter O with a counter drawn the other way: the counter stays, clockwise.
  Layer o = layer_of({square(20, 20, 80, 80, false), square(0, 0, 100, 100)});
  ASSERT_TRUE(remove_overlap(o));
  ASSERT_EQ(o.contours.size(), 2u);
  EXPECT_DOUBLE_EQ(contour_area(o.contours[0]), 10000);
  EXPECT_DOUBLE_EQ(contour_area(o.contours[1]), -3600);
  // Drawn the same way as the outer contour, the counter is filled in.
  Layer filled = layer_of({square(0, 0, 100, 100), square(20, 20, 80, 80)});
  ASSERT_TRUE(remove_overlap(filled));
  ASSERT_EQ(filled.contours.size(), 1u);
  EXPECT_DOUBLE_EQ(contour_area(filled.contours[0]), 10000);

  // A round O: the counter drawn the other way stays, drawn the same way it goes.
  Contour inner = ellipse_contour(100, 100, 400, 600);
  reverse_contour(inner);
  Layer round_o = layer_of({ellipse_contour(0, 0, 500, 700), inner});
  ASSERT_TRUE(remove_overlap(round_o));
  ASSERT_EQ(round_o.contours.size(), 2u);
  EXPECT_GT(contour_area(round_o.contours[0]), 0);
  EXPECT_LT(contour_area(round_o.contours[1]), 0);
  EXPECT_EQ(round_o.contours[1].nodes.size(), 12u);  // four arcs, still curves
  Layer filled_o = layer_of({ellipse_contour(0, 0, 500, 700), ellipse_contour(100, 100, 400, 600)});
  ASSERT_TRUE(remove_overlap(filled_o));
  EXPECT_EQ(filled_o.contours.size(), 1u);

  // Curves survive as curves, at whole coordinates.
  Layer round = layer_of({closed("l0,0 o50,-40 o100,-40 c150,0 l150,100 l0,100"),
                          square(100.3, 50.2, 200.6, 150.1)});
  ASSERT_TRUE(remove_overlap(round));
  ASSERT_EQ(round.contours.size(), 1u);
  EXPECT_TRUE(all_whole(round));
  EXPECT_NE(text_of(round.contours[0]).find('o'), std::string::npos);
}

TEST(RemoveOverlap, OpenContoursFollowAndFailuresLeaveTheLayer) {
  Contour stroke = contour_of("m0,0 l50,50", false);
  stroke.ink = Brush{};
  Layer only_open = layer_of({stroke});
  const Layer before = only_open;
  EXPECT_TRUE(remove_overlap(only_open));
  EXPECT_EQ(only_open, before);

  Layer mixed = layer_of({stroke, square(0, 0, 10, 10), square(5, 5, 15, 15)});
  ASSERT_TRUE(remove_overlap(mixed));
  ASSERT_EQ(mixed.contours.size(), 2u);
  EXPECT_TRUE(mixed.contours[0].closed);
  EXPECT_EQ(mixed.contours[1], stroke);

  // A not-a-number coordinate fails all three attempts: the layer is left
  // exactly as it was (directions not corrected either).
  Layer bad = layer_of({square(0, 0, 10, 10, false), square(5, 5, 15, 15)});
  bad.contours[1].nodes[2].x = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Contour> bad_before = bad.contours;
  EXPECT_FALSE(remove_overlap(bad));
  EXPECT_EQ(text_of(bad.contours[0]), text_of(bad_before[0]));
  EXPECT_EQ(bad.contours.size(), 2u);
}

TEST(CorrectContourDirection, FollowsNestingAndOrdersBySize) {
  // A clockwise square alone is reversed.
  Layer alone = layer_of({square(0, 0, 10, 10, false)});
  correct_contour_direction(alone);
  EXPECT_GT(contour_area(alone.contours[0]), 0);

  // Counter-clockwise inside counter-clockwise: only the inner one turns.
  Layer nested = layer_of({square(20, 20, 80, 80), square(0, 0, 100, 100)});
  correct_contour_direction(nested);
  ASSERT_EQ(nested.contours.size(), 2u);
  EXPECT_DOUBLE_EQ(contour_area(nested.contours[0]), 10000);  // largest first
  EXPECT_DOUBLE_EQ(contour_area(nested.contours[1]), -3600);

  // Inside two others: counter-clockwise again; an open contour counts for nothing.
  Layer three = layer_of({square(40, 40, 60, 60, false), contour_of("m-50,-50 l200,200", false),
                          square(20, 20, 80, 80), square(0, 0, 100, 100, false)});
  correct_contour_direction(three);
  ASSERT_EQ(three.contours.size(), 4u);
  EXPECT_DOUBLE_EQ(contour_area(three.contours[0]), 10000);
  EXPECT_DOUBLE_EQ(contour_area(three.contours[1]), -3600);
  EXPECT_DOUBLE_EQ(contour_area(three.contours[2]), 400);
  EXPECT_FALSE(three.contours[3].closed);  // area about the origin: 0

  // Equal absolute areas keep their order.
  Layer ties = layer_of({square(0, 0, 10, 10), square(20, 0, 30, 10, false)});
  correct_contour_direction(ties);
  EXPECT_EQ(ties.contours[0].nodes[0].x, 0);
  EXPECT_GE(ties.contours[1].nodes[0].x, 20);
  EXPECT_GT(contour_area(ties.contours[1]), 0);

  // Two pieces touching at corners: a first node lying on the other piece
  // does not make either one a counter.
  Layer touching = layer_of({closed("l50,100 l50,50 l100,50 l100,0 l0,0 l0,100"),
                             closed("l50,100 l100,100 l100,50 l150,50 l150,150 l50,150")});
  correct_contour_direction(touching);
  EXPECT_DOUBLE_EQ(contour_area(touching.contours[0]), 7500);
  EXPECT_DOUBLE_EQ(contour_area(touching.contours[1]), 7500);

  // The same along a curve: the triangle's first node lies just inside the
  // arch, 0.004 below its top (50,75), far from the curve's ends and deep
  // inside its control box; the rest of the triangle is outside. The node
  // counts as on the boundary, so the triangle is no counter.
  Layer on_curve = layer_of({closed("l50,74.996 l70,130 l60,140"), closed("l0,0 o0,100 o100,100 c100,0")});
  correct_contour_direction(on_curve);
  ASSERT_EQ(on_curve.contours.size(), 2u);
  EXPECT_GT(contour_area(on_curve.contours[0]), 0);
  EXPECT_GT(contour_area(on_curve.contours[1]), 0);

  // A flat contour at even depth is reversed and keeps area 0.
  Layer flat = layer_of({closed("l0,0 l10,0")});
  correct_contour_direction(flat);
  EXPECT_EQ(text_of(flat.contours[0]), "l10,0 l0,0");
}

// A second run changes nothing, contours that overlap others included: in
// MutatorSans the bars of A, E, F and others cross their stems, and the
// first node of a reversed bar used to land inside or outside the stem by
// turns. The points tested no longer depend on where a contour starts.
TEST(CorrectContourDirection, ASecondRunChangesNothing) {
  auto font = read_ufo_or_designspace(std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" /
                                      "MutatorSans.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  std::size_t layers = 0;
  for (const auto& glyph : font->glyphs)
    for (const auto& [key, layer] : glyph->layers) {
      Layer once = layer;
      correct_contour_direction(once);
      Layer twice = once;
      correct_contour_direction(twice);
      EXPECT_EQ(twice.contours, once.contours) << glyph->name << " " << key;
      ++layers;
    }
  EXPECT_GT(layers, 100u);
}

}  // namespace
}  // namespace quillora
