#include "interpolation/auto_spacing.h"

#include <gtest/gtest.h>

#include "model/glyph_set.h"
#include "outline/metric_keys.h"

namespace quillora {
namespace {

Contour rectangle(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = true;
  c.nodes = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return c;
}

Glyph drawn(const char* name, char32_t code, std::initializer_list<Contour> contours, double width = 600) {
  Glyph g = new_glyph(name, code);
  Layer layer;
  layer.width = width;
  layer.contours = contours;
  g.layers["m01"] = layer;
  return g;
}

// One master with cap height 700 and x-height 500.
Font font_of(std::initializer_list<Glyph> glyphs) {
  Font f;
  f.masters.push_back(Master{});
  for (const Glyph& g : glyphs) f.glyphs.push_back(g);
  reindex_glyphs(f);
  return f;
}

// A "T": bar from 600 to 700 over 0–400, stem 150–250 below it; 41 of the 48
// rows cross the stem, 150 units in from the bar's ends on both sides.
Glyph tee() { return drawn("T", 'T', {rectangle(0, 600, 400, 700), rectangle(150, 0, 250, 600)}); }

TEST(AutoSpacing, WhiteOfOpenSidesCountedUpToTheDepth) {
  const Font f = font_of({tee(), drawn("H", 'H', {rectangle(100, 0, 300, 700)})});
  struct Case {
    const char* glyph;
    SpacingParams params;
    double lsb, rsb;
  } cases[] = {
      {"H", {60, 15}, 60, 60},    // straight sides: the target itself
      {"T", {60, 15}, 15, 15},    // 41 rows of 105 (15 % of 700): 60 − 0.5 × 4305 / 48
      {"T", {60, 100}, -4, -4},   // the whole 150 counts: 60 − 0.5 × 6150 / 48
      {"T", {60, 0}, 60, 60},     // depth 0: rows add nothing
      {"H", {80, 50}, 80, 80},
  };
  for (const auto& c : cases) {
    const auto sides = measure_side_bearings(f, *glyph_by_name(f, c.glyph), "m01", c.params);
    ASSERT_TRUE(sides) << c.glyph;
    EXPECT_EQ(sides->first, c.lsb) << c.glyph << " depth " << c.params.depth;
    EXPECT_EQ(sides->second, c.rsb) << c.glyph << " depth " << c.params.depth;
  }
  EXPECT_FALSE(measure_side_bearings(f, *glyph_by_name(f, "H"), "m09", {60, 15}));
}

TEST(AutoSpacing, BandFollowsTheCaseAndFallsBackToTheInk) {
  // Lowercase: measured over the x-height, so the ascender's wider top (above
  // 500) is not a reference side; capitals over the cap height.
  const Contour stem = rectangle(100, 0, 200, 700);
  const Contour flag = rectangle(200, 600, 300, 700);
  Font f = font_of({drawn("l", 'l', {stem, flag}), drawn("L", 'L', {stem, flag}),
                    drawn("quoteright", 0x2019, {rectangle(50, 800, 100, 900)})});
  const auto lower = measure_side_bearings(f, *glyph_by_name(f, "l"), "m01", {60, 0});
  const auto upper = measure_side_bearings(f, *glyph_by_name(f, "L"), "m01", {60, 0});
  ASSERT_TRUE(lower && upper);
  EXPECT_EQ(lower->second, 60 - 100);  // R = 200 inside the band, the flag pokes out 100
  EXPECT_EQ(upper->second, 60);        // R = 300: the flag's rows are in the band
  // Ink wholly above the cap height: measured over its own extent.
  const auto high = measure_side_bearings(f, *glyph_by_name(f, "quoteright"), "m01", {60, 15});
  ASSERT_TRUE(high);
  EXPECT_EQ(*high, std::pair(60.0, 60.0));
}

TEST(AutoSpacing, CacheFollowsTheOutline) {
  Font f = font_of({drawn("H", 'H', {rectangle(100, 0, 300, 700)})});
  ASSERT_EQ(measure_side_bearings(f, *f.glyphs[0], "m01", {60, 15})->first, 60);
  // A T drawn in place of the H under the same name and key is measured anew.
  f.glyphs[0].edit().layers["m01"].contours = tee().layers.at("m01").contours;
  EXPECT_EQ(measure_side_bearings(f, *f.glyphs[0], "m01", {60, 15})->first, 15);
  EXPECT_EQ(measure_side_bearings(f, *f.glyphs[0], "m01", {60, 100})->first, -4);
}

TEST(AutoSpacing, SpacesLettersOnceAndLeavesCompositesAndPunctuation) {
  Glyph composite = new_glyph("Tcomp", 0x0162);
  composite.layers["m01"].width = 700;
  composite.layers["m01"].components = {{.base = "T"}};
  Font f = font_of({tee(), drawn("H", 'H', {rectangle(100, 0, 300, 700)}), composite,
                    drawn("period", '.', {rectangle(10, 0, 110, 100)})});
  EXPECT_EQ(spacing_targets(f), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(auto_space(f, "m01", {}, {60, 15}), 2u);
  const Layer& h = glyph_by_name(f, "H")->layers.at("m01");
  EXPECT_EQ(h.contours[0].nodes[0].x, 60);
  EXPECT_EQ(h.width, 320);
  const Layer& t = glyph_by_name(f, "T")->layers.at("m01");
  EXPECT_EQ(t.contours[0].nodes[0].x, 15);
  EXPECT_EQ(t.width, 430);
  EXPECT_EQ(glyph_by_name(f, "Tcomp")->layers.at("m01").width, 700);  // components only: measured, never moved
  EXPECT_TRUE(measure_side_bearings(f, *glyph_by_name(f, "Tcomp"), "m01", {60, 15}));
  EXPECT_EQ(glyph_by_name(f, "period")->layers.at("m01").contours[0].nodes[0].x, 10);
  // A second run changes nothing.
  const Font once = f;
  EXPECT_EQ(auto_space(f, "m01", {}, {60, 15}), 2u);
  for (std::size_t i = 0; i < f.glyphs.size(); ++i) EXPECT_EQ(*f.glyphs[i], *once.glyphs[i]) << f.glyphs[i]->name;
  // A cancel before the first glyph spaces none.
  TaskProgress progress;
  progress.cancel = true;
  EXPECT_EQ(auto_space(f, "m01", {}, {80, 15}, progress), 0u);
}

TEST(AutoSpacing, AutoKeysOnDrawnLayersFollowTheDrawing) {
  Glyph h = drawn("H", 'H', {rectangle(100, 0, 300, 700)});
  h.layers["{wght=600}"] = Layer{};  // an empty intermediate layer keeps no key
  Font f = font_of({h, drawn("period", '.', {rectangle(10, 0, 110, 100)})});
  EXPECT_EQ(set_auto_metric_keys(f, {}), 1u);
  const Glyph& keyed = *glyph_by_name(f, "H");
  EXPECT_EQ(keyed.layers.at("m01").lsb_key, "=auto");
  EXPECT_EQ(keyed.layers.at("m01").rsb_key, "=auto");
  EXPECT_FALSE(keyed.layers.at("{wght=600}").lsb_key);
  EXPECT_FALSE(glyph_by_name(f, "period")->layers.at("m01").lsb_key);
  install_auto_spacing_measure();
  f.spacing = SpacingParams{40, 15};
  update_metrics_from_keys(f, "m01");
  const Layer& spaced = glyph_by_name(f, "H")->layers.at("m01");
  EXPECT_EQ(spaced.contours[0].nodes[0].x, 40);
  EXPECT_EQ(spaced.width, 280);
  set_auto_sidebearings(nullptr);
}

}  // namespace
}  // namespace quillora
