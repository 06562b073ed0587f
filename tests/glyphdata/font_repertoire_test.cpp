/*
 * Checks the functions that relate a Font's glyphs to characters: classifying a glyph, finding it
 * under another name, adding glyphs for code points and reporting language coverage. The fonts are
 * built in memory, and the cases turn on the difference between a glyph that is absent, one that
 * is present but undrawn, and one that is drawn. Adding must also keep the name index in step with
 * the glyph list.
 */
#include <gtest/gtest.h>

#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"
#include "repertoire_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

TEST(FontRepertoire, ScriptAndCategoryOfAGlyph) {
  EXPECT_EQ(glyph_script(new_glyph("a.alt1")), CharScript::Latin);
  EXPECT_EQ(glyph_script(new_glyph("g_r_u_b")), CharScript::Latin);
  EXPECT_EQ(glyph_script(new_glyph(".notdef")), CharScript::Other);
  // The code point outranks the name: x alone would be Latin, but U+03B1 makes the glyph Greek.
  EXPECT_EQ(glyph_script(new_glyph("x", 0x3B1)), CharScript::Greek);
  EXPECT_EQ(glyph_category(new_glyph("A")), GlyphCategory::Upper);
  EXPECT_EQ(glyph_category(new_glyph("foo", 0x31)), GlyphCategory::Figure);
  // No character has this name, so the ending comb alone makes it a mark.
  EXPECT_EQ(glyph_category(new_glyph("strangecomb")), GlyphCategory::Mark);
  // A compiled font's mark class classifies a glyph nothing else classifies.
  Glyph mark = new_glyph("glyph00042");
  mark.category = "mark";
  EXPECT_EQ(glyph_category(mark), GlyphCategory::Mark);
}

TEST(FontRepertoire, ResolveGlyphName) {
  Font font = font_with({new_glyph("uni00C4", 0xC4), new_glyph("B")});
  EXPECT_EQ(resolve_glyph_name(font, "B"), "B");
  // No glyph is called Adieresis, so the name is turned into U+00C4 and the glyph carrying that
  // code point is returned.
  EXPECT_EQ(resolve_glyph_name(font, "Adieresis"), "uni00C4");
  // C does stand for a character, but no glyph here carries it. The next name stands for no
  // character at all. Both give no value.
  EXPECT_EQ(resolve_glyph_name(font, "C"), std::nullopt);
  EXPECT_EQ(resolve_glyph_name(font, "nonsense"), std::nullopt);
}

TEST(FontRepertoire, AddGlyphsForCodePoints) {
  Font font = new_font();
  create_master(font, "Bold", "m01");
  insert_glyph(font, new_glyph("B"));  // the name of U+0042, without the code point
  insert_glyph(font, new_glyph("x", 0x43));
  const std::vector<uint32_t> cps = {0x41, 0x41, 0x42, 0x43, 0xD800, 0xE9};
  // Only U+0041 and U+00E9 are added. The repeated U+0041 counts once, the name B is taken, x
  // already carries U+0043, and the surrogate U+D800 is not a character.
  EXPECT_EQ(add_glyphs_for_code_points(font, cps), 2u);
  EXPECT_EQ(names_of(font), (std::vector<std::string>{"B", "x", "A", "eacute"}));
  EXPECT_EQ(font.glyphs[3]->unicodes, (std::vector<uint32_t>{0xE9}));
  // The new glyph has a layer for each of the two masters, and is still undrawn.
  EXPECT_EQ(font.glyphs[3]->layers.size(), 2u);
  EXPECT_EQ(*glyph_index(font, "eacute"), 3u);
  EXPECT_FALSE(glyph_is_drawn(*font.glyphs[3]));
}

TEST(FontRepertoire, LanguageCoverageSeesDrawnGlyphs) {
  const Language& polish = *language_by_name("polish");
  Font font = font_with({drawn_box("aogonek", 0x105, 0, 0, 1, 1, 1), new_glyph("lslash", 0x142)});
  Glyph composite_only = new_glyph("eogonek", 0x119);
  composite_only.layers["m01"].components.push_back(new_component_at("e", 0, 0));
  font.glyphs.emplace_back(composite_only);
  // Appending straight to font.glyphs leaves the name index as it was, so it has to be rebuilt
  // before lookups by name.
  reindex_glyphs(font);

  const auto missing = font_missing_language_chars(font, polish);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), 0x105u), 0);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), 0x61u), 1);
  // The eogonek holds nothing but a component, yet it counts as drawn, even though no glyph e
  // exists here. Only the empty lslash is left to draw.
  EXPECT_EQ(undrawn_language_chars(font, polish), (std::vector<uint32_t>{0x142}));

  const auto report = language_coverage_report(font);
  const auto missing_only = language_missing_report(font);
  ASSERT_EQ(report.size(), 30u);
  ASSERT_EQ(missing_only.size(), 30u);
  for (std::size_t i = 0; i < report.size(); ++i) {
    EXPECT_EQ(report[i].language, missing_only[i].first);
    EXPECT_EQ(report[i].missing, missing_only[i].second);
    // Languages are matched by address, so language_by_name and the report must refer to the same
    // Language objects.
    if (report[i].language == &polish) { EXPECT_EQ(report[i].to_draw, (std::vector<uint32_t>{0x142})); }
  }
}

}  // namespace
