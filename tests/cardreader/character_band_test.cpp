// The band of large-character lines of a page, and signs grouped from the
// marks of one line, on pages of painted bars and on marks set by hand.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/cardreader/character_band.h"

namespace quillora {
namespace {

struct Bar {
  std::uint32_t x, y, w, h;
};

GreyScan page_of(std::uint32_t width, std::uint32_t height, const std::vector<Bar>& bars) {
  GreyScan s{std::vector<std::uint8_t>(std::size_t(width) * height, 255), width, height, false};
  for (const Bar& b : bars)
    for (std::uint32_t y = b.y; y < b.y + b.h && y < height; ++y)
      for (std::uint32_t x = b.x; x < b.x + b.w && x < width; ++x) s.pixels[std::size_t(y) * width + x] = 0;
  return s;
}

// `count` bars `h` high and `w` wide from (40, y), 48 apart.
std::vector<Bar> row_of(std::uint32_t count, std::uint32_t y, std::uint32_t h, std::uint32_t w = 20) {
  std::vector<Bar> bars;
  for (std::uint32_t i = 0; i < count; ++i) bars.push_back({40 + 48 * i, y, w, h});
  return bars;
}

std::vector<Bar> joined(std::vector<Bar> a, const std::vector<Bar>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CharacterBand, NoBandWithoutALongLine) {
  EXPECT_FALSE(find_character_band(page_of(15, 400, {})));
  EXPECT_FALSE(find_character_band(page_of(400, 15, {})));
  EXPECT_FALSE(find_character_band(page_of(800, 600, row_of(14, 200, 80))));
  EXPECT_FALSE(find_character_band(page_of(800, 600, {})));
  const auto band = find_character_band(page_of(800, 600, row_of(15, 200, 80)));
  ASSERT_TRUE(band);
  EXPECT_EQ(band->char_height, 80);  // 4 × the quarter-scale height 20
  EXPECT_EQ(band->line_count, 1u);
  EXPECT_EQ(band->marks.size(), 15u);
  // Margin 0.8 U = 16 quarter rows (64 rows) above and below.
  EXPECT_EQ(band->top, 200u - 64u);
  EXPECT_EQ(band->bottom, 280u + 64u);
  EXPECT_EQ(band->marks[0].y0, 200u);  // rows of the whole scan
}

TEST(CharacterBand, LinesKeptByTheirHeights) {
  // U = 20 quarter rows. A line of 4 bars is kept when its median lies in
  // [0.45 U, 1.6 U] = [9, 32] quarter rows (36 to 128 rows of the scan).
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {{36, 2}, {32, 1}, {128, 2}, {132, 1}};
  for (const auto& [h, lines] : cases) {
    const auto band = find_character_band(page_of(800, 800, joined(row_of(15, 100, 80), row_of(4, 400, h))));
    ASSERT_TRUE(band) << h;
    EXPECT_EQ(band->line_count, lines) << h;
  }
  // Three bars pass only when all three lie in [0.6 U, 1.6 U] = [48, 128] rows.
  for (const auto& [h, lines] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{48, 2}, {44, 1}}) {
    const auto band = find_character_band(page_of(800, 800, joined(row_of(15, 100, 80), row_of(3, 400, h))));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->line_count, lines) << h;
  }
}

TEST(CharacterBand, MarginsAndMinimumAreasFollowTheReferenceHeight) {
  // 15 bars 4U high from row 4U, and right of them two flat marks of areas
  // just at and just above the minimum: (0.07 × 4U)², at least 5 (a period
  // at 150 dpi is some 16 pixels), or the square of 0.8 of the bars' stroke
  // (twice their area over their perimeter, 19.05 for bars 20 × 400) where
  // that is less: a light face's dots are as wide as its strokes.
  struct Case {
    std::uint32_t u, bar_width, least, margin;
  };
  for (const Case& c : std::vector<Case>{{10, 20, 7, 32}, {100, 40, 784, 320}, {100, 20, 232, 320}}) {
    SCOPED_TRACE(std::to_string(c.u) + ", bars " + std::to_string(c.bar_width) + " wide");
    const std::uint32_t h = 4 * c.u;
    std::vector<Bar> bars = row_of(15, h, h, c.bar_width);
    bars.push_back({800, h + h / 2, c.least, 1});
    bars.push_back({800 + c.least + 20, h + h / 2, c.least + 1, 1});
    const auto band = find_character_band(page_of(900 + 2 * c.least, 4 * h, bars));
    ASSERT_TRUE(band) << c.u;
    EXPECT_EQ(band->char_height, h);
    EXPECT_EQ(band->top, h - c.margin) << c.u;
    EXPECT_EQ(band->bottom, 2 * h + c.margin) << c.u;
    ASSERT_EQ(band->marks.size(), 16u) << c.u;
    std::size_t flat = 0;
    for (const InkMark& m : band->marks) flat += m.height() == 1 ? m.area : 0;
    EXPECT_EQ(flat, c.least + 1) << c.u;
  }
}

TEST(CharacterBand, LinesRunTogetherAtQuarterScaleAreReadAtHalf) {
  // A title of 15 bars 88 high over three lines of bars 36 high, two rows of
  // paper apart. At a quarter of the scan the first two lines run into one
  // of 18 quarter rows, which the title's 22 match, and only two lines of 15
  // signs stand at that height; at half scale the three lines stand apart,
  // and the characters are the lines' 36 rows high.
  std::vector<Bar> bars = row_of(15, 40, 88);
  for (const std::uint32_t y : {200u, 238u, 276u}) bars = joined(bars, row_of(15, y, 36));
  const auto band = find_character_band(page_of(800, 400, bars));
  ASSERT_TRUE(band);
  EXPECT_EQ(band->char_height, 36);
  std::set<std::uint32_t> lines;
  for (const InkMark& m : band->marks)
    if (m.height() == 36) lines.insert(m.line);
  EXPECT_EQ(lines.size(), 3u);
}

TEST(CharacterBand, AMarkRunningIntoTheNextLineJoinsNoLines) {
  // Three lines of 20 bars 60 high, the first two 16 rows apart, and a bar
  // from the top of the first down into the second, as a descender of a
  // turned scan runs into the capitals under it; two lines of small print
  // below. The bar sets the first line's rows over the second's, and the
  // two would make one line whose letters stand two by two (at quarter
  // scale a sign 34 rows high), leaving the small print the only lines of
  // like height. Set apart, the bar leaves three lines of large characters.
  std::vector<Bar> bars = joined(row_of(20, 100, 60), row_of(20, 176, 60));
  bars = joined(bars, row_of(20, 292, 60));
  bars.push_back({1000, 100, 20, 136});
  for (const std::uint32_t y : {432u, 500u}) bars = joined(bars, row_of(16, y, 20, 12));
  const auto band = find_character_band(page_of(1100, 600, bars));
  ASSERT_TRUE(band);
  EXPECT_EQ(band->char_height, 60);
  std::map<std::uint32_t, std::set<std::uint32_t>> lines_at;  // top row: lines of the bars there
  for (const InkMark& m : band->marks)
    if (m.height() == 60) lines_at[m.y0].insert(m.line);
  ASSERT_EQ(lines_at.size(), 3u);
  for (const auto& [top, lines] : lines_at) EXPECT_EQ(lines.size(), 1u) << top;
  EXPECT_NE(*lines_at[100].begin(), *lines_at[176].begin());
  EXPECT_NE(*lines_at[176].begin(), *lines_at[292].begin());
}

TEST(CharacterBand, BandAtThePageBottom) {
  const auto band = find_character_band(page_of(800, 340, row_of(15, 240, 80)));
  ASSERT_TRUE(band);
  EXPECT_EQ(band->bottom, 340u);
}

InkMark drawn(const std::vector<std::string>& rows, std::uint32_t x, std::uint32_t y) {
  InkMark m;
  m.x0 = x, m.y0 = y, m.x1 = x + std::uint32_t(rows[0].size()), m.y1 = y + std::uint32_t(rows.size());
  for (const std::string& r : rows)
    for (char c : r) m.mask.push_back(c == '#'), m.area += c == '#';
  return m;
}

InkMark block(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  return drawn(std::vector<std::string>(h, std::string(w, '#')), x, y);
}

std::vector<std::uint64_t> all_of(const std::vector<InkMark>& marks) {
  std::vector<std::uint64_t> v;
  for (std::uint64_t i = 0; i < marks.size(); ++i) v.push_back(i);
  return v;
}

TEST(CharacterBand, ATallMarkPartsOnlyLinesStandingOneOverTheOther) {
  // Ten blocks 20 high and ten more `down` rows lower between them, and a
  // block 60 high from the top of the first ten that sets one line over
  // all. Without it, 50 rows lower the second ten are a line of their own,
  // and the tall block stays with the first; 12 rows lower (a line whose
  // letters stand up and down) they stand closer than a line under it, and
  // all stay one line.
  for (const std::uint32_t down : {50u, 12u}) {
    SCOPED_TRACE(down);
    std::vector<InkMark> marks;
    for (std::uint32_t i = 0; i < 10; ++i) {
      marks.push_back(block(10 + 32 * i, 100, 10, 20));
      marks.push_back(block(26 + 32 * i, 100 + down, 10, 20));
    }
    marks.push_back(block(340, 100, 8, 60));
    assign_lines_across_bridges(marks);
    for (const InkMark& m : marks)
      EXPECT_EQ(m.line, down == 50 && m.y0 > 100 ? 1u : 0u) << m.x0 << ", " << m.y0;
  }
}

TEST(SignGrouping, DotsAccentsStopsAndCounters) {
  EXPECT_TRUE(group_line_signs({}, {}).empty());
  // An o (ring 20 × 24) with a speck inside, an i stem with its dot above,
  // a full stop beside the stem on the baseline, and a letter n.
  std::vector<std::string> ring(24, std::string(20, '.'));
  for (std::size_t r = 0; r < 24; ++r)
    for (std::size_t c = 0; c < 20; ++c)
      if (r < 4 || r >= 20 || c < 4 || c >= 16) ring[r][c] = '#';
  const std::vector<InkMark> marks = {
      drawn(ring, 0, 10),     // 0 the o
      block(8, 18, 4, 8),     // 1 a speck in its counter, tall but enclosed
      block(30, 10, 5, 24),   // 2 the stem of the i
      block(30, 2, 5, 5),     // 3 its dot
      block(40, 29, 5, 5),    // 4 a full stop beside it
      block(52, 10, 18, 24),  // 5 an n
  };
  const std::vector<SpecimenSign> signs = group_line_signs(marks, all_of(marks));
  ASSERT_EQ(signs.size(), 4u);
  EXPECT_EQ(signs[0].marks, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(signs[1].marks, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_EQ(signs[1].y0, 2u);
  EXPECT_EQ(signs[2].marks, (std::vector<std::uint64_t>{4}));
  EXPECT_EQ(signs[3].marks, (std::vector<std::uint64_t>{5}));
  // Of two tall marks with the same left edge, the one that ends first
  // comes first; of two alike, the first given: the stroke of a quote
  // starting at the column of an italic slash's foot is read before the
  // slash.
  std::vector<std::string> slash(82, std::string(43, '.'));
  for (std::size_t r = 0; r < slash.size(); ++r)
    for (std::size_t c = 32 * (81 - r) / 81; c < 32 * (81 - r) / 81 + 11; ++c) slash[r][c] = '#';
  const std::vector<InkMark> slash_and_stroke = {drawn(slash, 40, 0), block(40, 4, 11, 22), block(10, 4, 11, 22)};
  const auto three = group_line_signs(slash_and_stroke, all_of(slash_and_stroke));
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[1].marks, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(three[2].marks, (std::vector<std::uint64_t>{0}));
  const std::vector<InkMark> twins = {block(10, 10, 6, 24), block(10, 12, 6, 24)};
  const auto pair = group_line_signs(twins, {1, 0});
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0].marks, (std::vector<std::uint64_t>{1}));
}

}  // namespace
}  // namespace quillora
