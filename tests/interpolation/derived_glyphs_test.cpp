#include "core/interpolation/derived_glyphs.h"

#include <gtest/gtest.h>

#include "interpolation_fixtures.h"
#include "core/project/project_file.h"

namespace quillora {
namespace {

using test::square_layer;

Font figures() {
  Font f = test::regular_bold();
  f.glyphs.clear();
  const char* names[] = {"zero", "one", "two", "three"};
  const double regular[] = {500, 520, 480, 495};
  for (int i = 0; i < 4; ++i) {
    Glyph g = new_glyph(names[i], '0' + i);
    g.layers["m01"] = square_layer(100, regular[i]);
    g.layers["m02"] = square_layer(100, 600);
    f.glyphs.push_back(g);
  }
  Glyph& two = f.glyphs[2].edit();
  two.layers["{wght=600}"] = square_layer(77, 333);
  two.layers["m01"].components = {{.base = "one", .xform = {1, 0, 0, 1, 0, 200}}};
  f.glyphs[3].edit().layers["m02"].contours.clear();  // an undrawn layer
  f.glyphs[3].edit().layers["m02"].width = 900;
  reindex_glyphs(f);
  return f;
}

TEST(TabularFigures, WidestFigureOfEachMasterCentred) {
  Font f = figures();
  const GeneratedGlyphs made = make_tabular_figures(f);
  EXPECT_EQ(made.created, 4u);
  EXPECT_FALSE(made.cancelled);
  const Glyph* zero = glyph_by_name(f, "zero.tf");
  ASSERT_TRUE(zero);
  EXPECT_TRUE(zero->unicodes.empty());
  EXPECT_EQ(zero->layers.at("m01").width, 520);
  EXPECT_EQ(zero->layers.at("m01").contours[0].nodes[0].x, 10);
  EXPECT_EQ(glyph_by_name(f, "two.tf")->layers.at("m01").contours[0].nodes[0].x, 20);
  EXPECT_EQ(glyph_by_name(f, "three.tf")->layers.at("m01").contours[0].nodes[0].x, 13);  // 12.5 away from zero
  EXPECT_EQ(zero->layers.at("m02").width, 600);  // the undrawn 900 does not count
  // The composite is decomposed; the intermediate layer is copied unchanged.
  const Glyph* two = glyph_by_name(f, "two.tf");
  EXPECT_TRUE(two->layers.at("m01").components.empty());
  EXPECT_EQ(two->layers.at("m01").contours.size(), 2u);
  EXPECT_EQ(two->layers.at("{wght=600}"), square_layer(77, 333));
  // A second run keeps what exists.
  EXPECT_EQ(make_tabular_figures(f).created, 0u);
}

TEST(TabularFigures, CancelLeavesTheFontAsItWas) {
  Font f = figures();
  const auto before = project_to_json(f);
  ASSERT_TRUE(before);
  TaskProgress progress;
  progress.cancel = true;
  EXPECT_TRUE(make_tabular_figures(f, progress).cancelled);
  EXPECT_EQ(project_to_json(f).value(), *before);
  Font none;
  EXPECT_EQ(make_tabular_figures(none).created, 0u);
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// Capitals A (a 100 square), Aacute (A plus a component), A.alt and an
// unexported B, in masters m01 and m02 (x-height 500, cap height 700) and
// m03 (cap height 0); A also has an intermediate layer nearest to m02.
Font capitals() {
  Font f = test::regular_bold();
  f.masters.push_back(test::weight_master("m03", "Flat", 900));
  f.masters[1].x_height = 700;
  f.masters[2].cap_height = 0;
  f.glyphs.clear();
  Glyph a = new_glyph("A", 'A');
  for (const char* id : {"m01", "m02", "m03"}) a.layers[id] = test::square_layer(100, 1000);
  a.layers["{wght=690}"] = test::square_layer(100, 1000);
  Glyph aacute = new_glyph("Aacute", 0xC1);
  aacute.layers["m01"].width = 1000;
  aacute.layers["m01"].components = {{.base = "A", .xform = {1, 0, 0, 1, 200, 0}}};
  Glyph alt = new_glyph("A.alt");
  alt.layers["m01"] = test::square_layer(100, 1000);
  Glyph b = new_glyph("B", 'B');
  b.export_ = false;
  b.layers["m01"] = test::square_layer(100, 1000);
  f.glyphs = {a, aacute, alt, b};
  reindex_glyphs(f);
  return f;
}

TEST(SmallCaps, AutomaticScaleFromEachLayersMaster) {
  Font f = capitals();
  const GeneratedGlyphs made = make_small_caps(f, {});
  EXPECT_EQ(made.created, 2u);  // a.sc and aacute.sc; A.alt and the unexported B get none
  EXPECT_FALSE(glyph_by_name(f, "b.sc"));
  const Glyph* sc = glyph_by_name(f, "a.sc");
  ASSERT_TRUE(sc);
  EXPECT_TRUE(sc->unicodes.empty());
  EXPECT_EQ(sc->layers.at("m01").width, 750);         // 500 × 1.05 / 700
  EXPECT_EQ(sc->layers.at("m02").width, 950);         // capped at 0.95
  EXPECT_EQ(sc->layers.at("m03").width, 720);         // no cap height
  EXPECT_EQ(sc->layers.at("{wght=690}").width, 950);  // the nearest master is m02
  const Layer& composite = glyph_by_name(f, "aacute.sc")->layers.at("m01");
  EXPECT_TRUE(composite.components.empty());
  ASSERT_EQ(composite.contours.size(), 1u);
  EXPECT_EQ(composite.contours[0].nodes[0].x, 150);  // 200 × 0.75
  EXPECT_EQ(make_small_caps(f, {}).created, 0u);
  // A fixed scale with compensation at scale 1 keeps the drawing.
  Font same = capitals();
  make_small_caps(same, {1, true});
  EXPECT_EQ(glyph_by_name(same, "a.sc")->layers.at("m01").contours, capitals().glyphs[0]->layers.at("m01").contours);
}

TEST(SmallForms, RaisedScaledFiguresAndTheFractionBar) {
  Font f = figures();
  const DerivedGlyphParams params{0.5, false};
  const GeneratedGlyphs sups = make_small_forms(f, {SmallFormKind::Superior}, params);
  EXPECT_EQ(sups.created, 4u);
  EXPECT_FALSE(glyph_by_name(f, "fraction"));
  EXPECT_EQ(glyph_by_name(f, "one.sups")->layers.at("m01").contours[0].nodes[0].y, 385);  // 0.55 × 700
  const GeneratedGlyphs rest = make_small_forms(
      f, {SmallFormKind::Inferior, SmallFormKind::Numerator, SmallFormKind::Denominator}, params);
  EXPECT_EQ(rest.created, 13u);  // 3 × 4 figures and the bar
  EXPECT_EQ(glyph_by_name(f, "one.subs")->layers.at("m01").contours[0].nodes[0].y, -126);
  EXPECT_EQ(glyph_by_name(f, "one.dnom")->layers.at("m01").contours[0].nodes[0].y, 0);
  EXPECT_EQ(glyph_by_name(f, "one.numr")->layers.at("m01").width, 260);
  const Glyph* bar = glyph_by_name(f, "fraction");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->unicodes, std::vector<std::uint32_t>{0x2044});
  EXPECT_EQ(bar->layers.at("m01").width, 200);
  EXPECT_TRUE(bar->layers.at("m01").contours.empty());
  // An existing bar stays; a font without figures makes only the bar.
  EXPECT_EQ(make_small_forms(f, {SmallFormKind::Numerator, SmallFormKind::Denominator}, params).created, 0u);
  Font none = test::regular_bold();
  EXPECT_EQ(make_small_forms(none, {SmallFormKind::Numerator, SmallFormKind::Denominator}, params).created, 1u);
}

}  // namespace
}  // namespace quillora
