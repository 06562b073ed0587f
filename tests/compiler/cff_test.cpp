#include "compiler/tables/cff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compiler/tables/cff_font.h"
#include "cff_paths.h"

namespace quillora::compiler {
namespace {

CffBytes dict_number(std::int32_t v) {
  CffBytes b;
  push_dict_number(b, v);
  return b;
}

TEST(CffNumbers, DictAndCharstringIntegers) {
  const std::vector<std::pair<std::int32_t, CffBytes>> cases = {
      {0, {139}},           {-107, {32}},          {107, {246}},        {108, {247, 0}},
      {1131, {250, 255}},   {-108, {251, 0}},      {-1131, {254, 255}}, {1132, {28, 0x04, 0x6C}},
      {-32768, {28, 0x80, 0}}, {40000, {29, 0, 0, 0x9C, 0x40}}};
  for (const auto& [v, bytes] : cases) EXPECT_EQ(dict_number(v), bytes) << v;
  CffBytes cs;
  EXPECT_TRUE(push_charstring_number(cs, 32767));
  EXPECT_EQ(cs, (CffBytes{28, 0x7F, 0xFF}));
  EXPECT_FALSE(push_charstring_number(cs, 32768));
  EXPECT_FALSE(push_charstring_number(cs, -32769));
  EXPECT_EQ(cs.size(), 3u);
}

TEST(CffNumbers, Reals) {
  CffBytes b;
  push_dict_real(b, 1.0 / 2048);  // 0.00048828125
  EXPECT_EQ(b, (CffBytes{30, 0x0A, 0x00, 0x04, 0x88, 0x28, 0x12, 0x5F}));
  b.clear();
  push_dict_real(b, 0);
  EXPECT_EQ(b, (CffBytes{30, 0x0F}));
  b.clear();
  push_dict_real(b, -0.001);
  EXPECT_EQ(b, (CffBytes{30, 0xE0, 0xA0, 0x01, 0xFF}));
}

TEST(CffIndex, EmptyAndOffsets) {
  EXPECT_EQ(write_cff_index({}), (CffBytes{0, 0}));
  EXPECT_EQ(write_cff_index({{7}, {8, 9}}), (CffBytes{0, 2, 1, 1, 2, 4, 7, 8, 9}));
  const CffBytes big = write_cff_index({CffBytes(300, 1)});
  EXPECT_EQ(big[2], 2);  // offSize 2 once the data passes 255 bytes
}

TEST(CffStrings, StandardAndCustom) {
  std::vector<std::string> custom;
  EXPECT_EQ(cff_string_id(".notdef", custom), 0);
  EXPECT_EQ(cff_string_id("space", custom), 1);
  EXPECT_EQ(cff_string_id("Regular", custom), 388);
  EXPECT_TRUE(custom.empty());
  EXPECT_EQ(cff_string_id("uni0431", custom), 391);
  EXPECT_EQ(cff_string_id("uni0431", custom), 391);
  EXPECT_EQ(cff_string_id("a.alt", custom), 392);
  EXPECT_EQ(custom.size(), 2u);
}

CffBytes charstring(const CffPath& path, std::uint16_t width = 500, const CffHints* hints = nullptr) {
  auto cs = encode_charstrings({{"g", path}}, {width}, 500, 400, hints, Lang::Fr);
  EXPECT_TRUE(cs) << (cs ? "" : cs.error());
  return cs ? cs->front() : CffBytes{};
}

TEST(CffCharstrings, Operators) {
  const CffPath quad = {{ufo::PathVerb::Move, {{{0, 0}}}}, {ufo::PathVerb::Quad, {{{30, 60}, {60, 0}}}}};
  // rmoveto 0 0, then 20 40 20 0 20 −40 rrcurveto, endchar.
  EXPECT_EQ(charstring(quad), (CffBytes{139, 139, 21, 159, 179, 159, 139, 159, 99, 8, 14}));
  // A width other than the default starts with width − nominal; a zero-length
  // line writes nothing.
  const CffPath line = {{ufo::PathVerb::Move, {{{10, 10}}}},
                        {ufo::PathVerb::Line, {{{10.2, 9.8}}}},
                        {ufo::PathVerb::Line, {{{20, 10}}}},
                        {ufo::PathVerb::Close, {}}};
  EXPECT_EQ(charstring(line, 600), (CffBytes{247, 92, 149, 149, 21, 149, 139, 5, 14}));
  // An empty glyph at the default width is endchar alone.
  EXPECT_EQ(charstring(CffPath{}), (CffBytes{14}));
}

TEST(CffCharstrings, OperandOutOfRangeRefusesNamingTheGlyph) {
  const CffPath far = {{ufo::PathVerb::Move, {{{0, 0}}}}, {ufo::PathVerb::Line, {{{40000, 0}}}}};
  auto cs = encode_charstrings({{"A", {}}, {"wide", far}}, {500, 500}, 500, 500, nullptr, Lang::Fr);
  ASSERT_FALSE(cs);
  EXPECT_NE(cs.error().find("glyphe wide"), std::string::npos) << cs.error();
}

TEST(CffCharstrings, ManyStemsStayWithinTheArgumentStack) {
  CffPath bars;
  for (int i = 0; i < 40; ++i) {
    const CffPath bar = rect_path(0, i * 40, 100, i * 40 + 20);
    bars.insert(bars.end(), bar.begin(), bar.end());
  }
  CffHints hints;
  const CffBytes cs = charstring(bars, 600, &hints);
  // Two hstem operators: 1 + 23 × 2 operands, then 17 × 2.
  EXPECT_EQ(std::count(cs.begin(), cs.end(), std::uint8_t{1}), 2);
}

TEST(CffTopDict, FontMatrixOnlyOffThousand) {
  auto has_matrix = [](std::uint16_t upm) {
    TopDictValues v;
    v.units_per_em = upm;
    const CffBytes d = write_top_dict(v, 1, 2, 3, 4);
    for (std::size_t i = 0; i + 1 < d.size(); ++i)
      if (d[i] == 12 && d[i + 1] == 7) return true;
    return false;
  };
  EXPECT_FALSE(has_matrix(1000));
  EXPECT_TRUE(has_matrix(2048));
  // The offsets keep their five-byte form, whatever their values.
  EXPECT_EQ(write_top_dict({}, 0, 0, 0, 0).size(), write_top_dict({}, 70000, 5, 1, 100000).size());
}

// Components resolve down to 16 levels below the glyph drawn: a glyph 17
// levels above the only outline draws nothing.
TEST(CffGlyphPath, ComponentsFlattenedSixteenLevelsDeep) {
  StaticFontInput in;
  InputContour square;
  square.points = {{0, 0, PointType::Line}, {100, 0, PointType::Line}, {100, 100, PointType::Line}, {0, 100, PointType::Line}};
  in.glyphs.push_back({"g0", {}, 500, {square}, {}});
  for (int i = 1; i <= 17; ++i)
    in.glyphs.push_back({"g" + std::to_string(i), {}, 500, {}, {{"g" + std::to_string(i - 1), 1, 0, 0, 1, 1, 0}}});
  const CffPath g16 = cff_glyph_path(in, "g16");
  ASSERT_FALSE(g16.empty());
  EXPECT_EQ(g16.front().pts[0].x, 16);  // each level moved by 1
  EXPECT_TRUE(cff_glyph_path(in, "g17").empty());
}

// A contour becomes its segments round to its start, the closing line drawn;
// quadratic runs become the cubics they equal, through their implied points,
// and a loop of off-curve points alone is the quadratic loop of its midpoints.
TEST(CffGlyphPath, ContoursAsCubicSegments) {
  StaticFontInput in;
  InputContour quad;
  quad.points = {{0, 0, PointType::QCurve}, {30, 60, PointType::OffCurve}, {90, 60, PointType::OffCurve},
                 {120, 0, PointType::QCurve}};
  InputContour loop;
  loop.points = {{0, 0, PointType::OffCurve}, {100, 0, PointType::OffCurve}, {100, 100, PointType::OffCurve},
                 {0, 100, PointType::OffCurve}};
  in.glyphs.push_back({"q", {}, 500, {quad}, {}});
  in.glyphs.push_back({"loop", {}, 500, {loop}, {}});
  const CffPath q = cff_glyph_path(in, "q");
  std::vector<ufo::PathVerb> verbs;
  for (const auto& e : q) verbs.push_back(e.verb);
  using V = ufo::PathVerb;
  EXPECT_EQ(verbs, (std::vector<V>{V::Move, V::Cubic, V::Cubic, V::Line, V::Close}));
  // The first quadratic runs from (0, 0) through (30, 60) to the implied (60, 60).
  EXPECT_DOUBLE_EQ(q[1].pts[0].x, 20);
  EXPECT_DOUBLE_EQ(q[1].pts[0].y, 40);
  EXPECT_DOUBLE_EQ(q[1].pts[2].x, 60);
  const CffPath l = cff_glyph_path(in, "loop");
  ASSERT_EQ(l.size(), 6u);
  EXPECT_DOUBLE_EQ(l[0].pts[0].x, 0);
  EXPECT_DOUBLE_EQ(l[0].pts[0].y, 50);
  EXPECT_EQ(l[4].pts[2].y, 50);  // back at the start
}

}  // namespace
}  // namespace quillora::compiler
