#include "core/fontbuild/cff_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/binary/compiled_glyph.h"
#include "core/binary/name_table.h"
#include "core/binary/sfnt.h"
#include "core/fontbuild/otf_build.h"
#include "build_fixtures.h"

namespace quillora {
namespace {

Bytes dict_number(std::int32_t v) {
  Bytes b;
  push_dict_number(b, v);
  return b;
}

TEST(CffNumbers, DictAndCharstringIntegers) {
  const std::vector<std::pair<std::int32_t, Bytes>> cases = {
      {0, {139}},           {-107, {32}},          {107, {246}},        {108, {247, 0}},
      {1131, {250, 255}},   {-108, {251, 0}},      {-1131, {254, 255}}, {1132, {28, 0x04, 0x6C}},
      {-32768, {28, 0x80, 0}}, {40000, {29, 0, 0, 0x9C, 0x40}}};
  for (const auto& [v, bytes] : cases) EXPECT_EQ(dict_number(v), bytes) << v;
  Bytes cs;
  EXPECT_TRUE(push_charstring_number(cs, 32767));
  EXPECT_EQ(cs, (Bytes{28, 0x7F, 0xFF}));
  EXPECT_FALSE(push_charstring_number(cs, 32768));
  EXPECT_FALSE(push_charstring_number(cs, -32769));
  EXPECT_EQ(cs.size(), 3u);
}

TEST(CffNumbers, Reals) {
  Bytes b;
  push_dict_real(b, 1.0 / 2048);  // 0.00048828125
  EXPECT_EQ(b, (Bytes{30, 0x0A, 0x00, 0x04, 0x88, 0x28, 0x12, 0x5F}));
  b.clear();
  push_dict_real(b, 0);
  EXPECT_EQ(b, (Bytes{30, 0x0F}));
  b.clear();
  push_dict_real(b, -0.001);
  EXPECT_EQ(b, (Bytes{30, 0xE0, 0xA0, 0x01, 0xFF}));
}

TEST(CffIndex, EmptyAndOffsets) {
  EXPECT_EQ(write_cff_index({}), (Bytes{0, 0}));
  EXPECT_EQ(write_cff_index({{7}, {8, 9}}), (Bytes{0, 2, 1, 1, 2, 4, 7, 8, 9}));
  const Bytes big = write_cff_index({Bytes(300, 1)});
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

Bytes charstring(const Path& path, std::uint16_t width = 500, const CffHints* hints = nullptr) {
  auto cs = encode_charstrings({{"g", path}}, {width}, 500, 400, hints, Lang::Fr);
  EXPECT_TRUE(cs) << (cs ? "" : cs.error());
  return cs ? cs->front() : Bytes{};
}

TEST(CffCharstrings, Operators) {
  Path quad;
  quad.move_to({0, 0});
  quad.quad_to({30, 60}, {60, 0});
  // rmoveto 0 0, then 20 40 20 0 20 −40 rrcurveto, endchar.
  EXPECT_EQ(charstring(quad), (Bytes{139, 139, 21, 159, 179, 159, 139, 159, 99, 8, 14}));
  // A width other than the default starts with width − nominal; a zero-length
  // line writes nothing.
  Path line;
  line.move_to({10, 10});
  line.line_to({10.2, 9.8});
  line.line_to({20, 10});
  line.close();
  EXPECT_EQ(charstring(line, 600), (Bytes{247, 92, 149, 149, 21, 149, 139, 5, 14}));
  // An empty glyph at the default width is endchar alone.
  EXPECT_EQ(charstring(Path{}), (Bytes{14}));
}

TEST(CffCharstrings, OperandOutOfRangeRefusesNamingTheGlyph) {
  Path far;
  far.move_to({0, 0});
  far.line_to({40000, 0});
  auto cs = encode_charstrings({{"A", {}}, {"wide", far}}, {500, 500}, 500, 500, nullptr, Lang::Fr);
  ASSERT_FALSE(cs);
  EXPECT_NE(cs.error().find("glyphe wide"), std::string::npos) << cs.error();
}

TEST(CffCharstrings, ManyStemsStayWithinTheArgumentStack) {
  Path bars;
  for (int i = 0; i < 40; ++i) {
    const double y = i * 40;
    bars.move_to({0, y});
    bars.line_to({100, y});
    bars.line_to({100, y + 20});
    bars.line_to({0, y + 20});
    bars.close();
  }
  CffHints hints;
  const Bytes cs = charstring(bars, 600, &hints);
  // Two hstem operators: 1 + 23 × 2 operands, then 17 × 2.
  EXPECT_EQ(std::count(cs.begin(), cs.end(), std::uint8_t{1}), 2);
}

TEST(CffTopDict, FontMatrixOnlyOffThousand) {
  auto has_matrix = [](std::uint16_t upm) {
    TopDictValues v;
    v.units_per_em = upm;
    const Bytes d = write_top_dict(v, 1, 2, 3, 4);
    for (std::size_t i = 0; i + 1 < d.size(); ++i)
      if (d[i] == 12 && d[i + 1] == 7) return true;
    return false;
  };
  EXPECT_FALSE(has_matrix(1000));
  EXPECT_TRUE(has_matrix(2048));
  // The offsets keep their five-byte form, whatever their values.
  EXPECT_EQ(write_top_dict({}, 0, 0, 0, 0).size(), write_top_dict({}, 70000, 5, 1, 100000).size());
}

TEST(CffGlyphPath, ContoursAndComponents) {
  Font f = new_font();
  Layer base = test::rect_layer(500, 0, 0, 100, 100);
  Contour open = test::rect_contour(0, 0, 10, 10);
  open.closed = false;
  base.contours.push_back(open);
  Contour lone;
  lone.closed = true;
  lone.nodes = {{5, 5}, {6, 6, NodeKind::Off}};
  base.contours.push_back(lone);
  Glyph g0 = new_glyph("g0");
  g0.layers["m01"] = base;
  f.glyphs.push_back(g0);
  // g1 … g17 each hold the previous one, moved by 1.
  for (int i = 1; i <= 17; ++i) {
    Glyph g = new_glyph("g" + std::to_string(i));
    g.layers["m01"].components.push_back(new_component_at("g" + std::to_string(i - 1), 1, 0));
    f.glyphs.push_back(g);
  }
  reindex_glyphs(f);
  const Path p0 = cff_glyph_path(f, *f.glyphs[0], "m01");
  EXPECT_EQ(std::count_if(p0.elements.begin(), p0.elements.end(), [](auto& e) { return e.verb == PathVerb::Move; }), 1);
  EXPECT_FALSE(cff_glyph_path(f, *f.glyphs[16], "m01").empty());  // 16 levels
  EXPECT_TRUE(cff_glyph_path(f, *f.glyphs[17], "m01").empty());   // 17: cut
}

TEST(CffGlyphPath, FanOutIsRefusedNamingTheGlyph) {
  // Ten components per level: fan4 already draws 11,110 outlines. (A fan5
  // would count 400,000 points, which the compiled TrueType font refuses first.)
  Font f = test::small_font();
  for (int level = 1; level <= 4; ++level) {
    Glyph g = new_glyph("fan" + std::to_string(level));
    const std::string base = level == 1 ? "A" : "fan" + std::to_string(level - 1);
    for (int k = 0; k < 10; ++k) g.layers["m01"].components.push_back(new_component_at(base, k, 0));
    f.glyphs.push_back(g);
  }
  reindex_glyphs(f);
  auto otf = compile_otf(f);
  ASSERT_FALSE(otf);
  EXPECT_NE(otf.error().message.find("glyphe fan4 : "), std::string::npos) << otf.error().message;
}

TEST(Otf, TableSet) {
  auto otf = compile_otf(test::small_font());
  ASSERT_TRUE(otf) << otf.error().message;
  auto font = read_sfnt_tables(otf->bytes, Lang::Fr);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->sfnt_version, 0x4F54544Fu);
  auto table = [&](const char(&tag)[5]) -> const SfntTable* {
    for (const auto& t : font->tables)
      if (t.tag == make_tag(tag)) return &t;
    return nullptr;
  };
  for (const char* gone : {"glyf", "loca", "gasp", "prep", "fpgm", "cvt ", "hdmx", "LTSH", "VDMX"}) {
    std::array<std::uint8_t, 4> tag;
    std::copy(gone, gone + 4, tag.begin());
    EXPECT_TRUE(std::none_of(font->tables.begin(), font->tables.end(), [&](auto& t) { return t.tag == tag; })) << gone;
  }
  ASSERT_TRUE(table("CFF ") && table("post") && table("maxp") && table("head"));
  EXPECT_EQ(table("post")->data.size(), 32u);
  EXPECT_EQ(load_u32(table("post")->data.data()), 0x00030000u);
  EXPECT_EQ(table("maxp")->data.size(), 6u);
  EXPECT_EQ(load_u32(table("maxp")->data.data()), 0x00005000u);
  EXPECT_EQ(load_u16(table("head")->data.data() + 50), 0);
}

TEST(Otf, NamesFallBackToFamilyAndMaster) {
  const std::vector<std::uint8_t> no_name = write_sfnt(kSfntVersionTrueType, {});
  EXPECT_FALSE(name_table_string(no_name, 6));
  EXPECT_EQ(cff_font_names(no_name, "Sans titre", "Regular"),
            (std::pair<std::string, std::string>{"Sanstitre-Regular", "Sans titre Regular"}));
  // With the records the compiled font's own names win.
  auto ttf = compile_ttf(test::small_font());
  ASSERT_TRUE(ttf);
  EXPECT_EQ(name_table_string(ttf->bytes, 1), "Sans titre");
  const auto names = cff_font_names(ttf->bytes, "Autre", "Gras");
  EXPECT_EQ(names.first, name_table_string(ttf->bytes, 6));
  EXPECT_EQ(names.second, name_table_string(ttf->bytes, 4));
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// The entries of the CFF INDEX at `at`; `at` moves past it.
std::vector<ByteView> cff_index(ByteView cff, std::size_t& at) {
  std::vector<ByteView> out;
  const std::uint16_t count = load_u16(cff.data() + at);
  if (count == 0) {
    at += 2;
    return out;
  }
  const std::uint8_t size = cff[at + 2];
  auto offset = [&](std::size_t i) {
    std::size_t v = 0;
    for (std::size_t k = 0; k < size; ++k) v = v << 8 | cff[at + 3 + i * size + k];
    return v;
  };
  const std::size_t data = at + 3 + (std::size_t{count} + 1) * size - 1;
  for (std::size_t i = 0; i < count; ++i) out.push_back(cff.subspan(data + offset(i), offset(i + 1) - offset(i)));
  at = data + offset(count);
  return out;
}

// The operands of each operator of a DICT (integers only).
std::map<int, std::vector<std::int64_t>> cff_dict(ByteView dict) {
  std::map<int, std::vector<std::int64_t>> out;
  std::vector<std::int64_t> operands;
  for (std::size_t i = 0; i < dict.size();) {
    const std::uint8_t b = dict[i];
    if (b == 28) operands.push_back(std::int16_t(load_u16(dict.data() + i + 1))), i += 3;
    else if (b == 29) operands.push_back(std::int32_t(load_u32(dict.data() + i + 1))), i += 5;
    else if (b == 30) {
      while (i < dict.size() && (dict[i] & 0x0F) != 0x0F && (dict[i] >> 4) != 0x0F) ++i;
      ++i;
      operands.push_back(0);
    } else if (b >= 32 && b <= 246) operands.push_back(b - 139), ++i;
    else if (b >= 247 && b <= 250) operands.push_back((b - 247) * 256 + dict[i + 1] + 108), i += 2;
    else if (b >= 251 && b <= 254) operands.push_back(-(b - 251) * 256 - dict[i + 1] - 108), i += 2;
    else {
      const int op = b == 12 ? 1200 + dict[i + 1] : b;
      i += b == 12 ? 2 : 1;
      out[op] = operands;
      operands.clear();
    }
  }
  return out;
}

// A glyph of 6 000 small squares writes some 75 kB of charstring: it goes out
// cut into local subroutines, each piece and the glyph itself within the
// format's 65 535 bytes, and it draws every square.
TEST(CffCharstrings, GlyphPastTheLimitIsCutIntoSubroutines) {
  Font f = test::small_font();
  Glyph dots = new_glyph("dots", 0x2237);
  Layer layer;
  layer.width = 1000;
  for (int i = 0; i < 6000; ++i) {
    const double x = (i % 100) * 10, y = (i / 100) * 10;
    layer.contours.push_back(test::rect_contour(x, y, x + 4, y + 4));
  }
  dots.layers[f.masters.front().id] = layer;
  f.glyphs.push_back(std::move(dots));
  reindex_glyphs(f);
  auto otf = compile_otf(f);
  ASSERT_TRUE(otf) << otf.error().message;
  const ByteView cff = *find_sfnt_table(otf->bytes, make_tag("CFF "));
  std::size_t at = cff[2];
  cff_index(cff, at);  // names
  const auto top = cff_dict(cff_index(cff, at).front());
  const std::size_t charstrings_at = std::size_t(top.at(17).front());
  std::size_t cursor = charstrings_at;
  const auto charstrings = cff_index(cff, cursor);
  for (ByteView cs : charstrings) EXPECT_LE(cs.size(), 65535u);
  const std::size_t private_size = std::size_t(top.at(18)[0]), private_at = std::size_t(top.at(18)[1]);
  const auto priv = cff_dict(cff.subspan(private_at, private_size));
  ASSERT_TRUE(priv.count(19));
  std::size_t subrs_at = private_at + std::size_t(priv.at(19).front());
  const auto subrs = cff_index(cff, subrs_at);
  EXPECT_GE(subrs.size(), 2u);
  for (ByteView s : subrs) EXPECT_LE(s.size(), 65535u);
  const auto order = otf->names.glyph_order;
  const auto id = std::uint32_t(std::find(order.begin(), order.end(), "dots") - order.begin());
  EXPECT_NEAR(std::abs(path_area(compiled_glyph_path(otf->bytes, id, {}))), 6000 * 16.0, 1e-6);
}

}  // namespace
}  // namespace quillora
