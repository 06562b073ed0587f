// Placing card text on lines of signs, and the alphabet and digit lines of
// cards without text, on lines drawn by FreeType and on marks set by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cardreader/text_placement.h"
#include "scan/ink_segment.h"
#include "support/rendered_page.h"

namespace quillora {
namespace {

using namespace testing_pages;

// Lines of DejaVu Sans at 18 pt, 150 dpi, two ems apart; `edit` may change
// the page before it is cut into marks.
template <class Edit>
std::vector<InkMark> marks_of(const std::vector<std::string>& lines, Edit edit) {
  RenderedPage page = blank_page(1100, std::uint32_t(120 + 80 * lines.size()));
  PageDrawer drawer(kDejaVuSans, 18, 150);
  drawer.draw(page, lines, 20, 20, 2.0);
  edit(page);
  return segment_marks(page.scan, otsu_threshold(page.scan));
}
std::vector<InkMark> marks_of(const std::vector<std::string>& lines) {
  return marks_of(lines, [](RenderedPage&) {});
}

// Whites out the columns [x0, x1) of the rows [y0, y1).
void white(RenderedPage& page, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) {
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) page.scan.pixels[std::size_t(y) * page.scan.width + x] = 255;
}

const DrawnChar& drawn_char(const RenderedPage& page, char32_t c, std::size_t nth = 0) {
  for (const DrawnChar& d : page.chars)
    if (d.ch == c && nth-- == 0) return d;
  throw std::runtime_error("no such character");
}

std::string names_of(const SpecimenLine& line) {
  std::string out;
  for (const SignName& n : line.named) out += n.text;
  return out;
}

std::vector<std::string> kinds_of(const SpecimenReading& r) {
  std::vector<std::string> out;
  for (const SpecimenLine& l : r.lines) out.push_back(l.kind);
  return out;
}

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  }
};

TEST_F(Placement, MiddleLineSkippedAndReported) {
  const SpecimenReading r = match_specimen_text(marks_of({"ABCDEFGHIJKLMNOP", "%%%% %%%% %%%%", "abcdefghijklmnop"}),
                                                "ABCDEFGHIJKLMNOP\nabcdefghijklmnop\n", std::nullopt);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].alignment->text_line, 0u);
  EXPECT_EQ(r.lines[1].alignment->text_line, 1u);
  EXPECT_EQ(names_of(r.lines[0]), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(names_of(r.lines[1]), "abcdefghijklmnop");
  ASSERT_EQ(r.lignes_non_transcrites.size(), 1u);  // below the first placed line, 12 tall signs
  EXPECT_EQ(r.lignes_non_transcrites[0].signs, 12u);
  EXPECT_TRUE(r.lignes_du_texte_non_placees.empty());
  EXPECT_TRUE(r.has_text);
}

TEST_F(Placement, UnplacedTextLines) {
  const SpecimenReading r = match_specimen_text(marks_of({"ABCDEFGHIJKLMNOP"}),
                                                "# a comment\nABCDEFGHIJKLMNOP\n%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%\n",
                                                std::nullopt);
  ASSERT_EQ(r.lines.size(), 1u);
  const LineAlignment& a = *r.lines[0].alignment;
  EXPECT_EQ(a.text_line, 0u);
  EXPECT_TRUE(a.missing.empty());
  EXPECT_FALSE(a.flagged);
  EXPECT_EQ(a.unnamed, 0u);
  ASSERT_EQ(r.lignes_du_texte_non_placees.size(), 1u);
  EXPECT_EQ(r.lignes_du_texte_non_placees[0].first, 1u);
  EXPECT_TRUE(r.lignes_non_transcrites.empty());
}

TEST_F(Placement, HeightHint) {
  const std::vector<InkMark> marks = marks_of({"ABCDEFGHIJKLMNOP"});
  const double measured = match_specimen_text(marks, "", std::nullopt).char_height;
  EXPECT_GT(measured, 20);
  EXPECT_EQ(match_specimen_text(marks, "", 0.0).char_height, measured);
  EXPECT_EQ(match_specimen_text(marks, "", -5.0).char_height, measured);
  EXPECT_EQ(match_specimen_text(marks, "", 55.0).char_height, 55);
  EXPECT_TRUE(match_specimen_text({}, "ABC", std::nullopt).lines.empty());
}

InkMark hand_block(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  InkMark m;
  m.x0 = x, m.y0 = y, m.x1 = x + w, m.y1 = y + h;
  m.mask.assign(std::size_t(w) * h, 1);
  m.area = w * h;
  return m;
}

TEST(PlacementByHand, AFailedCutListsBothUnitsAsMissing) {
  // o o o o, then one sign 5 pixels wide where the text has l l (too narrow
  // to cut), then o o.
  std::vector<InkMark> marks;
  std::uint32_t x = 0;
  for (int i = 0; i < 4; ++i, x += 23) marks.push_back(hand_block(x, 100, 19, 20));
  marks.push_back(hand_block(x, 92, 5, 28));
  x += 9;
  for (int i = 0; i < 2; ++i, x += 23) marks.push_back(hand_block(x, 100, 19, 20));
  const SpecimenReading r = match_specimen_text(marks, "oooolloo", std::nullopt);
  ASSERT_EQ(r.lines.size(), 1u);
  const LineAlignment& a = *r.lines[0].alignment;
  EXPECT_EQ(r.coupes, 0u);
  EXPECT_EQ(a.missing, (std::vector<std::string>{"l", "l"}));
  EXPECT_EQ(a.unnamed, 1u);
  EXPECT_TRUE(a.flagged);
}

TEST(PlacementByHand, SmallLinesFoldIntoTheLargeLine) {
  // 15 bars and, above four of them, accents that the line grouping puts on a
  // line of their own.
  std::vector<InkMark> marks;
  for (std::uint32_t i = 0; i < 15; ++i) marks.push_back(hand_block(30 * i, 100, 20, 40));
  for (std::uint32_t i : {1u, 4u, 7u, 10u}) marks.push_back(hand_block(30 * i + 7, 80, 6, 6));
  const SpecimenReading r = match_specimen_text(marks, "", std::nullopt);
  ASSERT_EQ(r.lines.size(), 1u);
  std::size_t accented = 0;
  for (const SpecimenSign& s : r.lines[0].signs) accented += s.marks.size() == 2;
  EXPECT_EQ(r.lines[0].signs.size(), 15u);
  EXPECT_EQ(accented, 4u);
  EXPECT_EQ(r.lines[0].kind, "autre");
  EXPECT_FALSE(r.has_text);
}

TEST_F(Placement, AlphabetsWithoutText) {
  const std::string caps = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  SpecimenReading r = match_specimen_text(marks_of({caps, caps}), "\n# only a comment\n", std::nullopt);
  EXPECT_EQ(kinds_of(r), (std::vector<std::string>{"capitales", "autre"}));
  EXPECT_EQ(names_of(r.lines[0]), caps);
  EXPECT_TRUE(r.lines[1].named.empty());
  EXPECT_FALSE(r.lines[0].alignment);

  // Digits above the capitals are no digit line.
  r = match_specimen_text(marks_of({"1234567890  1234567890", caps, "1234567890  1234567890"}), "", std::nullopt);
  EXPECT_EQ(kinds_of(r), (std::vector<std::string>{"autre", "capitales", "chiffres et signes"}));
  EXPECT_EQ(names_of(r.lines[2]), "1234567890");

  // A broken digit below the capitals (the mark of the seventh or eighth
  // digit cut into a top and a bottom half, one sign of two marks, as a
  // broken 8 prints) makes the whole line "autre".
  std::vector<InkMark> marks = marks_of({caps, "1234567890  1234567890"});
  for (std::size_t i = 0; i < marks.size(); ++i) {
    InkMark& m = marks[i];
    if (m.y0 < 100 || m.x0 < 20 + 7 * 19 || m.x0 > 20 + 8 * 21) continue;  // one of the first ten digits
    const std::uint32_t w = m.width(), half = m.height() / 2;
    InkMark bottom = m;
    bottom.y0 = m.y0 + half;
    bottom.mask.assign(m.mask.begin() + std::ptrdiff_t(half * w), m.mask.end());
    m.y1 = m.y0 + half;
    m.mask.resize(std::size_t(half) * w);
    m.area = std::uint32_t(std::count(m.mask.begin(), m.mask.end(), 1));
    bottom.area = std::uint32_t(std::count(bottom.mask.begin(), bottom.mask.end(), 1));
    marks.push_back(bottom);
    break;
  }
  r = match_specimen_text(marks, "", std::nullopt);
  EXPECT_EQ(kinds_of(r), (std::vector<std::string>{"capitales", "autre"}));
}

TEST_F(Placement, LowercaseAlphabetRefittedAndItsUmlauts) {
  const std::string lower = "abcdefghijklmnopqrstuvwxyz";
  // m and w each broken in two by a white band through their middle.
  const SpecimenReading r = match_specimen_text(
      marks_of({lower + "    \u00E4\u00F6\u00FC", lower + "    \u00E4\u00F6\u00FC\u00E4"},
               [](RenderedPage& page) {
                 for (char32_t c : {U'm', U'w'}) {
                   const DrawnChar& d = drawn_char(page, c);
                   const std::uint32_t mid = (d.x0 + d.x1) / 2;
                   white(page, mid - 1, mid + 2, d.y0, d.y1);
                 }
               }),
      "", std::nullopt);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].kind, "minuscules");
  EXPECT_EQ(names_of(r.lines[0]), lower + "\u00E4\u00F6\u00FC");
  EXPECT_EQ(r.lines[0].signs.size(), 29u);  // the broken halves merged back
  EXPECT_EQ(r.lines[1].kind, "autre");  // a second lowercase alphabet
}

}  // namespace
}  // namespace quillora
