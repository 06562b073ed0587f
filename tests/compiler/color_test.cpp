// The colour tables written from a source's lib: layers matched to the glyph
// order by name, those the font lacks left out and named, palettes from
// colours of 0 to 1, and the 16-bit limits refused.
#include "compiler/tables/color.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::compiler {
namespace {

ufo::PlistValue layer(const std::string& glyph, int64_t entry) {
  return ufo::PlistArray{ufo::PlistValue(glyph), ufo::PlistValue(entry)};
}

ufo::PlistDict color_lib(std::vector<std::pair<std::string, ufo::PlistArray>> glyphs, ufo::PlistArray palettes) {
  ufo::PlistDict layers;
  for (auto& [name, stack] : glyphs) layers.set(name, std::move(stack));
  ufo::PlistDict lib;
  lib.set(std::string(kColorPalettesKey), std::move(palettes));
  lib.set(std::string(kColorLayersKey), std::move(layers));
  return lib;
}

const std::vector<std::string> kOrder = {".notdef", "A", "B", "C", "D"};

TEST(ColorTables, LayersMatchedToTheGlyphOrderAndTheMissingNamed) {
  const ufo::PlistDict lib = color_lib(
      {{"A", {layer("B", kTextColorEntry), layer("nosuch", 0), layer("C", 1)}},
       {"D", {layer("gone", 0)}},            // every layer left out: no record
       {"lost", {layer("B", 0), layer("C", 0)}}},  // not in the font
      // One palette of two colours, spelled out: a braced list of one array
      // reads as that array's copy with some compilers.
      ufo::PlistArray{ufo::PlistValue(ufo::PlistArray{ufo::PlistArray{1.0, 0.0, 0.0, 1.0}, ufo::PlistArray{0.0, 0.0, 1.0, 0.5}})});
  auto tables = color_tables(lib, kOrder, Lang::Fr);
  ASSERT_TRUE(tables) << tables.error();
  EXPECT_EQ(tables->missing_glyphs, (std::vector<std::string>{"gone", "lost", "nosuch"}));
  EXPECT_EQ(tables->colr, *write_colr_table({{1, {{2, kTextColorEntry}, {3, 1}}}}, Lang::Fr));
  const std::vector<CpalPalette> palettes = {CpalPalette{{255, 0, 0, 255}, {0, 0, 255, 128}}};
  EXPECT_EQ(tables->cpal, *write_cpal_table(palettes, Lang::Fr));
}

TEST(ColorTables, NoneWithoutLayersAndOneBlackPaletteWithoutPalettes) {
  for (const ufo::PlistDict& lib : {ufo::PlistDict{}, color_lib({{"A", {layer("nosuch", 0)}}}, {})}) {
    auto tables = color_tables(lib, kOrder, Lang::Fr);
    ASSERT_TRUE(tables) << tables.error();
    EXPECT_TRUE(tables->colr.empty() && tables->cpal.empty());
  }
  auto tables = color_tables(color_lib({{"A", {layer("B", 0)}}}, {}), kOrder, Lang::Fr);
  ASSERT_TRUE(tables) << tables.error();
  EXPECT_EQ(tables->cpal, *write_cpal_table({}, Lang::Fr));
}

TEST(ColorTables, SixteenBitOverflowsAreRefused) {
  ufo::PlistArray many(65536, layer("B", 0));
  auto layers = color_tables(color_lib({{"A", many}}, {}), kOrder, Lang::Fr);
  ASSERT_FALSE(layers);
  EXPECT_EQ(layers.error(), "COLR : trop de calques (65536, au plus 65535)");
  ufo::PlistArray long_palette(40000, ufo::PlistArray{0.0, 0.0, 0.0, 1.0});
  auto colours = color_tables(color_lib({{"A", {layer("B", 0)}}}, {long_palette, ufo::PlistArray{}}), kOrder, Lang::En);
  ASSERT_FALSE(colours);
  EXPECT_EQ(colours.error(), "CPAL: too many colours (2 palettes of 40000 colours, at most 65535 in all)");
}

}  // namespace
}  // namespace quillora::compiler
