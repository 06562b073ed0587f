// The inflating effect: its grid, its declined glyphs, and what the raster
// pipeline keeps and removes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effect_shapes.h"
#include "core/effects/apply.h"
#include "core/inflate/inflate.h"
#include "core/inflate/inflate_mask.h"

namespace quillora {
namespace {

using testing::area_of;
using testing::bounds_of;
using testing::letter_o;
using testing::rect_contour;

InflateSettings all_zero() {
  InflateSettings s;
  for (const InflateSettingInfo& row : inflate_setting_rows()) s.*row.field = 0;
  return s;
}

Path path_of(const std::vector<Contour>& cs) {
  Path p;
  for (const Contour& c : cs) append_contour_path(c, p);
  return p;
}

TEST(Inflate, GridOfTheDefaultsAndOfNothing) {
  const auto g = inflate_grid(path_of({rect_contour(0, 0, 1000, 1000)}), InflateSettings{});
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->margin, 260);
  EXPECT_EQ(g->width, 762u);
  EXPECT_EQ(g->height, 762u);
  EXPECT_DOUBLE_EQ(g->left, -260);
  EXPECT_DOUBLE_EQ(g->top, 1260);
  // All settings 0 (negative ones count as 0): a margin of 16 units, at least 18 × 18 pixels.
  InflateSettings neg = all_zero();
  neg.amount = -50;
  neg.tension = -3;
  const auto tiny = inflate_grid(path_of({rect_contour(0, 0, 1, 1)}), neg);
  ASSERT_TRUE(tiny);
  EXPECT_DOUBLE_EQ(tiny->margin, 16);
  EXPECT_GE(tiny->width, 18u);
  EXPECT_GE(tiny->height, 18u);
}

TEST(Inflate, DeclinedGlyphsComeBackUnchangedAndAreNotApplied) {
  Contour open = rect_contour(0, 0, 100, 100);
  open.closed = false;
  struct Case {
    const char* name;
    std::vector<Contour> input;
    InflateOutcome outcome;
    EffectStatus status;
  };
  const std::vector<Case> cases = {
      {"open strokes only", {open}, InflateOutcome::NoClosedContour, EffectStatus::NoClosedContour},
      {"8000 units square", {rect_contour(0, 0, 8000, 8000)}, InflateOutcome::GridTooLarge, EffectStatus::GridTooLarge},
      // About 2262 × 2262 pixels: over the 4 M pixel cap, though well under 16 M.
      {"4000 units square", {rect_contour(0, 0, 4000, 4000)}, InflateOutcome::GridTooLarge, EffectStatus::GridTooLarge},
      {"thinner than a pixel", {rect_contour(0, 0, 400, 0.4)}, InflateOutcome::NothingDrawn,
       EffectStatus::NothingDrawn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InflateResult r = inflate_contours(c.input, InflateSettings{});
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.contours.size(), c.input.size());
    EXPECT_EQ(r.contours[0].nodes, c.input[0].nodes);
    if (c.input[0].closed) { EXPECT_EQ(generate_effect(c.input, effect_defaults(EffectKind::Inflate)).status, c.status); }
  }
  // A declined glyph is not written: the layer keeps its drawing.
  Glyph g = new_glyph("big");
  g.layers["m01"].contours = {rect_contour(0, 0, 8000, 8000)};
  Font font = testing::font_with({g});
  const Font before = font;
  EXPECT_FALSE(apply_effect(font, 0, "m01", effect_defaults(EffectKind::Inflate), false));
  EXPECT_EQ(*font.glyphs[0], *before.glyphs[0]);
}

TEST(Inflate, AmountZeroGivesTheInkTracedBack) {
  // With every setting 0 nothing swells: the traced result follows the
  // pixels of the ink at 2 units a pixel.
  const std::vector<Contour> o = letter_o();
  const InflateResult r = inflate_contours(o, all_zero());
  ASSERT_EQ(r.outcome, InflateOutcome::Applied);
  ASSERT_EQ(r.contours.size(), 2u);
  EXPECT_NEAR(std::abs(area_of(r.contours)), std::abs(area_of(o)), 0.01 * std::abs(area_of(o)));
  const Rect b = bounds_of(r.contours);
  EXPECT_NEAR(b.x_min, 0, 2);
  EXPECT_NEAR(b.x_max, 600, 2);
}

TEST(Inflate, DefaultsSwellTheOAndKeepItsCounter) {
  const EffectResult r = generate_effect(letter_o(), effect_defaults(EffectKind::Inflate));
  ASSERT_EQ(r.status, EffectStatus::Applied);
  ASSERT_EQ(r.contours.size(), 2u);
  const Rect b = bounds_of(r.contours);
  // The outside swells by about amount (50) times the thickness factor.
  EXPECT_LT(b.x_min, -30);
  EXPECT_GT(b.x_max, 630);
  // The counter shrinks but stays open, as a hole of the opposite direction.
  EXPECT_LT(contour_area(r.contours[0]) * contour_area(r.contours[1]), 0);
  const double hole = std::min(std::abs(contour_area(r.contours[0])), std::abs(contour_area(r.contours[1])));
  EXPECT_GT(hole, 1000);
  EXPECT_LT(hole, 3.1416 * 180 * 180);
  // Same settings, same result.
  EXPECT_EQ(generate_effect(letter_o(), effect_defaults(EffectKind::Inflate)).contours, r.contours);
}

// A mask from rows of text: '#' ink, '+' swollen (in F only), '.' empty.
struct Masks {
  std::size_t w = 0, h = 0;
  PixelMask ink, shape;
};
Masks masks_of(const std::vector<std::string>& rows) {
  Masks m;
  m.h = rows.size();
  m.w = rows[0].size();
  for (const std::string& r : rows)
    for (char c : r) {
      m.ink.push_back(c == '#');
      m.shape.push_back(c == '#' || c == '+');
    }
  return m;
}

TEST(Inflate, TensionTrimsThinSpikesOfTheSwellingButNotTheInk) {
  // A block of swelling with a spike two pixels wide, beside an ink hairline:
  // an opening of radius 2 px (tension 4 units) removes the spike, the
  // hairline stays.
  Masks m = masks_of({
      "..................",
      ".++++++...........",
      ".++++++++++++.....",
      ".++++++++++++.....",
      ".++++++...........",
      ".++++++...........",
      ".++++++...........",
      ".++++++....######.",
      "..................",
  });
  const PixelMask none(m.w * m.h, 0);
  PixelMask f = m.shape;
  open_and_fill_holes(m.w, m.h, m.ink, none, f, 4);
  for (std::size_t x = 9; x < 13; ++x) {
    EXPECT_EQ(f[2 * m.w + x], 0) << x;
    EXPECT_EQ(f[3 * m.w + x], 0) << x;
  }
  for (std::size_t x = 11; x < 17; ++x) EXPECT_EQ(f[7 * m.w + x], 1);
  EXPECT_EQ(f[4 * m.w + 3], 1);  // the body of the block stays
  // Tension 0 skips the opening.
  PixelMask g = m.shape;
  open_and_fill_holes(m.w, m.h, m.ink, none, g, 0);
  EXPECT_EQ(g, m.shape);
}

TEST(Inflate, HoleCleanUpKeepsTheLargerPartOfASplitCounterAndFillsPockets) {
  // A counter of the ink split in two by swelling keeps its larger part; a
  // pocket enclosed by swelling outside the ink is filled; the outside stays.
  Masks m = masks_of({
      "................",
      ".##########.....",
      ".#.....+..#.+++.",
      ".#.....+..#.+.+.",
      ".#.....+..#.+++.",
      ".##########.....",
      "................",
  });
  const PixelMask none(m.w * m.h, 0);
  PixelMask f = m.shape;
  open_and_fill_holes(m.w, m.h, m.ink, none, f, 0);
  EXPECT_EQ(f[3 * m.w + 3], 0);   // the larger part of the counter
  EXPECT_EQ(f[3 * m.w + 8], 1);   // the smaller part, filled
  EXPECT_EQ(f[3 * m.w + 13], 1);  // the pocket, filled
  EXPECT_EQ(f[0], 0);
}

TEST(Inflate, RoundEndsTrimTheSwellingPastAStrokeEnd) {
  // A bar 400 × 120 units: with round ends the swelling past each end becomes
  // a half disc, so the corners beyond the ends lose area; the width stays.
  const std::vector<Contour> bar = {rect_contour(0, 0, 400, 120)};
  InflateSettings square = InflateSettings{};
  square.tension = 0;
  InflateSettings round = square;
  round.round_ends = 1;
  const InflateResult a = inflate_contours(bar, square);
  const InflateResult b = inflate_contours(bar, round);
  ASSERT_EQ(a.outcome, InflateOutcome::Applied);
  ASSERT_EQ(b.outcome, InflateOutcome::Applied);
  EXPECT_LT(std::abs(area_of(b.contours)), std::abs(area_of(a.contours)) - 1500);
  EXPECT_NEAR(bounds_of(b.contours).y_max, bounds_of(a.contours).y_max, 4);
  // Above 1 behaves as 1.
  round.round_ends = 3;
  EXPECT_EQ(inflate_contours(bar, round).contours, b.contours);
}

}  // namespace
}  // namespace quillora
