/*
 * Checks the Unicode functions on single, hand-picked characters: decomposition and composition,
 * properties, UTF-8 conversion and the case of whole texts. Many of the inputs are edge cases,
 * such as mappings that lengthen the text or bytes that are not valid UTF-8.
 */
#include <gtest/gtest.h>

#include "core/unicode/unicode.h"

using namespace quillora::unicode;

TEST(Unicode, DecompositionAndComposition) {
  EXPECT_EQ(canonical_decomposition(U'é'), U"e\u0301");
  EXPECT_EQ(canonical_decomposition(U'\u1E69'), U"s\u0323\u0307");  // recursive
  // AC01 is one past AC00, so the leading consonant and vowel are the first of their rows and the
  // trailing consonant is 11A7 + 1.
  EXPECT_EQ(canonical_decomposition(U'\uAC01'), U"\u1100\u1161\u11A8");  // Hangul LVT
  EXPECT_EQ(canonical_decomposition(U'A'), U"A");
  EXPECT_EQ(compose(U'e', U'\u0301'), U'é');
  EXPECT_EQ(compose(U'\u1100', U'\u1161'), U'\uAC00');
  EXPECT_FALSE(compose(U'q', U'\u0301'));
}

TEST(Unicode, PropertiesAndCase) {
  EXPECT_EQ(general_category(U'A'), GeneralCategory::Lu);
  EXPECT_TRUE(is_mark(U'\u0301'));
  EXPECT_TRUE(is_numeric(U'\u00B2'));
  EXPECT_TRUE(is_alphabetic(U'\u05D0'));
  EXPECT_TRUE(is_uppercase(U'\u2160'));  // Roman numeral one: Other_Uppercase
  EXPECT_TRUE(is_lowercase(U'\u00AA'));
  EXPECT_TRUE(is_white_space(U'\u00A0'));
  EXPECT_FALSE(is_white_space(U'\u200B'));
  EXPECT_EQ(to_upper(U'ß'), U"SS");
  EXPECT_EQ(to_lower(U'\u0130'), U"i\u0307");
  EXPECT_EQ(bidi_class(U'\u0627'), BidiClass::AL);
  EXPECT_EQ(bidi_class(U'1'), BidiClass::EN);
  // One past the last code point, 10FFFF: it must read as unassigned.
  EXPECT_EQ(general_category(0x110000), GeneralCategory::Cn);
}

TEST(Unicode, Utf8) {
  EXPECT_TRUE(is_valid_utf8("Voyez le brick géant 😀"));
  struct Bad { const char* bytes; };
  // In order: an overlong slash, the surrogate D800, a value above 10FFFF, a sequence cut short,
  // and a byte that UTF-8 never uses.
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "abc\xE2\x82", "\xFF"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
  // The literal is split because \xFFb would be read as one hexadecimal escape.
  EXPECT_EQ(utf8_to_utf32("a\xFF" "b"), U"a\uFFFDb");
  EXPECT_EQ(utf32_to_utf8(U"é😀"), "é😀");
}

TEST(Unicode, WholeTextCase) {
  EXPECT_EQ(to_upper_text("Fußball été"), "FUSSBALL ÉTÉ");
  EXPECT_EQ(to_upper_text("ﬁne"), "FINE");
  EXPECT_EQ(to_lower_text("ÉTÉ"), "été");
  // The final sigma needs the whole word.
  EXPECT_EQ(to_lower_text("ΟΔΟΣ"), "οδος");
  // Outside the basic plane (Deseret).
  EXPECT_EQ(to_upper_text("\U00010428"), "\U00010400");
  EXPECT_EQ(to_upper_text(""), "");
  EXPECT_EQ(to_upper_text("a\xFF"), "A\uFFFD");
}
