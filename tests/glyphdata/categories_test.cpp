/*
 * Pins down how a glyph is sorted into a category and which characters each named set holds. A
 * category comes from the first code point if there is one, then from the glyph name, and last
 * from the class stored in a compiled font; the tests feed these sources alone and against each
 * other to fix that order. The set tests check sizes, ends, order and omissions, so a change to a
 * table shows up as a changed count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/glyphdata/categories.h"
#include "core/glyphdata/charsets.h"

using namespace quillora;

TEST(GlyphCategory, FromNamesWithoutCodePoints) {
  // A suffix after the dot does not hide the base name: "a.sc" counts as "a" and "zero.tf" as
  // "zero". The ending must be the whole "comb", so "omb" is Other. D800 is a surrogate and no
  // character, so "uniD800" is Other, yet "uniD800comb" is still a mark by its ending.
  const std::pair<const char*, GlyphCategory> cases[] = {
      {"A", GlyphCategory::Upper},       {"a.sc", GlyphCategory::Lower},   {"acutecomb", GlyphCategory::Mark},
      {"comb", GlyphCategory::Mark},     {"foo", GlyphCategory::Other},    {"zero.tf", GlyphCategory::Figure},
      {"uniD800comb", GlyphCategory::Mark}, {"uniD800", GlyphCategory::Other}, {"omb", GlyphCategory::Other},
  };
  for (auto [name, category] : cases) EXPECT_EQ(glyph_category_of(name, {}), category) << name;
}

TEST(GlyphCategory, FromCodePoints) {
  const std::pair<uint32_t, GlyphCategory> cases[] = {
      {0x00B4, GlyphCategory::Mark},  {0x0023, GlyphCategory::Symbol}, {0x0021, GlyphCategory::Punctuation},
      {0x005F, GlyphCategory::Punctuation}, {0x005E, GlyphCategory::Mark}, {0x00A0, GlyphCategory::Space},
      {0x00AA, GlyphCategory::Lower}, {0x00B2, GlyphCategory::Figure}, {0x00B6, GlyphCategory::Symbol},
      {0x00B7, GlyphCategory::Punctuation}, {0x2022, GlyphCategory::Punctuation}, {0x2030, GlyphCategory::Symbol},
      {0x2044, GlyphCategory::Symbol}, {0x05D0, GlyphCategory::Other}, {0x200B, GlyphCategory::Symbol},
      {0x0007, GlyphCategory::Symbol}, {0x0009, GlyphCategory::Space}, {0x0041, GlyphCategory::Upper},
      {0x00E9, GlyphCategory::Lower}, {0x0660, GlyphCategory::Figure}, {0x20AC, GlyphCategory::Symbol},
      {0x0387, GlyphCategory::Punctuation}, {0x02C6, GlyphCategory::Mark}, {0x2E3A, GlyphCategory::Punctuation},
  };
  // The name stays "x" for each row, so a difference between rows can come only from the code
  // point.
  for (auto [cp, category] : cases) {
    const std::vector<uint32_t> unicodes = {cp};
    EXPECT_EQ(glyph_category_of("x", unicodes), category) << std::hex << cp;
  }
  // Combining marks of any script are marks; letters without case are no
  // lower-case letters, modifier letters with the Lowercase property are.
  const std::pair<uint32_t, GlyphCategory> scripts[] = {
      {0x05C1, GlyphCategory::Mark},  {0x0488, GlyphCategory::Mark},  {0x064E, GlyphCategory::Mark},
      {0x093E, GlyphCategory::Mark},  {0x20DD, GlyphCategory::Mark},  {0x1DC0, GlyphCategory::Mark},
      {0x4E00, GlyphCategory::Other}, {0x3042, GlyphCategory::Other}, {0xAC00, GlyphCategory::Other},
      {0x0627, GlyphCategory::Other}, {0x02B0, GlyphCategory::Lower}, {0x00BA, GlyphCategory::Lower},
      {0x0410, GlyphCategory::Upper}, {0x0661, GlyphCategory::Figure},
  };
  for (auto [cp, category] : scripts) {
    const std::vector<uint32_t> unicodes = {cp};
    EXPECT_EQ(glyph_category_of("x", unicodes), category) << std::hex << cp;
  }
  // The first code point decides, not the name; an invalid one falls back to the name.
  const std::vector<uint32_t> surrogate = {0xD800, 0x41};
  EXPECT_EQ(glyph_category_of("acutecomb", surrogate), GlyphCategory::Mark);
  // Neither the name nor the second code point, U+0041, makes this Upper, although "A" without
  // code points is Upper in the first test. After an invalid first code point the mark name above
  // still counts, but this letter name does not.
  EXPECT_EQ(glyph_category_of("A", surrogate), GlyphCategory::Other);
}

TEST(GlyphCategory, MarksNamedByTheirCodePoint) {
  // Both spellings are decoded, "uni" with four digits and "u" with five, and a suffix such as
  // ".small" is dropped first.
  for (const char* name : {"uni05C1", "uni0488", "uni064E.small", "u1E944", "uni0300"})
    EXPECT_EQ(glyph_category_of(name, {}), GlyphCategory::Mark) << name;
  // A decoded name is classified by its character, so an ideograph does not become a mark.
  EXPECT_EQ(glyph_category_of("uni4E00", {}), GlyphCategory::Other);
}

TEST(GlyphCategory, CompiledClassComesLast) {
  // Only a glyph that neither its code points nor its name classify takes the
  // compiled font's class.
  const std::vector<uint32_t> ideograph = {0x4E00}, letter = {0x41};
  // This name says nothing and there is no code point, so the stored class is the only source
  // left.
  EXPECT_EQ(glyph_category_of("glyph00042", {}, "mark"), GlyphCategory::Mark);
  EXPECT_EQ(glyph_category_of("glyph00042", {}, "base"), GlyphCategory::Other);
  EXPECT_EQ(glyph_category_of("a.sc", {}, "mark"), GlyphCategory::Lower);
  EXPECT_EQ(glyph_category_of("x", letter, "mark"), GlyphCategory::Upper);
  // Other is a final answer when it comes from a known character. Treating it as "not classified"
  // would let the stored "mark" win here and in the next check, where the character comes from the
  // name.
  EXPECT_EQ(glyph_category_of("x", ideograph, "mark"), GlyphCategory::Other);
  EXPECT_EQ(glyph_category_of("uni4E00", {}, "mark"), GlyphCategory::Other);
}

TEST(GlyphCategory, LabelsInBothLanguages) {
  EXPECT_EQ(glyph_category_label(GlyphCategory::Mark).fr, "Signes diacritiques");
  EXPECT_EQ(glyph_category_label(GlyphCategory::Lower).en, "Lowercase");
  EXPECT_EQ(glyph_category_label(GlyphCategory::Other).fr, "Autres");
}

TEST(Charsets, SizesAndOrder) {
  const auto upper = charset_chars("upper");
  // 26 letters and a closing space.
  ASSERT_EQ(upper.size(), 27u);
  EXPECT_EQ(upper.back(), 0x20u);
  EXPECT_EQ(charset_chars("lower").size(), 27u);
  EXPECT_EQ(charset_chars("ascii").size(), 95u);
  EXPECT_EQ(charset_chars("digits").size(), 10u);
  const auto latin1 = charset_chars("latin1");
  // The 95 printable ASCII characters and the 96 from U+00A0 to U+00FF, less the soft hyphen
  // U+00AD: 95 + 96 − 1 = 190.
  EXPECT_EQ(latin1.size(), 190u);
  EXPECT_EQ(std::count(latin1.begin(), latin1.end(), 0xADu), 0);
  const auto greek = charset_chars("greek");
  EXPECT_EQ(greek.front(), 0x037Eu);
  EXPECT_EQ(greek.back(), 0x0308u);
  EXPECT_EQ(greek.size(), 5u + 3 + 1 + 20 + 44 + 1);
  const auto cyrillic = charset_chars("cyrillic");
  EXPECT_EQ(cyrillic.size(), 96u + 5);
  EXPECT_EQ(cyrillic.back(), 0x0308u);
  const auto ext = charset_chars("latin-ext");
  // 0x150 is a count here, 336 characters, followed by a tail of 25; the indices below reach into
  // that tail.
  ASSERT_EQ(ext.size(), 0x150u + 25);
  EXPECT_EQ(ext[0x150 + 10], 0x030Cu);
  EXPECT_EQ(ext[0x150 + 11], 0x0323u);  // table order, not code point order
  EXPECT_EQ(ext.back(), 0x0331u);

  const auto symbols = charset_chars("symbols");
  EXPECT_TRUE(std::is_sorted(symbols.begin(), symbols.end()));
  // Comparing neighbours finds every duplicate only because the list was just shown to be sorted.
  EXPECT_EQ(std::adjacent_find(symbols.begin(), symbols.end()), symbols.end());
  EXPECT_EQ(symbols.front(), 0x2000u);
  EXPECT_EQ(std::count(symbols.begin(), symbols.end(), 0x200Bu), 0);
  EXPECT_EQ(symbols.back(), 0x2717u);  // the ligatures fi and fl lie above U+FAFF

  const auto vi = charset_chars("vietnamese");
  EXPECT_EQ(vi.size(), 186u + 9);
  EXPECT_EQ(vi.back(), 0x20ABu);
}

TEST(Charsets, DefaultLatinForAnyOtherName) {
  const auto latin = charset_chars("latin");
  EXPECT_EQ(latin.front(), 0x20u);
  for (uint32_t left_out : {0xADu, 0x13Fu, 0x140u, 0x149u, 0x17Fu})
    EXPECT_EQ(std::count(latin.begin(), latin.end(), left_out), 0) << std::hex << left_out;
  // The − 5 stands for the characters the loop above finds absent: U+00AD falls in the block of
  // 96, the other four in the block of 128. The total is 360.
  EXPECT_EQ(latin.size(), 95u + 96 + 128 + 13 + 14 + 19 - 5);
  EXPECT_EQ(latin.back(), 0x2212u);
  // An unknown name gives the default set, not an empty one, so a mistyped name raises no error.
  EXPECT_EQ(charset_chars("Latin"), latin);
  EXPECT_EQ(charset_chars(""), latin);
  // Language names are not set names.
  EXPECT_EQ(charset_chars("polish"), latin);
}
