#include <gtest/gtest.h>

#include <vector>

#include "core/glyphdata/glyph_list.h"

using namespace quillora;

namespace {
using Entries = std::vector<GlyphSpec>;
GlyphSpec S(const char* name, std::optional<uint32_t> cp = std::nullopt) { return {name, cp}; }
}  // namespace

TEST(ParseGlyphList, Rules) {
  const std::pair<const char*, Entries> cases[] = {
      {"a-c", {S("a", 0x61), S("b", 0x62), S("c", 0x63)}},
      {"c-a", {S("a", 0x61), S("b", 0x62), S("c", 0x63)}},
      {"-a-", {S("hyphen", 0x2D), S("a", 0x61)}},
      {"0-2", {S("zero", 0x30), S("one", 0x31), S("two", 0x32)}},
      {"U+41 u+0042 0x43", {S("A", 0x41), S("B", 0x42), S("C", 0x43)}},
      {"U++41", {S("A", 0x41)}},
      {"U+D800", {S("U", 0x55), S("plus", 0x2B), S("D", 0x44), S("eight", 0x38), S("zero", 0x30)}},
      {"U+110000", {S("U", 0x55), S("plus", 0x2B), S("one", 0x31), S("zero", 0x30)}},
      {"0x", {S("zero", 0x30), S("x", 0x78)}},
      {"A A", {S("A", 0x41)}},
      {"Adieresis uni00C4", {S("Adieresis", 0xC4)}},
      {"uni00C4 Adieresis", {S("Adieresis", 0xC4)}},
      {"a.alt a.alt", {S("a.alt")}},
      {"f_i.liga f_i", {S("f_i.liga"), S("f_i")}},
      {"a-z m", {}},  // checked for size below
      {".", {S(".")}},
      {"_", {S("_")}},
      {"U+0007", {S("uni0007", 0x07)}},
      {"\xC3\xA9", {S("eacute", 0xE9)}},
      {"ab zz", {S("a", 0x61), S("b", 0x62), S("z", 0x7A)}},
      {"  A\t\n B\xE2\x80\x83" "C ", {S("A", 0x41), S("B", 0x42), S("C", 0x43)}},  // U+2003 is white space
      {"u1F600 Aringacute.ss01", {S("u1F600", 0x1F600), S("Aringacute.ss01")}},
      {"space", {S("space", 0x20)}},
      {"\x01\x7F" "a", {S("a", 0x61)}},
      // A fallback form of a value that is no character stays one plain name.
      {"uniD800 u110000 u0DFFF", {S("uniD800"), S("u110000"), S("u0DFFF")}},
      {"", {}},
  };
  for (auto& [text, expected] : cases) {
    if (std::string_view(text) == "a-z m") continue;
    EXPECT_EQ(parse_glyph_list(text), expected) << text;
  }
  const auto az = parse_glyph_list("a-z m");
  EXPECT_EQ(az.size(), 26u);
}

TEST(ParseGlyphList, RangesAreBounded) {
  // U+0021 to U+4E00: at most 2,001 code points from the low end.
  const auto wide = parse_glyph_list("!-\xE4\xB8\x80");
  ASSERT_FALSE(wide.empty());
  EXPECT_EQ(wide.front().code_point, 0x21u);
  EXPECT_EQ(wide.back().code_point, 0x21u + 2000);
  // U+007F–U+009F are left out.
  EXPECT_EQ(wide.size(), 2001u - 33);
  // Below U+0020 nothing is added.
  EXPECT_EQ(parse_glyph_list("\x01-\x1F").size(), 0u);
  // Surrogates are not scalar values and are skipped: U+D7FF to U+E000 stops
  // at U+DFCF, so only U+D7FF remains.
  const auto around = parse_glyph_list("\xED\x9F\xBF-\xEE\x80\x80");
  ASSERT_EQ(around.size(), 1u);
  EXPECT_EQ(around[0].code_point, 0xD7FFu);
}

TEST(ParseGlyphList, DropsSameNameOrSameCodePoint) {
  // A later entry goes when an earlier one has its name or its code point
  // ("U+0041" and "Ä" give code points already listed); an entry without
  // a code point goes only for its name.
  EXPECT_EQ(parse_glyph_list("A U+0041 Adieresis \xC3\x84 A A.sc B B.alt A.sc"),
            (Entries{S("A", 0x41), S("Adieresis", 0xC4), S("A.sc"), S("B", 0x42), S("B.alt")}));
}

TEST(NewGlyphsForCodePoints, SkipsCarriedCodePointsAndUsedNames) {
  const std::vector<uint32_t> a = {0x41}, other = {0x0410};
  std::vector<GlyphFacts> font = {{"A", a}, {"Adieresis", other}};
  const std::vector<uint32_t> wanted = {0x41, 0xC4, 0x42, 0x42, 0xD800, 0x1F600, 0x110000, 0xC5};
  const auto added = new_glyphs_for_code_points(font, wanted);
  EXPECT_EQ(added, (Entries{S("B", 0x42), S("u1F600", 0x1F600), S("Aring", 0xC5)}));

  // Adding the same again adds nothing.
  std::vector<std::vector<uint32_t>> codes;
  for (auto& s : added) codes.push_back({*s.code_point});
  for (size_t i = 0; i < added.size(); ++i) font.push_back({added[i].name, codes[i]});
  EXPECT_TRUE(new_glyphs_for_code_points(font, wanted).empty());
}
