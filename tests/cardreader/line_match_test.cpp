// Sign-line measures, the alphabet width fit and the line matcher, on small
// lines of signs whose measures are set by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/cardreader/line_match.h"
#include "core/cardreader/line_measures.h"

namespace quillora {
namespace {

struct Box {
  double x0, y0, x1, y1;
  std::uint8_t thin = 0;
};

// Measures of signs given by their boxes (in order), none rising or dropping.
LineMeasures measures_of(const std::vector<Box>& boxes) {
  LineMeasures m;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    m.widths.push_back(b.x1 - b.x0);
    m.gaps.push_back(i + 1 < boxes.size() ? std::max(0.0, boxes[i + 1].x0 - b.x1) : 0.0);
    m.extremes.emplace_back(false, false);
    m.thin.push_back(b.thin);
    m.v_extents.emplace_back(b.y0, b.y1);
    m.h_extents.emplace_back(b.x0, b.x1);
  }
  return m;
}

using Steps = std::vector<MatchStep>;
constexpr MatchStep kOne{MatchCode::One, 0}, kFused{MatchCode::Fused, 0}, kSkipSign{MatchCode::SkipSign, 0},
    kSkipChar{MatchCode::SkipChar, 0};
MatchStep broken(std::uint8_t n) { return {MatchCode::Broken, n}; }

TEST(LineMatcher, Cases) {
  struct Case {
    const char* what;
    std::vector<Box> signs;
    std::vector<std::string> units;
    Steps steps;
    double cost;
  };
  const std::vector<Case> cases = {
      {"no unit", {{0, 0, 10, 10}, {12, 0, 20, 10}}, {}, {kSkipSign, kSkipSign}, 0},
      {"no sign", {}, {"a", "b", "c"}, {kSkipChar, kSkipChar, kSkipChar}, 1.5},
      // The dot of an i above its stem: stacked, merge penalty 0.02.
      {"i dot", {{10, 20, 14, 50}, {11.8, 12, 12.2, 16}}, {"i"}, {broken(2)}, 0.02},
      // An ellipsis in three dots and in two, the scale set by the a before it.
      {"ellipsis in three",
       {{0, 0, 24.31, 30}, {30, 26, 34, 30}, {38, 26, 42, 30}, {46, 26, 50, 30}},
       {"a", "\u2026"},
       {kOne, broken(3)},
       0.8 / 2},
      {"ellipsis in two", {{0, 0, 14.57, 30}, {30, 26, 34, 30}, {38, 26, 42, 30}}, {"a", "\u2026"}, {kOne, broken(2)}, 0},
      // r and n printed touching, as wide as both letters and the usual gap.
      {"fused rn", {{0, 0, 19, 20}, {23, 0, 58, 20}, {62, 0, 81, 20}}, {"o", "r", "n", "o"}, {kOne, kFused, kOne},
       0.7 / 4},
      // A ligature printed as two f's whose second f runs into the fi after
      // it: the narrow f and the wide f·fi hold ff and fi, cut inside f·fi
      // (0.15, and 0.1 for the ff's second piece; 0.6 as the signs do not
      // rise as the f's do).
      {"ligature run into the next", {{0, 0, 19, 20}, {23, 0, 33, 20}, {35, 0, 65, 20}}, {"o", "ff", "fi"},
       {kOne, {MatchCode::Shared, 2}}, 0.85 / 3},
      // Letters typed one by one beside a wide sign: cutting the n to give
      // the f a second piece costs what a broken letter does; they are read
      // apart.
      {"letters beside a wide sign", {{0, 0, 19, 20}, {23, 0, 33, 20}, {35, 0, 70, 20}}, {"o", "f", "n"},
       {kOne, kOne, kOne}, 0.1293 / 3},
      {"speck", {{0, 0, 19, 20}, {60, 10, 62, 12}, {110, 0, 129, 20}}, {"o", "o"}, {kOne, kSkipSign, kOne}, 1.2 / 2},
      {"thin speck", {{0, 0, 19, 20}, {60, 10, 62, 12, 1}, {110, 0, 129, 20}}, {"o", "o"}, {kOne, kSkipSign, kOne},
       0.03 / 2},
  };
  for (const Case& c : cases) {
    const LineMatch m = match_sign_line(measures_of(c.signs), c.units);
    EXPECT_EQ(match_steps_text(m.steps), match_steps_text(c.steps)) << c.what;
    EXPECT_NEAR(m.cost, c.cost, 1e-3) << c.what;
  }
}

// A hyphen, an en dash and an em dash printed touching are one sign holding
// three units, between two capitals that set the scale.
TEST(LineMatcher, ThreeTouchingDashesAreOneSignOfThreeUnits) {
  const LineMatch m =
      match_sign_line(measures_of({{0, 0, 25, 30}, {31, 16, 95, 19}, {101, 0, 126, 30}}), {"H", "-", "\u2013", "\u2014", "H"});
  EXPECT_EQ(match_steps_text(m.steps), "[One, Fused(3), One]");
  EXPECT_EQ(step_units(m.steps[1]), 3u);
}

// A quote sits at the top of the line: read on a sign of the line's whole
// height it costs the position term, 0.8, on top of the widths.
TEST(LineMatcher, SignsThatSitAtTheTopBottomOrMiddle) {
  const std::vector<Box> tall = {{0, 0, 20, 30}, {24, 0, 44, 30}, {48, 0, 68, 30}};
  struct Case {
    const char* unit;
    Box sign;
    double position;
  };
  const Case cases[] = {{"'", {72, 0, 78, 9}, 0.0},   {"'", {72, 0, 78, 30}, 0.8},  {".", {72, 25, 78, 30}, 0.0},
                        {".", {72, 0, 78, 9}, 0.8},   {"-", {72, 14, 82, 17}, 0.0}, {"-", {72, 25, 82, 30}, 0.8},
                        {"\u00AB", {72, 9, 88, 26}, 0.0}, {"a", {72, 0, 78, 9}, 0.0}};
  for (const Case& c : cases) {
    std::vector<Box> signs = tall;
    signs.push_back(c.sign);
    const LineMatch m = match_sign_line(measures_of(signs), {"O", "O", "O", c.unit});
    ASSERT_EQ(m.step_costs.size(), 4u) << c.unit;
    const double e = std::max(std::fabs(std::log((c.sign.x1 - c.sign.x0) / (text_width_em(c.unit) * m.scale))) - 0.2, 0.0);
    EXPECT_NEAR(m.step_costs[3], std::min(e * e, 4.0) + c.position, 0.05) << c.unit << " " << c.sign.y0;
  }
}

// A unit without a sign costs less where the blank between two signs holds
// its width beside the usual gap (the blank a lost sign leaves) than where
// the signs sit at their usual gap; a second unit in the same blank pays in
// full. Four capitals of one width, the I (or I and L) between the second
// and the third.
TEST(LineMatcher, AUnitWithoutSignIsCheapOnlyInABlankOfItsWidth) {
  struct Case {
    const char* what;
    double third;  // left edge of the third sign
    std::vector<std::string> units;
    double skip;  // what the first skip costs
  };
  const Case cases[] = {{"blank of an I", 54, {"H", "H", "I", "H", "H"}, 0.5},
                        {"usual gap", 48, {"H", "H", "I", "H", "H"}, 1.5},
                        {"blank of three H", 120, {"H", "H", "I", "H", "H"}, 1.5}};
  for (const Case& c : cases) {
    const LineMatch m = match_sign_line(
        measures_of({{0, 0, 20, 30}, {24, 0, 44, 30}, {c.third, 0, c.third + 20, 30}, {c.third + 24, 0, c.third + 44, 30}}),
        c.units);
    if (c.skip < 1) {
      EXPECT_EQ(match_steps_text(m.steps), "[One, One, SkipChar, One, One]") << c.what;
      ASSERT_EQ(m.step_costs.size(), 5u);
      EXPECT_NEAR(m.step_costs[2], c.skip, 0.05) << c.what;
    }
    // Elsewhere a skip, if the matcher takes one, is not the cheap one.
    for (std::size_t k = 0; k < m.steps.size(); ++k)
      if (m.steps[k] == kSkipChar) {
        EXPECT_NEAR(m.step_costs[k], c.skip, 0.05) << c.what;
      }
  }
  // Two units in the blank of one: at most one skip is cheap.
  const LineMatch two = match_sign_line(
      measures_of({{0, 0, 20, 30}, {24, 0, 44, 30}, {54, 0, 74, 30}, {78, 0, 98, 30}}), {"H", "H", "I", "I", "H", "H"});
  std::size_t cheap = 0;
  for (std::size_t k = 0; k < two.steps.size(); ++k) cheap += two.steps[k] == kSkipChar && two.step_costs[k] < 1;
  EXPECT_LE(cheap, 1u) << match_steps_text(two.steps);
}

// Ten o's, the sixth run into ink of the line below (down to twice the
// line's height under its baseline): its step pays one more, so that its
// name is not vouched for, and the pairing stays. On a line of nine signs
// the band is not trusted.
// Capitals lines as two faces print them, their boxes measured on 300 dpi
// scans. The bold italic sans sets its I with serifs, 44 px where its H is 64:
// as wide as an I and J fused by the table's widths, which shifted every
// name from J to U by one until the V and W, touching, were named W alone.
// The Fraktur I is a wave over a body, two signs one over the other.
TEST(LineMatcher, ACapitalIWithSerifsOrInTwoPiecesKeepsTheNamesAfterIt) {
  std::vector<Box> sans;
  const double xs[][2] = {{113, 58}, {179, 55}, {240, 55}, {293, 58}, {356, 51},  {406, 51}, {459, 57},
                          {519, 64}, {579, 44}, {603, 47}, {651, 64}, {709, 39},  {756, 81}, {838, 69},
                          {911, 60}, {976, 54}, {1035, 59}, {1099, 53}, {1156, 48}, {1211, 48}, {1258, 59},
                          {1325, 138}, {1449, 69}, {1519, 53}, {1560, 58}};
  for (const auto& [x, w] : xs) sans.push_back({x, 739, x + w, 808});
  sans[9].y1 = 829, sans[16].y1 = 825;  // J and Q drop below the line
  std::vector<std::string> capitals;
  for (char c = 'A'; c <= 'Z'; ++c) capitals.emplace_back(1, c);
  Steps want(21, kOne);
  want.push_back(kFused);
  want.insert(want.end(), 3, kOne);
  EXPECT_EQ(match_steps_text(match_sign_line(measures_of(sans), capitals).steps), match_steps_text(want));

  const std::vector<Box> fraktur = {{121, 786, 212, 882},   {220, 786, 323, 882},   {339, 787, 412, 882},
                                    {417, 787, 512, 882},   {535, 787, 608, 882},   {614, 787, 694, 899},
                                    {702, 787, 788, 882},   {799, 790, 884, 896},   {899, 787, 965, 817},
                                    {900, 801, 962, 882},   {967, 787, 1038, 897},  {1044, 788, 1133, 882},
                                    {1135, 787, 1217, 882}, {1223, 786, 1359, 882}, {1363, 787, 1470, 882},
                                    {1472, 781, 1570, 882}, {1584, 786, 1688, 908}, {1693, 781, 1795, 888},
                                    {1805, 787, 1911, 882}, {1921, 786, 2012, 882}, {2027, 786, 2112, 882},
                                    {2108, 786, 2200, 882}, {2201, 787, 2307, 882}};
  capitals.resize(22);  // A to V
  want.assign(8, kOne);
  want.push_back(broken(2));
  want.insert(want.end(), 13, kOne);
  EXPECT_EQ(match_steps_text(match_sign_line(measures_of(fraktur), capitals).steps), match_steps_text(want));
}

// The capitals of display serifs at 150 dpi, turned: capitals that lost a
// hairline stand as two pieces (H's stems without their bar; the italic's
// N in two) and neighbours touch by their serifs (V and W; the italic's U
// V W). Read piece by piece, H I J would take the two stems and the I, and
// every name after them would come one sign early, K on the J: that J and
// Q alone drop below the line tells, and H is read on its two pieces.
TEST(LineMatcher, ACapitalBrokenInTwoKeepsTheNamesAfterItWhereJAndQDrop) {
  struct Case {
    const char* what;
    std::vector<std::array<double, 2>> signs;  // left, width; from 367 to 403, J and Q down to 414
    std::array<std::size_t, 2> dropping;
    Steps want;  // the first steps
  };
  Steps roman(7, kOne);
  roman.push_back(broken(2));
  roman.insert(roman.end(), 13, kOne);
  roman.push_back(kFused);
  Steps italic(7, kOne);
  italic.push_back(broken(2));
  italic.insert(italic.end(), 5, kOne);
  italic.push_back(broken(2));
  italic.insert(italic.end(), 6, kOne);
  italic.push_back({MatchCode::Fused, 3});
  const std::vector<Case> cases = {
      {"roman, turned by 1.5°",
       {{59, 33},  {94, 26},  {125, 26}, {154, 30}, {188, 26}, {217, 25}, {245, 31}, {278, 14}, {299, 14},
        {316, 14}, {331, 16}, {350, 32}, {383, 26}, {412, 41}, {456, 33}, {492, 31}, {527, 26}, {555, 31},
        {590, 30}, {621, 22}, {645, 28}, {674, 32}, {707, 79}, {788, 30}, {819, 22}, {838, 10}, {850, 24}},
       {10, 17},
       roman},
      {"italic, turned by 3°",
       {{56, 33},  {91, 30},  {124, 28}, {150, 34}, {183, 32}, {213, 31}, {243, 31}, {274, 20}, {290, 24},
        {310, 20}, {320, 26}, {343, 35}, {375, 27}, {404, 47}, {447, 11}, {454, 32}, {484, 32}, {516, 30},
        {547, 33}, {579, 31}, {611, 27}, {639, 29}, {668, 113}, {775, 29}, {812, 30}, {836, 31}},
       {10, 18},
       italic}};
  std::vector<std::string> capitals;
  for (char c = 'A'; c <= 'Z'; ++c) capitals.emplace_back(1, c);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Box> boxes;
    for (const auto& [x, w] : c.signs) boxes.push_back({x, 367, x + w, 403});
    LineMeasures m = measures_of(boxes);
    for (std::size_t dropping : c.dropping) m.v_extents[dropping].second = 414, m.extremes[dropping].second = true;
    const Steps got = match_sign_line(m, capitals).steps;
    ASSERT_GE(got.size(), c.want.size());
    EXPECT_EQ(match_steps_text(Steps(got.begin(), got.begin() + std::ptrdiff_t(c.want.size()))),
              match_steps_text(c.want));
  }
}

// Lower-case lines at 300 dpi, their signs as measured (left, width, top,
// bottom; a sign rises over the x-height when its top is above 625, and
// drops when its bottom is under 705 unless told), read as a to z, then ff, fi, fl, ffi,
// ffl and ß.
// - A tight bold italic sans: half of its signs run into the next one
//   (slanted neighbours, the f's and j), which is not a joined script; its
//   i and j are twice the table's widths; v and w touch, and x and y; its f
//   and sharp s drop below the line. Every letter is read on its own sign,
//   the touching pairs as two, and the fi printed as an f beside an i on
//   both (its f alone, as wide as an italic fi, does not take it, as the
//   i's stem does not rise as the f of the fl would).
// - An italic sans: its f drops below the line, and so does the f of each
//   ligature, printed as its letters (ff, then f and i, f and l, ff and i,
//   ff and l). At widths alone, fl read on its f and ffi on the l, ff and i
//   after it cost as much as the ligatures read on their own signs; the
//   line's f shows that an f drops, and the l does not.
// - A condensed bold serif, its descenders ending above 705: its v, w, x
//   and y touch by their serifs, one sign of four letters; the u before it
//   is read on its own sign, not left out for a sign of three.
TEST(LineMatcher, ItalicLowerCaseLinesAreReadLetterByLetter) {
  struct Case {
    const char* what;
    std::vector<std::array<double, 4>> signs;
    Steps want;  // the first steps
    double rises = 625, drops = 705;  // a sign rises over the x-height above, drops under the baseline below
  };
  Steps bold(21, kOne);
  bold.insert(bold.end(), {kFused, kFused, kOne, kOne, broken(2)});  // u, vw, xy, z, ff, fi
  Steps italic(27, kOne);                                            // a to z, ff
  italic.insert(italic.end(), {broken(2), broken(2), broken(2), broken(2), kOne});
  Steps condensed(21, kOne);                                                   // a to u
  condensed.insert(condensed.end(), {MatchStep{MatchCode::Fused, 4}, kOne});  // vwxy, z
  const std::vector<Case> cases = {
      {"tight bold italic",
       {
      {122, 50, 638, 693},  {175, 49, 618, 693},  {232, 42, 638, 693},  {277, 54, 618, 693},  {332, 45, 638, 693},
      {369, 56, 618, 715},  {415, 53, 638, 715},  {471, 50, 618, 692},  {527, 29, 618, 692},  {541, 43, 618, 715},
      {582, 57, 618, 692},  {636, 29, 618, 692},  {663, 78, 638, 692},  {747, 50, 638, 692},  {806, 46, 638, 693},
      {852, 55, 638, 715},  {915, 50, 638, 715},  {967, 41, 638, 692},  {1006, 41, 638, 693}, {1053, 36, 628, 693},
      {1092, 50, 639, 693}, {1148, 121, 639, 692}, {1260, 107, 639, 715}, {1360, 46, 639, 692}, {1418, 87, 618, 715},
      {1485, 55, 618, 715}, {1532, 26, 639, 692}, {1546, 59, 618, 715}, {1597, 30, 618, 692}, {1614, 87, 618, 715},
      {1691, 26, 639, 692}, {1705, 89, 618, 715}, {1784, 30, 618, 692}, {1799, 71, 618, 715}},
       bold},
      {"italic",
       {
      {123, 49, 639, 694},  {177, 49, 618, 694},  {235, 41, 639, 694},  {280, 53, 618, 694},  {337, 41, 639, 694},
      {370, 54, 618, 717},  {414, 52, 639, 717},  {472, 48, 618, 693},  {529, 23, 621, 693},  {539, 38, 621, 717},
      {579, 48, 618, 693},  {628, 24, 618, 693},  {653, 77, 639, 693},  {738, 50, 639, 693},  {797, 46, 639, 694},
      {846, 54, 639, 717},  {909, 49, 639, 717},  {964, 39, 639, 693},  {1001, 40, 639, 694}, {1047, 31, 628, 694},
      {1081, 48, 640, 694}, {1137, 45, 640, 693}, {1184, 68, 640, 693}, {1246, 53, 640, 693}, {1287, 60, 640, 717},
      {1341, 44, 640, 693}, {1400, 86, 618, 717}, {1463, 54, 618, 717}, {1508, 24, 621, 693}, {1519, 55, 618, 717},
      {1565, 24, 618, 693}, {1576, 86, 618, 717}, {1653, 23, 621, 693}, {1664, 85, 618, 717}, {1740, 24, 618, 693},
      {1750, 67, 618, 717}},
       italic},
      {"condensed bold serif",
       {{121, 45, 638, 684},  {169, 49, 619, 684},  {224, 39, 638, 684},  {270, 49, 619, 684},  {323, 42, 638, 684},
        {371, 35, 619, 683},  {405, 48, 638, 702},  {457, 51, 619, 683},  {513, 24, 619, 683},  {533, 27, 619, 702},
        {569, 52, 619, 683},  {622, 24, 619, 683},  {651, 76, 638, 683},  {731, 51, 638, 683},  {787, 45, 638, 684},
        {837, 48, 638, 701},  {891, 49, 638, 701},  {944, 38, 638, 683},  {985, 36, 638, 684},  {1026, 33, 625, 684},
        {1061, 51, 639, 684}, {1114, 202, 639, 702}, {1317, 38, 639, 683}, {1386, 65, 619, 683}, {1449, 51, 619, 683},
        {1504, 51, 619, 683}, {1560, 80, 619, 683},  {1645, 53, 619, 684}},
       condensed,
       625,
       695}};
  std::vector<std::string> units;
  for (char c = 'a'; c <= 'z'; ++c) units.emplace_back(1, c);
  for (const char* l : {"ff", "fi", "fl", "ffi", "ffl", "\u00DF"}) units.emplace_back(l);
  for (const Case& c : cases) {
    std::vector<Box> boxes;
    for (const auto& [x, w, y0, y1] : c.signs) boxes.push_back({x, y0, x + w, y1});
    LineMeasures m = measures_of(boxes);
    for (std::size_t i = 0; i < boxes.size(); ++i) m.extremes[i] = {boxes[i].y0 < c.rises, boxes[i].y1 > c.drops};
    EXPECT_FALSE(joined_script_line(m.h_extents)) << c.what;
    const LineMatch match = match_sign_line(m, units);
    ASSERT_GE(match.steps.size(), c.want.size()) << c.what;
    EXPECT_EQ(match_steps_text(Steps(match.steps.begin(), match.steps.begin() + std::ptrdiff_t(c.want.size()))),
              match_steps_text(c.want))
        << c.what;
  }
}

TEST(LineMatcher, ASignReachingIntoTheNextLineIsNeverCheap) {
  for (std::size_t count : {10u, 9u}) {
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < count; ++i) boxes.push_back({25.0 * double(i), 0, 25.0 * double(i) + 19, i == 5 ? 60.0 : 20.0});
    const LineMatch m = match_sign_line(measures_of(boxes), std::vector<std::string>(count, "o"));
    EXPECT_EQ(m.steps, Steps(count, kOne)) << count;
    EXPECT_NEAR(m.cost, count == 10 ? 1.0 / 10 : 0.0, 1e-9) << count;
  }
}

TEST(LineMatcher, PercentInThreeSignsMergesWithoutPenalty) {
  // Two rings and a slash: no accent group; only the width term costs, for
  // the span the three cover together (the slash lies over both rings).
  const LineMatch m = match_sign_line(measures_of({{0, 0, 10, 10}, {2, 0, 22, 30}, {14, 20, 24, 30}}), {"%"});
  EXPECT_EQ(m.steps, (Steps{broken(3)}));
  const double e = std::log(24.0 / 10.0) - 0.2;
  EXPECT_NEAR(m.cost, e * e, 1e-9);
}

// Script capitals whose swashes run over their neighbours, all of about one
// width (the I as wide as the others): matched by count, not by the widths
// of roman capitals. The F's top stroke, a separate piece ending far above
// the baseline, joins its F; the last sign, twice as wide, holds H and I.
TEST(LineMatcher, AJoinedScriptIsReadByCountAndHeights) {
  std::vector<Box> signs;
  for (int i = 0; i < 7; ++i) signs.push_back({90.0 * i, 0, 90.0 * i + 110, 100});
  signs.insert(signs.begin() + 6, Box{470, 0, 570, 50});
  signs.push_back({630, 0, 820, 100});
  const LineMatch m = match_sign_line(measures_of(signs), {"A", "B", "C", "D", "E", "F", "G", "H", "I"});
  EXPECT_TRUE(m.joined);
  EXPECT_EQ(m.steps, (Steps{kOne, kOne, kOne, kOne, kOne, broken(2), kOne, kFused}));
  EXPECT_DOUBLE_EQ(match_unit_width(m, "I"), match_unit_width(m, "W"));
  // The same widths side by side are a roman line, read by its table.
  EXPECT_FALSE(match_sign_line(measures_of({{0, 0, 80, 100}, {90, 0, 170, 100}, {180, 0, 260, 100}, {270, 0, 350, 100}}),
                               {"H", "N", "U", "O"}).joined);
}

// A monospaced alphabet: every letter's ink about as wide as its cell, the
// centres at one pitch (a pixel or two off). Its i, j and l are one letter
// each, not pairs of a proportional table's narrow letters; the same widths
// set at the advances of a proportional face are no monospaced line.
TEST(LineMatcher, AMonospacedLineIsReadOneLetterToACell) {
  std::vector<std::string> letters;
  std::vector<Box> cells, proportional;
  double x = 0;
  for (char c = 'a'; c <= 'z'; ++c) {
    letters.push_back(std::string(1, c));
    const double wobble = 0.5 * ((c % 3) - 1.0), ink = 30 + 2 * wobble;
    cells.push_back({44.0 * (c - 'a') + 7, 0, 44.0 * (c - 'a') + 7 + ink, 50});
    const double advance = 50 * kLowerLetterWidths[std::size_t(c - 'a')] + 8;
    proportional.push_back({x, 0, x + advance - 8, 50});
    x += advance;
  }
  const LineMatch mono = match_sign_line(measures_of(cells), letters);
  EXPECT_TRUE(mono.monospaced);
  EXPECT_EQ(mono.steps, Steps(26, kOne));
  EXPECT_DOUBLE_EQ(match_unit_width(mono, "i"), match_unit_width(mono, "m"));
  EXPECT_DOUBLE_EQ(match_unit_width(mono, "7"), match_unit_width(mono, "m"));
  EXPECT_LT(match_unit_width(mono, "."), match_unit_width(mono, "m"));
  EXPECT_FALSE(monospaced_line(measures_of(proportional).h_extents));
  // A bold oblique face's ink sits up to a tenth of the pitch off its cell's
  // middle either way: the steps between neighbours vary by twice that, the
  // centres stay on the lattice.
  std::vector<Box> off_middle;
  for (int i = 0; i < 26; ++i) {
    const double off = double((i * 5) % 7 - 3);
    off_middle.push_back({44.0 * i + 7 + off, 0, 44.0 * i + 37 + off, 50});
  }
  EXPECT_TRUE(monospaced_line(measures_of(off_middle).h_extents));
  // Too few signs to tell a pitch by.
  EXPECT_FALSE(monospaced_line(measures_of(std::vector<Box>(cells.begin(), cells.begin() + 7)).h_extents));
}

// The end of an italic sans's alphabet line at 300 dpi, its ligatures
// printed as letters side by side: ff as one sign, then f and a dotted i,
// f and l, ff and a dotted i, ff and l, and ß. Read without the dots, the f
// alone was named fi and each ligature after it took the last letter of the
// one before; an i with its dot goes to no unit without an i.
TEST(LineMatcher, ADottedSignGoesToAUnitWithADot) {
  struct Sign {
    double x, width, y0, y1;
    bool dotted;
  };
  const Sign signs[] = {{1081, 48, 640, 694, false}, {1137, 45, 640, 693, false}, {1184, 68, 640, 693, false},
                        {1246, 53, 640, 693, false}, {1287, 60, 640, 717, false}, {1341, 44, 640, 693, false},
                        {1400, 86, 618, 717, false}, {1463, 54, 618, 717, false}, {1508, 24, 621, 693, true},
                        {1519, 55, 618, 717, false}, {1565, 24, 618, 693, false}, {1576, 86, 618, 717, false},
                        {1653, 23, 621, 693, true},  {1664, 85, 618, 717, false}, {1740, 24, 618, 693, false},
                        {1750, 67, 618, 717, false}};
  std::vector<Box> boxes;
  for (const Sign& s : signs) boxes.push_back({s.x, s.y0, s.x + s.width, s.y1});
  LineMeasures m = measures_of(boxes);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    m.extremes[i] = {boxes[i].y0 < 630, boxes[i].y1 > 705};
    m.dotted.push_back(signs[i].dotted);
  }
  const std::vector<std::string> units{"u", "v", "w", "x", "y", "z", "ff", "fi", "fl", "ffi", "ffl", "\u00DF"};
  const LineMatch match = match_sign_line(m, units);
  // The signs of each unit.
  std::vector<std::vector<std::size_t>> signs_of(units.size());
  std::size_t sign = 0, unit = 0;
  for (const MatchStep& step : match.steps) {
    for (std::size_t k = 0; k < step_signs(step); ++k, ++sign)
      if (step_units(step) > 0) signs_of[unit].push_back(sign);
    unit += step_units(step);
  }
  const std::string steps = match_steps_text(match.steps);
  EXPECT_EQ(signs_of[7], (std::vector<std::size_t>{7, 8})) << steps;
  EXPECT_EQ(signs_of[10], (std::vector<std::size_t>{13, 14})) << steps;
  for (std::size_t u = 0; u < units.size(); ++u)
    for (std::size_t i : signs_of[u])
      if (signs[i].dotted) {
        EXPECT_NE(units[u].find('i'), std::string::npos) << units[u] << " " << steps;
      }
}

// The signs line of an italic sans, as measured at 300 dpi: its semicolon
// in two signs, the upper dot at the x-height, and its ’ and ' run into one
// sign by their slant. Quotes hang from the line's top, so the dot is not
// read as the ’, nor the quotes' sign shared with it: the semicolon takes
// both its pieces and the quotes their one sign.
TEST(LineMatcher, AQuoteHangsFromTheLineTop) {
  const std::vector<Box> signs = {
      {132, 858, 161, 928}, {173, 857, 224, 928}, {228, 857, 278, 929}, {281, 858, 333, 928},
      {338, 858, 387, 929}, {395, 857, 442, 929}, {451, 858, 497, 928}, {501, 857, 550, 929},
      {555, 857, 602, 929}, {610, 857, 657, 929}, {687, 857, 747, 929}, {752, 916, 764, 930},
      {783, 887, 796, 900}, {796, 917, 815, 941}, {827, 916, 840, 930}, {835, 874, 848, 888},
      {846, 917, 865, 941}, {860, 874, 873, 888}, {882, 858, 916, 884}, {917, 898, 942, 906},
      {948, 898, 989, 906}, {995, 898, 1083, 906}};
  const std::vector<std::string> units = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "&",
                                          ".", "\u00B7", ",", ":", ";", "\u2019", "'", "-", "\u2013", "\u2014"};
  const LineMatch m = match_sign_line(measures_of(signs), units);
  Steps expected(14, kOne);
  expected.insert(expected.end(), {broken(2), broken(2), kFused, kOne, kOne, kOne});
  EXPECT_EQ(match_steps_text(m.steps), match_steps_text(expected));
}

TEST(LineMatcher, StepsAlwaysCoverSignsAndUnits) {
  const LineMeasures m = measures_of({{0, 0, 5, 40}, {9, 0, 60, 40}, {62, 30, 63, 31}, {70, 0, 90, 40}});
  for (const std::vector<std::string>& units : {std::vector<std::string>{"W"}, {"a", "b", "c", "d", "e", "f"},
                                                {"\u00C4", "[", "%", "1"}}) {
    std::size_t signs = 0, used = 0;
    for (const MatchStep& s : match_sign_line(m, units).steps) {
      signs += step_signs(s);
      used += step_units(s);
    }
    EXPECT_EQ(signs, 4u);
    EXPECT_EQ(used, units.size());
  }
}

TEST(LineMatcher, TraceFormOfSteps) {
  EXPECT_EQ(match_steps_text({kOne, broken(2), kFused, kSkipSign, kSkipChar, {MatchCode::Shared, 3}}),
            "[One, Broken(2), Fused, SkipSign, SkipChar, Shared(3)]");
  EXPECT_EQ(match_steps_text({}), "[]");
}

TEST(LineMatcher, AccentGroups) {
  // An e with an acute above it, centred; the same mark beside the letter is no accent.
  const std::vector<std::pair<double, double>> v = {{10, 40}, {0, 6}, {0, 6}};
  const std::vector<std::pair<double, double>> h = {{0, 20}, {8, 12}, {30, 34}};
  EXPECT_TRUE(accent_group({{0, 6}, {10, 40}}, {{8, 12}, {0, 20}}, 0, 2));
  EXPECT_FALSE(accent_group(v, h, 1, 2));
  // An umlaut: two dots above the letter.
  EXPECT_TRUE(accent_group({{0, 4}, {10, 40}, {0, 4}}, {{2, 6}, {0, 20}, {14, 18}}, 0, 3));
}

// Solid w × h rectangle marks (stroke w·h/(w+h)) and one-pixel rings (stroke 1).
InkMark solid_mark(std::uint32_t x0, std::uint32_t w, std::uint32_t h) {
  InkMark m;
  m.x0 = x0, m.x1 = x0 + w, m.y0 = 0, m.y1 = h;
  m.mask.assign(std::size_t(w) * h, 1);
  m.area = w * h;
  return m;
}
InkMark ring_mark(std::uint32_t x0, std::uint32_t side) {
  InkMark m = solid_mark(x0, side, side);
  m.area = 0;
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      const bool edge = x == 0 || y == 0 || x + 1 == side || y + 1 == side;
      m.mask[std::size_t(y) * side + x] = edge;
      m.area += edge;
    }
  return m;
}

TEST(SignLineMeasures, ThinSignsAndHairlines) {
  EXPECT_TRUE(measure_sign_line({}, {}).widths.empty());
  // solid, ring, ring, solid, ring, solid, hairline 2 × 40
  std::vector<InkMark> marks = {solid_mark(0, 20, 20),   ring_mark(30, 20),       ring_mark(60, 20),
                                solid_mark(90, 20, 20),  ring_mark(120, 20),      solid_mark(150, 20, 20),
                                solid_mark(180, 2, 40)};
  std::vector<SpecimenSign> signs;
  for (std::uint64_t i = 0; i < marks.size(); ++i)
    signs.push_back({{i}, marks[i].x0, marks[i].x1, marks[i].y0, marks[i].y1});
  const LineMeasures m = measure_sign_line(signs, marks);
  EXPECT_EQ(m.thin, (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(m.gaps, (std::vector<double>{10, 10, 10, 10, 10, 10, 0}));
  // Top and bottom are the medians 0 and 20: the hairline drops.
  EXPECT_EQ(m.extremes.back(), (std::pair<bool, bool>{false, true}));
}

// A lower-case line with more tall signs (ascenders, dotted i and j) than
// short ones: the short letters give the line's top, and the tall ones rise
// above it; a line of one height has nothing rising.
TEST(SignLineMeasures, AscendersRiseWhereTheyAreHalfTheLine) {
  std::vector<InkMark> marks;
  auto tall = [](std::size_t i) { return i % 2 == 1 || i == 4; };
  for (std::uint32_t i = 0; i < 12; ++i) {
    InkMark m = solid_mark(30 * i, 20, tall(i) ? 40 : 30);
    if (!tall(i)) m.y0 += 10, m.y1 += 10;
    marks.push_back(std::move(m));
  }
  std::vector<SpecimenSign> signs;
  for (std::uint64_t i = 0; i < marks.size(); ++i)
    signs.push_back({{i}, marks[i].x0, marks[i].x1, marks[i].y0, marks[i].y1});
  const LineMeasures m = measure_sign_line(signs, marks);
  for (std::size_t i = 0; i < signs.size(); ++i) EXPECT_EQ(m.extremes[i].first, tall(i)) << i;
  for (std::size_t i = 0; i < signs.size(); ++i)
    if (!tall(i)) signs[i].y0 -= 10;
  for (const auto& [rises, drops] : measure_sign_line(signs, marks).extremes) EXPECT_FALSE(rises);
}

TEST(SignLineMeasures, HairlineAgainstTheNinetiethPercentile) {
  // Ten signs: p90 is the ninth smallest height (index 8), here 30. A rule of
  // 31.5 (1.05 × 30) over 3 wide is a hairline; 31 is not.
  for (const auto& [height, thin] : std::vector<std::pair<std::uint32_t, std::uint8_t>>{{32, 1}, {31, 0}}) {
    std::vector<InkMark> marks;
    for (std::uint32_t i = 0; i < 9; ++i) marks.push_back(solid_mark(30 * i, 20, i == 8 ? 30 : 20 + i));
    marks.push_back(solid_mark(300, 3, height));
    std::vector<SpecimenSign> signs;
    for (std::uint64_t i = 0; i < marks.size(); ++i)
      signs.push_back({{i}, marks[i].x0, marks[i].x1, marks[i].y0, marks[i].y1});
    EXPECT_EQ(measure_sign_line(signs, marks).thin.back(), thin) << height;
  }
}

// Where the advance of a sign ends and its neighbour's begins: two stems share
// the blank between them evenly; a bar standing out on a few rows (the bar of
// an f) gives the stem beside it more of the blank and reaches past the
// boundary; signs whose inks overlap split between their boxes.
TEST(SignLineMeasures, AdvanceBoundariesFollowTheWhiteOfEachSide) {
  InkMark bar = solid_mark(0, 12, 40);  // a stem 4 wide with a bar 12 wide on its top 4 rows
  for (std::uint32_t y = 4; y < 40; ++y)
    for (std::uint32_t x = 4; x < 12; ++x) bar.mask[y * 12 + x] = 0;
  bar.area = 12 * 4 + 4 * 36;
  struct Case {
    const char* what;
    InkMark a, b;
    double low, high;
  };
  const std::vector<Case> cases = {
      {"two stems", solid_mark(0, 4, 40), solid_mark(24, 4, 40), 14, 14},
      {"a bar facing a stem", bar, solid_mark(16, 4, 40), 10, 12},
      {"overlapping inks", solid_mark(0, 20, 40), solid_mark(16, 20, 40), 18, 18},
  };
  for (const Case& c : cases) {
    const std::vector<InkMark> marks = {c.a, c.b};
    const SpecimenSign a{{0}, c.a.x0, c.a.x1, c.a.y0, c.a.y1}, b{{1}, c.b.x0, c.b.x1, c.b.y0, c.b.y1};
    const AdvanceBoundary at = advance_boundary(a, row_ink(a, marks), b, row_ink(b, marks));
    EXPECT_GE(at.x, c.low) << c.what;
    EXPECT_LE(at.x, c.high) << c.what;
    EXPECT_EQ(at.white.has_value(), std::string(c.what) != "overlapping inks") << c.what;
  }
}

TEST(AlphabetFit, Cases) {
  const auto& lower = kLowerLetterWidths;
  const double scale = 30, gap = 6;
  auto widths_of = [&](std::size_t n) {
    std::vector<double> w;
    for (std::size_t i = 0; i < n; ++i) w.push_back(lower[i % 26] * scale);
    return w;
  };
  std::vector<double> exact = widths_of(26);
  auto fit = fit_alphabet_widths(exact, std::vector<double>(25, gap), lower);
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->steps, std::vector<std::uint8_t>(26, 0));
  EXPECT_EQ(fit->table, &lower);

  // m and n touching: one sign as wide as both and the usual gap.
  std::vector<double> touching = exact;
  touching[12] = scale * (1.45 + 1.0) + gap;
  touching.erase(touching.begin() + 13);
  fit = fit_alphabet_widths(touching, std::vector<double>(24, gap), lower);
  ASSERT_TRUE(fit);
  std::vector<std::uint8_t> expected(25, 0);
  expected[12] = 1;
  EXPECT_EQ(fit->steps, expected);

  // A w broken into two halves side by side.
  std::vector<double> broken_w = exact;
  broken_w[22] = (scale * 1.35 - 2) / 2;
  broken_w.insert(broken_w.begin() + 23, broken_w[22]);
  std::vector<double> gaps(26, gap);
  gaps[22] = 2;
  fit = fit_alphabet_widths(broken_w, gaps, lower);
  ASSERT_TRUE(fit);
  expected.assign(26, 0);
  expected[22] = 2;
  EXPECT_EQ(fit->steps, expected);

  EXPECT_FALSE(fit_alphabet_widths(widths_of(12), std::vector<double>(11, gap), lower));
  EXPECT_FALSE(fit_alphabet_widths(widths_of(53), std::vector<double>(52, gap), lower));
  EXPECT_FALSE(fit_alphabet_widths({}, {}, lower));
}

}  // namespace
}  // namespace quillora
