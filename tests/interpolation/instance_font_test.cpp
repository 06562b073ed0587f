/*
 * Interpolates small fonts at a location and checks the single-master font that results. Metrics,
 * kerning and drawings are blended and rounded, while a glyph that cannot be blended falls back to
 * one of its own drawings. Rules are applied before interpolation, so a substituted glyph is
 * blended from its alternate's layers. The source font must stay as it was, and a location that is
 * not finite or a font without a default master gives an error instead of a font.
 */
#include "core/interpolation/instance_font.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/common/text.h"
#include "interpolation_fixtures.h"

namespace quillora {
namespace {

using test::regular_bold;
using test::square_layer;

// Every glyph of an instance should hold one layer, keyed by the id of the single remaining
// master. The reference points into f, so the font has to outlive it.
const Layer& only_layer(const Font& f, std::string_view glyph) {
  const Glyph* g = glyph_by_name(f, glyph);
  EXPECT_TRUE(g && g->layers.size() == 1 && g->layers.begin()->first == "m01");
  return g->layers.begin()->second;
}

// Halves round away from zero: 800.5 becomes 801 and the anchor's -2.5 becomes -3, while 3.49 goes
// down to 3. The italic angle is the exception and keeps its fraction. Axes, instances and scans
// are dropped, since the result is one fixed design.
TEST(InstanceFont, OneMasterIsRoundedAndStripped) {
  Font f;
  f.axes.push_back(new_axis("wght", "Weight", 400, 400, 700));
  f.instances.push_back({"Bold", {{"wght", 700}}});
  f.scans.push_back({});
  f.masters[0].ascender = 800.5;
  f.masters[0].italic_angle = -7.25;
  f.masters[0].kerning["a"]["b"] = -10.4;
  f.masters[0].kerning["a"]["c"] = 0.4;  // rounds to 0: dropped
  Glyph a = new_glyph("a", 'a');
  a.layers["m01"] = square_layer(100.5, 500.5);
  a.layers["m01"].anchors = {{"top", -2.5, 3.49}};
  a.layers["{wght=600}"] = square_layer(140, 520);
  a.layers["{wght=600}"].anchors = {{"top", 7, 8}};
  f.glyphs.push_back(a);
  reindex_glyphs(f);

  auto out = interpolate_font_at(f, {{"wght", 700}}, "Black", Lang::Fr);
  ASSERT_TRUE(out) << out.error();
  ASSERT_EQ(out->masters.size(), 1u);
  const Master& m = out->masters[0];
  EXPECT_EQ(m.id, "m01");
  EXPECT_EQ(m.name, "Black");
  EXPECT_TRUE(m.location.empty());
  EXPECT_EQ(m.ascender, 801);
  EXPECT_EQ(m.italic_angle, -7.25);
  EXPECT_EQ(m.kerning, (KerningMap{{"a", {{"b", -10}}}}));
  EXPECT_TRUE(out->axes.empty() && out->instances.empty() && out->scans.empty());
  // With one master the intermediate layer takes part, so at 600 it shows.
  const Layer& l = only_layer(*out, "a");
  // The expected numbers are those of the m01 layer, 500.5 and 100.5 rounded up, so the layer at
  // 600 adds nothing at the axis end of 700.
  EXPECT_EQ(l.width, 501);
  EXPECT_EQ(l.contours[0].nodes[2].x, 101);
  EXPECT_EQ(l.anchors[0].x, -3);
  EXPECT_EQ(l.anchors[0].y, 3);
  auto at_600 = interpolate_font_at(f, {{"wght", 600}}, "Semibold", Lang::Fr);
  ASSERT_TRUE(at_600);
  EXPECT_EQ(only_layer(*at_600, "a"), f.glyphs[0]->layers.at("{wght=600}"));
  EXPECT_EQ(f.masters[0].name, "Regular");  // the source is untouched
  EXPECT_EQ(f.glyphs[0]->layers.size(), 2u);
}

// At 550, half-way from 400 to 700, each master counts for one half. A pair missing from a master
// counts as 0 there, so -60 in Bold alone gives -30. The NaN entry is treated the same way,
// leaving half of -20, which is -10, rather than spreading through the sum.
TEST(InstanceFont, MetricsAndKerningAreInterpolated) {
  Font f = regular_bold();
  f.masters[0].ascender = 700;
  f.masters[1].ascender = 800;
  f.masters[1].italic_angle = -11;
  f.masters[1].kerning["a"]["a"] = -60;                  // only in the second master
  f.masters[1].kerning["a"]["b"] = -0.9;                 // -0.45 at half-way: dropped
  f.masters[0].kerning["b"]["a"] = std::nan("");         // not a number: counts as none
  f.masters[1].kerning["b"]["a"] = -20;
  auto out = interpolate_font_at(f, {{"wght", 550}}, "Medium", Lang::Fr);
  ASSERT_TRUE(out) << out.error();
  const Master& m = out->masters[0];
  EXPECT_EQ(m.ascender, 750);
  EXPECT_EQ(m.italic_angle, -5.5);
  EXPECT_EQ(m.kerning, (KerningMap{{"a", {{"a", -30}}}, {"b", {{"a", -10}}}}));
  EXPECT_EQ(only_layer(*out, "a"), square_layer(150, 550));
  // Exactly at a master: that master's numbers.
  auto bold = interpolate_font_at(f, {{"wght", 700}}, "Bold", Lang::Fr);
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->masters[0].ascender, 800);
  EXPECT_EQ(bold->masters[0].kerning.at("a").at("a"), -60);
  EXPECT_EQ(only_layer(*bold, "a"), f.glyphs[0]->layers.at("m02"));
}

// Distance to the location picks the fallback, but only among drawings the glyph has. Regular is
// at 400 and Bold at 700, so for the incompatible glyph e 500 picks Regular's width of 300 and 650
// picks Bold's 350. Fallback drawings are rounded too, as 10.4 becoming 10 shows for b.
TEST(InstanceFont, GlyphsThatCannotInterpolateTakeTheNearestDrawing) {
  Font f = regular_bold();
  Glyph b = new_glyph("b", 'b');
  b.layers["m01"] = square_layer(10.4, 300);  // missing from Bold
  Glyph c = new_glyph("c", 'c');              // no layer at all
  Glyph d = new_glyph("d", 'd');              // only an intermediate layer
  d.layers["{wght=650}"] = square_layer(77, 400);
  Glyph e = new_glyph("e", 'e');              // incompatible
  e.layers["m01"] = square_layer(10, 300);
  e.layers["m02"] = square_layer(20, 350);
  e.layers["m02"].contours.clear();
  for (Glyph* g : {&b, &c, &d, &e}) f.glyphs.push_back(*g);
  reindex_glyphs(f);
  for (auto [weight, e_width] : {std::pair{500.0, 300.0}, {650.0, 350.0}}) {
    auto out = interpolate_font_at(f, {{"wght", weight}}, "X", Lang::Fr);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(only_layer(*out, "b"), square_layer(10, 300)) << weight;  // Bold nearest but empty: Regular
    // A glyph without layers still gets one, empty, under the master's id.
    EXPECT_EQ(only_layer(*out, "c"), Layer{});
    EXPECT_EQ(only_layer(*out, "d"), square_layer(77, 400));
    EXPECT_EQ(only_layer(*out, "e").width, e_width) << weight;
  }
  // Two masters at the same distance: the earlier one.
  auto tie = interpolate_font_at(f, {{"wght", 550}}, "Tie", Lang::Fr);
  ASSERT_TRUE(tie);
  EXPECT_EQ(only_layer(*tie, "e").width, 300);
}

TEST(InstanceFont, RulesApplyFirstAndStayListed) {
  Font f = regular_bold();
  Glyph alt = new_glyph("a.alt");
  alt.layers["m01"] = square_layer(300, 700);
  alt.layers["m02"] = square_layer(400, 800);
  f.glyphs.push_back(alt);
  reindex_glyphs(f);
  // The range 600 to 700 covers the first location but not the second. At 700 glyph a therefore
  // takes the Bold drawing of a.alt, and at 550 it is blended from its own layers.
  f.rules.push_back({.name = "heavy", .axis = "wght", .min = 600, .max = 700, .subs = {{"a", "a.alt"}}});
  auto out = interpolate_font_at(f, {{"wght", 700}}, "Bold", Lang::Fr);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(only_layer(*out, "a"), square_layer(400, 800));
  // The rules are carried over unchanged even though their effect is already in the drawings.
  EXPECT_EQ(out->rules, f.rules);
  auto light = interpolate_font_at(f, {{"wght", 550}}, "Medium", Lang::Fr);
  ASSERT_TRUE(light);
  EXPECT_EQ(only_layer(*light, "a"), square_layer(150, 550));
}

// The message names the axis tag at fault and follows the language passed in, French for the bad
// values and English for the missing master.
TEST(InstanceFont, RefusesBadLocationsAndFontsWithoutADefaultMaster) {
  Font f = regular_bold();
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    auto out = interpolate_font_at(f, {{"wght", bad}}, "X", Lang::Fr);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "emplacement de l\u2019instance invalide\u00A0: la valeur de wght n\u2019est pas un nombre fini");
  }
  // Regular was the master at the default location. Once it sits at 450 the font is refused, even
  // though 550 still lies between two masters.
  f.masters[0].location["wght"] = 450;
  auto out = interpolate_font_at(f, {{"wght", 550}}, "X", Lang::En);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), "no master at the default location: add one or move a master there");
}

}  // namespace
}  // namespace quillora
