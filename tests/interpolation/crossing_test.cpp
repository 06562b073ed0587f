// Crossing two fonts: the context of two sources, the morph record of a
// glyph, morphing and swapping a crossed glyph, the advised swaps and the
// crossed font itself.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "crossing_fixtures.h"
#include "core/glyphdata/demo.h"
#include "core/interpolation/compatibility.h"
#include "core/interpolation/crossing.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"
#include "core/project/project_file.h"

namespace quillora {
namespace {

using test::box_contour;
using test::layer_of;

Glyph glyph_with(std::string name, std::vector<std::uint32_t> unicodes, Layer layer,
                 const std::string& master = "m01") {
  Glyph g = new_glyph(std::move(name));
  g.unicodes = std::move(unicodes);
  g.layers[master] = std::move(layer);
  return g;
}

// An "H" of two stems and a bar, 700 high, leaning by `slant`.
Layer h_layer(double slant = 0, double height = 700) {
  Layer l = layer_of({box_contour(50, 0, 150, height), box_contour(450, 0, 550, height),
                      box_contour(150, height * 0.45, 450, height * 0.55)},
                     600);
  transform_layer_outline(l, Affine{1, 0, slant, 1, 0, 0});
  return l;
}

// A one-master font with H, o, n and V.
Font small_font(std::string family, double height = 700) {
  Font f;
  f.info.family = std::move(family);
  const double k = height / 700;
  f.glyphs.push_back(glyph_with("H", {'H'}, h_layer(0, height)));
  f.glyphs.push_back(glyph_with("o", {'o'}, test::o_layer(300 * k, 250 * k, 260 * k, 80 * k, 600 * k)));
  f.glyphs.push_back(glyph_with("n", {'n'},
                                layer_of({box_contour(50 * k, 0, 150 * k, 500 * k),
                                          box_contour(400 * k, 0, 500 * k, 450 * k)},
                                         560 * k)));
  f.glyphs.push_back(glyph_with("V", {'V'}, layer_of({box_contour(0, 0, 600 * k, 700 * k)}, 600 * k)));
  reindex_glyphs(f);
  return f;
}

std::vector<std::string> names_of(const Font& f) {
  std::vector<std::string> names;
  for (const GlyphHandle& g : f.glyphs) names.push_back(g->name);
  return names;
}

const Layer& layer_at(const Font& f, std::string_view glyph, std::string_view key) {
  return glyph_by_name(f, glyph)->layers.at(std::string(key));
}

TEST(CrossingContext, ScalesToTheFirstSourceCapHeight) {
  const Font a = small_font("A");
  Font b = small_font("B", 1400);
  EXPECT_NEAR(crossing_context(a, b).scale, 0.5, 1e-12);
  // Without an H the cap height is 0.7 em.
  b.glyphs.erase(b.glyphs.begin());
  b.info.upm = 2000;
  reindex_glyphs(b);
  EXPECT_NEAR(crossing_context(a, b).scale, 700.0 / 1400, 1e-12);
  EXPECT_NEAR(cap_height_of(b, "m01"), 1400, 1e-12);
}

TEST(CrossingContext, PairsByTheFirstCodePointBCarriesThenByName) {
  Font a = small_font("A");
  Font b = small_font("B");
  a.glyphs.push_back(glyph_with("two", {0x100, 0x101}, layer_of({})));
  a.glyphs.push_back(glyph_with("named", {0x200}, layer_of({})));
  a.glyphs.push_back(glyph_with("alone", {0x300}, layer_of({})));
  b.glyphs.push_back(glyph_with("second", {0x101}, layer_of({})));
  b.glyphs.push_back(glyph_with("named", {}, layer_of({})));
  b.glyphs.push_back(glyph_with("o.alt", {'o'}, layer_of({})));
  reindex_glyphs(a);
  reindex_glyphs(b);
  const CrossContext context = crossing_context(a, b);
  EXPECT_EQ(counterpart_name(context, "two"), "second");
  EXPECT_EQ(counterpart_name(context, "named"), "named");
  EXPECT_EQ(counterpart_name(context, "alone"), std::nullopt);
  EXPECT_EQ(counterpart_name(context, "o"), "o");  // the first glyph with the code point
  EXPECT_EQ(counterpart_name(context, "missing"), std::nullopt);
}

TEST(CrossingContext, MeasuresTheLeanOfEachSource) {
  Font a = small_font("A");
  Font b = small_font("B");
  for (std::size_t i = 0; i < b.glyphs.size(); ++i)
    transform_layer_outline(edit_glyph(b, i).layers["m01"], Affine{1, 0, 0.2, 1, 0, 0});
  const CrossContext context = crossing_context(a, b);
  EXPECT_EQ(context.slant_a, 0);
  EXPECT_NEAR(context.slant_b, 0.2, 1e-9);
  EXPECT_NEAR(context.proportion.yx, 0.2, 1e-9);
  EXPECT_NEAR(context.proportion.xx, 1, 1e-9);
  // Without straight stems the italic angle decides (positive leans right).
  Font round;
  round.masters[0].italic_angle = 10;
  round.glyphs.push_back(glyph_with("o", {'o'}, test::o_layer(300, 250, 260, 80, 600)));
  reindex_glyphs(round);
  EXPECT_NEAR(font_slant(round, round.masters[0]), std::tan(10 * std::numbers::pi / 180), 1e-12);
}

TEST(MorphRecord, IdenticalGlyphsMorphWithoutStrainOrTension) {
  const Font a = small_font("A");
  const Font b = small_font("B");
  const CrossContext context = crossing_context(a, b);
  for (const char* name : {"o", "n", "H"}) {
    const std::optional<MorphRecord> record = morph_glyph_assembly(context, name);
    ASSERT_TRUE(record) << name;
    EXPECT_NEAR(record->strain, 0, 1e-9) << name;
    // Overlap removal puts its result on whole units, which moves curves a
    // little: far below the 0.015 that counts.
    EXPECT_NEAR(record->tension, 0, 1e-3) << name;
    EXPECT_FALSE(record->missing_outline);
    EXPECT_EQ(compare_layers(record->layers[kCompatibleA], record->layers[kCompatibleB], Lang::En),
              std::nullopt);
    EXPECT_EQ(record->layers[kDrawnA], record->layers[kAInBProportions]) << name;
    EXPECT_EQ(record->layers[kBInAProportions], record->layers[kDrawnB]) << name;
  }
}

TEST(MorphRecord, SwapLayersTakeTheOtherSourceProportions) {
  const Font a = small_font("A");
  Font b = small_font("B");
  for (std::size_t i = 0; i < b.glyphs.size(); ++i) {
    Layer& l = edit_glyph(b, i).layers["m01"];
    l.width = std::round(l.width * 1.1);
  }
  const CrossContext context = crossing_context(a, b);
  EXPECT_NEAR(context.width_ratio, 1.1, 1e-3);
  const std::optional<MorphRecord> record = morph_glyph_assembly(context, "n");
  ASSERT_TRUE(record);
  const Layer& drawn = record->layers[kDrawnA];
  const Layer& wide = record->layers[kAInBProportions];
  EXPECT_EQ(wide.width, std::round(drawn.width * context.width_ratio));
  EXPECT_EQ(wide.contours[1].nodes[1].x, std::round(500 * context.width_ratio));
  EXPECT_EQ(wide.contours[1].nodes[1].y, drawn.contours[1].nodes[1].y);
  const Layer& narrow = record->layers[kBInAProportions];
  EXPECT_EQ(narrow.contours[1].nodes[1].x, std::round(500 / context.width_ratio));
  EXPECT_EQ(narrow.width, std::round(record->layers[kDrawnB].width / context.width_ratio));
}

TEST(MorphRecord, AMissingOutlineIsNeverStrained) {
  const Font a = small_font("A");
  Font b = small_font("B");
  edit_glyph(b, 1).layers["m01"] = layer_of({}, 500);
  const std::optional<MorphRecord> record = morph_glyph_assembly(crossing_context(a, b), "o");
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->missing_outline);
  EXPECT_FALSE(morph_is_strained(*record, -1));
  // A's contours face collapsed counterparts.
  EXPECT_EQ(record->layers[kCompatibleA].contours.size(), 2u);
  EXPECT_EQ(compare_layers(record->layers[kCompatibleA], record->layers[kCompatibleB], Lang::En),
            std::nullopt);
}

// A crossed two-master font with glyphs a and V, a kerned −40 against V in
// both masters, and a in a kerning group.
struct SwapFixture {
  Font font;
  MorphRecord record;
  SwapFixture() {
    font.masters = {Master{}, Master{}};
    font.masters[1].id = "m02";
    for (const char* name : {"a", "V"}) {
      Glyph g = new_glyph(name);
      g.layers = master_layer_pair(layer_of({box_contour(0, 0, 100, 100)}),
                                   layer_of({box_contour(0, 0, 120, 100)}));
      font.glyphs.push_back(g);
    }
    font.groups["public.kern1.round"] = {"a"};
    for (const char* id : {"m01", "m02"}) {
      set_kerning_pair(font, id, "a", "V", -40);
      set_kerning_pair(font, id, "V", "a", -20);
    }
    reindex_glyphs(font);
    for (std::size_t i = 0; i < 6; ++i)
      record.layers[i] = layer_of({box_contour(0, 0, 100 + 10.0 * i, 100)}, 500 + i);
  }
};

TEST(MorphGlyph, SwappingTwiceLeavesOneTwin) {
  SwapFixture f;
  morph_glyph(f.font, "a", f.record, true);
  morph_glyph(f.font, "a", f.record, true);
  EXPECT_EQ(names_of(f.font), (std::vector<std::string>{"a", "a.morph", "V"}));
  ASSERT_EQ(f.font.rules.size(), 1u);
  EXPECT_EQ(f.font.rules[0].subs, (std::vector<GlyphSub>{{"a", "a.morph"}}));
  EXPECT_EQ(f.font.rules[0].axis, "MRPH");
  EXPECT_EQ(f.font.rules[0].max, 100);
  EXPECT_EQ(f.font.groups["public.kern1.round"], (std::vector<std::string>{"a", "a.morph"}));
  EXPECT_TRUE(is_swapped(f.font, "a"));
  EXPECT_FALSE(is_swapped(f.font, "a.morph"));
  // The glyph keeps A's design, its twin carries B's.
  EXPECT_EQ(layer_at(f.font, "a", "m01"), f.record.layers[kDrawnA]);
  EXPECT_EQ(layer_at(f.font, "a", "m02"), f.record.layers[kAInBProportions]);
  EXPECT_EQ(layer_at(f.font, "a.morph", "m01"), f.record.layers[kBInAProportions]);
  EXPECT_EQ(layer_at(f.font, "a.morph", "m02"), f.record.layers[kDrawnB]);
  for (const Master& m : f.font.masters) {
    EXPECT_EQ(pair_kerning(f.font, m.id, "a.morph", "V"), -40) << m.id;
    EXPECT_EQ(pair_kerning(f.font, m.id, "V", "a.morph"), -20) << m.id;
  }
}

TEST(MorphGlyph, SwapPointIsClampedAndLivesInTheRule) {
  SwapFixture f;
  EXPECT_EQ(swap_point(f.font), 50);
  set_swap_point(f.font, 30);  // no rule yet: nothing changes
  EXPECT_TRUE(f.font.rules.empty());
  morph_glyph(f.font, "a", f.record, true);
  for (auto [value, stored] : {std::pair{120.0, 99.0}, std::pair{0.0, 1.0}, std::pair{42.0, 42.0}}) {
    set_swap_point(f.font, value);
    EXPECT_EQ(swap_point(f.font), stored);
  }
}

TEST(MorphGlyph, MorphingBackRemovesTheTwinTheRuleAndTheTwinKerning) {
  SwapFixture f;
  morph_glyph(f.font, "a", f.record, true);
  set_swap_point(f.font, 30);
  // A pair set on the twin alone after the swap.
  set_kerning_pair(f.font, "m01", "W", "a.morph", -10);
  morph_glyph(f.font, "a", f.record, false);
  EXPECT_EQ(names_of(f.font), (std::vector<std::string>{"a", "V"}));
  EXPECT_TRUE(f.font.rules.empty());
  EXPECT_EQ(f.font.groups["public.kern1.round"], (std::vector<std::string>{"a"}));
  EXPECT_EQ(layer_at(f.font, "a", "m01"), f.record.layers[kCompatibleA]);
  EXPECT_EQ(layer_at(f.font, "a", "m02"), f.record.layers[kCompatibleB]);
  for (const Master& m : f.font.masters) {
    EXPECT_FALSE(m.kerning.count("a.morph"));
    EXPECT_FALSE(m.kerning.count("W")) << "no empty inner map is left";
    EXPECT_EQ(m.kerning.at("V").size(), 1u);
    EXPECT_EQ(m.kerning.at("a").at("V"), -40);
  }
  morph_glyph(f.font, "a", f.record, true);
  EXPECT_EQ(swap_point(f.font), 50);
  // A name the font lacks changes nothing.
  const Font before = f.font;
  morph_glyph(f.font, "zz", f.record, true);
  EXPECT_TRUE(same_saved_fields(before, f.font));
}

// A bar leaning one way or the other.
Contour diagonal_bar(bool right) {
  Contour c;
  c.closed = true;
  if (right)
    c.nodes = {{0, 0}, {100, 0}, {600, 700}, {500, 700}};
  else
    c.nodes = {{500, 0}, {600, 0}, {100, 700}, {0, 700}};
  return c;
}

// Two sources whose "n" lean opposite ways, so that the halfway shape is a
// much shorter upright bar, and whose other glyphs are alike.
std::pair<Font, Font> sources_with_a_strained_glyph() {
  Font a = small_font("Sans");
  Font b = small_font("Sans");
  edit_glyph(a, 2).layers["m01"] = layer_of({diagonal_bar(true)}, 600);
  edit_glyph(b, 2).layers["m01"] = layer_of({diagonal_bar(false)}, 600);
  return {a, b};
}

TEST(CrossFonts, BuildsTheMorphFont) {
  auto [a, b] = sources_with_a_strained_glyph();
  b.masters[0].italic_angle = -3;
  b.masters[0].guides.push_back({10, 20, 90, false});
  a.glyphs.push_back(glyph_with("hidden", {'h'}, layer_of({box_contour(0, 0, 10, 10)})));
  edit_glyph(a, a.glyphs.size() - 1).export_ = false;
  a.glyphs.push_back(glyph_with("alone", {0x300}, layer_of({box_contour(0, 0, 10, 10)})));
  edit_glyph(a, 1).note = "note";
  reindex_glyphs(a);
  const CrossResult result = cross_fonts(a, b);
  const Font& f = result.font;
  EXPECT_EQ(f.info.family, "Sans x Sans");
  ASSERT_EQ(f.masters.size(), 2u);
  EXPECT_EQ(f.masters[0].name, "Sans");
  EXPECT_EQ(f.masters[1].name, "Sans 2");
  EXPECT_EQ(f.masters[1].italic_angle, -3);
  EXPECT_EQ(f.masters[1].guides, b.masters[0].guides);
  EXPECT_EQ(f.masters[1].location, (Location{{"MRPH", 100}}));
  ASSERT_EQ(f.axes.size(), 1u);
  EXPECT_EQ(f.axes[0].tag, "MRPH");
  EXPECT_EQ(f.axes[0].max, 100);
  ASSERT_EQ(f.instances.size(), 5u);
  EXPECT_EQ(f.instances[2].name, "Morph 50");
  EXPECT_EQ(f.instances[2].location, (Location{{"MRPH", 50}}));
  EXPECT_TRUE(f.rules.empty());
  EXPECT_EQ(names_of(f), (std::vector<std::string>{"H", "o", "n", "V"}));
  EXPECT_EQ(result.unmatched, (std::vector<std::string>{"alone"}));
  EXPECT_EQ(result.crossed, 4u);
  EXPECT_EQ(glyph_by_name(f, "o")->note, "");
  EXPECT_EQ(glyph_by_name(f, "o")->unicodes, (std::vector<std::uint32_t>{'o'}));
  for (const GlyphHandle& g : f.glyphs) {
    ASSERT_EQ(g->layers.size(), 2u);
    EXPECT_EQ(compare_layers(g->layers.at("m01"), g->layers.at("m02"), Lang::En), std::nullopt) << g->name;
  }
  EXPECT_EQ(result.strained, (std::vector<std::string>{"n"}));
  ASSERT_TRUE(f.cross);
  EXPECT_EQ(f.cross->a.glyphs.size(), a.glyphs.size());
}

TEST(CrossFonts, ScalesTheSecondMasterMetrics) {
  const Font a = small_font("A");
  Font b = small_font("B", 1400);
  b.masters[0].ascender = 1601;
  b.masters[0].cap_height = 1300;  // as set, not as drawn
  Font no_h = b;
  const CrossResult result = cross_fonts(a, b);
  EXPECT_EQ(result.font.masters[1].ascender, 801);  // round(0.5 × 1601), halves away from zero
  EXPECT_EQ(result.font.masters[1].cap_height, 700);  // the drawn H
  // Without an H the scaled metric stays.
  no_h.glyphs.erase(no_h.glyphs.begin());
  no_h.info.upm = 2000;
  reindex_glyphs(no_h);
  EXPECT_EQ(cross_fonts(a, no_h).font.masters[1].cap_height, 650);
}

TEST(CrossFonts, MergesKerningThroughTheGroupsOfA) {
  Font a = small_font("A");
  Font b = small_font("B", 1400);  // scale 0.5
  a.groups["public.kern1.round"] = {"o"};
  a.groups["public.kern2.stems"] = {"n", "H"};
  a.groups["public.kern2.gone"] = {"alone"};
  a.glyphs.push_back(glyph_with("alone", {0x300}, layer_of({box_contour(0, 0, 10, 10)})));
  reindex_glyphs(a);
  set_kerning_pair(a, "m01", "o", "V", -31);
  a.masters[0].kerning["V"]["H"] = std::nan("");  // as a damaged file could hold it
  b.groups["public.kern1.O"] = {"o"};
  b.groups["public.kern2.N"] = {"n"};
  b.groups["public.kern2.X"] = {"nothing"};
  set_kerning_pair(b, "m01", "public.kern1.O", "public.kern2.N", -50);
  set_kerning_pair(b, "m01", "V", "o", -60);
  set_kerning_pair(b, "m01", "public.kern1.O", "public.kern2.X", -70);
  set_kerning_pair(b, "m01", "H", "n", -81);
  const CrossResult result = cross_fonts(a, b);
  const KerningMap& m1 = result.font.masters[0].kerning;
  const KerningMap& m2 = result.font.masters[1].kerning;
  // B's group pair becomes a pair between A's groups of the counterparts.
  EXPECT_EQ(m2.at("public.kern1.round").at("public.kern2.stems"), -25);
  EXPECT_FALSE(m1.count("public.kern1.round"));
  // A glyph pair stays a glyph pair even when the glyphs are in A's groups.
  EXPECT_EQ(m2.at("V").at("o"), -30);
  EXPECT_EQ(m2.at("H").at("n"), -41);  // round(−40.5), halves away from zero
  // A's own pair in both masters, at B's value in the second.
  EXPECT_EQ(m1.at("o").at("V"), -31);
  EXPECT_FALSE(m2.count("o"));
  // Only one pair key of each: nothing for members without counterpart.
  EXPECT_EQ(m2.at("public.kern1.round").size(), 1u);
  // A group whose members were all left out is gone; the others stay.
  EXPECT_FALSE(result.font.groups.count("public.kern2.gone"));
  EXPECT_EQ(result.font.groups.at("public.kern2.stems"), (std::vector<std::string>{"n", "H"}));
  // A value that is not a number is counted, not stored.
  EXPECT_EQ(result.kerning_not_numbers, 1u);
  EXPECT_FALSE(m1.count("V"));
}

TEST(CrossFonts, TranslatesKeysOfB) {
  Font a = small_font("A");
  Font b = small_font("B");
  a.groups["public.kern1.round"] = {"o"};
  b.groups["public.kern1.R"] = {"o", "n", "ghost"};
  const std::unordered_map<std::string, std::string> map = {{"o", "o"}, {"n", "n"}};
  EXPECT_EQ(translate_kern_key("public.kern1.R", kKern1Prefix, map, a, b),
            (std::vector<std::string>{"n", "public.kern1.round"}));
  EXPECT_EQ(translate_kern_key("o", kKern1Prefix, map, a, b), (std::vector<std::string>{"o"}));
  EXPECT_TRUE(translate_kern_key("public.kern1.none", kKern1Prefix, map, a, b).empty());
  EXPECT_TRUE(translate_kern_key("ghost", kKern1Prefix, map, a, b).empty());
}

TEST(CrossFonts, ListsWhyAGlyphIsNotAFaithfulMorph) {
  Font a = small_font("A");
  Font b = small_font("B");
  edit_glyph(b, 3).layers["m01"] = layer_of({}, 600);  // V drawn only in A
  Contour open = box_contour(0, 0, 50, 50);
  open.closed = false;
  open.nodes[0].kind = NodeKind::Move;
  edit_glyph(a, 0).layers["m01"].contours.push_back(open);
  const CrossResult result = cross_fonts(a, b);
  ASSERT_EQ(result.reasons.size(), 2u);
  EXPECT_EQ(result.reasons[0].glyph, "H");
  EXPECT_EQ(result.reasons[0].reason.en, kReasonDroppedContours.en);
  EXPECT_EQ(result.reasons[1].glyph, "V");
  EXPECT_EQ(result.reasons[1].reason.fr, kReasonMissingOutline.fr);
  EXPECT_TRUE(result.strained.empty());
}

TEST(CrossFonts, BrushStrokesCrossAsTheirInkedOutline) {
  Font a = small_font("A");
  const Font b = small_font("B");
  Layer stroke = layer_of({}, 600);
  Contour skeleton;
  skeleton.nodes = {{150, 0, NodeKind::Move}, {150, 700}};
  stroke.contours = {skeleton};
  stroke.ink = Brush{};
  edit_glyph(a, 3).layers["m01"] = stroke;
  // Without an inking the skeleton is all there is, and it is left out.
  const LayerInker installed = set_layer_inker(nullptr);
  const CrossResult bare = cross_fonts(a, b);
  ASSERT_EQ(bare.reasons.size(), 1u);
  EXPECT_EQ(bare.reasons[0].glyph, "V");
  EXPECT_EQ(bare.reasons[0].reason.en, kReasonDroppedContours.en);
  set_layer_inker([](const Layer& l) {
    Layer inked = l;
    inked.ink.reset();
    inked.contours = {box_contour(100, 0, 200, 700)};
    return inked;
  });
  const CrossResult inked = cross_fonts(a, b);
  set_layer_inker(installed);
  EXPECT_TRUE(inked.reasons.empty());
  const Layer& m01 = layer_at(inked.font, "V", "m01");
  ASSERT_EQ(m01.contours.size(), 1u);
  EXPECT_NEAR(std::abs(contour_area(m01.contours[0])), 100 * 700, 1);
}

TEST(CrossFonts, TheSameWithOneWorkerOrMany) {
  auto [a, b] = sources_with_a_strained_glyph();
  const CrossResult one = cross_fonts(a, b, nullptr, 1);
  const CrossResult many = cross_fonts(a, b, nullptr, 4);
  EXPECT_TRUE(same_saved_fields(one.font, many.font));
  EXPECT_EQ(one.strained, many.strained);
  EXPECT_EQ(one.nodes_added, many.nodes_added);
}

// The geometry library fills shared tables on first use; in a fresh test
// process the first crossings put eight workers on them at once, which used
// to crash now and then.
TEST(CrossFonts, ManyWorkersFromTheFirstCrossingOn) {
  const Font demo = build_demo_project();
  for (int run = 0; run < 20; ++run) {
    const CrossResult result = cross_fonts(demo, demo, nullptr, 8);
    ASSERT_EQ(result.crossed, demo.glyphs.size());
  }
}

TEST(AdviseSwaps, SwapsStrainedGlyphsAndASecondRunChangesNothing) {
  auto [a, b] = sources_with_a_strained_glyph();
  MorphRecords records;
  CrossResult result = cross_fonts(a, b, &records);
  Font measured = result.font;
  const std::vector<std::string> advised = advise_swaps(result.font, kCrossStrainThreshold);
  EXPECT_EQ(advised, result.strained);
  EXPECT_TRUE(is_swapped(result.font, "n"));
  EXPECT_TRUE(glyph_index(result.font, "n.morph"));
  // The records of the crossing give the same answer without measuring again.
  EXPECT_EQ(advise_swaps(measured, kCrossStrainThreshold, &records), advised);
  EXPECT_TRUE(same_saved_fields(measured, result.font));
  const Font once = result.font;
  EXPECT_EQ(advise_swaps(result.font, kCrossStrainThreshold), advised);
  EXPECT_TRUE(same_saved_fields(once, result.font));
  // A threshold above every strain keeps only tension swaps: here none.
  EXPECT_TRUE(advise_swaps(result.font, 1e9).empty());
  EXPECT_FALSE(is_swapped(result.font, "n"));
  EXPECT_TRUE(result.font.rules.empty());
  // A font that is not a crossing is left alone.
  Font plain = a;
  EXPECT_TRUE(advise_swaps(plain, 0).empty());
}

TEST(AdviseSwaps, WorksTheSameOnASavedAndReopenedCrossing) {
  auto [a, b] = sources_with_a_strained_glyph();
  Font crossed = cross_fonts(a, b).font;
  const Result<std::string> text = project_to_json(crossed);
  ASSERT_TRUE(text);
  Result<Font> reopened = parse_project(text.value(), Lang::Fr);
  ASSERT_TRUE(reopened) << reopened.error();
  ASSERT_TRUE(reopened.value().cross);
  // "cross" holds exactly "a" and "b".
  EXPECT_NE(text.value().find("\"cross\":{\"a\":{"), std::string::npos);
  EXPECT_TRUE(same_saved_fields(reopened.value().cross->a, a));
  EXPECT_TRUE(same_saved_fields(reopened.value().cross->b, b));
  const std::vector<std::string> before = advise_swaps(crossed, kCrossStrainThreshold);
  EXPECT_EQ(advise_swaps(reopened.value(), kCrossStrainThreshold), before);
  EXPECT_FALSE(before.empty());
}

}  // namespace
}  // namespace quillora
