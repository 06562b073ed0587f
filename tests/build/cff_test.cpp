/*
 * Compiles small fonts to OTF and reads the result back at byte level, with a minimal reader of
 * the CFF INDEX and DICT structures written here. The reader follows the table from its header to
 * the names, the Top DICT, the charstrings and the Private DICT with its subroutines. Outlines are
 * also read back through compiled_glyph_path, so that what a glyph draws is checked beside how it
 * is stored. The cases cover the table set, component fan-out, oversized charstrings, undrawn
 * contours and the rounding of cubic handles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/binary/compiled_glyph.h"
#include "core/binary/name_table.h"
#include "core/binary/sfnt.h"
#include "core/fontbuild/otf_build.h"
#include "core/formats/ufo/ufo_sources.h"
#include "build_fixtures.h"

namespace quillora {
namespace {

TEST(CffGlyphPath, FanOutIsRefusedNamingTheGlyph) {
  // Ten components per level: fan4 already draws 11,110 outlines. (A fan5
  // would count 400,000 points, which the compiled TrueType font refuses first.)
  Font f = test::small_font();
  // Each level multiplies by ten: fan1 draws A 10 times, fan2 100, fan3 1,000 and fan4 10,000
  // times. The error must name fan4, the first one past the limit.
  for (int level = 1; level <= 4; ++level) {
    Glyph g = new_glyph("fan" + std::to_string(level));
    const std::string base = level == 1 ? "A" : "fan" + std::to_string(level - 1);
    for (int k = 0; k < 10; ++k) g.layers["m01"].components.push_back(new_component_at(base, k, 0));
    f.glyphs.push_back(g);
  }
  // Glyphs were appended directly to the list, so the name index has to be rebuilt before a build
  // looks them up.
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
  // The four bytes spell "OTTO", the version tag of an OpenType font with CFF outlines.
  EXPECT_EQ(font->sfnt_version, 0x4F54544Fu);
  // Returns a pointer into the parsed font, or null for a missing table; the ASSERT further down
  // rules out null before the data is read.
  auto table = [&](const char(&tag)[5]) -> const SfntTable* {
    for (const auto& t : font->tables)
      if (t.tag == make_tag(tag)) return &t;
    return nullptr;
  };
  // These tables serve TrueType outlines, their instructions or their device metrics, and have no
  // place beside a CFF table.
  for (const char* gone : {"glyf", "loca", "gasp", "prep", "fpgm", "cvt ", "hdmx", "LTSH", "VDMX"}) {
    std::array<std::uint8_t, 4> tag;
    std::copy(gone, gone + 4, tag.begin());
    EXPECT_TRUE(std::none_of(font->tables.begin(), font->tables.end(), [&](auto& t) { return t.tag == tag; })) << gone;
  }
  ASSERT_TRUE(table("CFF ") && table("post") && table("maxp") && table("head"));
  // Version 3 of post is the 32-byte header with no glyph names, as the CFF charset holds them.
  // Version 0.5 of maxp is just the version and the glyph count, 6 bytes.
  EXPECT_EQ(table("post")->data.size(), 32u);
  EXPECT_EQ(load_u32(table("post")->data.data()), 0x00030000u);
  EXPECT_EQ(table("maxp")->data.size(), 6u);
  EXPECT_EQ(load_u32(table("maxp")->data.data()), 0x00005000u);
  // Offset 50 of head is the format of the loca offsets, which is 0 in a font without loca.
  EXPECT_EQ(load_u16(table("head")->data.data() + 50), 0);
}

// The entries of the CFF INDEX at `at`; `at` moves past it.
std::vector<ByteView> cff_index(ByteView cff, std::size_t& at) {
  std::vector<ByteView> out;
  const std::uint16_t count = load_u16(cff.data() + at);
  // An empty INDEX is its two-byte count alone, with no offset size or offsets after it.
  if (count == 0) {
    at += 2;
    return out;
  }
  const std::uint8_t size = cff[at + 2];
  // Offsets are big-endian numbers of 1 to 4 bytes, and there is one more of them than there are
  // entries, so that the last entry has an end too.
  auto offset = [&](std::size_t i) {
    std::size_t v = 0;
    for (std::size_t k = 0; k < size; ++k) v = v << 8 | cff[at + 3 + i * size + k];
    return v;
  };
  // Offsets count from 1, relative to the byte before the data, hence the final - 1. With one
  // entry and one-byte offsets, data is at + 4 and the first entry, at offset 1, begins at at + 5.
  const std::size_t data = at + 3 + (std::size_t{count} + 1) * size - 1;
  // The entries are views into the table, so the font's bytes must outlive them.
  for (std::size_t i = 0; i < count; ++i) out.push_back(cff.subspan(data + offset(i), offset(i + 1) - offset(i)));
  at = data + offset(count);
  return out;
}

// The operands of each operator of a DICT (integers only).
std::map<int, std::vector<std::int64_t>> cff_dict(ByteView dict) {
  std::map<int, std::vector<std::int64_t>> out;
  std::vector<std::int64_t> operands;
  // Operands come before their operator, so numbers pile up until an operator byte takes them.
  // Small integers fit one byte, 139 meaning 0; two-byte forms start at 108 and -108, written 247
  // 0 and 251 0.
  for (std::size_t i = 0; i < dict.size();) {
    const std::uint8_t b = dict[i];
    if (b == 28) operands.push_back(std::int16_t(load_u16(dict.data() + i + 1))), i += 3;
    else if (b == 29) operands.push_back(std::int32_t(load_u32(dict.data() + i + 1))), i += 5;
    else if (b == 30) {
      while (i < dict.size() && (dict[i] & 0x0F) != 0x0F && (dict[i] >> 4) != 0x0F) ++i;
      // The loop stops on the byte holding the end nibble F, and this steps past it.
      ++i;
      // A real number is recorded as 0, which keeps the positions of the operands around it.
      operands.push_back(0);
    } else if (b >= 32 && b <= 246) operands.push_back(b - 139), ++i;
    else if (b >= 247 && b <= 250) operands.push_back((b - 247) * 256 + dict[i + 1] + 108), i += 2;
    else if (b >= 251 && b <= 254) operands.push_back(-(b - 251) * 256 - dict[i + 1] - 108), i += 2;
    else {
      // Byte 12 introduces a two-byte operator, stored under 1200 plus its second byte: 12 7
      // becomes 1207.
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
    // A grid of 100 columns and 60 rows, 10 units apart. The squares are 4 wide and never touch,
    // so their areas simply add up.
    const double x = (i % 100) * 10, y = (i / 100) * 10;
    layer.contours.push_back(test::rect_contour(x, y, x + 4, y + 4));
  }
  dots.layers[f.masters.front().id] = layer;
  f.glyphs.push_back(std::move(dots));
  reindex_glyphs(f);
  auto otf = compile_otf(f);
  ASSERT_TRUE(otf) << otf.error().message;
  const ByteView cff = *find_sfnt_table(otf->bytes, make_tag("CFF "));
  // The third byte of the table is the header's size, which is where the Name INDEX starts.
  // Reading that INDEX moves the position on to the Top DICT INDEX.
  std::size_t at = cff[2];
  cff_index(cff, at);  // names
  const auto top = cff_dict(cff_index(cff, at).front());
  // Operator 17 gives the offset of the charstrings from the start of the table.
  const std::size_t charstrings_at = std::size_t(top.at(17).front());
  std::size_t cursor = charstrings_at;
  const auto charstrings = cff_index(cff, cursor);
  for (ByteView cs : charstrings) EXPECT_LE(cs.size(), 65535u);
  // Operator 18 has two operands, the size of the Private DICT and then its offset.
  const std::size_t private_size = std::size_t(top.at(18)[0]), private_at = std::size_t(top.at(18)[1]);
  const auto priv = cff_dict(cff.subspan(private_at, private_size));
  ASSERT_TRUE(priv.count(19));
  // Operator 19 places the local subroutines relative to the start of the Private DICT, not of the
  // table, so private_at is added.
  std::size_t subrs_at = private_at + std::size_t(priv.at(19).front());
  const auto subrs = cff_index(cff, subrs_at);
  EXPECT_GE(subrs.size(), 2u);
  for (ByteView s : subrs) EXPECT_LE(s.size(), 65535u);
  const auto order = otf->names.glyph_order;
  const auto id = std::uint32_t(std::find(order.begin(), order.end(), "dots") - order.begin());
  // 6000 squares of 4 by 4 make 96,000. A piece lost or run twice at a cut would change the sum.
  EXPECT_NEAR(std::abs(path_area(compiled_glyph_path(otf->bytes, id, {}))), 6000 * 16.0, 1e-6);
}

// The CFF table names the font as its name table does: the PostScript name
// in the Name INDEX; open contours and a lone point with its handle draw nothing.
TEST(Otf, NamesAndDrawnContours) {
  Font f = test::small_font();
  Glyph marks = new_glyph("marks", 0x2238);
  Layer layer = test::rect_layer(500, 0, 0, 100, 100);
  Contour open = test::rect_contour(0, 0, 10, 10);
  open.closed = false;
  layer.contours.push_back(open);
  Contour lone;
  lone.closed = true;
  // One on-curve point with a single off-curve handle: the contour is closed but has no second
  // point to draw to.
  lone.nodes = {{5, 5}, {6, 6, NodeKind::Off}};
  layer.contours.push_back(lone);
  marks.layers[f.masters.front().id] = layer;
  f.glyphs.push_back(std::move(marks));
  reindex_glyphs(f);
  auto otf = compile_otf(f);
  ASSERT_TRUE(otf) << otf.error().message;
  const ByteView cff = *find_sfnt_table(otf->bytes, make_tag("CFF "));
  std::size_t at = cff[2];
  const auto names = cff_index(cff, at);
  ASSERT_EQ(names.size(), 1u);
  // Name id 6 is the PostScript name.
  EXPECT_EQ(std::string(names[0].begin(), names[0].end()), name_table_string(otf->bytes, 6));
  const auto order = otf->names.glyph_order;
  const auto id = std::uint32_t(std::find(order.begin(), order.end(), "marks") - order.begin());
  const Path drawn = compiled_glyph_path(otf->bytes, id, {});
  // One Move means one contour, the 100-unit square; the open contour and the lone point would
  // each have added another.
  EXPECT_EQ(std::count_if(drawn.elements.begin(), drawn.elements.end(), [](auto& e) { return e.verb == PathVerb::Move; }), 1);
}

// A cubic that is a quadratic raised (its handles a third of the way to one
// control point) is written quadratic for a TrueType build, but keeps its own
// handles for CFF: rounded through the quadratic's control, 106.5 would land
// on 106, where the drawing and fontmake put 107.
TEST(Otf, CubicsKeepTheirHandlesWhereATrueTypeBuildWritesQuadratics) {
  Font f = test::small_font();
  Glyph arch = new_glyph("arch", 0x2229);
  Layer layer;
  layer.width = 600;
  Contour c;
  c.closed = true;
  // Both handles lead to the same quadratic control: 72 + 1.5 × 17.333 and 123.5 - 1.5 × 17 are
  // both 98, so the curve can be written either way.
  c.nodes = {{72, 0, NodeKind::Line}, {89.333, 0, NodeKind::Off}, {106.5, 0, NodeKind::Off}, {123.5, 0, NodeKind::Curve},
             {123.5, 100, NodeKind::Line}, {72, 100, NodeKind::Line}};
  layer.contours.push_back(c);
  arch.layers[f.masters.front().id] = layer;
  f.glyphs.push_back(std::move(arch));
  reindex_glyphs(f);
  // Writes one letter per point of the glyph in the intermediate sources, q for quadratic and c
  // for cubic, so the effect of the last argument shows before any font is compiled.
  auto point_types = [&f](bool cubic) {
    auto sources = build_ufo_sources(f, true, Lang::Fr, nullptr, cubic);
    EXPECT_TRUE(sources) << sources.error();
    std::string types;
    for (const auto& p : sources->fonts.front().layers[0].glyphs.at("arch").contours.at(0).points)
      types += p.type == ufo::PointType::QCurve ? 'q' : p.type == ufo::PointType::Curve ? 'c' : '.';
    return types;
  };
  EXPECT_NE(point_types(false).find('q'), std::string::npos);
  EXPECT_EQ(point_types(true).find('q'), std::string::npos);
  auto otf = compile_otf(f);
  ASSERT_TRUE(otf) << otf.error().message;
  const auto order = otf->names.glyph_order;
  const auto id = std::uint32_t(std::find(order.begin(), order.end(), "arch") - order.begin());
  const Path drawn = compiled_glyph_path(otf->bytes, id, {});
  const auto curve = std::find_if(drawn.elements.begin(), drawn.elements.end(), [](auto& e) { return e.verb == PathVerb::Cubic; });
  ASSERT_NE(curve, drawn.elements.end());
  // The second handle, at 106.5 in the drawing, is rounded up to 107 by itself.
  EXPECT_EQ(curve->p2.x, 107);
}

}  // namespace
}  // namespace quillora
