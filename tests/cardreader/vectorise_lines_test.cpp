// Vectorising the lines of a reading made by hand from solid blocks: scales,
// type sizes, names used once, side bearings, scan pieces and the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/cardreader/vectorise_lines.h"
#include "core/scan/scan_image.h"

namespace quillora {
namespace {

struct Piece {
  std::uint32_t x, y, w, h;
  std::string name;  // empty: unnamed
};

// One line per list of pieces, each piece a sign of one solid mark.
SpecimenReading reading_of(const std::vector<std::vector<Piece>>& lines) {
  SpecimenReading r;
  for (const auto& pieces : lines) {
    SpecimenLine line;
    for (const Piece& p : pieces) {
      InkMark m;
      m.x0 = p.x, m.y0 = p.y, m.x1 = p.x + p.w, m.y1 = p.y + p.h;
      m.mask.assign(std::size_t(p.w) * p.h, 1);
      m.area = p.w * p.h;
      if (!p.name.empty()) line.named.push_back(sign_name_for_text(p.name, line.signs.size()));
      line.signs.push_back({{r.marks.size()}, m.x0, m.x1, m.y0, m.y1});
      r.marks.push_back(std::move(m));
    }
    r.lines.push_back(std::move(line));
  }
  return r;
}

VectorisedCard vectorised(const SpecimenReading& r, const GreyScan* scan = nullptr,
                          std::optional<std::uint64_t> limit = std::nullopt, const SpecimenProgress& progress = {}) {
  auto card = vectorise_specimen_lines(r, scan, VecParams{}, limit, progress);
  EXPECT_TRUE(card);
  return card ? *card : VectorisedCard{};
}

TEST(SpecimenVectorise, ScaleFromTheMeasures) {
  // Baseline at 100: b rises 40 above it, p drops 10 below it: 1000 / 50.
  const VectorisedCard both = vectorised(reading_of({{{0, 80, 10, 20, "a"}, {20, 60, 10, 40, "b"},
                                                       {40, 80, 10, 20, "c"}, {60, 80, 10, 30, "p"},
                                                       {80, 80, 10, 20, "e"}}}));
  EXPECT_DOUBLE_EQ(both.scale, 20);
  // Only a cap height of 36: 720 / 36.
  const VectorisedCard caps = vectorised(reading_of({{{0, 64, 10, 36, "A"}, {20, 64, 10, 36, "E"},
                                                       {40, 64, 10, 36, "B"}, {60, 64, 10, 36, "C"}}}));
  EXPECT_DOUBLE_EQ(caps.scale, 20);
  EXPECT_EQ(caps.cap_height, 720);
  EXPECT_EQ(caps.size_scales, std::vector<double>{20});
}

TEST(SpecimenVectorise, TypeSizes) {
  // Tall measures 30 and 90 with strokes 5 and 5.6: one size. Strokes 5 and
  // 22.5 as well (both ratios at least 2.5): two sizes.
  auto line = [](std::uint32_t y, std::uint32_t w, std::uint32_t h) {
    std::vector<Piece> p;
    for (std::uint32_t i = 0; i < 4; ++i) p.push_back({i * 40, y, w, h, ""});
    return p;
  };
  EXPECT_EQ(vectorised(reading_of({line(0, 6, 30), line(200, 6, 90)})).line_sizes, (std::vector<std::uint32_t>{0, 0}));
  const VectorisedCard two = vectorised(reading_of({line(0, 6, 30), line(200, 30, 90)}));
  EXPECT_EQ(two.line_sizes, (std::vector<std::uint32_t>{0, 1}));
  ASSERT_EQ(two.size_scales.size(), 2u);
  // Neither size is measured: the second scale follows the tall measures.
  EXPECT_NEAR(two.size_scales[1], two.size_scales[0] * 30 / 90, 1e-9);
}

TEST(SpecimenVectorise, NamesSideBearingsAndLeftovers) {
  // Word gaps over 0.6 × 30: a a . a, letter gaps 4 and 6, median 6.
  const SpecimenReading r = reading_of({{{0, 70, 20, 30, "a"}, {24, 70, 20, 30, "a"}, {50, 70, 20, 30, ""},
                                         {100, 70, 20, 30, "n"}}});
  const VectorisedCard card = vectorised(r);
  ASSERT_EQ(card.glyphs.size(), 2u);
  EXPECT_EQ(card.glyphs[0].first.name, "a");
  EXPECT_EQ(card.glyphs[1].first.name, "n");
  EXPECT_EQ(card.glyphs[0].second, std::optional<char32_t>(U'a'));
  ASSERT_EQ(card.leftovers.size(), 2u);  // the second a and the unnamed sign
  EXPECT_EQ(std::get<Drawing>(card.leftovers[0]).name, "ligne 1 \u00B7 signe 2");
  const double k = card.scale;
  // First sign: left half the median gap, right half the gap to its neighbour.
  const Layer& a = card.glyphs[0].first.layer;
  EXPECT_EQ(a.width, std::round((0.5 * 6 + 20 + 0.5 * 4) * k));
  // With a limit the second a is skipped and no leftover is made.
  const VectorisedCard limited = vectorised(r, nullptr, 10);
  EXPECT_EQ(limited.glyphs.size(), 2u);
  EXPECT_TRUE(limited.leftovers.empty());
}

// Side bearings as printed: the advance boundary between two signs of a
// word lies halfway across the blank between their bodies, so that the tail
// of a j reaching under the i before it stands out of its advance (a
// negative left side bearing); a space of the transcription ends a word
// however narrow it was printed, and no glyph takes it into its advance.
TEST(SpecimenVectorise, SideBearingsAsPrinted) {
  SpecimenReading r = reading_of({{{0, 70, 6, 30, "i"}, {0, 70, 16, 40, "j"}, {20, 70, 12, 30, "z"},
                                   {42, 70, 12, 30, "x"}, {58, 70, 12, 30, "n"}}});
  // The j: a stem at 10–16 and a tail from 0 under the baseline (rows 104–110).
  InkMark& j = r.marks[1];
  for (std::uint32_t y = 0; y < 40; ++y)
    for (std::uint32_t x = 0; x < 16; ++x) j.mask[std::size_t(y) * 16 + x] = x >= 10 || y >= 34;
  r.lines[0].alignment = LineAlignment{0, "ijz xn", 0, {}, 0, false};
  const VectorisedCard card = vectorised(r);
  ASSERT_EQ(card.glyphs.size(), 5u);
  const double k = card.scale;
  auto left = [](const Layer& l) {
    double x = 1e300;
    for (const Contour& c : l.contours)
      for (const Node& n : c.nodes) x = std::min(x, n.x);
    return x;
  };
  // i ends and j begins at 8, halfway between the i and the j's stem.
  const Layer& jl = card.glyphs[1].first.layer;
  EXPECT_NEAR(left(jl), -8 * k, k);
  EXPECT_EQ(jl.width, std::round(10 * k));
  // z: from 18 (halfway from the j's stem) to half the letter gap of 4 past its ink.
  const Layer& zl = card.glyphs[2].first.layer;
  EXPECT_NEAR(left(zl), 2 * k, 1);
  EXPECT_EQ(zl.width, std::round(16 * k));
  EXPECT_NEAR(left(card.glyphs[3].first.layer), 2 * k, 1);
  // Without the text the blank of 10 reads as a letter gap, shared.
  r.lines[0].alignment.reset();
  EXPECT_EQ(vectorised(r).glyphs[2].first.layer.width, std::round((2 + 12 + 5) * k));
}

TEST(SpecimenVectorise, ScanPieces) {
  GreyScan scan{std::vector<std::uint8_t>(300 * 200, 200), 300, 200, false};
  // 30 high: margin 4; 80 high: margin 10; at the left edge: clipped.
  const SpecimenReading r = reading_of({{{0, 100, 20, 30, "a"}, {50, 50, 20, 80, "b"}, {100, 100, 20, 30, "c"}}});
  VectorisedCard card = vectorised(r, &scan);
  ASSERT_EQ(card.glyphs.size(), 3u);
  const ScanImage& a = *card.glyphs[0].first.image;
  EXPECT_EQ(a.w, 24u);
  EXPECT_EQ(a.h, 38u);
  const ScanImage& b = *card.glyphs[1].first.image;
  EXPECT_EQ(b.w, 40u);
  EXPECT_EQ(b.h, 100u);
  const ScanImage& c = *card.glyphs[2].first.image;
  EXPECT_EQ(c.w, 28u);
  EXPECT_EQ(c.scale, card.scale);
  EXPECT_FALSE(c.xform);
  auto pixels = decode_scan_image(c);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->pixels[0], 200);
  // Light ink on a dark ground comes out inverted.
  scan.light_ink = true;
  card = vectorised(r, &scan);
  pixels = decode_scan_image(*card.glyphs[2].first.image);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->pixels[0], 55);
  // Without a scan there is no piece.
  EXPECT_FALSE(vectorised(r).glyphs[0].first.image);
}

TEST(SpecimenVectorise, LimitAndProgress) {
  std::vector<std::vector<Piece>> lines;
  const std::string names = "abcdefghijklmnopqrstuvwx";
  for (std::uint32_t l = 0; l < 3; ++l) {
    std::vector<Piece> line;
    for (std::uint32_t i = 0; i < 8; ++i) line.push_back({i * 30, 100 * l, 20, 30, std::string(1, names[l * 8 + i])});
    lines.push_back(line);
  }
  std::vector<std::uint64_t> calls;
  const VectorisedCard card =
      vectorised(reading_of(lines), nullptr, 10, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, 24u);
        calls.push_back(done);
        return true;
      });
  EXPECT_EQ(card.glyphs.size(), 10u);
  // Eight signs of line 1, three of line 2 (the last finds the limit), and the
  // first sign of line 3.
  EXPECT_EQ(calls, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17}));
  EXPECT_FALSE(vectorise_specimen_lines(reading_of(lines), nullptr, VecParams{}, std::nullopt,
                                        [](std::uint64_t done, std::uint64_t) { return done < 5; }));
}

TEST(SpecimenVectorise, BaselineThroughAllSignsWhenFewBaselineLetters) {
  // Two baseline letters on a line sloping by 0.1: the fit goes through all
  // bottoms, so the glyphs of the sloping line sit on it (their bottoms at 0).
  std::vector<Piece> line;
  for (std::uint32_t i = 0; i < 6; ++i) line.push_back({i * 30, 100 + 3 * i, 20, 30, i < 2 ? std::string(1, 'a' + i) : ""});
  const VectorisedCard card = vectorised(reading_of({line}));
  ASSERT_EQ(card.glyphs.size(), 2u);
  for (const auto& g : card.glyphs) {
    double bottom = 1e9;
    for (const Contour& c : g.first.layer.contours)
      for (const Node& n : c.nodes) bottom = std::min(bottom, n.y);
    EXPECT_NEAR(bottom, 0, card.scale);
  }
}

// An outline is vouched for only where it reaches as far as its sign's ink
// on every side (specks left out): a tracing that lost ink at the top or at
// either side, or whose curves stand out past it, gives a glyph listed to
// check.
TEST(SpecimenVectorise, AnOutlineShortOfItsInkOnAnySideIsUnsure) {
  struct Case {
    const char* what;
    std::function<bool(std::uint32_t, std::uint32_t)> lost;  // (x, y) of the z's 20 × 30 mark not traced
    bool unsure;
  };
  const std::vector<Case> cases = {
      {"all of it traced", [](std::uint32_t, std::uint32_t) { return false; }, false},
      {"its right columns lost", [](std::uint32_t x, std::uint32_t) { return x >= 14; }, true},
      {"its left columns lost", [](std::uint32_t x, std::uint32_t) { return x < 6; }, true},
      {"its top rows lost", [](std::uint32_t, std::uint32_t y) { return y < 6; }, true},
      // The tracing drops the speck; the outline reaches as far as the
      // letter's own ink.
      {"a speck of a pixel at the edge of its box",
       [](std::uint32_t x, std::uint32_t y) { return x >= 14 && !(x == 19 && y == 15); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpecimenReading r = reading_of({{{0, 70, 20, 30, "x"}, {30, 70, 20, 30, "z"}, {60, 70, 20, 30, "n"},
                                     {90, 70, 20, 30, "m"}, {120, 70, 20, 30, "r"}}});
    // The sign keeps the box of its whole ink, as the segmentation found it.
    InkMark& z = r.marks[1];
    for (std::uint32_t y = 0; y < 30; ++y)
      for (std::uint32_t x = 0; x < 20; ++x)
        if (c.lost(x, y)) z.mask[std::size_t(y) * 20 + x] = 0;
    const VectorisedCard card = vectorised(r);
    ASSERT_EQ(card.glyphs.size(), 5u);
    EXPECT_EQ(card.glyphs_unsure, c.unsure ? std::vector<std::string>{"z"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// A page turned a little: its capitals' feet fall one pixel every 100. The
// line of signs below holds only 1 and 2 at its start, and signs hung below
// and above the baseline after them: it takes the page's slope through its
// own two feet, so a sign 600 pixels on still lands on its baseline; the
// capitals line fits its own feet. A line with no flat foot named is a guess.
TEST(SpecimenBaselines, LinesShareThePageSlopeThroughTheirOwnFeet) {
  std::vector<Piece> capitals, signs;
  const std::string caps = "EFHIKLMNPRTXZ";
  for (std::size_t i = 0; i < caps.size(); ++i) {
    const std::uint32_t x = 20 + 50 * std::uint32_t(i);
    capitals.push_back({x, 100 + x / 100, 30, 60, std::string(1, caps[i])});
  }
  signs.push_back({20, 200, 20, 60, "1"});
  signs.push_back({60, 200, 30, 60, "2"});
  // Parentheses hanging 15 pixels below the baseline, quotes high above it.
  for (std::uint32_t x = 120; x < 700; x += 60) signs.push_back({x, 205 + x / 100, 12, 70, x % 120 ? "(" : "\u201C"});
  const SpecimenReading r = reading_of({capitals, signs, {{20, 400, 30, 60, ""}, {80, 400, 30, 60, ""}}});
  const std::vector<LineBaseline> b = fit_specimen_baselines(r);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_NEAR(b[0].slope, 0.01, 0.002);
  EXPECT_TRUE(b[0].from_feet);
  EXPECT_NEAR(b[1].slope, b[0].slope, 1e-9);
  EXPECT_TRUE(b[1].from_feet);
  // The signs line's feet stand on y = 260 at x ≈ 30–75; 600 pixels on the
  // baseline has fallen with the page.
  EXPECT_NEAR(b[1].at(675), 260 + b[0].slope * (675 - 52.5), 0.75);
  EXPECT_FALSE(b[2].from_feet);
}

// A line of thirteen straight feet beside a short line of three, one of them
// a cut sign whose foot stands 25 pixels high: each line's slope counts by
// its feet, so the short line's tilt does not carry the long line's far end
// off its baseline.
TEST(SpecimenBaselines, TheLineWithMoreFeetGivesThePageSlope) {
  std::vector<Piece> capitals, short_line;
  const std::string caps = "EFHIKLMNPRTXZ";
  for (std::size_t i = 0; i < caps.size(); ++i)
    capitals.push_back({20 + 50 * std::uint32_t(i), 100, 30, 60, std::string(1, caps[i])});
  short_line.push_back({20, 200, 30, 60, "T"});
  short_line.push_back({250, 200, 30, 60, "X"});
  short_line.push_back({400, 200, 10, 35, "Z"});
  const std::vector<LineBaseline> b = fit_specimen_baselines(reading_of({capitals, short_line}));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b[0].slope, 0.0, 1e-9);
  EXPECT_NEAR(b[0].at(20), 160, 0.5);
  EXPECT_NEAR(b[0].at(640), 160, 0.5);
}

// Three lines of a page turned by 0.0008 (a turn left after straightening):
// the lowercase line's feet all fall on one row, the capitals' step once
// along it, the signs line has its feet (1 and 2) at its start. The slope
// of the line with the most feet, the capitals' step, would carry the far
// end of the signs line more than a pixel off; the slope through all the
// feet keeps it within three quarters of one, and the scan's grey under
// the feet within a tenth of a pixel's slope over the line.
TEST(SpecimenBaselines, ThePageSlopeGoesThroughTheFeetOfAllItsLines) {
  constexpr double kSlope = 0.0008;
  const std::uint32_t width = 1100, height = 340;
  GreyScan scan;
  scan.width = width, scan.height = height;
  scan.pixels.assign(std::size_t(width) * height, 255);
  SpecimenReading r;
  // A foot 10 wide whose edge lies at `base` + slope · x, inked where a row
  // is covered by half or more, its grey the coverage.
  auto add_line = [&](double base, const std::string& names, std::uint32_t x0, std::uint32_t step) {
    SpecimenLine line;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::uint32_t x = x0 + step * std::uint32_t(i);
      const double edge = base + kSlope * (x + 5.0);
      const std::uint32_t top = std::uint32_t(base) - 30, bottom = std::uint32_t(std::lround(edge));
      InkMark m;
      m.x0 = x, m.x1 = x + 10, m.y0 = top, m.y1 = bottom;
      m.mask.assign(std::size_t(10) * (bottom - top), 1);
      m.area = 10 * (bottom - top);
      for (std::uint32_t y = top; y < bottom + 2; ++y)
        for (std::uint32_t c = x; c < x + 10; ++c) {
          const double cover = std::clamp(edge - double(y), 0.0, 1.0);
          scan.pixels[std::size_t(y) * width + c] = std::uint8_t(std::lround(255 * (1 - cover)));
        }
      line.named.push_back(sign_name_for_text(std::string(1, names[i]), line.signs.size()));
      line.signs.push_back({{r.marks.size()}, m.x0, m.x1, m.y0, m.y1});
      r.marks.push_back(std::move(m));
    }
    // The signs line runs on without feet to its far end.
    if (names == "12") line.signs.push_back({{}, 1000, 1010, std::uint32_t(base) - 30, std::uint32_t(base)});
    r.lines.push_back(std::move(line));
  };
  add_line(100.0, "fhiklmnrxz", 20, 60);
  add_line(200.3, "EFHIKLMNPRTXZ", 20, 50);
  add_line(300.0, "12", 20, 30);
  const GreyScan* without = nullptr;
  for (const GreyScan* grey : {without, static_cast<const GreyScan*>(&scan)}) {
    SCOPED_TRACE(grey ? "with the scan" : "without the scan");
    const std::vector<LineBaseline> b = fit_specimen_baselines(r, grey);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_NEAR(b[0].slope, kSlope, grey ? 0.0001 : 0.0007);
    EXPECT_NEAR(b[2].at(1005), 300 + kSlope * 1005, 0.75);
  }
}

// A letter that never reaches below the baseline but by the overshoot of its
// round bottom, whose ink hangs lower (a speck stuck under a U), is listed to
// check; an overshoot of a pixel is not.
TEST(SpecimenVectorise, InkBelowALetterThatNeverDescendsIsUnsure) {
  // A flat foot off its line's baseline by more than the two pixels the
  // threshold rounds (its own edge and the line's feet) is listed too; one
  // far below it is a descender the face draws there (an italic f), not a
  // foot set off its line.
  struct Case {
    const char* name;
    std::uint32_t depth;
    bool unsure;
  };
  for (const Case& c : {Case{"o", 1, false}, Case{"o", 6, true}, Case{"f", 0, false}, Case{"f", 2, false}, Case{"f", 3, true},
                        Case{"f", 12, false}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.depth));
    const VectorisedCard card = vectorised(reading_of({{{0, 70, 20, 30, "x"}, {30, 70, 20, 30, "z"},
                                                         {60, 70, 20, 30, "n"}, {90, 70, 20, 30, "m"},
                                                         {120, 70, 20, 30, "r"}, {150, 70, 20, 30 + c.depth, c.name}}}));
    ASSERT_EQ(card.glyphs.size(), 6u);
    EXPECT_EQ(card.glyphs_unsure, c.unsure ? std::vector<std::string>{c.name} : std::vector<std::string>{});
  }
}

// On one pitch every glyph's ink stays within its cell: a sign that
// overruns it (a cut through touching bars off the cells' boundary) is
// listed with the names on either side of it.
TEST(SpecimenVectorise, ASignOverrunningItsCellOnOnePitchIsUnsure) {
  for (const auto& [width, unsure] : {std::pair{24u, false}, std::pair{44u, true}}) {
    SCOPED_TRACE(width);
    std::vector<Piece> line;
    const char* names[] = {"x", "z", "n", "m", "r", "k", "h", "l"};
    // Every sign centred on its cell, 30 pixels apart; the fifth as wide as
    // its width says.
    for (std::uint32_t i = 0; i < 8; ++i) {
      const std::uint32_t w = i == 4 ? width : 24;
      line.push_back({i * 30 + 15 - w / 2, 70, w, 30, names[i]});
    }
    const VectorisedCard card = vectorised(reading_of({line}));
    ASSERT_EQ(card.glyphs.size(), 8u);
    const std::vector<std::string> listed{"m", "r", "k"};
    EXPECT_EQ(card.glyphs_unsure, unsure ? listed : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quillora
