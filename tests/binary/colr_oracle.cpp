// COLR and CPAL tables of our own writing, added to a real font: fontTools
// reads the same layers and palettes, ots-sanitize accepts the font, and
// FreeType lists the same colour layers.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H

#include "core/binary/colr.h"
#include "core/binary/colr_paint.h"
#include "core/binary/compiled_glyph.h"
#include "core/binary/cpal.h"
#include "core/binary/sfnt.h"
#include "binary_fixtures.h"
#include "font_corpus.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const std::vector<ColrBaseGlyph> kRecords = {{38, {{37, kTextColorEntry}, {39, 1}}}, {36, {{40, 0}}}};
const std::vector<CpalPalette> kPalettes = {{{0x4A, 0xDE, 0x80, 255}, {10, 20, 30, 128}}, {{200, 100, 50, 255}}};

Bytes colour_font(const Bytes& original) {
  auto font = read_sfnt_tables(original, Lang::Fr);
  font->tables.push_back(table("COLR", *write_colr_table(kRecords, Lang::Fr)));
  font->tables.push_back(table("CPAL", *write_cpal_table(kPalettes, Lang::Fr)));
  return write_sfnt(font->sfnt_version, font->tables);
}

using Affine6 = std::array<double, 6>;
const Affine6 kIdentity = {1, 0, 0, 1, 0, 0};

constexpr const char* kPrintColourScript = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
colr = font['COLR']
for base in sorted(colr.ColorLayers, key=font.getGlyphID):
    print(font.getGlyphID(base), ' '.join('%d:%d' % (font.getGlyphID(l.name), l.colorID) for l in colr.ColorLayers[base]))
for palette in font['CPAL'].palettes:
    print(' '.join('%02x%02x%02x%02x' % (c.red, c.green, c.blue, c.alpha) for c in palette))
)PY";

// Arguments: source font, destination. Adds a COLR version 1 table with
// layers, gradients, transforms, a composite, a cycle between G and H and a
// paint graph from k that fans out 8 ways over five levels, and a CPAL table
// of red, green and blue. fontTools takes angles in degrees.
constexpr const char* kBuildColrV1Script = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.colorLib.builder import buildCOLR, buildCPAL
src, dst = sys.argv[1], sys.argv[2]
font = TTFont(src)
def solid(i, a=1.0): return {"Format": 2, "PaletteIndex": i, "Alpha": a}
def glyph(name, paint): return {"Format": 10, "Glyph": name, "Paint": paint}
def colr_glyph(name): return {"Format": 11, "Glyph": name}
def layers(items): return {"Format": 1, "Layers": items}
paints = {
  "A": layers([
      glyph("B", solid(1, 0.5)),
      {"Format": 14, "dx": 100, "dy": -50, "Paint": glyph("C", solid(0xFFFF))},
      glyph("D", {"Format": 4, "ColorLine": {"Extend": 0, "ColorStop": [
          {"StopOffset": 0.0, "PaletteIndex": 2, "Alpha": 1.0}, {"StopOffset": 1.0, "PaletteIndex": 0, "Alpha": 1.0}]},
          "x0": 0, "y0": 0, "x1": 100, "y1": 0, "x2": 0, "y2": 100}),
      colr_glyph("E"),
  ]),
  "E": {"Format": 16, "scaleX": 1.5, "scaleY": 0.5, "Paint": glyph("F", solid(0))},
  "G": colr_glyph("H"),
  "H": colr_glyph("G"),
  "I": {"Format": 12, "Transform": {"xx": 1.0, "yx": 0.0, "xy": 0.5, "yy": 1.0, "dx": 10, "dy": 20},
        "Paint": {"Format": 24, "angle": 90, "Paint": glyph("J", solid(5))}},
  "K": {"Format": 32, "CompositeMode": 3, "SourcePaint": glyph("L", solid(0)), "BackdropPaint": glyph("M", solid(1))},
}
fan = ["k", "l", "m", "n", "o", "p"]
for i, name in enumerate(fan):
    paints[name] = layers([colr_glyph(fan[i + 1])] * 8) if i + 1 < len(fan) else glyph("B", solid(0))
font["COLR"] = buildCOLR(paints)
font["CPAL"] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 1.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0)]])
font.save(dst)
)PY";

// DejaVu Sans with the paint graphs of kBuildColrV1Script; empty, with a
// failure reported, when the script fails.
Bytes colr_v1_font() {
  TempDir tmp;
  const fs::path file = tmp.path() / "v1.ttf";
  auto r = run_fonttools(kBuildColrV1Script, {kDejaVu.string(), file.string()});
  EXPECT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");
  return r && r->succeeded() ? read_bytes(file) : Bytes{};
}

void expect_fill(const ColorFill& f, uint16_t glyph, const Affine6& m, uint16_t entry, double alpha) {
  EXPECT_EQ(f.glyph_id, glyph);
  const Affine& t = f.transform;
  const double terms[6] = {t.xx, t.xy, t.yx, t.yy, t.dx, t.dy};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(terms[i], m[i], 1e-9) << "glyph " << glyph << " term " << i;
  EXPECT_EQ(f.palette_index, entry) << "glyph " << glyph;
  EXPECT_DOUBLE_EQ(f.alpha, alpha) << "glyph " << glyph;
}

}  // namespace

namespace {

// DejaVu Sans with the tables of a colour glyph "A" (36) of "Aring" (135) in
// the text colour and "C" (38) in entry 1, and "B" (37) of "D" (39) in entry
// 0, in two palettes of different lengths.
Bytes dejavu_with_colour_tables() {
  auto font = read_sfnt_tables(read_bytes(kDejaVu), Lang::Fr);
  if (!font) return {};
  const std::vector<ColrBaseGlyph> records = {{36, {{135, kTextColorEntry}, {38, 1}}}, {37, {{39, 0}}}};
  const std::vector<CpalPalette> palettes = {{{0x4A, 0xDE, 0x80, 255}, {255, 0, 0, 128}}, {{0, 0, 255, 255}}};
  font->tables.push_back(table("COLR", *write_colr_table(records, Lang::Fr)));
  font->tables.push_back(table("CPAL", *write_cpal_table(palettes, Lang::Fr)));
  return write_sfnt(font->sfnt_version, font->tables);
}

}  // namespace

TEST(ColrOracle, FontToolsReadsOurColourTables) {
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools";
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  TempDir tmp;
  const fs::path file = tmp.path() / "colour.ttf";
  ASSERT_TRUE(write_bytes(file, colour_font(read_bytes(kDejaVu))));
  auto r = run_fonttools(kPrintColourScript, {file.string()});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");
  EXPECT_EQ(r->out, "36 40:0\n38 37:65535 39:1\n4ade80ff 0a141e80\nc86432ff c86432ff\n");

  // The tables of a font's colour glyphs, as ttx shows them.
  const fs::path built = tmp.path() / "built.ttf";
  ASSERT_TRUE(write_bytes(built, dejavu_with_colour_tables()));
  const fs::path dump = tmp.path() / "built.ttx";
  auto dumped = run_tool(*fonttools_python(), {"-m", "fontTools.ttx", "-q", "-t", "COLR", "-t", "CPAL", "-o",
                                               dump.string(), built.string()});
  ASSERT_TRUE(dumped && dumped->succeeded()) << (dumped ? dumped->err : "python did not start");
  std::string text = *read_file(dump);
  text = text.substr(text.find("<COLR>"));
  EXPECT_EQ(text, R"(<COLR>
    <version value="0"/>
    <ColorGlyph name="A">
      <layer colorID="65535" name="Aring"/>
      <layer colorID="1" name="C"/>
    </ColorGlyph>
    <ColorGlyph name="B">
      <layer colorID="0" name="D"/>
    </ColorGlyph>
  </COLR>

  <CPAL>
    <version value="0"/>
    <numPaletteEntries value="2"/>
    <palette index="0">
      <color index="0" value="#4ADE80FF"/>
      <color index="1" value="#FF000080"/>
    </palette>
    <palette index="1">
      <color index="0" value="#0000FFFF"/>
      <color index="1" value="#0000FFFF"/>
    </palette>
  </CPAL>

</ttFont>
)");
}

TEST(ColrOracle, OtsAcceptsOurColourTables) {
  if (!find_program("ots-sanitize")) GTEST_SKIP() << "ots-sanitize is not installed";
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  TempDir tmp;
  // Tables from the writers, and tables built from a font's colour glyphs.
  for (const Bytes& font : {colour_font(read_bytes(kDejaVu)), dejavu_with_colour_tables()}) {
    const fs::path file = tmp.path() / "colour.ttf";
    ASSERT_TRUE(write_bytes(file, font));
    auto r = run_tool("ots-sanitize", {file.string()});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded()) << r->out << r->err;
  }
}

TEST(ColrOracle, FreeTypeListsTheSameLayers) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Bytes font = colour_font(read_bytes(kDejaVu));
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face), 0);
  for (const auto& record : kRecords) {
    std::vector<ColrLayer> layers;
    FT_LayerIterator it{};
    FT_UInt glyph, colour;
    while (FT_Get_Color_Glyph_Layer(face, record.glyph_id, &glyph, &colour, &it)) {
      layers.push_back({static_cast<uint16_t>(glyph), static_cast<uint16_t>(colour)});
    }
    EXPECT_EQ(layers, record.layers) << "glyph " << record.glyph_id;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST(ColrOracle, WalksPaintGraphsThatFontToolsBuilds) {
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools";
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Bytes font = colr_v1_font();
  ASSERT_FALSE(font.empty());

  // A: layers of a half-transparent fill, a translated fill in the text
  // colour, a gradient taking its first stop, and colour glyph E scaled.
  auto a = walk_color_glyph(font, 36);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->size(), 4u);
  expect_fill((*a)[0], 37, kIdentity, 1, 0.5);
  expect_fill((*a)[1], 38, {1, 0, 0, 1, 100, -50}, kTextColorEntry, 1);
  expect_fill((*a)[2], 39, kIdentity, 2, 1);
  expect_fill((*a)[3], 41, {1.5, 0, 0, 0.5, 0, 0}, 0, 1);

  // I: a transform, then a quarter turn. K: the backdrop before the source.
  auto i = walk_color_glyph(font, 44);
  ASSERT_TRUE(i && i->size() == 1);
  expect_fill((*i)[0], 45, {0.5, 1, -1, 0, 10, 20}, 5, 1);
  auto k = walk_color_glyph(font, 46);
  ASSERT_TRUE(k && k->size() == 2);
  expect_fill((*k)[0], 48, kIdentity, 1, 1);
  expect_fill((*k)[1], 47, kIdentity, 0, 1);

  // Refused walks: a cycle, a fan-out past the paint budget, nesting past the depth limit.
  EXPECT_FALSE(walk_color_glyph(font, 42));
  EXPECT_FALSE(walk_color_glyph(font, 43));
  EXPECT_FALSE(walk_color_glyph(font, 78));
  auto wide = walk_color_glyph(font, 78, {.max_depth = 64, .max_paints = 200000});
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->size(), 8u * 8 * 8 * 8 * 8);
  EXPECT_FALSE(walk_color_glyph(font, 36, {.max_depth = 3, .max_paints = 10000}));
  EXPECT_FALSE(walk_color_glyph(font, 90));  // not a colour glyph

  // Colours from palette 0: alpha scaled, the text colour as none, black past the end.
  const CpalPalette palette = read_cpal_paint_palette(*find_sfnt_table(font, make_tag("CPAL")));
  ASSERT_EQ(palette.size(), 3u);
  EXPECT_EQ(*fill_color((*a)[0], palette), (CpalColor{0, 255, 0, 128}));
  EXPECT_FALSE(fill_color((*a)[1], palette));
  EXPECT_EQ(*fill_color((*i)[0], palette), (CpalColor{0, 0, 0, 255}));
}

TEST(ColrOracle, PaintsOutlinesThroughTheirTransforms) {
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools";
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Bytes font = colr_v1_font();
  ASSERT_FALSE(font.empty());

  // I: glyph J after a shear and translation and a quarter turn, (x, y) to
  // (0.5·x − y + 10, x + 20), in an entry past the palette: opaque black.
  auto i = color_glyph_outlines(font, 44, {});
  ASSERT_TRUE(i && i->size() == 1);
  const Path j = compiled_glyph_path(font, 45, {});
  ASSERT_FALSE(j.empty());
  ASSERT_EQ((*i)[0].outline.elements.size(), j.elements.size());
  for (size_t e = 0; e < j.elements.size(); ++e) {
    for (int k = 0; k < verb_point_count(j.elements[e].verb); ++k) {
      const Point p = j.elements[e].pt(k), q = (*i)[0].outline.elements[e].pt(k);
      EXPECT_NEAR(q.x, 0.5 * p.x - p.y + 10, 1e-9);
      EXPECT_NEAR(q.y, p.x + 20, 1e-9);
    }
  }
  EXPECT_EQ((*i)[0].color, (CpalColor{0, 0, 0, 255}));

  // A: its four fills in painting order with their colours from palette 0.
  auto a = color_glyph_outlines(font, 36, {});
  ASSERT_TRUE(a && a->size() == 4);
  EXPECT_EQ((*a)[0].outline, compiled_glyph_path(font, 37, {}));
  EXPECT_EQ((*a)[0].color, (CpalColor{0, 255, 0, 128}));
  EXPECT_EQ((*a)[1].outline, transformed_path(compiled_glyph_path(font, 38, {}), translation(100, -50)));
  EXPECT_FALSE((*a)[1].color);
  EXPECT_EQ((*a)[2].color, (CpalColor{0, 0, 255, 255}));
  EXPECT_EQ((*a)[3].outline, transformed_path(compiled_glyph_path(font, 41, {}), Affine{1.5, 0, 0, 0.5, 0, 0}));
  EXPECT_EQ((*a)[3].color, (CpalColor{255, 0, 0, 255}));

  EXPECT_FALSE(color_glyph_outlines(font, 42, {}));  // a cycle: refused
}

TEST(ColrOracle, WalksVersionZeroLayers) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  auto fills = walk_color_glyph(colour_font(read_bytes(kDejaVu)), 38);
  ASSERT_TRUE(fills && fills->size() == 2);
  expect_fill((*fills)[0], 37, kIdentity, kTextColorEntry, 1);
  expect_fill((*fills)[1], 39, kIdentity, 1, 1);
}


TEST(ColrOracle, FreeTypeListsTheBuiltLayers) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Bytes font = dejavu_with_colour_tables();
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face), 0);
  // FreeType's own names for the glyph ids of each layer.
  auto layers_of = [&](const char* name) {
    std::vector<std::pair<std::string, FT_UInt>> out;
    FT_LayerIterator it{};
    FT_UInt glyph, colour;
    char buffer[64];
    while (FT_Get_Color_Glyph_Layer(face, FT_Get_Name_Index(face, name), &glyph, &colour, &it)) {
      FT_Get_Glyph_Name(face, glyph, buffer, sizeof buffer);
      out.emplace_back(buffer, colour);
    }
    return out;
  };
  using Layers = std::vector<std::pair<std::string, FT_UInt>>;
  EXPECT_EQ(layers_of("A"), (Layers{{"Aring", 0xFFFF}, {"C", 1}}));
  EXPECT_EQ(layers_of("B"), (Layers{{"D", 0}}));
  EXPECT_EQ(layers_of("C"), Layers{});
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
