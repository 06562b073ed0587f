// COLR and CPAL tables of our own writing, added to a real font: fontTools
// reads the same layers and palettes, ots-sanitize accepts the font, and
// FreeType lists the same colour layers.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H

#include "binary/colr.h"
#include "binary/cpal.h"
#include "binary/sfnt.h"
#include "binary_fixtures.h"
#include "font_corpus.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const std::vector<ColrBaseGlyph> kRecords = {{38, {{37, kTextColorEntry}, {39, 1}}}, {36, {{40, 0}}}};
const std::vector<CpalPalette> kPalettes = {{{0x4A, 0xDE, 0x80, 255}, {10, 20, 30, 128}}, {{200, 100, 50, 255}}};

Bytes colour_font(const Bytes& original) {
  auto font = read_sfnt_tables(original);
  font->tables.push_back(table("COLR", *write_colr_table(kRecords)));
  font->tables.push_back(table("CPAL", *write_cpal_table(kPalettes)));
  return write_sfnt(font->sfnt_version, font->tables);
}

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
}

TEST(ColrOracle, OtsAcceptsOurColourTables) {
  if (!find_program("ots-sanitize")) GTEST_SKIP() << "ots-sanitize is not installed";
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  TempDir tmp;
  const fs::path file = tmp.path() / "colour.ttf";
  ASSERT_TRUE(write_bytes(file, colour_font(read_bytes(kDejaVu))));
  auto r = run_tool("ots-sanitize", {file.string()});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded()) << r->out << r->err;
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
