// Ink marks and lines of whole pages: the indexed segmentation against the
// plain one, rendered pages read mark by mark in reading order, the marks
// vectorised and rasterised back onto their ink and onto the letters drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "../specimen/specimen_fixtures.h"
#include "literal_marks.h"
#include "core/model/outline.h"
#include "core/outline/combine.h"
#include "core/scan/ink_segment.h"
#include "core/scan/mark_lines.h"
#include "core/scan/small_marks.h"
#include "core/scan/vectorise.h"
#include "core/stroke/path_mask.h"
#include "support/rendered_page.h"

namespace quillora {
namespace {

using namespace testing_pages;
using specimen_test::ring_mark;

InkMark box(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  InkMark m;
  m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
  m.mask.assign(std::size_t(x1 - x0) * (y1 - y0), 1);
  m.area = std::uint32_t(m.mask.size());
  return m;
}

// Mask bytes held inline (a speck), as a stretch of a page's shared buffer
// or of their own read and change alike: a copy changed leaves the original
// as it was, a stretch outlives the buffer's holder, a moved-from mask is
// empty, growing past the inline bytes keeps them.
TEST(MaskBytes, EveryWayOfHoldingTheBytesReadsAndChangesAlike) {
  std::vector<std::uint8_t> pattern(40);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = std::uint8_t(i % 3 == 0);
  for (std::size_t n : {std::size_t(1), std::size_t(16), std::size_t(17), std::size_t(40)}) {
    const std::vector<std::uint8_t> bytes(pattern.begin(), pattern.begin() + std::ptrdiff_t(n));
    MaskBytes own(bytes), stretch;
    {
      SharedMaskBuffer buffer(n + 5);
      std::copy(bytes.begin(), bytes.end(), buffer.data() + 5);
      stretch = MaskBytes(buffer, 5, n);
    }  // the stretch keeps the buffer
    for (MaskBytes* m : {&own, &stretch}) {
      SCOPED_TRACE(std::to_string(n) + (m == &own ? " own" : " stretch"));
      EXPECT_EQ(std::vector<std::uint8_t>(*m), bytes);
      MaskBytes copy = *m;
      copy[0] = 7;
      EXPECT_EQ(std::vector<std::uint8_t>(*m), bytes);
      EXPECT_EQ(copy[0], 7);
      EXPECT_EQ(copy.size(), n);
      copy.push_back(9);
      copy.resize(copy.size() + 20);
      EXPECT_EQ(copy.size(), n + 21);
      EXPECT_TRUE(std::equal(bytes.begin() + 1, bytes.end(), copy.begin() + 1));
      EXPECT_EQ(copy[n], 9);
      EXPECT_EQ(copy[n + 20], 0);
      copy.resize(1);
      EXPECT_EQ(std::vector<std::uint8_t>(copy), std::vector<std::uint8_t>{7});
      MaskBytes moved = std::move(copy);
      EXPECT_TRUE(copy.empty());
      EXPECT_EQ(moved.size(), 1u);
      MaskBytes same = *m;
      EXPECT_TRUE(same == *m);
      same = same;  // a mask given itself stays whole
      EXPECT_TRUE(same == *m);
    }
  }
  MaskBytes grown;
  for (int i = 0; i < 20; ++i) grown.push_back(std::uint8_t(i));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(grown[std::size_t(i)], i);
  grown.assign(grown.begin() + 2, grown.begin() + 5);  // a range of the mask itself
  EXPECT_EQ(std::vector<std::uint8_t>(grown), (std::vector<std::uint8_t>{2, 3, 4}));
}

TEST(MarkLines, FromDepth65OnASetIsOneBlock) {
  // Two lines far apart: a cut separates them at depth 0, not at depth 65,
  // where the block is told apart by overlap (the same two lines, here by
  // their own centres) and a gutter no longer cuts columns.
  const std::vector<InkMark> marks = {box(0, 0, 10, 10), box(200, 0, 210, 10), box(0, 50, 10, 60), box(200, 50, 210, 60)};
  std::vector<MarkLine> top, deep;
  group_mark_lines(marks, {0, 1, 2, 3}, top, 0);
  group_mark_lines(marks, {0, 1, 2, 3}, deep, 65);
  EXPECT_EQ(top, (std::vector<MarkLine>{{0}, {2}, {1}, {3}}));  // the gutter is the widest gap: columns first
  EXPECT_EQ(deep, (std::vector<MarkLine>{{0, 1}, {2, 3}}));
  std::vector<MarkLine> out;
  group_mark_lines(marks, {0, 1, 2, 3}, out, 64);  // one cut still
  EXPECT_EQ(out, top);
}

// A line of nine letters, 20 by 30 pixels 5 apart, with the blank of a lost
// tenth, and specks under the letters: the specks outnumber the letters,
// yet the blank (30 pixels, one letter height) is no column gutter; the
// letters stay one line, apart from the specks.
TEST(MarkLines, SpecksDoNotMakeALostLettersBlankAGutter) {
  std::vector<MarkBox> boxes;
  MarkLine letters;
  for (std::uint32_t k = 0; k < 10; ++k) {
    if (k == 4) continue;
    const std::uint32_t x = 25 * k;
    letters.push_back(std::uint32_t(boxes.size()));
    boxes.push_back({x, 0, x + 20, 30});
  }
  MarkLine specks;
  for (std::uint32_t k = 0; k < 30; ++k) {
    const std::uint32_t x = 25 * (k % 10 == 4 ? 3 : k % 10) + (k * 7) % 18;
    specks.push_back(std::uint32_t(boxes.size()));
    boxes.push_back({x, 40, x + 2, 42});
  }
  const std::vector<MarkLine> lines = lines_of_boxes(boxes);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], letters);
  for (std::size_t l = 1; l < lines.size(); ++l)
    for (std::uint32_t i : lines[l]) EXPECT_GE(i, specks.front()) << "line " << l;
}

// Two lines of ten letters 60 pixels high, strokes 6 thick, and the small
// marks of a page about them: the printed small parts join the line they
// belong to, in their place from left to right, and specks start no line and
// take no place in one.
TEST(WritingLines, PrintedSmallPartsJoinTheirLineAndSpecksAreSetAside) {
  std::vector<InkMark> marks;
  for (std::uint32_t top : {100u, 300u})
    for (std::uint32_t k = 0; k < 10; ++k) marks.push_back(ring_mark(60 * k, top, 60 * k + 40, top + 60, 6));
  struct Case {
    const char* what;
    InkMark mark;
    bool kept;
  };
  const Case cases[] = {
      {"dot over a letter, above the band", box(116, 84, 124, 92), true},
      {"accent over a letter", box(175, 80, 185, 88), true},
      {"full stop on the baseline", box(242, 152, 250, 160), true},
      {"quote from the top of the letters", box(344, 100, 351, 112), true},
      {"colon: upper dot", box(404, 124, 412, 132), true},
      {"colon: full stop", box(404, 152, 412, 160), true},
      {"speck in the middle of the band", box(464, 126, 472, 134), false},
      {"dust finer than a stroke over a letter", box(58 + 60, 86, 62 + 60, 90), false},
      {"speck between the lines", box(500, 220, 508, 228), false},
      {"speck on the baseline far past the line", box(900, 152, 908, 160), false},
      {"speck far above the page's lines", box(300, 10, 306, 16), false},
  };
  for (const Case& c : cases) marks.push_back(c.mark);
  const WritingLines got = writing_lines(marks);
  ASSERT_EQ(got.lines.size(), 2u);
  std::vector<std::uint32_t> aside;
  MarkLine first;
  for (std::uint32_t k = 0; k < 10; ++k) first.push_back(k);
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    const std::uint32_t index = 20 + std::uint32_t(c);
    if (!cases[c].kept) {
      aside.push_back(index);
      EXPECT_EQ(std::count(got.lines[0].begin(), got.lines[0].end(), index), 0) << cases[c].what;
    } else {
      EXPECT_EQ(std::count(got.lines[0].begin(), got.lines[0].end(), index), 1) << cases[c].what;
      first.push_back(index);
    }
  }
  EXPECT_EQ(got.set_aside, aside);
  for (std::size_t k = 1; k < got.lines[0].size(); ++k)
    EXPECT_LE(marks[got.lines[0][k - 1]].x0, marks[got.lines[0][k]].x0) << "left to right at " << k;
  MarkLine sorted = got.lines[0];
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, first);
  MarkLine second;
  for (std::uint32_t k = 10; k < 20; ++k) second.push_back(k);
  EXPECT_EQ(got.lines[1], second);
  // A page of letters alone keeps its lines as lines_of_marks gives them.
  const std::vector<InkMark> letters(marks.begin(), marks.begin() + 20);
  EXPECT_EQ(writing_lines(letters).lines, lines_of_marks(letters));
  EXPECT_TRUE(writing_lines(letters).set_aside.empty());
}

// A random page of letters, dots, accents, fragments and specks.
GreyScan random_page(std::mt19937& rng) {
  const std::uint32_t w = 60 + rng() % 140, h = 40 + rng() % 120;
  GreyScan s{std::vector<std::uint8_t>(std::size_t(w) * h, 255), w, h, false};
  auto fill = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t bw, std::uint32_t bh) {
    for (std::uint32_t y = y0; y < std::min(h, y0 + bh); ++y)
      for (std::uint32_t x = x0; x < std::min(w, x0 + bw); ++x) s.pixels[std::size_t(y) * w + x] = 0;
  };
  const int letters = 3 + int(rng() % 25);
  for (int i = 0; i < letters; ++i) {
    const std::uint32_t x = rng() % w, y = rng() % h, lh = 6 + rng() % 16, lw = 2 + rng() % 9;
    fill(x, y, lw, lh);
    if (rng() % 3 == 0) fill(x + rng() % 3, y >= 6 ? y - 3 - rng() % 3 : 0, 1 + rng() % 3, 1 + rng() % 3);  // a dot
    if (rng() % 4 == 0) fill(x + lw + rng() % 3, y + rng() % 4, 1 + rng() % 3, 2 + rng() % 6);  // a fragment
  }
  const int specks = int(rng() % 40);
  for (int i = 0; i < specks; ++i) fill(rng() % w, rng() % h, 1 + rng() % 2, 1 + rng() % 2);
  return s;
}

bool same_marks(const std::vector<InkMark>& a, const std::vector<InkMark>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x0 != b[i].x0 || a[i].y0 != b[i].y0 || a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1 ||
        a[i].area != b[i].area || a[i].line != b[i].line || a[i].mask != b[i].mask)
      return false;
  return true;
}

TEST(SegmentMarks, IndexedJoiningAndGroupingAgreeWithThePlainOnes) {
  std::mt19937 rng(69);
  for (int page = 0; page < 200; ++page) {
    const GreyScan s = random_page(rng);
    const auto fast = segment_marks(s, 128);
    const auto plain = literal::segment(s, 128);
    ASSERT_TRUE(same_marks(fast, plain)) << "page " << page << ": " << fast.size() << " marks against " << plain.size();
    EXPECT_EQ(lines_of_marks(fast), literal::lines(fast)) << page;
  }
}

// An italic i and j side by side, their boxes filled as they print.
// - As a bold italic prints them at 300 dpi: the j's tail reaches back under
//   the i's dot, which is as far above the j's box as above the i's stem,
//   and the j takes its own dot first (it is the larger). The i's dot still
//   goes to the i: the j's box grown by its dot is not nearer, and of the
//   two stems under it the i's top lies under the dot's centre.
// - At a smaller size among the small signs of a line (dashes), so that a
//   dot is no small piece beside the median: the i's dot stands off its
//   stem's box by the slant, right of the stem's top, and so over the j's
//   box more than over the i's. The dot lies over the i's own ink widened
//   by the gap, and goes to the i; the j keeps its own dot, off its box too.
// - A bold italic's fi printed as its letters, followed by an f: the dot,
//   wider than the i's stroke, shares the rows of the next f's top, whose
//   tail reaches back under it. Beside the f, it is not its accent; it
//   stands over the i. (The neighbour's columns hold the f.)
// - A dot wider than its stem, within the rows of the next f's top and
//   over the left end of its bar, inside the f's box: the f's ink is
//   further from it than the stem under it, which takes it.
TEST(SegmentMarks, AnItalicIKeepsItsDotBesideAJWhoseTailReachesUnderIt) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    std::vector<std::array<std::uint32_t, 4>> boxes;  // i stem, i dot, j stem, j tail, j dot, others
    std::size_t marks;
    std::uint32_t i_left, i_top, i_area, j_left, j_top;
  };
  const std::vector<Case> cases = {
      {"bold at 300 dpi",
       120, 130,
       {{27, 39, 52, 92}, {40, 18, 56, 32}, {66, 39, 84, 115}, {40, 105, 66, 115}, {68, 17, 85, 32}},
       2, 27, 18, 25 * 53 + 16 * 14, 40, 17},
      {"among small signs",
       120, 70,
       {{6, 14, 16, 41}, {13, 4, 18, 10}, {21, 14, 28, 52}, {11, 48, 21, 52}, {26, 4, 31, 10},
        {50, 30, 56, 34}, {65, 30, 71, 34}, {80, 30, 86, 34}, {95, 30, 101, 34}},
       6, 6, 4, 10 * 27 + 5 * 6, 11, 4},
      {"beside the next f's top",
       140, 130,
       {{20, 40, 46, 93}, {32, 18, 49, 34}, {60, 19, 75, 116}, {75, 19, 93, 30}, {34, 105, 60, 116},
        {100, 70, 104, 74}, {108, 70, 112, 74}, {116, 70, 120, 74}, {124, 70, 128, 74}},
       6, 20, 18, 26 * 53 + 17 * 16, 34, 19},
      {"within the box of the next f, whose bar reaches under it",
       140, 120,
       {{47, 19, 53, 70}, {50, 4, 60, 14}, {80, 4, 90, 100}, {80, 4, 97, 12}, {55, 27, 97, 33}},
       2, 47, 4, 6 * 51 + 10 * 10, 55, 4}};
  for (const Case& c : cases) {
    GreyScan s{std::vector<std::uint8_t>(std::size_t(c.width) * c.height, 255), c.width, c.height, false};
    for (const auto& [x0, y0, x1, y1] : c.boxes)
      for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) s.pixels[std::size_t(y) * s.width + x] = 0;
    for (const auto& marks : {segment_marks(s, 128), literal::segment(s, 128)}) {
      ASSERT_EQ(marks.size(), c.marks) << c.what;
      EXPECT_EQ(marks[0].x0, c.i_left) << c.what;
      EXPECT_EQ(marks[0].y0, c.i_top) << c.what << ": the i holds its dot";
      EXPECT_EQ(marks[0].area, c.i_area) << c.what;
      EXPECT_EQ(marks[1].x0, c.j_left) << c.what;
      EXPECT_EQ(marks[1].y0, c.j_top) << c.what << ": the j holds its own";
    }
  }
}

TEST(SegmentMarks, AssigningLinesOrdersByLineThenLeftEdge) {
  std::vector<InkMark> marks = {box(50, 40, 60, 60), box(0, 0, 10, 20), box(30, 42, 40, 60), box(20, 0, 30, 20)};
  assign_mark_lines(marks);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
  for (const InkMark& m : marks) order.emplace_back(m.line, m.x0);
  EXPECT_EQ(order, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {0, 20}, {1, 30}, {1, 50}}));
}

const std::vector<std::string> kAlphabetLines = {"A B C D E F G H I J K L M N O P Q R S T U V W X Y Z",
                                                 "a b c d e f g h i j k l m n o p q r s t u v w x y z",
                                                 "0 1 2 3 4 5 6 7 8 9"};

RenderedPage alphabet_page(bool rough) {
  PageDrawer drawer(kDejaVuSans, 24, 300);
  RenderedPage page = blank_page(2900, 700);
  drawer.draw(page, kAlphabetLines, 60, 80);
  if (rough) {
    rotate_page(page, 0.5);
    add_grey_noise(page.scan, 8, 7);
    add_specks(page.scan, 100, 11);
    blur_page(page.scan);
  }
  return page;
}

// The retained marks that are not small (at 30 % of the line medians),
// numbered again into lines, as the specimen panel reads them.
std::vector<InkMark> readable_marks(const GreyScan& scan) {
  std::vector<InkMark> marks = segment_marks(scan, otsu_threshold(scan));
  const std::vector<bool> small = small_mark_flags(marks, std::vector<bool>(marks.size(), true), 30);
  std::vector<InkMark> kept;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (!small[i]) kept.push_back(std::move(marks[i]));
  assign_mark_lines(kept);
  return kept;
}

// Whether every mark lies on its character, in the characters' order, one to one.
void expect_one_mark_per_character(const RenderedPage& page, const std::vector<InkMark>& marks) {
  ASSERT_EQ(marks.size(), page.chars.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const DrawnChar& c = page.chars[i];
    const InkMark& m = marks[i];
    const double cx = (m.x0 + m.x1) / 2.0, cy = (m.y0 + m.y1) / 2.0;
    EXPECT_TRUE(cx >= c.x0 - 3.0 && cx <= c.x1 + 3.0 && cy >= c.y0 - 3.0 && cy <= c.y1 + 3.0)
        << "mark " << i << " is not on " << char(c.ch);
    EXPECT_EQ(m.line, c.line) << char(c.ch);
  }
}

TEST(RenderedPages, OneMarkPerCharacterInReadingOrder) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  for (bool rough : {false, true}) {
    SCOPED_TRACE(rough ? "rotated, noisy, specked and blurred" : "clean");
    const RenderedPage page = alphabet_page(rough);
    ASSERT_EQ(page.chars.size(), 62u);
    expect_one_mark_per_character(page, readable_marks(page.scan));
  }
}

TEST(RenderedPages, TwoColumnsAreReadColumnByColumn) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  PageDrawer drawer(kDejaVuSans, 11, 300);
  RenderedPage page = blank_page(1400, 500);
  drawer.draw(page, {"la plume", "de ma tante", "est rouge"}, 40, 40, 1.4, 0);
  drawer.draw(page, {"the pen", "of my aunt", "is red"}, 800, 40, 1.4, 3);
  const std::vector<InkMark> marks = segment_marks(page.scan, otsu_threshold(page.scan));
  ASSERT_EQ(marks.size(), page.chars.size());
  std::vector<std::uint32_t> lines;
  for (const InkMark& m : marks) lines.push_back(m.line);
  std::vector<std::uint32_t> expected;
  for (const DrawnChar& c : page.chars) expected.push_back(c.line);
  EXPECT_EQ(lines, expected);
}

// Contours placed in page pixels (y up as font units: y = −row), rasterised
// at the pixel centres of the rectangle (left, top, width, height).
std::vector<std::uint8_t> raster_of(const std::vector<Contour>& contours, std::int64_t left, std::int64_t top,
                                    std::uint32_t width, std::uint32_t height) {
  std::vector<double> rows;
  for (std::uint32_t r = 0; r < height; ++r) rows.push_back(-(double(top) + r + 0.5));
  return rasterise_path_mask(contour_list_path(contours), double(left), 1.0, width, rows);
}

double iou(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t both = 0, either = 0;
  for (std::size_t i = 0; i < a.size(); ++i) both += a[i] && b[i], either += a[i] || b[i];
  return either ? double(both) / double(either) : 1;
}

std::size_t on_curve_nodes(const std::vector<Contour>& contours) {
  std::size_t n = 0;
  for (const Contour& c : contours)
    for (const Node& node : c.nodes) n += is_on_curve(node.kind);
  return n;
}

// The settings of each engine: the precise engine with its corners at 15 (at
// 33 the round capitals C, J, O and U come to 0.92 of their ink), the classic
// one smoothing by 0.7 pixel (at 1 its W keeps 0.88 of its ink, and below
// 0.7 it follows the pixel staircase).
VecParams engine_settings(VectorizeEngine engine) {
  VecParams params;
  params.engine = engine;
  params.smooth = engine == VectorizeEngine::Precise ? 1 : 0.7;
  params.corner = engine == VectorizeEngine::Precise ? 15 : 33;
  return params;
}

TEST(RenderedPages, VectorisedMarksCoverTheirInkAndTheLettersDrawn) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  PageDrawer drawer(kDejaVuSans, 24, 300);
  for (bool rough : {false, true}) {
    const RenderedPage page = alphabet_page(rough);
    const std::vector<InkMark> marks = readable_marks(page.scan);
    ASSERT_EQ(marks.size(), page.chars.size());
    for (VectorizeEngine engine : {VectorizeEngine::Precise, VectorizeEngine::Classic}) {
      const VecParams params = engine_settings(engine);
      const bool precise = engine == VectorizeEngine::Precise;
      for (std::size_t i = 0; i < marks.size(); ++i) {
        const InkMark& m = marks[i];
        const DrawnChar& c = page.chars[i];
        SCOPED_TRACE(std::string(rough ? "rough " : "clean ") + char(c.ch) + (precise ? " precise" : " classic"));
        const double left = m.x0, top = m.y0;
        const auto contours =
            vectorise_marks(m, params, [&](Point p) { return Point{left + p.x, -(top + p.y)}; }, 1.0);
        EXPECT_GE(iou(raster_of(contours, m.x0, m.y0, m.width(), m.height()), m.mask), precise ? 0.93 : 0.9);
        if (rough) continue;
        std::vector<std::uint8_t> letter(c.coverage.size());
        for (std::size_t k = 0; k < letter.size(); ++k) letter[k] = c.coverage[k] >= 128;
        EXPECT_GE(iou(raster_of(contours, c.left, c.top, c.width, c.rows), letter), 0.9);
        if (!precise) continue;  // the classic engine keeps the corners of its polygon
        FT_Load_Glyph(drawer.face(), c.glyph_index, FT_LOAD_NO_BITMAP);
        const FT_Outline& outline = drawer.face()->glyph->outline;
        // On-curve points, with those implied between two off-curve points.
        std::size_t source = 0;
        for (int k = 0, start = 0; k < outline.n_contours; start = outline.contours[k++] + 1)
          for (int p = start; p <= outline.contours[k]; ++p) {
            const int next = p == outline.contours[k] ? start : p + 1;
            source += (outline.tags[p] & 1) != 0 || (outline.tags[next] & 1) == 0;
          }
        EXPECT_LE(on_curve_nodes(contours), 2 * source);
      }
    }
  }
}

}  // namespace
}  // namespace quillora
