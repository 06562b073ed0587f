// The steps between marks and names: scan ghosts in the font, small marks
// and the retained selection, transcription tokens and their alignment with
// the lines of marks, height classes of names, and cutting marks and signs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/glyph_set.h"
#include "core/scan/height_classes.h"
#include "core/scan/mark_split.h"
#include "core/scan/scan_glyphs.h"
#include "core/scan/sign.h"
#include "core/scan/small_marks.h"
#include "core/scan/transcription.h"

namespace quillora {
namespace {

// A mark from rows of text ('#' ink) with its top-left at (x, y).
InkMark drawn(const std::vector<std::string>& rows, std::uint32_t x = 0, std::uint32_t y = 0) {
  InkMark m;
  m.x0 = x, m.y0 = y, m.x1 = x + std::uint32_t(rows[0].size()), m.y1 = y + std::uint32_t(rows.size());
  for (const std::string& r : rows)
    for (char c : r) m.mask.push_back(c == '#'), m.area += c == '#';
  return m;
}

InkMark solid(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, std::uint32_t line = 0) {
  InkMark m = drawn(std::vector<std::string>(h, std::string(w, '#')), x0, y0);
  m.line = line;
  return m;
}

ScanGlyph sign(std::string name, bool image, double advance = 0) {
  ScanGlyph g;
  g.name = std::move(name);
  g.layer.width = advance;
  if (image) g.image = ScanImage{};
  return g;
}

TEST(ScanGhosts, WritingReadSignsIntoTheFont) {
  Font font = new_font();
  EXPECT_EQ(write_scan_glyphs(font, {}), 0u);
  EXPECT_TRUE(font.scans.empty());

  EXPECT_EQ(write_scan_glyphs(font, {sign("a", false, 1), sign("a", true, 2), sign("uni0416", true), sign("blot", false)}), 4u);
  ASSERT_EQ(font.scans.size(), 3u);
  EXPECT_EQ(font.scans[0].name, "a");
  EXPECT_EQ(font.scans[0].layer.width, 2);  // the second "a" replaced the first
  const Glyph* zhe = glyph_by_name(font, "uni0416");
  ASSERT_NE(zhe, nullptr);
  EXPECT_EQ(zhe->unicodes, (std::vector<std::uint32_t>{0x416}));
  const Glyph* blot = glyph_by_name(font, "blot");
  ASSERT_NE(blot, nullptr);
  EXPECT_TRUE(blot->unicodes.empty());
  EXPECT_FALSE(blot->layers.begin()->second.scan_xform);  // no image: no transform

  // A moved ghost gets the identity back when a new sign with an image comes.
  auto index = glyph_index(font, "a");
  ASSERT_TRUE(index);
  for (auto& [key, layer] : edit_glyph(font, *index).layers) layer.scan_xform = Affine{1, 0, 0, 1, 30, 0};
  write_scan_glyphs(font, {sign("a", true, 3)});
  for (const auto& [key, layer] : glyph_by_name(font, "a")->layers) EXPECT_EQ(layer.scan_xform, Affine{});
  EXPECT_EQ(font.scans.back().layer.width, 3);
  EXPECT_EQ(font.scans.size(), 3u);

  std::vector<ScanGlyph> scans = {sign("x", false), sign("y", false), sign("x", false), sign("X", false)};
  remove_scans_named(scans, "x");
  ASSERT_EQ(scans.size(), 2u);
  EXPECT_EQ(scans[0].name, "y");
  EXPECT_EQ(scans[1].name, "X");
}

TEST(SmallMarks, StrokeWidth) {
  EXPECT_DOUBLE_EQ(mark_stroke_width(solid(0, 0, 1, 1)), 0.5);  // perimeter 4
  EXPECT_DOUBLE_EQ(mark_stroke_width(solid(0, 0, 10, 10)), 5);  // perimeter 40
  EXPECT_DOUBLE_EQ(mark_stroke_width(drawn({"###", "#.#", "###"})), 2.0 * 8 / 16);
  // Rows wider than the 16 bytes counted at once, and wider than 255 of them.
  EXPECT_DOUBLE_EQ(mark_stroke_width(solid(0, 0, 37, 20)), 2.0 * 740 / 114);
  EXPECT_DOUBLE_EQ(mark_stroke_width(solid(0, 0, 5000, 2)), 2.0 * 10000 / 10004);
  // Ink meeting across rows and at a corner only: sides 3 + 2 + 2 + 3.
  EXPECT_DOUBLE_EQ(mark_stroke_width(drawn({"##.", ".##"})), 2.0 * 4 / 10);
  // Only bytes of 1 are ink, and a mask shorter than its box ends in paper.
  InkMark other = drawn({"###"});
  other.mask = MaskBytes{1, 2, 1};
  EXPECT_DOUBLE_EQ(mark_stroke_width(other), 2.0 * 3 / 8);
  InkMark short_mask = drawn({"###", "###"});
  short_mask.mask = MaskBytes{1, 1, 1, 1};
  short_mask.area = 4;
  EXPECT_DOUBLE_EQ(mark_stroke_width(short_mask), 2.0 * 4 / 10);
}

TEST(SmallMarks, FlagsOnlyRetainedMarksBelowBothShares) {
  // A line of three letters 40 high (10 × 40 bars: stroke width 8), a speck,
  // a low dash thicker than the letters and a thin tall hairline.
  const std::vector<InkMark> marks = {solid(0, 0, 10, 40), solid(20, 0, 10, 40), solid(40, 0, 10, 40),
                                      solid(60, 30, 2, 2),  solid(70, 28, 30, 12), solid(110, 0, 1, 40)};
  const std::vector<bool> all(marks.size(), true);
  struct Case {
    const char* what;
    std::vector<bool> retained;
    double percent;
    std::vector<bool> small;
  };
  const std::vector<Case> cases = {
      {"off at 0", all, 0, {false, false, false, false, false, false}},
      {"off below 0", all, -5, {false, false, false, false, false, false}},
      {"the speck only: the dash is thick, the hairline tall", all, 50, {false, false, false, true, false, false}},
      {"at 100 %: strictly lower and thinner than the medians", all, 100, {false, false, false, true, false, false}},
      {"nothing retained", {}, 50, {false, false, false, false, false, false}},
      {"a short list leaves the rest unretained", {true, true, true}, 50, {false, false, false, false, false, false}},
      {"an excluded speck is not flagged", {true, true, true, false, true, true}, 50, {false, false, false, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(small_mark_flags(marks, c.retained, c.percent), c.small) << c.what;
}

TEST(SmallMarks, RetainedSelectionCarriesOverByPosition) {
  const std::vector<InkMark> old_marks = {solid(0, 0, 10, 10), solid(20, 0, 10, 10), solid(40, 0, 10, 10)};
  const std::vector<InkMark> new_marks = {solid(5, 5, 10, 10), solid(22, 2, 4, 4), solid(45, 0, 3, 3),
                                          solid(100, 0, 5, 5)};
  EXPECT_EQ(carry_retained_flags(old_marks, {true, true, true}, new_marks), std::vector<bool>(4, true));
  EXPECT_EQ(carry_retained_flags({}, {}, new_marks), std::vector<bool>(4, true));
  EXPECT_EQ(carry_retained_flags(old_marks, {false, false, false}, new_marks), std::vector<bool>(4, false));
  // The middle old mark excluded: a new mark where it was stays out, and so
  // does one that touches no retained box.
  EXPECT_EQ(carry_retained_flags(old_marks, {true, false, true}, new_marks),
            (std::vector<bool>{true, false, true, false}));
  // Boxes sharing only an edge share no pixel.
  EXPECT_EQ(carry_retained_flags(old_marks, {true, false}, std::vector<InkMark>{solid(10, 0, 5, 5)}),
            (std::vector<bool>{false}));
}

std::vector<InkMark> on_lines(const std::vector<std::uint32_t>& lines) {
  std::vector<InkMark> marks;
  for (std::size_t i = 0; i < lines.size(); ++i) marks.push_back(solid(std::uint32_t(10 * i), 0, 5, 5, lines[i]));
  return marks;
}

TEST(Transcription, Tokens) {
  struct Case {
    const char* line;
    std::vector<TranscriptionToken> tokens;
  };
  const std::vector<Case> cases = {
      {"ab c", {{"a", 1}, {"b", 1}, {"c", 1}}},
      {"[fi]x", {{"fi", 1}, {"x", 1}}},
      {"[c+h]", {{"ch", 2}}},
      {"[ff]", {{"ff", 1}}},
      {"[]", {{"[", 1}, {"]", 1}}},
      {"[a]", {{"[", 1}, {"a", 1}, {"]", 1}}},
      {"[a+]", {{"[", 1}, {"a", 1}, {"+", 1}, {"]", 1}}},
      {"[f i]", {{"[", 1}, {"f", 1}, {"i", 1}, {"]", 1}}},
      {"[a[bc]", {{"[", 1}, {"a", 1}, {"bc", 1}}},
      {"[ab", {{"[", 1}, {"a", 1}, {"b", 1}}},
      {"\xc3\xa9\xc2\xa0\xe3\x80\x80z", {{"\xc3\xa9", 1}, {"z", 1}}},  // é, no-break space, ideographic space
      {"[\xc5\x93+u]", {{"\xc5\x93u", 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(transcription_tokens(c.line), c.tokens) << c.line;
}

TEST(Transcription, Alignment) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::uint32_t> lines;
    std::vector<NamedMarks> names;
    std::vector<AlignmentSegment> segments;
    bool by_lines;
  };
  const std::vector<Case> cases = {
      {"three letters, three marks", "abc", {0, 0, 0}, {{"a", {0}}, {"b", {1}}, {"c", {2}}}, {{0, 3, 3}}, false},
      {"four letters, three marks", "abcd", {0, 0, 0}, {{"a", {0}}, {"b", {1}}, {"c", {2}}}, {{0, 4, 3}}, false},
      {"two letters, three marks", "ab", {0, 0, 0}, {{"a", {0}}, {"b", {1}}}, {{0, 2, 3}}, false},
      {"a sign of two marks", "[c+h]x", {0, 0, 0}, {{"ch", {0, 1}}, {"x", {2}}}, {{0, 3, 3}}, false},
      {"a space is skipped", "a b", {0, 0}, {{"a", {0}}, {"b", {1}}}, {{0, 2, 2}}, false},
      {"one line over two lines of marks", "abc", {0, 1, 1}, {{"a", {0}}, {"b", {1}}, {"c", {2}}}, {{0, 3, 3}}, false},
      {"a final line feed keeps one line", "ab\n", {0, 1}, {{"a", {0}}, {"b", {1}}}, {{0, 2, 2}}, false},
      {"empty text", "", {0}, {}, {{0, 0, 1}}, false},
      {"no marks", "ab", {}, {}, {{0, 2, 0}}, false},
      {"two text lines, three lines of marks", "a\r\nb", {0, 1, 2},
       {{"a", {0}}, {"b", {1}}}, {{0, 1, 1}, {1, 1, 1}, {2, 0, 1}}, true},
      {"three text lines, two lines of marks", "a\nb\ncd", {0, 1},
       {{"a", {0}}, {"b", {1}}}, {{0, 1, 1}, {1, 1, 1}, {2, 2, 0}}, true},
      {"a blank middle line keeps the pairing below", "ab\n\nc", {0, 0, 1, 2},
       {{"a", {0}}, {"b", {1}}, {"c", {3}}}, {{0, 2, 2}, {1, 0, 1}, {2, 1, 1}}, true},
      {"a token needing two marks when one is left", "a[c+h]d\nx", {0, 0, 1},
       {{"a", {0}}, {"x", {2}}}, {{0, 4, 2}, {1, 1, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TranscriptionAlignment a = align_transcription(c.text, on_lines(c.lines));
    EXPECT_EQ(a.names, c.names);
    EXPECT_EQ(a.segments, c.segments);
    EXPECT_EQ(a.by_lines, c.by_lines);
  }
}

TEST(Transcription, GlyphNamesOfNamedGroups) {
  Font font = new_font();
  Glyph alt = new_glyph("A.alt", 0x41);
  insert_glyph(font, alt);
  EXPECT_EQ(sign_glyph_name(font, "A"), "A.alt");  // the font's glyph for the character
  EXPECT_EQ(sign_glyph_name(font, "B"), "B");
  EXPECT_EQ(sign_glyph_name(font, "\xc3\xa9"), "eacute");
  EXPECT_EQ(sign_glyph_name(font, "ff"), "f_f");
  EXPECT_EQ(sign_glyph_name(font, "AB"), "A_B");  // ligatures never look at the font
  EXPECT_EQ(sign_glyph_name(font, ""), "");
}

TEST(HeightClasses, OfNames) {
  const std::vector<std::string> names = {"a", "b", "i", "t", "g", "f", "j", "\xc3\x9f", "\xc3\xa4", "\xc3\xb8", "A",
                                          "7", ".", "fi", "gj", "AB", ""};
  // The sharp s rises; its foot is not told, as italics give it a descender.
  const std::vector<HeightClass> expected = {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 2}, {1, 2}, {2, 0},
                                             {2, 2}, {2, 2}, {2, 2}, {2, 2}, {1, 2}, {0, 1}, {0, 2}, {2, 2}};
  EXPECT_EQ(letter_height_classes(names), expected);
  EXPECT_EQ(has_letter_or_digit({"", ".,;", "\xc3\xa9", "7", "a.", "\xe2\x80\x94"}),
            (std::vector<bool>{false, false, true, true, true, false}));
}

TEST(MarkSplit, CutsThroughTheThinnestBridge) {
  // Two bars 6 wide and 12 high joined by a one-pixel bridge at columns 6 to 9.
  std::vector<std::string> rows(12, "######....######");
  rows[6] = "################";
  const InkMark joined = drawn(rows, 100, 50);
  const auto parts = split_mark(joined, 0.45);
  ASSERT_TRUE(parts);
  const auto& [left, right] = *parts;
  EXPECT_EQ(left.area + right.area, joined.area);
  EXPECT_EQ(left.x0, 100u);
  EXPECT_EQ(right.x1, 116u);
  EXPECT_LE(left.x1, right.x0 + 1);
  EXPECT_EQ(left.y0, 50u);
  EXPECT_EQ(left.y1, 62u);
  // Only the bridge is crossed, near the target column 7.2.
  EXPECT_GE(left.x1, 106u);
  EXPECT_LE(left.x1, 110u);

  EXPECT_FALSE(split_mark(solid(0, 0, 5, 10), 0.5));                // under 6 pixels wide
  EXPECT_FALSE(split_mark(drawn({"#.....", "#....."}), 0.5));        // all the ink on one side
  EXPECT_TRUE(split_mark(solid(0, 0, 6, 3), 0.5));
  EXPECT_FALSE(split_mark(solid(0, 0, 40, 3), 1.2));               // the window lies past the mark
}

// The ink of `part` at page pixel (x, y).
bool inks(const InkMark& part, std::uint32_t x, std::uint32_t y) {
  if (x < part.x0 || y < part.y0 || x >= part.x1 || y >= part.y1) return false;
  return part.mask[std::size_t(y - part.y0) * part.width() + (x - part.x0)] == 1;
}

// The 8-connected pieces of a mark's ink.
std::size_t ink_pieces(const InkMark& m) {
  const std::uint32_t w = m.width(), h = m.height();
  std::vector<bool> seen(std::size_t(w) * h, false);
  std::size_t pieces = 0;
  for (std::size_t start = 0; start < seen.size(); ++start) {
    if (m.mask[start] != 1 || seen[start]) continue;
    ++pieces;
    std::vector<std::size_t> stack{start};
    seen[start] = true;
    while (!stack.empty()) {
      const std::size_t at = stack.back();
      stack.pop_back();
      const std::int64_t x = std::int64_t(at % w), y = std::int64_t(at / w);
      for (std::int64_t ny = y - 1; ny <= y + 1; ++ny)
        for (std::int64_t nx = x - 1; nx <= x + 1; ++nx) {
          if (nx < 0 || ny < 0 || nx >= std::int64_t(w) || ny >= std::int64_t(h)) continue;
          const std::size_t q = std::size_t(ny) * w + std::size_t(nx);
          if (m.mask[q] == 1 && !seen[q]) seen[q] = true, stack.push_back(q);
        }
    }
  }
  return pieces;
}

// A cut through two joined letters leaves no piece of a stroke stranded on
// the wrong side. 'L' and 'R' draw the ink of the letter on the left and on
// the right of the cut, '+' ink that may go either way; each part must hold
// all of its letter's ink, in one piece. The swash: the right letter's hook hangs from where its top stroke
// overlaps the left letter's bar, reaches under the bar and ends free, so
// that no straight cut parts the two; the left letter keeps the ink the two
// share. The tail: the left letter's foot runs past the cut, and its tip
// goes back to it. The serifs: a serif v whose hairline joins the heavy
// stroke at its foot touches the next letter by its top serif only; a cut
// through the v's open counter crosses one pixel of the hairline, one less
// than the serifs' two rows, but at the edge of the window round the
// column the widths give: the serifs are cut, and the v keeps its hairline.
// The italic tail: an italic x and the y after it touch only where the x's
// hairline meets the top of the y's heavy stroke, and the y's tail sweeps
// back under the x, so that the end of the tail falls on the x's side; it
// goes back to the y, and the x keeps none of the y's ink ('+' is the corner
// where they touch). Only the swash's left part holds ink of the right letter.
TEST(MarkSplit, AStrokeCutThroughStaysWithItsLetter) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    bool shared = false;  // the left part may hold ink of the right letter
  };
  const Case cases[] = {
      {"swash",
       {"LLLLLLLLLLLLLRRRRRRRRRRRRRR",
        "LLLLLLLLLLLLLRRRRRRRRRRRRRR",
        "LLLLLLLLLLLLRR..........RRR",
        "LLLLLLLLLLLLRR..........RRR",
        "LLLLLLLLLLLLRR..........RRR",
        "LLL.........RR.....RR...RRR",
        "LLL.........RR.....RR...RRR",
        "LLL.........RR.....RR...RRR",
        "LLL.........RR.....RR...RRR",
        "LLL.........RR.....RR...RRR",
        "LLL.........RR.....RR...RRR",
        "LLL.........RR.....RR...RRR",
        "LLL.........RR.....RR...RRR",
        "LLL.........RRRRRRRRR...RRR",
        "LLL.........RRRRRRRRR...RRR",
        "LLL.....................RRR",
        "LLL.....................RRR",
        "LLL.....................RRR"},
       true},
      {"tail",
       {"LLL++++++++++RRRR",
        "LLL++++++++++RRRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLL...........RRR",
        "LLLLLLLLL.....RRR",
        "LLLLLLLLLLLLL.RRR",
        "LLLLLLLLLLLLL.RRR"}},
      {"serifs",
       {"LLLLLLL........LLLLLRRRRRR.........RRRR.",
        "LLLLLLL........LLLLLRRRRRR.........RRRR.",
        ".LLLL...........L....RRRR..........RRRR.",
        "..LLLL..........L....RRRR..........RRRR.",
        "..LLLL..........L....RRRR..........RRRR.",
        "...LLLL........L.....RRRR..........RRRR.",
        "....LLLL.......L.....RRRR..........RRRR.",
        "....LLLL.......L.....RRRR..........RRRR.",
        ".....LLLL.....L......RRRR..........RRRR.",
        ".....LLLL.....L......RRRR..........RRRR.",
        "......LLLL....L......RRRR..........RRRR.",
        ".......LLLL..L.......RRRR..........RRRR.",
        ".......LLLL..L.......RRRR..........RRRR.",
        "........LLLL.L.......RRRRRRRRRRRRRRRRRR.",
        "........LLLLL........RRRRRRRRRRRRRRRRRR.",
        ".........LLLL........RRRRRRRRRRRRRRRRRR."}},
      {"italic tail",
       {".LLL.........L+RRR............RR", "..LLL.......LL.RRRR...........RR", "..LLLL.....LLL..RRRR.........RR.",
        "...LLL....LLL....RRR.........RR.", "...LLLL..LLL.....RRRR.......RRR.", "....LLL..LL.......RRR.......RR..",
        ".....LLLLLL.......RRRR......RR..", "......LLLL.........RRRR....RRR..", "......LLLL..........RRR....RR...",
        "......LLLL..........RRRR...RR...", ".....LLLLLL..........RRRR.RRR...", "....LL..LLL...........RRR.RR....",
        "...LLL...LLL..........RRRRRR....", "..LLL.....LLL..........RRRR.....", ".LLL......LLLL.........RRRR.....",
        ".LL........LLL..........RRRR....", "........................RRRR....", "........................RRR.....",
        "......................RRRRR.....", "......................RRR.......", "..................RRRRRRR.......",
        "............RRRRRRRRR...........", "........RRRRRR.................."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> ink = c.rows;
    for (std::string& row : ink)
      for (char& ch : row) ch = ch == '.' ? '.' : '#';
    const InkMark joined = drawn(ink, 40, 20);
    const auto parts = split_mark(joined, 0.5);
    ASSERT_TRUE(parts);
    const auto& [left, right] = *parts;
    for (std::uint32_t y = 0; y < c.rows.size(); ++y)
      for (std::uint32_t x = 0; x < c.rows[y].size(); ++x) {
        const char letter = c.rows[y][x];
        if (letter == 'L') EXPECT_TRUE(inks(left, 40 + x, 20 + y)) << x << "," << y;
        if (letter == 'R') EXPECT_TRUE(inks(right, 40 + x, 20 + y)) << x << "," << y;
        if (letter == 'R' && !c.shared) EXPECT_FALSE(inks(left, 40 + x, 20 + y)) << x << "," << y;
        if (letter == '+') EXPECT_TRUE(inks(left, 40 + x, 20 + y) || inks(right, 40 + x, 20 + y)) << x << "," << y;
      }
    EXPECT_EQ(ink_pieces(left), 1u);
    EXPECT_EQ(ink_pieces(right), 1u);
  }
}

// Two leaning stems joined by a bar, cut where the widths give 0.6 of the
// mark: a cut leaning a little more than the stems runs beside the right
// one and leaves the box by its corner, crossing no ink but parting
// nothing; the cut goes through the bar.
TEST(MarkSplit, ALeaningCutOutOfTheBoxByACornerIsNotTaken) {
  const std::vector<std::string> rows = {
      "............LLLL.............RRRR.", "...........LLLL.............RRRR..", "...........LLLL.............RRRR..",
      "...........LLLL.............RRRR..", "..........LLLL..............RRRR..", "..........LLLL.............RRRR...",
      "..........LLLL.............RRRR...", "..........LLLL.............RRRR...", ".........LLLL.............RRRR....",
      ".........LLLL.............RRRR....", ".........LLLL.............RRRR....", "........LLLL.............RRRR.....",
      "........LLLL.............RRRR.....", "........LLLL.............RRRR.....", "........LLLL++++++++++++RRRR......",
      ".......LLLL+++++++++++++RRRR......", ".......LLLL+++++++++++++RRRR......", ".......LLLL.............RRRR......",
      "......LLLL.............RRRR.......", "......LLLL.............RRRR.......", "......LLLL.............RRRR.......",
      ".....LLLL.............RRRR........", ".....LLLL.............RRRR........", ".....LLLL.............RRRR........",
      "....LLLL..............RRRR........", "....LLLL.............RRRR.........", "....LLLL.............RRRR.........",
      "....LLLL.............RRRR.........", "...LLLL.............RRRR..........", "...LLLL.............RRRR.........."};
  std::vector<std::string> ink = rows;
  for (std::string& row : ink)
    for (char& ch : row) ch = ch == '.' ? '.' : '#';
  const auto parts = split_mark(drawn(ink, 40, 20), 0.6);
  ASSERT_TRUE(parts);
  const auto& [left, right] = *parts;
  for (std::uint32_t y = 0; y < rows.size(); ++y)
    for (std::uint32_t x = 0; x < rows[y].size(); ++x) {
      if (rows[y][x] == 'L') EXPECT_TRUE(inks(left, 40 + x, 20 + y)) << x << "," << y;
      if (rows[y][x] == 'R') EXPECT_TRUE(inks(right, 40 + x, 20 + y)) << x << "," << y;
    }
}

// A run of touching dashes, a flat bar whose top and bottom rows step where
// the scan was turned: a column of half the bar's height is a step of its
// edge, not a join, and the cut falls where the widths give.
TEST(MarkSplit, ABarIsCutWhereTheWidthsGive) {
  std::vector<std::string> rows(4, std::string(60, '#'));
  for (std::uint32_t x : {12u, 13u, 31u, 32u}) rows[0][x] = rows[3][x] = '.';
  const auto parts = split_mark(drawn(rows, 100, 50), 0.3);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->first.x1, 118u);
  EXPECT_EQ(parts->second.x0, 118u);
}

// Ink pixels gathered into one mark of their box.
InkMark mark_of(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pixels) {
  std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
  for (auto [x, y] : pixels) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
  InkMark m;
  m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
  m.mask.assign(std::size_t(x1 - x0) * (y1 - y0), 0);
  for (auto [x, y] : pixels)
    if (!m.mask[std::size_t(y - y0) * (x1 - x0) + (x - x0)]) m.mask[std::size_t(y - y0) * (x1 - x0) + (x - x0)] = 1, ++m.area;
  return m;
}

// A ring letter (strokes 4 thick) with its top-left at (x, y), 30 by 40,
// and a stem of `stem` rows below its left side (a p); `extra` pixels join it.
InkMark letter(std::uint32_t x, std::uint32_t y, std::uint32_t stem,
               const std::vector<std::pair<std::uint32_t, std::uint32_t>>& extra = {}) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> px = extra;
  for (std::uint32_t k = 0; k < 40 + stem; ++k)
    for (std::uint32_t j = 0; j < 30; ++j)
      if (k < 40 ? (j < 4 || j >= 26 || k < 4 || k >= 36) : j < 4) px.push_back({x + j, y + k});
  return mark_of(px);
}

// Two lines of letters 40 high whose bands nearly touch: the upper one's
// descenders reach row 62, the lower one's tops stand at row 60. A p whose
// descender runs into a quote of the lower line is cut at the thinnest row
// between the bands: its bowl and stem go to the upper line, the quote to the
// lower one, no ink lost. Joined by a block wider than two strokes, the two
// stay one mark; a page without bridges is left as it is.
TEST(LineBridges, ADescenderRunIntoAQuoteIsCutBetweenTheLines) {
  auto page = [](bool thick) {
    std::vector<InkMark> marks;
    for (std::uint32_t k = 0; k < 8; ++k) marks.push_back(letter(40 * k, 0, k == 2 ? 22 : 0));  // a g-like descender
    for (std::uint32_t k : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 11u}) marks.push_back(letter(40 * k, 60, 0));
    // The quote: 8 by 14 from row 60, under the p's stem (x 400 to 404).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> quote;
    for (std::uint32_t y = 60; y < 74; ++y)
      for (std::uint32_t x = 398; x < 406; ++x) quote.push_back({x, y});
    if (thick)
      for (std::uint32_t y = 50; y < 74; ++y)
        for (std::uint32_t x = 390; x < 420; ++x) quote.push_back({x, y});
    marks.push_back(letter(400, 0, 22, quote));
    return marks;
  };
  std::vector<InkMark> marks = page(false);
  const InkMark bridge = marks.back();
  ASSERT_EQ(split_line_bridges(marks), 1u);
  ASSERT_EQ(marks.size(), 18u);
  const InkMark &p = marks[16], &q = marks[17];
  EXPECT_EQ(p.area + q.area, bridge.area);
  EXPECT_EQ(p.y0, 0u);
  EXPECT_EQ(q.y1, 74u);
  EXPECT_GE(p.y1, 56u);
  EXPECT_LE(p.y1, 61u);
  EXPECT_EQ(q.y0, p.y1);
  EXPECT_LE(q.x1 - q.x0, 8u);
  const WritingLines lines = writing_lines(marks);
  ASSERT_EQ(lines.lines.size(), 2u);
  EXPECT_EQ(std::count(lines.lines[0].begin(), lines.lines[0].end(), 16u), 1);
  EXPECT_EQ(std::count(lines.lines[1].begin(), lines.lines[1].end(), 17u), 1);

  std::vector<InkMark> thick = page(true);
  EXPECT_EQ(split_line_bridges(thick), 0u);
  EXPECT_EQ(thick.size(), 17u);
  std::vector<InkMark> plain(thick.begin(), thick.end() - 1);
  EXPECT_EQ(split_line_bridges(plain), 0u);
  EXPECT_EQ(plain.size(), 16u);
}

TEST(RobustLine, DropsTheOutlierAndFitsTheRest) {
  std::vector<Point> points;
  for (int i = 0; i < 10; ++i) points.push_back({double(i), 3 + 0.5 * i});
  auto [b, a] = fit_line_robust(points);
  EXPECT_NEAR(b, 3, 1e-12);
  EXPECT_NEAR(a, 0.5, 1e-12);
  points[4].y += 40;  // one far outlier among ten
  std::tie(b, a) = fit_line_robust(points);
  EXPECT_NEAR(b, 3, 1e-9);
  EXPECT_NEAR(a, 0.5, 1e-9);
  // The flat feet of a Fraktur lower-case line at 300 dpi: its f and h at
  // both ends reach 27 px below the baseline the six others stand on.
  const std::vector<Point> feet = {{448, 746}, {570, 745}, {624, 719}, {705, 720}, {756, 718},
                                   {819, 718}, {906, 717}, {1164, 718}, {1558, 743}, {1672, 746}};
  std::tie(b, a) = fit_line_robust(feet);
  for (std::size_t i = 2; i < 8; ++i) EXPECT_NEAR(a * feet[i].x + b, feet[i].y, 1.5) << i;
  EXPECT_NEAR(a * 1672 + b, 718, 3) << "the line's far end";
  EXPECT_EQ(fit_line_robust({}), (std::pair<double, double>{0, 0}));
  EXPECT_EQ(fit_line_robust({{4, 7}}), (std::pair<double, double>{7, 0}));
  std::tie(b, a) = fit_line_robust({{2, 1}, {2, 3}, {2, 5}});  // equal x: slope 0, mean y
  EXPECT_DOUBLE_EQ(a, 0);
  EXPECT_DOUBLE_EQ(b, 3);
}

TEST(SignSplit, CutsTheWidestMarkAndSharesTheOthers) {
  // A 40-pixel bar, an accent over its left half reaching past the middle, a dot on the right.
  std::vector<InkMark> marks = {solid(0, 20, 40, 20), solid(8, 5, 16, 4), solid(33, 5, 3, 3)};
  const auto halves = split_sign(marks, {1, 0, 2}, 0.5);
  ASSERT_TRUE(halves);
  ASSERT_EQ(marks.size(), 4u);
  const auto& [left, right] = *halves;
  EXPECT_EQ(left.marks, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(right.marks, (std::vector<std::uint64_t>{3, 2}));
  EXPECT_EQ(marks[0].x0, 0u);
  EXPECT_EQ(marks[0].x1, marks[3].x0);
  EXPECT_EQ(marks[0].area + marks[3].area, 800u);
  EXPECT_EQ(left.y0, 5u);  // grown by the accent
  EXPECT_EQ(left.x1, std::max(marks[0].x1, 24u));
  EXPECT_EQ(right.x1, 40u);

  // Of two marks of equal width the later is cut.
  std::vector<InkMark> pair = {solid(0, 0, 20, 10), solid(30, 0, 20, 10)};
  const auto cut = split_sign(pair, {0, 1}, 0.5);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->first.marks.front(), 1u);
  EXPECT_EQ(pair[1].x0, 30u);
  EXPECT_EQ(pair[1].x1, 40u);

  std::vector<InkMark> narrow = {solid(0, 0, 5, 10)};
  EXPECT_FALSE(split_sign(narrow, {0}, 0.5));
  EXPECT_EQ(narrow.size(), 1u);
  EXPECT_FALSE(split_sign(narrow, {}, 0.5));
}

}  // namespace
}  // namespace quillora
