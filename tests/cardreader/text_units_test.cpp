// Card text as the reader cuts it: lines, text units, words and widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cardreader/card_text.h"
#include "core/cardreader/line_match.h"

namespace quillora {
namespace {

using Units = std::vector<std::string>;

// A bracket group becomes one unit only if it is closed, holds no blank (a no-break space counts
// as one) and joins at least two characters, with each plus between them dropped. Otherwise its
// brackets stay units of their own: [x] gives three, and in [[ab] only the inner bracket opens a
// group.
TEST(CardTextUnits, ExampleLines) {
  const std::vector<std::pair<std::string, Units>> cases = {
      {"Le chat", {"L", "e", "c", "h", "a", "t"}},
      {"[fi]n", {"fi", "n"}},
      {"[c+h]", {"ch"}},
      {"[f+f+i]", {"ffi"}},
      {"[x]", {"[", "x", "]"}},
      {"[+]", {"[", "+", "]"}},
      {"[a b]", {"[", "a", "b", "]"}},
      {"[a\u00A0b]", {"[", "a", "b", "]"}},
      {"[ab", {"[", "a", "b"}},
      {"ab[", {"a", "b", "["}},
      {"[[ab]", {"[", "ab"}},
      {" \t\u3000 ", {}},
      {"\u00E4[\u0153u]", {"\u00E4", "\u0153u"}},
  };
  for (const auto& [line, units] : cases) EXPECT_EQ(card_line_units(line), units) << line;
}

TEST(CardTextUnits, LinesOfACardText) {
  // A hash starts a comment only in the first column, so the indented one is kept with its spaces.
  EXPECT_EQ(card_text_lines("ABC\r\n\n   \n# note\nabc\r\n  # kept\nlast"),
            (Units{"ABC", "abc", "  # kept", "last"}));
  EXPECT_EQ(card_text_lines(""), Units{});
  EXPECT_EQ(card_text_lines("\n\r\n \t\n"), Units{});
  EXPECT_EQ(card_text_lines(" x \n"), Units{" x "});  // untrimmed
}

TEST(CardTextUnits, UpperMedianAndWords) {
  EXPECT_EQ(upper_median(std::vector<double>{}), 0.0);
  // With an even count the higher middle value is taken, not the mean: 3 here, and 4 from 1, 2, 4,
  // 5.
  EXPECT_EQ(upper_median(std::vector<double>{3, 1}), 3.0);
  EXPECT_EQ(upper_median(std::vector<int>{5, 1, 4, 2}), 4);
  using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(word_ranges({}, 5), Ranges{});
  // Gaps 2, 6 (over the limit), 5 (at the limit, same word), overlap.
  EXPECT_EQ(word_ranges({{0, 10}, {12, 20}, {26, 30}, {35, 40}, {38, 45}}, 5), (Ranges{{0, 2}, {2, 5}}));
}

TEST(CardTextUnits, TextWidths) {
  // É expects the 0.7 of empty text, not 1.15 times the 0.85 of é.
  const std::vector<std::pair<std::string, double>> cases = {
      {"", 0.7},        {".", 0.22},        {"\u201E", 0.45}, {"(", 0.3},    {"\u2010", 0.38},
      {"*", 0.5},       {"\u00A7", 0.55},   {"\u2013", 0.6},  {"7", 0.75},   {"\u00DF", 0.9},
      {"&", 0.95},      {"\u2014", 1.0},    {"\u00E6", 1.3},  {"\u0153", 1.4}, {"\u00C6", 1.5},
      {"\u0152", 1.6},  {"m", 1.45},        {"\u00E9", 0.85}, {"\u017F", 0.5}, {"W", 1.45 * 1.15},
      {"\u00D6", 1.05 * 1.15},              {"\u00E3", 0.7},  {"\u00C9", 0.7}, {"fi", 0.95 * (0.5 + 0.2)},
  };
  // Some widths are products, so the comparison allows a few units of rounding in the last place.
  for (const auto& [text, width] : cases) EXPECT_DOUBLE_EQ(text_width_em(text), width) << text;
}

}  // namespace
}  // namespace quillora
