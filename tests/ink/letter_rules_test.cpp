// The letter rules check (stems, bowls, arches) and stem unification.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ink_fixtures.h"
#include "core/rules/letter_rules.h"

namespace quillora {
namespace {

using namespace ink_shapes;

// Passed as a tolerance that no finite stem delta can exceed.
constexpr double kInf = std::numeric_limits<double>::infinity();

// One plain rectangle 500 high, so its left and right sides are the stem's edges. With x left at
// 100, a width of 90 puts them at 100 and 190, the a and b that the report is expected to give
// back.
Glyph stem_glyph(const char* name, double width, double x = 100) { return drawn(name, {rect(x, 0, x + width, 500)}); }

TEST(LetterRules, StemReferenceIsTheRoundedMedianAndOutliersAreReported) {
  // The median of 80, 82 and 90 is 82. With a tolerance of 4 the i, 2 off, passes and the r, 90 −
  // 82 = 8 off, is the single row reported.
  const Font odd = font_with({stem_glyph("i", 80), stem_glyph("l", 82), stem_glyph("r", 90)});
  const RuleReport r = check_letter_rules(odd, "m01", 4, 0.93);
  EXPECT_EQ(r.lower, 82);
  EXPECT_FALSE(r.upper) << "no capital";
  ASSERT_EQ(r.stems.size(), 1u);
  EXPECT_EQ(r.stems[0].glyph, "r");
  EXPECT_EQ(r.stems[0].expected, 82);
  EXPECT_EQ(r.stems[0].delta, 8);
  EXPECT_EQ(r.stems[0].a, 100);
  EXPECT_EQ(r.stems[0].b, 190);

  // An even count takes the mean of the middle two: (80 + 83) / 2 = 81.5, reported as 82.
  const Font even = font_with({stem_glyph("i", 80), stem_glyph("l", 83)});
  EXPECT_EQ(check_letter_rules(even, "m01", 4, 0.93).lower, 82) << "81.5 rounds away from zero";
  // The r is still 8 off the reference here; the infinite tolerance alone keeps it out of the
  // report.
  EXPECT_TRUE(check_letter_rules(odd, "m01", kInf, 0.93).stems.empty());
  // An unknown master id gives an empty report with no reference, not an error.
  const RuleReport none = check_letter_rules(odd, "no such master", 4, 0.93);
  EXPECT_FALSE(none.lower);
  EXPECT_TRUE(none.stems.empty());
}

TEST(LetterRules, BowlsAndArchesAgreeWithTheirModels) {
  const std::vector<Contour> b = b_shape();
  const std::vector<Contour> n = n_shape();
  // The h keeps the n's contours except the first, which becomes a stem reaching 750, so any loss
  // of agreement comes from the ascender and not from the arch.
  std::vector<Contour> h = n;
  h[0] = rect(50, 0, 130, 750);
  // Three stems 80 wide, 300 apart, under one bar from 420 to 500: two arches side by side, both
  // of which have to match the single arch of the n.
  std::vector<Contour> m = {rect(50, 0, 130, 500), rect(350, 0, 430, 500), rect(650, 0, 730, 500), rect(50, 420, 730, 500)};
  // Each variant is an exact mirror image of its model: d maps x to 600 − x, p maps y to 500 − y,
  // and q does both. The u is the n turned half round, (x, y) to (500 − x, 500 − y). Exact copies
  // are what justify expecting an agreement of 1 to within 1e-6.
  const Font good = font_with({drawn("b", b), drawn("d", mapped(b, {-1, 0, 0, 1, 600, 0})),
                               drawn("p", mapped(b, {1, 0, 0, -1, 0, 500})), drawn("q", mapped(b, {-1, 0, 0, -1, 600, 500})),
                               drawn("n", n), drawn("h", h), drawn("u", mapped(n, {-1, 0, 0, -1, 500, 500})),
                               drawn("m", m)});
  // Agreement tops out at 1, so a threshold of 1.5 makes the check report every comparison and
  // exposes the scores. Eight glyphs less the models b and n leave six rows.
  const RuleReport all = check_letter_rules(good, "m01", 4, 1.5);
  ASSERT_EQ(all.shapes.size(), 6u);
  for (const ShapeIssue& s : all.shapes) {
    // The band reaches 0.06 em above the x-height: the h's ascender starts there.
    if (s.glyph == "h")
      EXPECT_GT(s.agreement, 0.93);
    else
      EXPECT_NEAR(s.agreement, 1, 1e-6) << s.glyph;
  }
  // At the working threshold the same font yields no rows; the h passes too, since its score was
  // just shown to be above 0.93.
  EXPECT_TRUE(check_letter_rules(good, "m01", 4, 0.93).shapes.empty());

  // The b and n remain proper models, while the d is a solid block without a counter and the h a
  // bare stem without an arch, so one bowl and one arch fail.
  const Font poor = font_with({drawn("b", b), drawn("d", {rect(0, 0, 400, 500)}), drawn("n", n),
                               drawn("h", {rect(0, 0, 80, 750)})});
  const RuleReport r = check_letter_rules(poor, "m01", 4, 0.93);
  ASSERT_EQ(r.shapes.size(), 2u);
  // Rows come with the worst agreement first.
  EXPECT_LE(r.shapes[0].agreement, r.shapes[1].agreement);
  for (const ShapeIssue& s : r.shapes) EXPECT_EQ(s.rule, s.glyph == "d" ? "bowl" : "arch");
  // No agreement lies below a threshold of 0, so even these shapes go unreported.
  EXPECT_TRUE(check_letter_rules(poor, "m01", 4, 0).shapes.empty());
  // Neither shape resembles an arch, but without an n there is no model to hold them against, so
  // the rule stays silent.
  const Font without_n = font_with({drawn("h", {rect(0, 0, 80, 750)}), drawn("u", {rect(0, 0, 400, 20)})});
  EXPECT_TRUE(check_letter_rules(without_n, "m01", 4, 0.93).shapes.empty());
}

// A stem from x0 to x1 whose right side leaves through a curve at the top.
Contour curved_top_stem(double x0, double x1, bool closed = true) {
  Contour c;
  c.closed = closed;
  // The first handle, at (x1, 450), continues the straight right side, so it has to move with that
  // edge or the join would kink. The second handle and the curve's end belong to the top.
  c.nodes = {{x0, 0, NodeKind::Line},           {x1, 0, NodeKind::Line},  {x1, 400, NodeKind::Line},
             {x1, 450, NodeKind::Off},          {x1 - 20, 500, NodeKind::Off}, {x1 - 40, 500, NodeKind::Curve},
             {x0, 500, NodeKind::Line}};
  // An open contour has no implied segment back to its start, so the left side must be closed by
  // an explicit last node for the stem to have two edges.
  if (!closed) c.nodes.push_back({x0, 0, NodeKind::Line});
  return c;
}

TEST(StemUnification, StemsWithinTheToleranceMoveBothEdgesByHalf) {
  // The width is 180 − 100.004 = 79.996, which is 3 short of 82.996, so each edge moves out by
  // 1.5.
  Font font = font_with({drawn("i", {curved_top_stem(100.004, 180)})});
  EXPECT_EQ(unify_stems(font, "m01", 82.996, std::nullopt, 12), (StemUnification{1, 0, 0}));
  const auto& nodes = font.glyphs[0]->layers.at("m01").contours[0].nodes;
  // The left edge lands on 98.504 and is stored rounded as 98.5. Nodes 1 and 2 and the handle,
  // node 3, go from 180 to 181.5; nodes 4 and 5 stay at 160 and 140.
  const double expected[] = {98.5, 181.5, 181.5, 181.5, 160, 140, 98.5};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(nodes[i].x, expected[i]) << i;

  Font open = font_with({drawn("i", {curved_top_stem(100, 180, false)})});
  EXPECT_EQ(unify_stems(open, "m01", 83, std::nullopt, 12).done, 1u);
  EXPECT_EQ(open.glyphs[0]->layers.at("m01").contours[0].nodes[3].x, 180) << "open contours keep their handles";
}

TEST(StemUnification, CountsStemsRightSkippedAndMoved) {
  // Right side of the last stem in two collinear pieces: only the piece
  // crossing the measuring line moves.
  Contour split = rect(700, 0, 780, 500);
  // The right side now has nodes 1, 2 and 3 at heights 0, 100 and 500. The measuring line crosses
  // the piece from node 2 to node 3, so those two are expected to move and node 1 to stay.
  split.nodes.insert(split.nodes.begin() + 2, Node{780, 100, NodeKind::Line});
  // A stem whose left side is a slight curve.
  Contour bowed;
  bowed.closed = true;
  // The two handles at the end belong to the curve that closes the contour at node 0. They pull
  // the left side out to 98.5 at mid-height (a quarter of 100 plus three quarters of 98), enough
  // for it not to count as straight.
  bowed.nodes = {{100, 0, NodeKind::Curve}, {180, 0, NodeKind::Line},  {180, 500, NodeKind::Line},
                 {100, 500, NodeKind::Line}, {98, 333, NodeKind::Off}, {98, 167, NodeKind::Off}};
  // Against 82, the i at 81.6 is 0.4 off and counts as right, while the l at 81.4 is 0.6 off and
  // moves by 0.3 on each side, to 99.7 and 181.7. The r at 62 is 20 off, past the limit of 12.
  Font font = font_with({drawn("i", {rect(100, 0, 181.6, 500)}), drawn("l", {rect(100, 0, 181.4, 500)}),
                         drawn("r", {rect(100, 0, 162, 500)}), drawn("u", {bowed}), drawn("n", {split}),
                         drawn("H", {rect(100, 0, 190, 700)})});
  // unify_stems edits the font in place, so the untouched glyphs are compared with this copy.
  const Font before = font;
  // With no capital reference passed, the H is judged by the one measured from the font. It is the
  // sole capital, so its own width of 90 is right by definition.
  EXPECT_EQ(unify_stems(font, "m01", 82, std::nullopt, 12), (StemUnification{2, 2, 2}))
      << "l and n moved; i and H (on its own reference) right; r 20 off and u without a straight left side left";
  auto node_x = [&](const Font& f, std::size_t glyph, std::size_t node) {
    return f.glyphs[glyph]->layers.at("m01").contours[0].nodes[node].x;
  };
  EXPECT_EQ(node_x(font, 0, 1), 181.6);
  EXPECT_EQ(node_x(font, 1, 0), 99.7);
  EXPECT_EQ(node_x(font, 1, 1), 181.7);
  EXPECT_EQ(font.glyphs[2]->layers, before.glyphs[2]->layers);
  EXPECT_EQ(font.glyphs[3]->layers, before.glyphs[3]->layers);
  EXPECT_EQ(node_x(font, 4, 1), 780) << "the far node of the other piece stays";
  EXPECT_EQ(node_x(font, 4, 2), 781);
  EXPECT_EQ(node_x(font, 4, 3), 781);
  EXPECT_EQ(node_x(font, 4, 0), 699);
  EXPECT_EQ(font.glyphs[5]->layers, before.glyphs[5]->layers) << "the capital is on its own reference";
  // Both references are given here, so the zero counts come from the unknown master alone.
  EXPECT_EQ(unify_stems(font, "no such master", 82, 90, 12), (StemUnification{}));
}

}  // namespace
}  // namespace quillora
