/*
 * Tests building accented letters as components: a recipe names a base and its marks, and each
 * mark is moved so that its "_name" anchor lands on the "name" anchor of what is already placed.
 * Fonts are made of plain boxes, so every expected offset can be worked out from the box corners.
 * The tests go from single builds to batches, where bases must come before the letters that use
 * them, then to marks made from spacing accents and to reports on what can be built. The last test
 * checks the anchor rule over a large Latin set.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/glyphdata/add_glyphs.h"
#include "core/glyphdata/charsets.h"
#include "core/glyphdata/composites.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/recipes.h"
#include "core/model/glyph_set.h"
#include "repertoire_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// A two-master font: "A" drawn in both with "top" anchors, "acutecomb" with
// "_top", and an empty "Aacute".
Font two_master_aacute() {
  Font font = new_font();
  create_master(font, "Bold", "m01");
  // The numbers are left, bottom, right and top of the box, then the advance width; the list names
  // the masters that get the drawing.
  Glyph a = drawn_box("A", 0x41, 10, 0, 590, 700, 600, {"m01", "m02"});
  a.layers["m01"].anchors = {{"top", 300, 700}};
  // The anchor and width differ from m01 so that a build reading the wrong master gives a wrong
  // offset.
  a.layers["m02"].anchors = {{"top", 340, 700}};
  a.layers["m02"].width = 680;
  Glyph acute = drawn_box("acutecomb", 0x301, -50, 560, 50, 720, 0, {"m01", "m02"});
  acute.layers["m01"].anchors = {{"_top", 0, 500}};
  acute.layers["m02"].anchors = {{"_top", 0, 500}};
  for (Glyph* g : {&a, &acute}) font.glyphs.emplace_back(std::move(*g));
  insert_glyph(font, new_glyph("Aacute", 0xC1));
  // The first two glyphs were appended straight to the list, so the index is rebuilt before the
  // tests look glyphs up by name. The order is A, acutecomb, Aacute.
  reindex_glyphs(font);
  return font;
}

TEST(Composites, BuildPlacesTheMarkPerMasterAndCopiesTheBase) {
  Font font = two_master_aacute();
  ASSERT_TRUE(build_composite(font, *glyph_index(font, "Aacute")));
  for (auto [key, x, width] : {std::tuple{"m01", 300.0, 600.0}, std::tuple{"m02", 340.0, 680.0}}) {
    const Layer& layer = layer_of(font, "Aacute", key);
    ASSERT_EQ(layer.components.size(), 2u) << key;
    EXPECT_EQ(layer.components[0].base, "A");
    EXPECT_EQ(layer.components[0].xform, Affine{});
    EXPECT_EQ(layer.components[1].base, "acutecomb");
    // "_top" at (0, 500) meets "top" at height 700 in both masters, so y moves by 200 and x by 300
    // or 340. The mark's lower edge goes from 560 to 760, which keeps it 60 above the A.
    EXPECT_EQ(layer.components[1].xform, translation(x, 200)) << key;
    // A single build leaves this flag off, whereas the batch build further down ends with it on.
    EXPECT_FALSE(layer.components[1].aligned);
    EXPECT_EQ(layer.width, width);
    EXPECT_EQ(layer.anchors, layer_of(font, "A", key).anchors);
    EXPECT_TRUE(layer.contours.empty());
  }
}

TEST(Composites, MarksGetDefaultsAndTheBaseOnlyWhatTheyNeed) {
  Font font = two_master_aacute();
  // Only m01 loses its anchors, which forces defaults there. For A, the default "top" is the
  // middle of the box, (10 + 590) / 2 = 300, at its upper edge of 700.
  edit_glyph(font, 0).layers["m01"].anchors.clear();
  edit_glyph(font, 1).layers["m01"].anchors.clear();
  ASSERT_TRUE(build_composite(font, *glyph_index(font, "Aacute")));
  std::vector<std::string> mark, base;
  for (const Anchor& a : layer_of(font, "acutecomb").anchors) mark.push_back(a.name);
  for (const Anchor& a : layer_of(font, "A").anchors) base.push_back(a.name);
  EXPECT_EQ(mark, (std::vector<std::string>{"_top", "top"}));
  EXPECT_EQ(base, (std::vector<std::string>{"top"}));  // no "bottom"
  // Default "_top" of the mark at (0, 500), "top" of A at (300, 700).
  EXPECT_EQ(layer_of(font, "Aacute").components[1].xform, translation(300, 200));
}

TEST(Composites, BaseWithOneNeededAnchorGetsNoMore) {
  Font font = font_with({drawn_box("A", 0x41, 0, 0, 600, 700, 600),
                         drawn_box("ogonekcomb", 0x328, 0, -200, 100, 0, 0), new_glyph("Aogonek", 0x104)});
  edit_glyph(font, 0).layers["m01"].anchors = {{"bottom", 300, 0}};
  // The base already offers "bottom", which is enough to seat the mark, so no "ogonek" anchor is
  // added to it. The mark's own default "_bottom" is the middle of its box, x = 50, and 300 − 50
  // gives the 250 below.
  ASSERT_TRUE(build_composite(font, 2));
  EXPECT_EQ(layer_of(font, "A").anchors, (std::vector<Anchor>{{"bottom", 300, 0}}));
  // The mark's "_ogonek" finds no "ogonek"; its "_bottom" lands on "bottom".
  EXPECT_EQ(layer_of(font, "Aogonek").components[1].xform, translation(250, 0));
}

TEST(Composites, CapitalTonosIsKeptRightOfTheBase) {
  Font font = font_with({drawn_box("Alpha", 0x391, 0, 0, 600, 700, 600),
                         drawn_box("tonos", 0x384, 0, 560, 80, 760, 100), new_glyph("Alphatonos", 0x386)});
  ASSERT_TRUE(build_composite(font, 2));
  const Layer& layer = layer_of(font, "Alphatonos");
  // Tonos "_topleft" (80, 760) on Alpha's "topleft" (0, 700): offset −80, so
  // everything moves right by 80.
  EXPECT_EQ(layer.components[0].xform, translation(80, 0));
  // The raw offset is (0 − 80, 700 − 760) = (−80, −60); adding the shift of 80 to x leaves (0,
  // −60). The width grows by the same shift, from 600 to 680.
  EXPECT_EQ(layer.components[1].xform, translation(0, -60));
  EXPECT_EQ(layer.width, 680);
  const auto alpha_x = [&](const std::string& name) {
    for (const Anchor& b : layer_of(font, "Alpha").anchors)
      if (b.name == name) return b.x;
    // A name that Alpha lacks gives −1, so the check below would expect x = 79 for a stray anchor
    // instead of passing over it.
    return -1.0;
  };
  for (const Anchor& a : layer.anchors) EXPECT_EQ(a.x, alpha_x(a.name) + 80);
}

TEST(Composites, NothingToBuildLeavesTheFontAlone) {
  Font font = font_with({drawn_box("A", 0x41, 0, 0, 600, 700, 600), new_glyph("Aacute", 0xC1),
                         new_glyph("nothing")});
  // A has no anchors yet, so the comparison at the end would also catch a refused build that had
  // already given it default ones.
  const Font before = font;
  EXPECT_FALSE(build_composite(font, 1));  // no acute mark in the font
  EXPECT_FALSE(build_composite(font, 2));  // no character
  EXPECT_FALSE(build_composite(font, 0));  // no recipe
  EXPECT_FALSE(build_composite(font, 99));
  EXPECT_TRUE(same_saved_fields(font, before));
}

TEST(Composites, BatchBuildsBasesFirst) {
  Font font = font_with({drawn_box("e", 0x65, 0, 0, 500, 500, 520), drawn_box("dieresiscomb", 0x308, -60, 560, 60, 640, 0),
                         new_glyph("io-cy", 0x451), new_glyph("ie-cy", 0x435)});
  edit_glyph(font, 0).layers["m01"].anchors = {{"top", 222, 480}};
  // io-cy is listed first but its base is ie-cy, which is still empty. Building in list order
  // would copy no anchors and miss the width of 520, which reaches io-cy from e by way of ie-cy.
  const std::vector<std::size_t> batch = {2, 3};
  EXPECT_EQ(build_composites_in_order(font, batch), 2u);
  const Layer& io = layer_of(font, "io-cy");
  EXPECT_EQ(io.components[0].base, "ie-cy");
  // Built after ie-cy, io-cy copied the anchors ie-cy took from e.
  EXPECT_EQ(io.anchors, layer_of(font, "e").anchors);
  EXPECT_EQ(io.width, 520);
  EXPECT_TRUE(io.components[0].aligned && io.components[1].aligned);
}

TEST(Composites, RecipesNamingEachOtherEndTheBatchWithoutACycle) {
  // "O" carries Cyrillic A (drawn as "A"), "A" carries Cyrillic O (drawn as "O").
  Font font = font_with({drawn_box("O", 0x410, 0, 0, 10, 10, 10), drawn_box("A", 0x41E, 0, 0, 10, 10, 10)});
  const std::vector<std::size_t> batch = {0, 1};
  // Both wait on each other and are tried in the last pass: "O" is built, and
  // "A" would then close the cycle A → O → A, so it keeps its drawing.
  EXPECT_EQ(build_composites_in_order(font, batch), 1u);
  EXPECT_EQ(layer_of(font, "O").components[0].base, "A");
  EXPECT_EQ(layer_of(font, "A").contours.size(), 1u);
  // A cycle would leave any walk through nested components without an end, so the whole font is
  // searched.
  EXPECT_FALSE(find_component_cycle(font));
}

TEST(Composites, ARecipeNamingTheGlyphItselfIsRefused) {
  // A glyph named "A" carrying Cyrillic A, whose recipe is the look-alike "A".
  Font font = font_with({drawn_box("A", 0x410, 0, 0, 10, 10, 10)});
  const Font before = font;
  // This is a cycle of length one. The refusal must also keep the drawing, as the comparison with
  // the copy shows.
  EXPECT_FALSE(build_composite(font, 0));
  EXPECT_TRUE(same_saved_fields(font, before));
}

TEST(Composites, ComposeLettersAddsAndBuilds) {
  Font font = two_master_aacute();
  // The last value is one past the end of Unicode and must be passed over. The result counts
  // letters built, not glyphs added.
  const std::vector<uint32_t> cps = {0xC1, 0xC0, 0x10FFFF + 1};
  // Aacute exists and is rebuilt; Agrave is added but has no grave mark.
  EXPECT_EQ(compose_letters_for_code_points(font, cps), 1u);
  EXPECT_TRUE(glyph_index(font, "Agrave"));
  EXPECT_EQ(layer_of(font, "Aacute").components.size(), 2u);
}

TEST(Composites, MarksFromSpacingAccents) {
  Font font = font_with({drawn_box("acute", 0xB4, 100, 560, 200, 720, 300), new_glyph("grave", 0x60)});
  // "A" is in the list but is no mark name, so it must be ignored and not created.
  const std::vector<std::string> needed = {"A", "acutecomb", "gravecomb", "tildecomb"};
  const auto created = marks_from_spacing_accents(font, needed);
  ASSERT_EQ(created.size(), 1u);  // the grave is not drawn, there is no tilde
  const Glyph& mark = *font.glyphs[created[0]];
  EXPECT_EQ(mark.name, "acutecomb");
  EXPECT_EQ(mark.unicodes, (std::vector<uint32_t>{0x301}));
  const Layer& layer = mark.layers.at("m01");
  EXPECT_EQ(layer.width, 0);
  ASSERT_EQ(layer.components.size(), 1u);
  EXPECT_EQ(layer.components[0].base, "acute");
  // The accent spans 100 to 200, so its middle, 150, moves to x = 0. The height is left alone,
  // which keeps the mark at the level of the accent it came from.
  EXPECT_EQ(layer.components[0].xform, translation(-150, 0));
  // Defaults measured on the centred outline: x from −50 to 50, top 720.
  EXPECT_EQ(layer.anchors, (std::vector<Anchor>{{"_top", 0, 500}, {"top", 0, 720}}));

  // Another glyph already carrying U+0301 stands for the mark.
  Font other = font_with({drawn_box("acute", 0xB4, 100, 560, 200, 720, 300), new_glyph("uni0301", 0x301)});
  // The lookup goes by code point as well as by name; otherwise the font would end up with two
  // glyphs for U+0301.
  EXPECT_TRUE(marks_from_spacing_accents(other, needed).empty());
}

TEST(Composites, AddableAccentedLetters) {
  Font font = font_with({drawn_box("A", 0x41, 0, 0, 600, 700, 600), drawn_box("acutecomb", 0x301, 0, 560, 80, 720, 0),
                         drawn_box("Eth", 0xD0, 0, 0, 600, 700, 600)});
  const auto addable = addable_accented_letters(font, "m01");
  // U+00C1 has both its parts and U+00C0 lacks a grave. U+0110 needs no mark, since Eth has the
  // same shape.
  EXPECT_NE(std::find(addable.begin(), addable.end(), 0xC1u), addable.end());
  EXPECT_EQ(std::find(addable.begin(), addable.end(), 0xC0u), addable.end());
  EXPECT_NE(std::find(addable.begin(), addable.end(), 0x110u), addable.end());
  EXPECT_TRUE(std::is_sorted(addable.begin(), addable.end()));
  // The font has no master m02, and the answer is then an empty list.
  EXPECT_TRUE(addable_accented_letters(font, "m02").empty());
}

TEST(Composites, MissingMarksReportOrder) {
  Font font = font_with({drawn_box("A", 0x41, 0, 0, 600, 700, 600), drawn_box("E", 0x45, 0, 0, 600, 700, 600),
                         drawn_box("O", 0x4F, 0, 0, 600, 700, 600)});
  const MissingMarksReport report = missing_marks_report(font, "m01");
  EXPECT_EQ(report.letters, 26u);
  // Marks that more letters wait for come first, and equal counts go by name. Acute is needed by
  // A, E and O, ogonek by A and E only, and caron by E alone, which is why caroncomb follows
  // tildecomb.
  EXPECT_EQ(report.marks, (std::vector<std::string>{"acutecomb", "brevecomb", "circumflexcomb", "dieresiscomb",
                                                    "gravecomb", "macroncomb", "ogonekcomb", "tildecomb",
                                                    "caroncomb", "dotaccentcomb", "hungarumlautcomb",
                                                    "ringcomb"}));
}

// Every letter a–z, A–Z drawn without anchors, and the spacing accents.
Font latin_fixture() {
  Font font = new_font();
  for (char c = 'A'; c <= 'Z'; ++c)
    insert_glyph(font, drawn_box(std::string(1, c), static_cast<uint32_t>(c), 30, 0, 570, 700, 600));
  for (char c = 'a'; c <= 'z'; ++c)
    insert_glyph(font, drawn_box(std::string(1, c), static_cast<uint32_t>(c), 30, -10, 470, 500, 500));
  const struct {
    const char* name;
    uint32_t cp;
    double y0, y1;
  } accents[] = {{"acute", 0xB4, 560, 700},     {"grave", 0x60, 560, 700},      {"circumflex", 0x2C6, 560, 700},
                 {"tilde", 0x2DC, 580, 660},    {"dieresis", 0xA8, 580, 640},   {"ring", 0x2DA, 560, 720},
                 {"caron", 0x2C7, 560, 700},    {"breve", 0x2D8, 560, 680},     {"macron", 0xAF, 600, 640},
                 {"dotaccent", 0x2D9, 580, 660}, {"cedilla", 0xB8, -220, 0},     {"ogonek", 0x2DB, -220, 0},
                 {"hungarumlaut", 0x2DD, 560, 700}};
  // Every accent spans 80 to 220, so all are centred on 150; only the heights differ, with cedilla
  // and ogonek below the baseline.
  for (const auto& a : accents) insert_glyph(font, drawn_box(a.name, a.cp, 80, a.y0, 220, a.y1, 300));
  reindex_glyphs(font);
  return font;
}

TEST(Composites, EveryBuiltMarkSitsOnAnAnchorOfWhatCameBefore) {
  Font font = latin_fixture();
  std::vector<GlyphSpec> entries;
  for (uint32_t cp : charset_chars("latin"))
    if (composite_recipe(cp)) entries.push_back({glyph_name_for_char(cp), cp});
  // These four letters carry two marks each, so the second mark may have to sit on the first and
  // not on the base.
  for (uint32_t stacked : {0x01FA, 0x01DE, 0x1E08, 0x1E4E}) entries.push_back({glyph_name_for_char(stacked), stacked});
  add_glyphs_from_specs(font, entries);

  std::size_t composites = 0, marks = 0;
  for (const GlyphHandle& handle : font.glyphs) {
    const Layer& layer = handle->layers.at("m01");
    // Marks made from a spacing accent and plain look-alikes have a single component, so there is
    // no seat to check.
    if (layer.components.size() < 2 || !layer.contours.empty()) continue;
    ++composites;
    // Anchors exposed so far, in the composite's coordinates.
    std::vector<Anchor> offered;
    auto offer = [&](const Component& c) {
      for (const Anchor& a : layer_of(font, c.base).anchors) {
        const Point p = apply(c.xform, {a.x, a.y});
        offered.push_back({a.name, p.x, p.y});
      }
    };
    offer(layer.components[0]);
    for (std::size_t i = 1; i < layer.components.size(); ++i) {
      const Component& c = layer.components[i];
      bool seated = false;
      for (const Anchor& a : layer_of(font, c.base).anchors) {
        if (a.name.size() < 2 || a.name[0] != '_') continue;
        const Point p = apply(c.xform, {a.x, a.y});
        // Coordinates are compared exactly. That works because the box centres in this fixture are
        // whole numbers: 300 for capitals, 250 for small letters and 150 for accents.
        for (const Anchor& o : offered) seated = seated || (o.name == a.name.substr(1) && o.x == p.x && o.y == p.y);
      }
      EXPECT_TRUE(seated) << handle->name << " component " << i << " " << c.base;
      ++marks;
      // A mark's anchors are offered only after its own check, so it can carry the next mark but
      // cannot count as sitting on itself.
      offer(c);
    }
  }
  // Most of the Latin set is built; the dotless and hooked letters wait for glyphs the fixture lacks.
  EXPECT_GT(composites, 100u);
  // One mark for each composite, plus a second one for each of the four stacked letters.
  EXPECT_EQ(marks, composites + 4);
}

}  // namespace
