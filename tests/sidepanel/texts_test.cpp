// The readings and texts of the glyph inspector: typed code points, the
// proposals, step ages and guide labels.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/ui/side_panel/side_panel.h"
#include "core/model/font.h"
#include "core/model/layer.h"

using namespace quillora;

// Checks the inspector's text helpers as plain calls, with no window or frame, mostly through
// tables of input and expected result. Parsing splits on spaces, commas and semicolons, reads a
// lone character as itself and longer tokens as hexadecimal, and drops what it cannot read without
// losing its neighbours. The other tests fix the exact wording, in French and English where the
// two differ, down to the no-break spaces.
TEST(ParseCodePoints, ReadsEachTokenAsHexOrAsOneCharacter) {
  struct Case {
    const char* text;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"U+00E9", {0xE9}}, {"u+e9", {0xE9}}, {"uni00E9", {0xE9}}, {"00e9", {0xE9}}, {"\xC3\xA9", {0xE9}},
      {"A", {0x41}},  // one character, not the hexadecimal number A
      {"AB", {0xAB}},
      {"41, 0x42;\xC3\xA9", {0x41, 0xE9}},  // 0x42 is not read
      {"D800 U+DFFF 110000 41", {0x41}},    // surrogates and values past U+10FFFF dropped
      {"1F600 1F600", {0x1F600, 0x1F600}},  // duplicates kept
      {"FFFFFFFFF", {}},                    // past 32 bits
      {" ,; ", {}},
  };
  for (const auto& c : cases) {
    // Names the typed text in a failure, since the two lists of numbers alone would not tell which
    // case broke.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_code_points(c.text), c.expected);
  }
}

TEST(CodePointTexts, WriteFourDigitsAtLeastInUpperCase) {
  // Padding only fills up to four digits: E9 becomes 00E9, while 1F600 keeps all five.
  EXPECT_EQ(code_point_hex_texts({0xE9, 0x1F600}), (std::vector<std::string>{"00E9", "1F600"}));
  EXPECT_EQ(code_point_labels({0x41, 0x61}), (std::vector<std::string>{"U+0041", "U+0061"}));
  EXPECT_TRUE(is_visible_char(0xE9));
  // Control characters, both spaces and a surrogate have nothing to show.
  for (uint32_t c : {0x0u, 0x1Fu, 0x7Fu, 0x9Fu, 0x20u, 0xA0u, 0xD800u}) EXPECT_FALSE(is_visible_char(c)) << c;
}

TEST(HistoryAgeLabel, CountsSecondsMinutesAndHours) {
  struct Case {
    uint64_t seconds;
    const char* fr;
    const char* en;
  };
  // The unit changes at 5, 60 and 3600 seconds, and the remainder is cut, not rounded: 3599 is
  // still 59 min. 3725 seconds are 1 h, 2 min and 5 s, written as 1 h 02 with two-digit minutes.
  const Case cases[] = {
      {0, "à l\xE2\x80\x99instant", "just now"}, {4, "à l\xE2\x80\x99instant", "just now"},
      {5, "5\xC2\xA0s", "5\xC2\xA0s"},           {59, "59\xC2\xA0s", "59\xC2\xA0s"},
      {60, "1\xC2\xA0min", "1\xC2\xA0min"},       {3599, "59\xC2\xA0min", "59\xC2\xA0min"},
      {3600, "1\xC2\xA0h\xC2\xA0" "00", "1\xC2\xA0h\xC2\xA0" "00"},
      {3725, "1\xC2\xA0h\xC2\xA0" "02", "1\xC2\xA0h\xC2\xA0" "02"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(history_age_label(c.seconds, Lang::Fr), c.fr) << c.seconds;
    EXPECT_EQ(history_age_label(c.seconds, Lang::En), c.en) << c.seconds;
  }
}

TEST(GuideLabel, NamesHorizontalVerticalAndObliqueGuides) {
  struct Case {
    Guide guide;
    const char* label;
  };
  // An angle within a hair of 90 counts as vertical and shows x alone, while 89.9 is oblique and
  // shows its angle to one decimal with both coordinates.
  const Case cases[] = {
      {{0, 700, 0}, "Horizontal \xC2\xB7 y 700"},
      {{250, 0, 89.9999995}, "Vertical \xC2\xB7 x 250"},
      {{100, 250, 89.9}, "89.9\xC2\xB0 \xC2\xB7 100, 250"},
      {{100, 250, 30}, "30.0\xC2\xB0 \xC2\xB7 100, 250"},
  };
  for (const auto& c : cases) EXPECT_EQ(guide_label(c.guide), c.label);
}

TEST(FeatureCodeNames, MatchesWholeGlyphNamesOnly) {
  EXPECT_TRUE(feature_code_names("sub H H by O;", "H"));
  EXPECT_TRUE(feature_code_names("[H.sc H]", "H"));
  // Hbar and H.sc both start with H but are longer names, so neither counts.
  EXPECT_FALSE(feature_code_names("sub Hbar by O; # H.sc", "H"));
  EXPECT_FALSE(feature_code_names("", "H"));
}

TEST(CompleteLocation, GivesEveryAxisItsTypedValueOrItsDefault) {
  std::vector<Axis> axes(2);
  axes[0].tag = "wght", axes[0].default_ = 400;
  axes[1].tag = "wdth", axes[1].default_ = 100;
  // opsz has no axis in the font and must be left out; wdth is not typed and takes its default,
  // 100.
  const std::map<std::string, double, std::less<>> typed = {{"wght", 650}, {"opsz", 12}};
  EXPECT_EQ(complete_location(axes, typed), (Location{{"wdth", 100}, {"wght", 650}}));
}

TEST(FontSummaryText, CountsGlyphsEmptyOnesAndMasters) {
  Font f;
  Glyph drawn = new_glyph("a");
  Layer l;
  l.contours.push_back(Contour{{Node{0, 0}, Node{10, 0}, Node{10, 10}}, true});
  // A layer with a contour in the summarised master is what keeps this glyph out of the empty
  // count.
  drawn.layers[f.masters[0].id] = l;
  f.glyphs.push_back(drawn);
  const std::string m = f.masters[0].id;
  // The literals are split because a hexadecimal escape takes every hex digit after it: joined,
  // \xA0 would swallow the e of "empty" or the 1 of "1000".
  EXPECT_EQ(font_summary_text(f, m, Lang::En),
            "1\xC2\xA0glyph \xC2\xB7 0\xC2\xA0" "empty \xC2\xB7 1\xC2\xA0master \xC2\xB7 UPM\xC2\xA0" "1000");
  EXPECT_EQ(font_summary_text(f, m, Lang::Fr),
            "1\xC2\xA0glyphe \xC2\xB7 0\xC2\xA0vide \xC2\xB7 1\xC2\xA0master \xC2\xB7 UPM\xC2\xA0" "1000");
  f.glyphs.clear();
  // Nine bytes are the digit, the two bytes of the no-break space and six letters.
  EXPECT_EQ(font_summary_text(f, m, Lang::En).substr(0, 9), "0\xC2\xA0glyphs");
  EXPECT_EQ(font_summary_text(f, m, Lang::Fr).substr(0, 9), "0\xC2\xA0glyphe");
  // Large counts are grouped by thousands in both languages.
  for (int i = 0; i < 1234; ++i) f.glyphs.push_back(new_glyph(fmt::format("g{}", i)));
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // 1,234 glyphs have no outlines, so both counts agree.
  EXPECT_EQ(font_summary_text(f, m, Lang::En).rfind("1,234\xC2\xA0glyphs \xC2\xB7 1,234\xC2\xA0" "empty", 0), 0u)
      << font_summary_text(f, m, Lang::En);
  EXPECT_EQ(font_summary_text(f, m, Lang::Fr).rfind("1\xC2\xA0" "234\xC2\xA0glyphes \xC2\xB7 1\xC2\xA0" "234\xC2\xA0vides", 0),
            0u)
      << font_summary_text(f, m, Lang::Fr);
}
