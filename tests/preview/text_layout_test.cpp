// Preview text layout: paragraphs, directions and greedy wrapping; the
// waterfall steps and the layout keys.
#include <gtest/gtest.h>

#include "core/preview/text_layout.h"
#include "core/preview/waterfall.h"

using namespace quillora;

namespace {

constexpr TextDirection L = TextDirection::Ltr, R = TextDirection::Rtl, A = TextDirection::Auto;
const char* const kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // four Hebrew letters

}  // namespace

TEST(PreviewTextLayout, ParagraphsDirectionsAndWrapping) {
  // Every byte is 10 wide; the space is 5.
  int measured = 0;
  const MeasureWord measure = [&](std::string_view w) {
    ++measured;
    return 10.0f * float(w.size());
  };
  struct Case {
    std::string text;
    float width;
    TextDirection setting;
    std::vector<PreviewLine> lines;
  };
  const Case cases[] = {
      {"", 100, A, {{"", L}}},
      {"", 100, R, {{"", R}}},
      {"word\n", 100, A, {{"word", L}}},  // no empty line after a final line feed
      {"ab\n\ncd", 100, A, {{"ab", L}, {"", L}, {"cd", L}}},
      {"ab\r\ncd\r\n", 100, A, {{"ab", L}, {"cd", L}}},
      {"  ab   cd  ", 1000, A, {{"ab cd", L}}},
      {"aa bb cc", 45, A, {{"aa bb", L}, {"cc", L}}},  // 20 + 5 + 20 = 45: equality fits
      {"aa bb cc", 44.9f, A, {{"aa", L}, {"bb", L}, {"cc", L}}},
      {"aaaaaaaa b", 30, A, {{"aaaaaaaa", L}, {"b", L}}},  // a long word stands alone
      {"a\tb c", 1000, A, {{"a\tb c", L}}},                 // a tab is part of its word
      {std::string("12 ") + kShalom + "\nab", 1000, A, {{std::string("12 ") + kShalom, R}, {"ab", L}}},
      {"ab", 100, R, {{"ab", R}}},
      {std::string(kShalom), 100, L, {{kShalom, L}}},
      {"12 ...", 100, A, {{"12 ...", L}}},  // no strong character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout_text_lines(c.text, c.width, 5, c.setting, measure), c.lines) << c.text;
  }
  measured = 0;
  wrap_line("aa bb cc dd", 1000, 5, measure);
  EXPECT_EQ(measured, 4);  // every word once, the space never
  EXPECT_EQ(wrap_line("   ", 10, 5, measure), std::vector<std::string>{""});
}

// A word wider than the line, cut: a word that fits is never cut, the long
// one starts its line, the pieces are as long as fit, a cut never parts a
// letter from its mark, and the last piece goes on with the next words.
TEST(PreviewTextLayout, ALongWordIsCutIntoPiecesThatFit) {
  const MeasureWord measure = [](std::string_view w) { return 10.0f * float(w.size()); };
  const std::string acute = "e\xCC\x81";  // e and a combining acute: 30 wide, one cluster
  struct Case {
    std::string line;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"aaaaaaaa b", 35, {"aaa", "aaa", "aa b"}},
      {"ab cdefgh", 40, {"ab", "cdef", "gh"}},
      {"ab cd ef", 50, {"ab cd", "ef"}},
      {acute + acute + acute, 40, {acute, acute, acute}},
      {"abc", 5, {"a", "b", "c"}},  // at least one cluster a line
  };
  for (const Case& c : cases)
    EXPECT_EQ(wrap_line(c.line, c.width, 5, measure, LongWords::Cut), c.lines) << c.line;
  EXPECT_EQ(layout_text_lines("aaaa\nbb", 20, 5, A, measure, LongWords::Cut),
            (std::vector<PreviewLine>{{"aa", L}, {"aa", L}, {"bb", L}}));
}

TEST(PreviewTextLayout, StrongClassesDecideTheDirection) {
  EXPECT_EQ(text_direction("123 \xD8\xB3", A), R);  // Arabic seen after digits
  EXPECT_EQ(text_direction(std::string("x") + kShalom, A), L);
  EXPECT_EQ(text_direction("", A), L);
  EXPECT_EQ(text_direction("abc", R), R);
  EXPECT_EQ(first_text_line("Ho\r\nnext"), "Ho");
  EXPECT_EQ(first_text_line(""), "");
  EXPECT_STREQ(direction_name(A), "auto");
  EXPECT_STREQ(direction_name(R), "rtl");
}

TEST(PreviewWaterfall, SevenStepsFromMinimumToMaximum) {
  std::vector<std::string> labels;
  for (int n = 0; n < kWaterfallSteps; ++n) labels.push_back(waterfall_label(waterfall_value(n, 100, 900)));
  EXPECT_EQ(labels, (std::vector<std::string>{"100", "233", "367", "500", "633", "767", "900"}));

  const std::vector<AxisSetting> location{{"wdth", 100}, {"wght", 400}, {"wght", 1}};
  const auto steps = waterfall_locations(location, "wght", 100, 900);
  EXPECT_EQ(steps[6], (std::vector<AxisSetting>{{"wdth", 100}, {"wght", 900}, {"wght", 1}}));  // first entry only
  // Without an entry for the axis every step is the location itself.
  const std::vector<AxisSetting> other{{"wdth", 75}};
  for (const auto& step : waterfall_locations(other, "wght", 100, 900)) EXPECT_EQ(step, other);
}

TEST(PreviewTextMode, EmptyTextAndRightToLeftLinesKeepTheirMargins) {
  // The empty text lays out as one empty line: 80 wide, one line height and 80 high.
  const auto lines = layout_text_lines("", 420, 5, A, [](std::string_view) { return 1.0f; });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(text_mode_content_size(0, lines.size(), 72), std::make_pair(80.0f, 1.3f * 72 + 80));
  EXPECT_EQ(preview_line_start(100, 600, 40, 40, 200, false), 140);
  EXPECT_EQ(preview_line_start(100, 600, 40, 40, 200, true), 100 + 600 - 40 - 200);
  EXPECT_EQ(preview_line_start(100, 600, 40, 40, 900, true), 140);  // wider than the view: at the left margin
  EXPECT_EQ(preview_line_start(0, 600, 70, 40, 560, true), 70);
}

TEST(PreviewTextMode, WrapWidthFloorsAndKeysFollowEveryInput) {
  EXPECT_EQ(text_mode_wrap_width(100), 80);
  EXPECT_EQ(text_mode_wrap_width(500), 420);
  EXPECT_EQ(waterfall_wrap_width(150), 80);
  const std::vector<FeatureSetting> on{{"liga", true}}, off{{"liga", false}};
  const std::vector<AxisSetting> loc{{"wght", 400}};
  const std::string key = preview_layout_key(3, 420, 72, 0, on, loc, A, "Ho");
  EXPECT_EQ(key, preview_layout_key(3, 420, 72, 0, on, loc, A, "Ho"));
  const std::string others[] = {
      preview_layout_key(4, 420, 72, 0, on, loc, A, "Ho"),  preview_layout_key(3, 421, 72, 0, on, loc, A, "Ho"),
      preview_layout_key(3, 420, 73, 0, on, loc, A, "Ho"),  preview_layout_key(3, 420, 72, 10, on, loc, A, "Ho"),
      preview_layout_key(3, 420, 72, 0, off, loc, A, "Ho"), preview_layout_key(3, 420, 72, 0, on, {}, A, "Ho"),
      preview_layout_key(3, 420, 72, 0, on, loc, R, "Ho"),  preview_layout_key(3, 420, 72, 0, on, loc, A, "Hop"),
  };
  for (const std::string& o : others) EXPECT_NE(o, key);
}
