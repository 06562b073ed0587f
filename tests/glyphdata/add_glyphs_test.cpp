/*
 * Checks that adding glyphs from a list or for a language creates what is missing, reports the new
 * indices and leaves existing glyphs in place. Each test prepares a small font, runs one adder and
 * compares the returned indices with the font's glyph list.
 */
#include <gtest/gtest.h>

#include "core/glyphdata/add_glyphs.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "repertoire_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

const Language& lang(const char* key) {
  const Language* l = language_by_name(key);
  if (!l) throw std::runtime_error(std::string("no language ") + key);
  return *l;
}

TEST(AddGlyphs, AccentedLetterBringsItsMarkFromTheSpacingAccent) {
  Glyph a = drawn_box("A", 0x41, 0, 0, 600, 700, 600);
  a.layers["m01"].anchors = {{"top", 300, 700}};
  Font font = font_with({a, drawn_box("acute", 0xB4, 100, 560, 200, 720, 300)});
  const std::vector<GlyphSpec> entries = {{"Aacute", 0xC1}, {"A", 0x41}, {"B", std::nullopt}};
  const auto added = add_glyphs_from_specs(font, entries);
  // Three entries and three indices do not pair up: A is skipped as present, and acutecomb is
  // inserted ahead of Aacute, whose component names it.
  EXPECT_EQ(added, (std::vector<std::size_t>{2, 3, 4}));
  EXPECT_EQ(names_of(font), (std::vector<std::string>{"A", "acute", "acutecomb", "Aacute", "B"}));
  const Layer& aacute = layer_of(font, "Aacute");
  ASSERT_EQ(aacute.components.size(), 2u);
  EXPECT_EQ(aacute.components[1].base, "acutecomb");
  // The mark's "_top" at (0, 500) goes onto A's "top" at (300, 700), hence the move by (300, 200).
  EXPECT_EQ(aacute.components[1].xform, translation(300, 200));
  EXPECT_TRUE(aacute.components[1].aligned);
  EXPECT_TRUE(layer_of(font, "B").components.empty());
}

TEST(AddGlyphs, EntriesAlreadyInTheFontAreSkipped) {
  Font font = font_with({new_glyph("A", 0x41), new_glyph("x")});
  // "x" matches by name, "Alpha-latin" only through U+0041, which A already carries.
  const std::vector<GlyphSpec> entries = {{"x", std::nullopt}, {"Alpha-latin", 0x41}};
  EXPECT_TRUE(add_glyphs_from_specs(font, entries).empty());
  EXPECT_EQ(font.glyphs.size(), 2u);
}

TEST(AddGlyphs, LanguageAttachesCodePointsToGlyphsOfTheirNameAndAddsTheRest) {
  Font font = new_font();
  const Language& french = lang("french");
  const std::vector<uint32_t> missing = font_missing_language_chars(font, french);
  ASSERT_FALSE(missing.empty());
  insert_glyph(font, new_glyph(glyph_name_for_char(0xE9)));  // "eacute" without its code point
  reindex_glyphs(font);

  const auto added = add_language_glyphs(font, french);
  EXPECT_EQ(font.glyphs[0]->unicodes, (std::vector<uint32_t>{0xE9}));
  // One fewer than were missing, because U+00E9 goes to the glyph inserted above at index 0; new
  // glyphs therefore start at index 1.
  EXPECT_EQ(added.size(), missing.size() - 1);
  EXPECT_EQ(added.front(), 1u);
  EXPECT_TRUE(font_missing_language_chars(font, french).empty());

  const Font complete = font;
  EXPECT_TRUE(add_language_glyphs(font, french).empty());
  EXPECT_TRUE(same_saved_fields(font, complete));
}

}  // namespace
