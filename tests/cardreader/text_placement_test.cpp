// Placing card text on lines of signs, and the alphabet and digit lines of
// cards without text, on lines drawn by FreeType and on marks set by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/cardreader/alphabet_lines.h"
#include "core/cardreader/line_match.h"
#include "core/cardreader/line_measures.h"
#include "core/cardreader/text_placement.h"
#include "core/scan/deskew.h"
#include "core/scan/ink_segment.h"
#include "card_page.h"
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

using Kind = SpecimenLineKind;

std::vector<Kind> kinds_of(const SpecimenReading& r) {
  std::vector<Kind> out;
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

// A serif capital the scan lost (whited out before the page is cut into
// marks): it is listed as missing where it was printed, and every capital
// after it keeps its own name, at 150 and 200 dpi, clean, noisy and turned
// (the turn taken out as the card reader does before it cuts marks). The
// first and the last, which leave no blank between signs, move no name
// either; as nothing tells where their sign was, the names up to the next
// cut go to the user as well.
TEST(PlacementOfSerifCapitals, ALostCapitalShiftsNoLaterName) {
  const char* serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  if (!font_present(serif)) GTEST_SKIP() << "DejaVu Serif is not installed";
  const std::string row = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  enum class Scan { Clean, Noisy, Turned };
  for (double dpi : {150.0, 200.0})
    for (Scan scan : {Scan::Clean, Scan::Noisy, Scan::Turned})
      for (char lost : {'I', 'J', 'E', 'T', 'A', 'Z'}) {
        const std::string what = fmt::format("{} dpi, scan {}, {} lost", dpi, int(scan), lost);
        RenderedPage page = blank_page(1800, 320);
        PageDrawer drawer(serif, 14, dpi);
        drawer.draw(page, {row}, 20, 120, 2.0);
        // The box and a pixel round it: no grey edge of the letter stays for
        // the noise to darken into a sliver.
        const DrawnChar& c = drawn_char(page, char32_t(lost));
        white(page, c.x0 - 1, c.x1 + 1, c.y0 - 1, c.y1 + 1);
        if (scan == Scan::Noisy) add_grey_noise(page.scan, 18, 7);
        if (scan == Scan::Turned) {
          rotate_page(page, 1.5);
          page.scan = deskew_scan(std::move(page.scan));
        }
        const SpecimenReading r =
            match_specimen_text(segment_marks(page.scan, otsu_threshold(page.scan)), row + "\n", std::nullopt);
        ASSERT_EQ(r.lines.size(), 1u) << what;
        std::string expected = row;
        expected.erase(expected.find(lost), 1);
        EXPECT_EQ(names_of(r.lines[0]), expected) << what;
        const LineAlignment& a = *r.lines[0].alignment;
        EXPECT_EQ(a.missing, std::vector<std::string>{std::string(1, lost)}) << what;
        EXPECT_TRUE(a.flagged);
        // Only the neighbours of the gap go to the user, with V, W and X,
        // which touch at these sizes and are cut apart; every other name
        // stands.
        const std::size_t at = row.find(lost);
        if (lost == 'A' || lost == 'Z') {
          ASSERT_FALSE(r.lines[0].named.empty()) << what;
          EXPECT_TRUE((lost == 'A' ? r.lines[0].named.front() : r.lines[0].named.back()).doubtful) << what;
          continue;
        }
        const std::string may_doubt = row.substr(at - 1, 1) + row.substr(at + 1, 1) + "VWX";
        for (const SignName& n : r.lines[0].named)
          if (n.doubtful) {
            EXPECT_NE(may_doubt.find(n.text), std::string::npos) << what << " " << n.text;
          }
      }
}

// Serif capitals at 10 and 12 pt and 150 dpi, straight and turned by 1.5°
// and 3° either way (the turn taken out before the page is cut into marks),
// clean and noisy: their serifs meet, so that up to five of them (T U V W X)
// print as one mark. Each such mark is cut into its letters; no letter goes
// missing and every name lands on the letter printed there.
TEST(PlacementOfSerifCapitals, CapitalsRunTogetherByTheirSerifsKeepTheirPlaces) {
  const std::string row = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (const char* serif : {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", kNotoSerif}) {
    if (!font_present(serif)) continue;
    for (double points : {10.0, 12.0})
      for (double angle : {0.0, 1.5, 3.0, -3.0})
        for (bool noisy : {false, true}) {
          const std::string what = fmt::format("{} {} pt, {}°{}", serif, points, angle, noisy ? ", noisy" : "");
          RenderedPage page = blank_page(1400, 320);
          PageDrawer drawer(serif, points, 150);
          drawer.draw(page, {row}, 20, 120, 2.0);
          const std::vector<DrawnChar> printed = page.chars;
          if (noisy) add_grey_noise(page.scan, 18, 7);
          if (angle != 0) {
            rotate_page(page, angle);
            page.scan = deskew_scan(std::move(page.scan));
          }
          const SpecimenReading r =
              match_specimen_text(segment_marks(page.scan, otsu_threshold(page.scan)), row + "\n", std::nullopt);
          ASSERT_EQ(r.lines.size(), 1u) << what;
          const SpecimenLine& line = r.lines[0];
          EXPECT_EQ(names_of(line), row) << what;
          EXPECT_TRUE(line.alignment->missing.empty()) << what;
          // Turned back straight, each letter stands within two pixels of
          // where it was printed.
          for (const SignName& n : line.named) {
            const DrawnChar& d = printed[std::size_t(n.text[0] - 'A')];
            const double centre = (double(line.signs[n.sign].x0) + double(line.signs[n.sign].x1)) / 2;
            EXPECT_TRUE(centre >= d.x0 - 2.0 && centre <= d.x1 + 2.0) << what << ": " << n.text;
          }
        }
  }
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

// Two letters printed as one block, cut where their widths say, come out
// narrower than their units: the ink one of them lacks may sit in the block
// whose box touches it, which goes to the user with the cut halves; a block
// standing apart from the cut keeps its name unflagged.
TEST(PlacementByHand, TheNeighbourTouchingANarrowCutIsFlagged) {
  for (std::uint32_t gap : {1u, 4u}) {
    std::vector<InkMark> marks;
    std::uint32_t x = 0;
    for (int i = 0; i < 4; ++i, x += 23) marks.push_back(hand_block(x, 100, 19, 20));
    marks.push_back(hand_block(x, 100, 28, 20));
    x += 28 + gap;
    for (int i = 0; i < 2; ++i, x += 23) marks.push_back(hand_block(x, 100, 19, 20));
    const SpecimenReading r = match_specimen_text(marks, "oooooooo", std::nullopt);
    ASSERT_EQ(r.lines.size(), 1u);
    const SpecimenLine& line = r.lines[0];
    ASSERT_EQ(line.named.size(), 8u) << gap;
    EXPECT_EQ(r.coupes, 1u);
    std::string flags;
    for (const SignName& n : line.named) flags += n.doubtful ? 'D' : '.';
    EXPECT_EQ(flags, gap == 1 ? "....DDD." : "....DD..") << gap;
  }
}

// A lowercase alphabet of solid blocks 30 high, 24 pixels per unit of the
// lowercase width table and 6 pixels apart; from the letters in `fused` on,
// two letters print as one block, and the letters in `broken` print as two
// halves 2 pixels apart.
std::vector<SpecimenSign> alphabet_blocks(std::vector<InkMark>& marks, const std::set<int>& fused,
                                          const std::set<int>& broken) {
  std::vector<SpecimenSign> signs;
  std::uint32_t x = 10;
  auto add = [&](std::uint32_t w) {
    signs.push_back({{marks.size()}, x, x + w, 100, 130});
    marks.push_back(hand_block(x, 100, w, 30));
    x += w;
  };
  for (int j = 0; j < 26; ++j) {
    const auto w = std::uint32_t(std::lround(24 * kLowerLetterWidths[std::size_t(j)]));
    if (fused.count(j)) {
      add(std::uint32_t(std::lround(24 * (kLowerLetterWidths[std::size_t(j)] + kLowerLetterWidths[std::size_t(j) + 1]) + 6)));
      ++j;
    } else if (broken.count(j)) {
      add(w / 2 - 1);
      x += 2;
      add(w - w / 2 - 1);
    } else {
      add(w);
    }
    x += 6;
  }
  return signs;
}

TEST(AlphabetWord, RefittedFrom22To30SignsButNot26) {
  struct Case {
    std::set<int> fused, broken;
    std::size_t signs, after, cuts;
  };
  // Pairs q r, s t, u v, w x, y z fused; letters v w x y z broken.
  const std::vector<Case> cases = {
      {{16, 18, 20, 22, 24}, {}, 21, 21, 0},  // never refitted, though its widths fit
      {{16, 18, 20, 22}, {}, 22, 26, 4},      // each fused pair cut
      {{}, {}, 26, 26, 0},
      {{}, {21, 22, 23, 24}, 30, 26, 0},      // the halves merged
      {{}, {21, 22, 23, 24, 25}, 31, 31, 0},  // never refitted
  };
  for (const Case& c : cases) {
    std::vector<InkMark> marks;
    std::vector<SpecimenSign> signs = alphabet_blocks(marks, c.fused, c.broken);
    ASSERT_EQ(signs.size(), c.signs);
    const std::vector<SpecimenSign> before = signs;
    std::uint64_t cuts = 0;
    repair_alphabet_word(marks, signs, cuts);
    EXPECT_EQ(signs.size(), c.after) << c.signs << " signs";
    EXPECT_EQ(cuts, c.cuts) << c.signs << " signs";
    if (c.after == c.signs && c.cuts == 0) {
      EXPECT_EQ(signs, before) << c.signs << " signs";
    }
    if (c.signs == 21 || c.signs == 31) {
      // The width fit itself would take these words.
      std::vector<double> widths, gaps;
      for (std::size_t i = 0; i < before.size(); ++i) {
        widths.push_back(double(before[i].x1) - double(before[i].x0));
        gaps.push_back(i + 1 < before.size() ? double(before[i + 1].x0) - double(before[i].x1) : 0.0);
      }
      EXPECT_TRUE(fit_alphabet_widths(widths, gaps, kLowerLetterWidths)) << c.signs << " signs";
    }
  }
}

TEST(PlacementByHand, FlaggedAboveACostOfAQuarterOrWithAMissingUnit) {
  // Ten o blocks 120 apart, with 6 × 6 specks in the middle of some of the
  // gaps between them (too far from either block to join it: each is skipped
  // at 1.2), and the text as long as the line or one o longer.
  struct Case {
    int specks;
    const char* text;
    double cost;
    bool missing, flagged;
  };
  const std::vector<Case> cases = {
      {2, "oooooooooo", 2 * 1.2 / 10, false, false},
      {3, "oooooooooo", 3 * 1.2 / 10, false, true},
      {0, "ooooooooooo", 1.3 / 11, true, true},  // a unit past the last sign: 1.3
      {0, "oooooooooo", 0, false, false},
  };
  for (const Case& c : cases) {
    std::vector<InkMark> marks;
    for (std::uint32_t i = 0; i < 10; ++i) marks.push_back(hand_block(150 * i, 100, 30, 60));
    for (int k = 0; k < c.specks; ++k) marks.push_back(hand_block(150 * std::uint32_t(2 * k + 1) + 87, 127, 6, 6));
    const SpecimenReading r = match_specimen_text(marks, c.text, std::nullopt);
    ASSERT_EQ(r.lines.size(), 1u) << c.text << " with " << c.specks << " specks";
    const LineAlignment& a = *r.lines[0].alignment;
    EXPECT_NEAR(a.cost, c.cost, 1e-9) << c.specks << " specks";
    EXPECT_EQ(!a.missing.empty(), c.missing) << c.specks << " specks";
    EXPECT_EQ(a.flagged, c.flagged) << c.specks << " specks";
  }
}

// A sign named on its own but three times narrower than its unit at the
// line's scale (one stroke of a "m") is named, and marked to be checked; the
// signs of the widths of their units are not.
TEST(PlacementByHand, ASignFarOffItsUnitsWidthIsDoubtful) {
  std::vector<InkMark> marks;
  for (std::uint32_t i = 0; i < 10; ++i) marks.push_back(hand_block(150 * i, 100, i == 5 ? 10 : 30, 60));
  const SpecimenReading r = match_specimen_text(marks, "oooooooooo", std::nullopt);
  ASSERT_EQ(r.lines.size(), 1u);
  ASSERT_EQ(r.lines[0].named.size(), 10u);
  for (const SignName& n : r.lines[0].named) EXPECT_EQ(n.doubtful, n.sign == 5) << n.sign;
}

// Three letters printed as one block (bold serifs run together), cut at
// their units' widths: the cut pays for its pieces, but each part comes out
// at its unit's width and vouches for its name. (Seven signs: too few for
// the identical letters to tell a monospaced line, whose cuts vouch for
// nothing.)
TEST(PlacementByHand, LettersCutAtTheirWidthsAreNotDoubtful) {
  std::vector<InkMark> marks;
  std::uint32_t x = 0;
  for (int i = 0; i < 3; ++i, x += 36) marks.push_back(hand_block(x, 100, 30, 30));
  marks.push_back(hand_block(x, 100, 102, 30));
  x += 108;
  for (int i = 0; i < 3; ++i, x += 36) marks.push_back(hand_block(x, 100, 30, 30));
  const SpecimenReading r = match_specimen_text(marks, "ooooooooo", std::nullopt);
  ASSERT_EQ(r.lines.size(), 1u);
  ASSERT_EQ(r.lines[0].named.size(), 9u);
  EXPECT_EQ(r.coupes, 2u);
  for (const SignName& n : r.lines[0].named) EXPECT_FALSE(n.doubtful) << n.sign;
}

// A hyphen, an en dash and an em dash printed as one bar between the
// blocks of two words, in either order: the bar is cut at the ratio of their
// widths, which a face may draw otherwise, so that each boundary may land a
// pixel or a few off, and a boundary off moves the next ones: every part
// goes to the user, and the letters around them do not.
TEST(PlacementByHand, EveryPartOfTouchingDashesIsDoubtful) {
  constexpr double kScale = 30;  // pixels per em
  for (const std::vector<std::string>& dashes :
       {std::vector<std::string>{"-", "\u2013", "\u2014"}, std::vector<std::string>{"\u2014", "-", "\u2013"}}) {
    std::vector<InkMark> marks;
    std::uint32_t x = 0;
    auto word = [&] {
      for (char c : std::string("mono")) {
        const auto w = std::uint32_t(std::lround(kScale * kLowerLetterWidths[std::size_t(c - 'a')]));
        marks.push_back(hand_block(x, 100, w, 30));
        x += w + 6;
      }
    };
    word();
    double em = 0;
    for (const std::string& d : dashes) em += text_width_em(d);
    const auto bar = std::uint32_t(std::lround(em * kScale + 12));
    marks.push_back(hand_block(x, 113, bar, 4));
    x += bar + 6;
    word();
    const std::string text = "mono" + dashes[0] + dashes[1] + dashes[2] + "mono";
    const SpecimenReading r = match_specimen_text(marks, text, std::nullopt);
    ASSERT_EQ(r.lines.size(), 1u) << text;
    ASSERT_EQ(r.lines[0].named.size(), 11u) << text;
    EXPECT_EQ(r.coupes, 2u) << text;
    for (const SignName& n : r.lines[0].named) EXPECT_EQ(n.doubtful, n.text.size() > 1 || n.text == "-") << text << " " << n.sign;
  }
}

TEST(PlacementByHand, ALineOfMostlySpecksIsRejected) {
  // Three o blocks, then hairline specks in pairs (thin, each skipped at
  // 0.03). Two specks cost 0.06 / 3. Four specks set the line's baseline
  // (the upper median of the bottoms), so the o blocks reach below it and
  // each One costs 0.6 for the drop: (1.8 + 0.12) / 3, above 0.4, with more
  // skipped signs than named units, and the placement is dropped.
  for (const std::uint32_t specks : {2u, 4u}) {
    std::vector<InkMark> marks;
    for (std::uint32_t i = 0; i < 3; ++i) marks.push_back(hand_block(50 * i, 121, 30, 40));
    for (std::uint32_t k = 0; k < specks; ++k) marks.push_back(hand_block(150 + 10 * k, 125, 2, 15));
    const SpecimenReading r = match_specimen_text(marks, "ooo", 40.0);
    if (specks == 2) {
      ASSERT_EQ(r.lines.size(), 1u);
      EXPECT_NEAR(r.lines[0].alignment->cost, 0.06 / 3, 1e-9);
      EXPECT_EQ(names_of(r.lines[0]), "ooo");
      EXPECT_TRUE(r.lignes_du_texte_non_placees.empty());
      EXPECT_TRUE(r.lignes_non_transcrites.empty());
      continue;
    }
    EXPECT_TRUE(r.lines.empty());
    ASSERT_EQ(r.lignes_du_texte_non_placees.size(), 1u);
    EXPECT_EQ(r.lignes_du_texte_non_placees[0], (std::pair<std::uint64_t, std::string>{0, "ooo"}));
    EXPECT_EQ(r.lignes_non_transcrites, (std::vector<UntranscribedLine>{{7, 3, 0, 121, 182, 161}}));
  }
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
  EXPECT_EQ(r.lines[0].kind, Kind::Other);
  EXPECT_FALSE(r.has_text);
}

TEST_F(Placement, AlphabetsWithoutText) {
  const std::string caps = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  SpecimenReading r = match_specimen_text(marks_of({caps, caps}), "\n# only a comment\n", std::nullopt);
  EXPECT_EQ(kinds_of(r), (std::vector<Kind>{Kind::Capitals, Kind::Other}));
  EXPECT_EQ(names_of(r.lines[0]), caps);
  EXPECT_TRUE(r.lines[1].named.empty());
  EXPECT_FALSE(r.lines[0].alignment);

  // Digits above the capitals are no digit line.
  r = match_specimen_text(marks_of({"1234567890  1234567890", caps, "1234567890  1234567890"}), "", std::nullopt);
  EXPECT_EQ(kinds_of(r), (std::vector<Kind>{Kind::Other, Kind::Capitals, Kind::FiguresAndSigns}));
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
  EXPECT_EQ(kinds_of(r), (std::vector<Kind>{Kind::Capitals, Kind::Other}));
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
  EXPECT_EQ(r.lines[0].kind, Kind::Lowercase);
  EXPECT_EQ(names_of(r.lines[0]), lower + "\u00E4\u00F6\u00FC");
  EXPECT_EQ(r.lines[0].signs.size(), 29u);  // the broken halves merged back
  EXPECT_EQ(r.lines[1].kind, Kind::Other);  // a second lowercase alphabet
}

}  // namespace
}  // namespace quillora
