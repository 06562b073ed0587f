#include "core/interpolation/auto_spacing.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/batch/batch.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/em_scale.h"
#include "core/model/glyph_set.h"
#include "core/outline/metric_keys.h"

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

// A j's tail reaching left under the letter before it and an f's hook reaching
// right over the next keep their overhang; the other side of each is spaced
// from its stem. A word space (no ink) is never touched.
TEST(AutoSpacing, InkReachingUnderTheNeighbourKeepsItsOverhang) {
  const Glyph jay = drawn("j", 'j', {rectangle(100, 0, 180, 500), rectangle(-172, -200, 180, -120)}, 280);
  const Glyph eff = drawn("f", 'f', {rectangle(100, 0, 180, 500), rectangle(100, 500, 400, 560)}, 300);
  Glyph space = new_glyph("space", ' ');
  space.layers["m01"].width = 260;
  Font f = font_of({jay, eff, space});
  const auto j = measure_side_bearings(f, *glyph_by_name(f, "j"), "m01", {60, 15});
  const auto fs = measure_side_bearings(f, *glyph_by_name(f, "f"), "m01", {60, 15});
  ASSERT_TRUE(j && fs);
  EXPECT_EQ(*j, std::pair(-172.0, 60.0));
  EXPECT_EQ(*fs, std::pair(60.0, -100.0));
  EXPECT_EQ(auto_space(f, "m01", {0, 1, 2}, {60, 15}), 2u);
  const Layer& jl = glyph_by_name(f, "j")->layers.at("m01");
  EXPECT_EQ(jl.contours[1].nodes[0].x, -172);
  EXPECT_EQ(jl.width, 240);  // 180 + 60
  const Layer& fl = glyph_by_name(f, "f")->layers.at("m01");
  EXPECT_EQ(fl.contours[0].nodes[0].x, 60);
  EXPECT_EQ(fl.width, 260);  // the hook ends at 360, 100 past the advance
  EXPECT_EQ(glyph_by_name(f, "space")->layers.at("m01").width, 260);
  // The kept side is the same measure next time: "=auto" keys stay put.
  EXPECT_EQ(*measure_side_bearings(f, *glyph_by_name(f, "j"), "m01", {60, 15}), std::pair(-172.0, 60.0));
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
  EXPECT_EQ(keyed.layers.at("m01").lsb_key, std::string("=auto"));
  EXPECT_EQ(keyed.layers.at("m01").rsb_key, std::string("=auto"));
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

// The font drawn twice as large on an em of twice as many units.
Font doubled(const Font& font) {
  Font big = font;
  big.info.upm = font.info.upm * 2;
  for (Master& m : big.masters)
    for (double* v : {&m.ascender, &m.descender, &m.x_height, &m.cap_height}) *v *= 2;
  for (std::size_t i = 0; i < big.glyphs.size(); ++i)
    for (auto& [key, layer] : edit_glyph(big, i).layers) {
      layer.width *= 2;
      for (Contour& c : layer.contours)
        for (Node& n : c.nodes) n.x *= 2, n.y *= 2;
      for (Component& c : layer.components) c.xform.dx *= 2, c.xform.dy *= 2;
      for (Anchor& a : layer.anchors) a.x *= 2, a.y *= 2;
    }
  return big;
}

// Spacing with the defaults gives the font drawn at twice the size on twice
// the em twice the side bearings, within 5 % (or one unit of rounding).
TEST(AutoSpacing, DefaultsFollowTheUnitsPerEm) {
  auto read = read_single_ufo(std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" /
                                      "MutatorSansLightCondensed.ufo", Lang::Fr);
  ASSERT_TRUE(read) << read.error();
  const Font small = *read;
  ASSERT_EQ(small.info.upm, 1000);
  ASSERT_FALSE(small.spacing);
  const std::string master = small.masters[0].id;
  EXPECT_EQ(default_spacing_params(doubled(small)).space, 120);
  EXPECT_EQ(default_spacing_params(small).space, 60);

  // Two runs of the defaults: "=auto" keys on a font that stores no
  // parameters, and the batch command without values.
  const auto spaced = [&](Font font, bool keys) {
    if (keys) {
      set_auto_metric_keys(font, {});
      update_metrics_from_keys(font, master);
    } else {
      BatchState state;
      EXPECT_TRUE(execute_batch_line(font, state, "autospace", Lang::Fr));
    }
    return font;
  };
  install_auto_spacing_measure();
  for (const bool keys : {true, false}) {
    const Font a = spaced(small, keys), b = spaced(doubled(small), keys);
    std::size_t compared = 0;
    for (std::size_t index : spacing_targets(a)) {
      const Layer& la = a.glyphs[index]->layers.at(master);
      const Layer& lb = b.glyphs[index]->layers.at(master);
      const auto sa = sidebearings(a, la, master), sb = sidebearings(b, lb, master);
      if (!sa || !sb || la.contours.empty()) continue;
      for (const auto& [x, y] : {std::pair{sa->first, sb->first}, std::pair{sa->second, sb->second}})
        EXPECT_LE(std::abs(y - 2 * x), std::max(0.05 * std::abs(2 * x), 1.0))
            << a.glyphs[index]->name << (keys ? " =auto" : " autospace") << ": " << y << " against 2 × " << x;
      ++compared;
    }
    EXPECT_GT(compared, 20u);
    const Layer& h = glyph_by_name(b, "H")->layers.at(master);
    EXPECT_GT(sidebearings(b, h, master)->first, 100);  // not the 1000-unit target
  }
  set_auto_sidebearings(nullptr);
}

}  // namespace
}  // namespace quillora
