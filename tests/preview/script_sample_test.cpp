// Script samples: which script a font's code points choose, the fallback of
// the font's own letters, and the replacement of a preview text.
#include <gtest/gtest.h>

#include "core/preview/script_sample.h"
#include "preview_fixtures.h"

using namespace quillora;
using namespace quillora::testing_preview;

TEST(ScriptSample, TheFontsCodePointsChooseTheSample) {
  const std::u32string greek = code_range(0x391, 0x3A1) + code_range(0x3A3, 0x3C9);
  struct Case {
    const char* what;
    Font font;
    const char* name_en;  // nullptr: no sample
    size_t letters;
  };
  const Case cases[] = {
      {"A-Z only", font_of(code_range('A', 'Z')), nullptr, 0},
      {"19 Latin and Greek", font_of(code_range('a', 's') + greek), "Greek script", greek.size()},
      {"10 Hebrew, 10 Arabic", font_of(code_range(0x5D0, 0x5D9) + code_range(0x628, 0x631)), "Hebrew script", 10},
      {"9 Cyrillic", font_of(code_range(0x410, 0x418)), "Letters of the font", 9},
      {"100 accented", font_of(code_range(0x100, 0x163) + code_range('a', 'e')), "Letters of the font", 100},
      {"digits and punctuation", font_of(code_range('0', '9') + U".,;:!?"), nullptr, 0},
      {"Greek not exported", font_of(greek, false), nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto sample = script_sample_text(c.font.glyphs);
    ASSERT_EQ(sample.has_value(), c.name_en != nullptr) << c.what;
    if (!sample) continue;
    EXPECT_EQ(sample->name_en, c.name_en) << c.what;
    EXPECT_EQ(sample->letters.size(), c.letters) << c.what;
  }
  const auto greek_sample = script_sample_text(cases[1].font.glyphs);
  EXPECT_EQ(greek_sample->text, "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία");
  EXPECT_EQ(greek_sample->name_fr, "Écriture grecque");
  EXPECT_EQ(script_sample_text(cases[3].font.glyphs)->text, "АБВГД ЕЖЗИ");
  const auto accented = script_sample_text(cases[4].font.glyphs);
  EXPECT_EQ(std::count(accented->text.begin(), accented->text.end(), ' '), 15);  // 16 groups of 5: 80 letters
  EXPECT_EQ(accented->text.rfind(" ") + 1 + 10, accented->text.size());          // the last group of 5 two-byte letters
}

TEST(ScriptSample, LetterGroupsCutConsecutively) {
  const std::vector<uint32_t> letters{'a', 'b', 'c', 'd', 'e', 'f', 'g'};
  EXPECT_EQ(letter_groups(letters, 3), (std::vector<std::string>{"abc", "def", "g"}));
  EXPECT_EQ(letter_groups(letters, 3, 2), (std::vector<std::string>{"abc", "def"}));
  EXPECT_TRUE(letter_groups({}, 5).empty());
  EXPECT_EQ(letter_groups(std::vector<uint32_t>{0x5D0, 0x5D1}, 8), std::vector<std::string>{"\xD7\x90\xD7\x91"});
}

TEST(ScriptSample, FallbackOnlyForATextWithoutAnyDrawnLetter) {
  const Font with_h = font_of(U"H");
  EXPECT_FALSE(script_sample_fallback("Hamburgefonstiv", with_h));
  const std::u32string greek = code_range(0x391, 0x3A1) + code_range(0x3A3, 0x3A9);  // the 24 capitals
  const auto replaced = script_sample_fallback("Hamburgefonstiv", font_of(greek));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(*replaced, "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία\nΑΒΓΔΕΖΗΘ ΙΚΛΜΝΞΟΠ ΡΣΤΥΦΧΨΩ");
  // Digits are no letters: a font of digits with a Latin-free text has no sample, so nothing.
  EXPECT_FALSE(script_sample_fallback("123", font_of(code_range('0', '9'))));
  // A Hebrew font whose sample already holds its letter line gives the sample alone.
  const Font shin = font_of(code_range(0x5D0, 0x5D9));
  const auto hebrew = script_sample_fallback("abc", shin);
  ASSERT_TRUE(hebrew);
  EXPECT_EQ(hebrew->substr(0, hebrew->find('\n')), "דג סקרן שט בים מאוכזב ולפתע מצא חברה");
}
