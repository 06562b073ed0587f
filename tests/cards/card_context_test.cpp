// The card's building blocks on a fake font whose missing and blank glyphs
// are chosen per case, and on the caption faces read from their files.
#include <gtest/gtest.h>

#include <cmath>

#include "cards/card_fixtures.h"
#include "core/poster/caption_faces.h"

namespace quillora {
namespace {

using namespace card_test;

TEST(CardSupport, BlankGlyphsNotdefAndWhiteSpace) {
  struct Case {
    const char* name;
    FakeFontSetup setup;
    char32_t c;
    bool expected;
  };
  // White space needs a glyph but no ink, while a letter needs both, so a blank a fails where a
  // blank space passes. A space the font lacks altogether fails too.
  const Case cases[] = {
      {"inked letter", {}, U'a', true},
      {"blank letter", {.blank = U"a"}, U'a', false},
      {"blank space", {.blank = U" "}, U' ', true},
      {"no-break space", {}, U'\u00A0', true},
      {"missing letter", {.missing = U"a"}, U'a', false},
      {"missing space", {.missing = U" "}, U' ', false},
  };
  for (const Case& c : cases) {
    FakeFont font = fake_font(c.setup);
    EXPECT_EQ(font_supports_char(font.ops, c.c, {}), c.expected) << c.name;
  }
}

TEST(CardSupport, NotdefInsideAnInkedSequenceFails) {
  // A character that shapes to an inked glyph followed by .notdef.
  LayoutFont font = fake_font().ops;
  font.shape_run = [](std::string_view, const std::vector<FeatureSetting>&, const std::vector<AxisSetting>&) {
    // The first field is the glyph number, and 0 is .notdef. A check that stopped at the inked
    // glyph 65 would accept the é.
    return std::vector<ShapedGlyph>{{65, 0, 500, 0, 0}, {0, 0, 500, 0, 0}};
  };
  EXPECT_FALSE(font_supports_char(font, U'é', {}));
}

TEST(CardSupport, EachCharacterIsShapedOnce) {
  FakeFont font = fake_font();
  CardContext context = new_card_font(font.ops, {});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(card_supports_all(context, "abab"));
  // Three passes over abab ask for twelve characters, but only a and b differ, so two shapings are
  // enough if the answers are remembered between calls.
  EXPECT_EQ(*font.shape_calls, 2);
}

TEST(TextPair, SupportedText) {
  FakeFont full = fake_font();
  FakeFont no_b = fake_font({.missing = U"b"});
  CardContext a = new_card_font(full.ops, {});
  CardContext b = new_card_font(no_b.ops, {});
  EXPECT_EQ(supported_text(a, "a  b\tc"), "a b c");
  EXPECT_EQ(supported_text(a, "  a \n "), "a");
  // A dropped letter leaves no gap inside its word, and a dropped word must not leave its two
  // spaces side by side: "a b c" becomes "a c" with a single one.
  EXPECT_EQ(supported_text(b, "abc"), "ac");
  EXPECT_EQ(supported_text(b, "a b c"), "a c");
}

TEST(TextPair, FallbackText) {
  FakeFont no_e_acute = fake_font({.missing = U"Éé"});
  FakeFont no_ae = fake_font({.missing = U"Ææ"});
  FakeFont no_e = fake_font({.missing = U"ÉéEe"});
  CardContext a = new_card_font(no_e_acute.ops, {});
  CardContext b = new_card_font(no_ae.ops, {});
  CardContext c = new_card_font(no_e.ops, {});
  EXPECT_EQ(fallback_text(a, "ÉTÉ"), "ETE");
  // The fallback goes to capitals even where the lowercase e is drawn. Æ has no plain letter to
  // fall back to, and the last font lacks E itself, so both give nullopt rather than an empty or
  // partial text.
  EXPECT_EQ(fallback_text(a, "été"), "ETE");
  EXPECT_EQ(fallback_text(b, "Æ"), std::nullopt);
  EXPECT_EQ(fallback_text(c, "été"), std::nullopt);
}

TEST(TextPair, FormatMeasure) {
  FakeFont font = fake_font();
  CardContext context = new_card_font(font.ops, {});
  struct Case {
    double value;
    const char* english;
    const char* french;
  };
  // One decimal is kept, and dropped when it is 0. -0.04 rounds to a negative zero, which has to
  // print without its sign. -3.25 is exact in binary and so a true tie, which goes to the even
  // digit, -3.2.
  const Case cases[] = {{12.04, "12", "12"},    {12.06, "12.1", "12,1"}, {10.5, "10.5", "10,5"},
                        {-0.01, "0", "0"},      {-0.04, "0", "0"},       {-3.25, "-3.2", "-3,2"},
                        {62.5, "62.5", "62,5"}, {1000, "1000", "1000"}};
  for (const Case& c : cases) {
    // The same context serves both languages, so the decimal sign has to be chosen at each call.
    context.facts.english = 1;
    EXPECT_EQ(format_measure(context, c.value), c.english) << c.value;
    context.facts.english = 0;
    EXPECT_EQ(format_measure(context, c.value), c.french) << c.value;
  }
}

TEST(CardMeasure, WidthsAndExtents) {
  FakeFont font = fake_font();
  CardContext context = new_card_font(font.ops, {});
  // 500 units at 10 pt on a 1000-unit em.
  EXPECT_NEAR(text_width_mm(context, Face::Font, "a", 10), 5 * kPointMm, 1e-12);
  EXPECT_NEAR(text_width_mm(context, Face::Font, "a a", 20), 2 * 1250 / 100.0 * kPointMm, 1e-12);
  EXPECT_EQ(text_width_mm(context, Face::Font, "", 10), 0);
  // Widths grow with the size from one shaping.
  const int calls = *font.shape_calls;
  EXPECT_NEAR(text_width_mm(context, Face::Font, "a a", 7), 7 * 1.25 * kPointMm, 1e-12);
  EXPECT_EQ(*font.shape_calls, calls);
  const auto [ascent, descent] = face_extents_mm(font.ops, Face::Font, 10);
  EXPECT_NEAR(ascent, 8 * kPointMm, 1e-12);
  EXPECT_NEAR(descent, 2 * kPointMm, 1e-12);
}

TEST(CardMeasure, CaptionFacesUseTheirOwnMetrics) {
  const LayoutFont* caption = caption_face(CaptionStyle::Bold);
  ASSERT_NE(caption, nullptr);
  FakeFont font = fake_font();
  const double upm = caption->units_per_em();
  const auto [asc, desc] = caption->extents();
  // The font handed in has no part in the result: LabelBold takes the extents and the em of the
  // caption face. The size is multiplied by kCaptionScale, and the descent, negative in the face,
  // comes back positive.
  const auto [ascent, descent] = face_extents_mm(font.ops, Face::LabelBold, 10);
  EXPECT_NEAR(ascent, asc * 10 * kCaptionScale * kPointMm / upm, 1e-9);
  EXPECT_NEAR(descent, -desc * 10 * kCaptionScale * kPointMm / upm, 1e-9);
}

TEST(CardMeasure, EmptyEmAndNaNMetricsGiveFiniteSizes) {
  LayoutFont font = fake_font().ops;
  font.units_per_em = [] { return 0.0; };
  font.extents = [] { return std::pair<double, double>(std::nan(""), -200); };
  CardContext context = new_card_font(font, {});
  // An em of 0 is taken as 1, so the letter's 500 units count as 500 em and the width stays
  // finite.
  EXPECT_NEAR(text_width_mm(context, Face::Font, "a", 1), 500 * kPointMm, 1e-9);
  const TextFrame frame = card_text_frame(context, Face::Font, 0, 10, 20, 2, 10, 0, "a", Align::Left);
  EXPECT_TRUE(std::isfinite(frame.y) && std::isfinite(frame.h) && frame.h > 0);
}

TEST(CardFrames, HeightsBaselinesAndCaptionSizes) {
  FakeFont font = fake_font();
  CardContext context = new_card_font(font.ops, {{"wght", 400.f}});
  context.facts.master_id = "m02";
  context.facts.location = {{"wght", 400.f}};
  const auto [a, d] = face_extents_mm(font.ops, Face::Font, 12);
  const TextFrame one = card_text_frame(context, Face::Font, 5, 30, 40, 1, 12, 0, "Hamburg", Align::Center);
  // 30 is the baseline and the frame starts one ascent above it: 0.8 × 12 pt is 3.39 mm, so y is
  // about 26.61. The leading of 0 passed above asks for 1.25 times the size, here 15 pt.
  EXPECT_DOUBLE_EQ(one.y, 30 - a);
  EXPECT_DOUBLE_EQ(one.h, a + d + 0.05);
  EXPECT_DOUBLE_EQ(one.leading, 15);
  EXPECT_EQ(one.master, "m02");
  EXPECT_EQ(one.vars, context.facts.location);
  EXPECT_EQ(one.align, Align::Center);
  EXPECT_EQ(one.color, (Rgb{0x11, 0x11, 0x11}));
  const TextFrame three = card_text_frame(context, Face::Font, 5, 30, 40, 3, 12, 14, "x", Align::Left);
  // Only the gaps between lines add a leading: three lines have two gaps of 14 pt, or 9.88 mm.
  EXPECT_NEAR(three.h, a + d + 2 * 14 * kPointMm + 0.05, 1e-12);

  const TextFrame caption = card_text_frame(context, Face::Label, 0, 10, 40, 1, 6.5, 9, "Dessin", Align::Left);
  // Caption sizes shrink by kCaptionScale, here from 6.5 to 5.7525. A leading given outright stays
  // as it is, while the automatic one follows the reduced size: 1.25 × 5.7525 is about 7.19.
  EXPECT_NEAR(caption.size, 5.7525, 1e-12);
  EXPECT_EQ(caption.leading, 9);
  EXPECT_EQ(caption.vars, context.facts.location);
  const TextFrame automatic = card_text_frame(context, Face::Label, 0, 10, 40, 1, 6.5, 0, "x", Align::Left);
  EXPECT_NEAR(automatic.leading, 1.25 * 5.7525, 1e-12);
}

TEST(CardFrames, CountLinesAndFooter) {
  FakeFont font = fake_font();
  CardContext context = new_card_font(font.ops, {});
  // Words of 5 mm at 10 pt / 500 units: "aaa" is 3 × 500 units = 5.29 mm.
  EXPECT_EQ(count_lines(context, Face::Font, "aaa aaa aaa", 100, 10), 1u);
  // Two words and a space take 32.5 pt, or 11.5 mm, against the 6 mm allowed, so each word gets a
  // line of its own.
  EXPECT_EQ(count_lines(context, Face::Font, "aaa aaa aaa", 6, 10), 3u);
  EXPECT_EQ(count_lines(context, Face::Font, "a\nb", 100, 10), 2u);

  context.facts.version = "1.005";
  context.facts.vendor_id = "ABCD";
  TextFrame footer = card_name_footer(context, 200);
  EXPECT_EQ(footer.text, "ABCD 1.005");
  EXPECT_EQ(footer.face, Face::LabelBold);
  EXPECT_EQ(footer.align, Align::Right);
  // The argument 200 is the right edge, so a frame 50 wide begins at 150.
  EXPECT_DOUBLE_EQ(footer.x, 150);
  context.facts.vendor_id.clear();
  context.scale = kLargeCardScale;
  footer = card_name_footer(context, 282.857);
  EXPECT_EQ(footer.text, "1.005");
  EXPECT_NEAR(footer.x + footer.w, 282.857, 1e-9);
  EXPECT_NEAR(footer.size, 9 * kLargeCardScale * kCaptionScale, 1e-12);
}

TEST(CardWrap, GreedyLines) {
  FakeFont font = fake_font();
  CardContext context = new_card_font(font.ops, {});
  const double letter = text_width_mm(context, Face::Font, "a", 10);
  const double space = text_width_mm(context, Face::Font, " ", 10);
  const std::vector<std::string> words = {"aa", "aaaaaaaaaaaa", "a", "a"};
  // The width is 22.5 pt: aa cannot share it with the twelve letters, which are too wide even
  // alone. The end index is exclusive, so 2 to 4 below names the last two words.
  const double width = 4 * letter + space;
  const auto lines = wrapped_lines(context, words, 10, width);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (WrappedLine{0, 1, 2 * letter}));
  EXPECT_EQ(lines[1].first, 1u);  // the overlong word stands alone
  EXPECT_EQ(lines[1].end, 2u);
  EXPECT_NEAR(lines[1].width, 12 * letter, 1e-9);
  EXPECT_EQ(lines[2], (WrappedLine{2, 4, 2 * letter + space}));
  EXPECT_TRUE(wrapped_lines(context, {}, 10, width).empty());
  const auto single = wrapped_lines(context, {"aaaaaaaaaaaa"}, 10, letter);
  ASSERT_EQ(single.size(), 1u);
  // A first word wider than the line must not leave an empty line before it.
  EXPECT_EQ(single[0].end, 1u);
}

TEST(CardTypeSizes, BothCards) {
  const CardTypeSizes normal = card_type_sizes(false);
  const CardTypeSizes large = card_type_sizes(true);
  using Sizes = std::vector<std::pair<double, std::size_t>>;
  // Each pair is a size and its line count. Both cards have five text sizes and seven display
  // sizes, and the card back tests pick their frames by these numbers.
  EXPECT_EQ(normal.text, (Sizes{{6, 6}, {8, 5}, {9, 4}, {10, 4}, {12, 4}}));
  EXPECT_EQ(normal.display, (std::vector<double>{14, 16, 20, 24, 28, 36, 48}));
  EXPECT_EQ(large.text, (Sizes{{8, 6}, {9, 5}, {10, 4}, {12, 4}, {14, 4}}));
  EXPECT_EQ(large.display, (std::vector<double>{16, 20, 24, 30, 36, 48, 64}));
}

}  // namespace
}  // namespace quillora
