// Colour tables added to a compiled font: layers matched to glyph ids by the
// build's glyph order, its production names or the font's own glyph names;
// dropped layers counted; fonts without matched layers left alone.
#include <gtest/gtest.h>

#include "core/binary/color_tables.h"
#include "core/binary/colr.h"
#include "core/binary/cpal.h"
#include "core/binary/sfnt.h"
#include "binary_fixtures.h"
#include "font_corpus.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// DejaVu Sans names A, B, C and D glyphs 36 to 39.
Font font_with_layers(const std::string& base, std::vector<ColorLayer> layers) {
  Font font = new_font();
  Glyph g = new_glyph(base);
  g.color_layers = std::move(layers);
  insert_glyph(font, std::move(g));
  return font;
}

uint16_t num_glyphs(const Bytes& font) { return load_u16(find_sfnt_table(font, make_tag("maxp"))->data() + 4); }

}  // namespace

TEST(ColorTables, MatchedByTheFontsGlyphNames) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Bytes dejavu = read_bytes(kDejaVu);
  Font font = font_with_layers("A", {{"B", kTextColorEntry}, {"nosuch", 0}, {"C", 1}});
  Glyph d = new_glyph("D");
  d.color_layers = {{"gone", 0}};  // every layer dropped: no record
  insert_glyph(font, std::move(d));
  Glyph lost = new_glyph("lost");
  lost.color_layers = {{"B", 0}, {"C", 0}};  // not in the compiled font
  insert_glyph(font, std::move(lost));
  font.palettes = {{{255, 0, 0, 255}}};

  auto built = build_color_tables(dejavu, font, Lang::Fr);
  ASSERT_TRUE(built) << built.error();
  EXPECT_TRUE(built->tables_added);
  EXPECT_EQ(built->color_glyphs, 1u);
  EXPECT_EQ(built->layers, 2u);
  EXPECT_EQ(built->dropped_layers, 4u);
  EXPECT_EQ(built->missing_glyphs, (std::vector<std::string>{"gone", "lost", "nosuch"}));
  EXPECT_EQ(read_colr_layers(built->font, 36), (std::vector<ColrLayer>{{37, kTextColorEntry}, {38, 1}}));
  EXPECT_FALSE(read_colr_layers(built->font, 39));
  EXPECT_EQ(read_cpal_palettes(built->font), (std::vector<CpalPalette>{{{255, 0, 0, 255}}}));
  EXPECT_EQ(sfnt_checksum(built->font), kSfntChecksumMagic);

  // Built again over its own output, the tables are replaced, not repeated.
  font.palettes.clear();
  auto again = build_color_tables(built->font, font, Lang::Fr);
  ASSERT_TRUE(again) << again.error();
  auto tables = read_sfnt_tables(again->font, Lang::Fr);
  ASSERT_TRUE(tables);
  EXPECT_EQ(std::count_if(tables->tables.begin(), tables->tables.end(),
                          [](const SfntTable& t) { return t.tag == make_tag("COLR") || t.tag == make_tag("CPAL"); }),
            2);
  // No palette: one palette of one opaque black colour.
  EXPECT_EQ(read_cpal_palettes(again->font), (std::vector<CpalPalette>{{{0, 0, 0, 255}}}));
  EXPECT_EQ(tables->sfnt_version, kSfntVersionTrueType);
}

TEST(ColorTables, MatchedByTheBuildsGlyphOrderAndProductionNames) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Bytes dejavu = read_bytes(kDejaVu);
  // Source names the compiled font does not carry: only the build knows them.
  CompiledGlyphNames names;
  for (uint16_t i = 0; i < num_glyphs(dejavu); ++i) names.glyph_order.push_back("src" + std::to_string(i));
  Font font = font_with_layers("src36", {{"src37", 2}, {"src39", 0}});
  auto built = build_color_tables(dejavu, font, Lang::Fr, &names);
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(built->dropped_layers, 0u);
  EXPECT_EQ(read_colr_layers(built->font, 36), (std::vector<ColrLayer>{{37, 2}, {39, 0}}));

  // The glyph order beats a compiled name: "B" is reported at glyph 40 here.
  names.glyph_order[40] = "B";
  Font by_order = font_with_layers("A", {{"B", 0}});
  EXPECT_EQ(read_colr_layers(build_color_tables(dejavu, by_order, Lang::Fr, &names)->font, 36),
            (std::vector<ColrLayer>{{40, 0}}));

  // Without a glyph order, production names lead to the compiled names.
  CompiledGlyphNames production;
  production.production_names = {{"ringed-A", "Aring"}, {"bee", "B"}};
  Font renamed = font_with_layers("ringed-A", {{"bee", 1}, {"A", 3}});
  auto by_name = build_color_tables(dejavu, renamed, Lang::Fr, &production);
  ASSERT_TRUE(by_name) << by_name.error();
  // Aring is glyph 135 in DejaVu Sans.
  EXPECT_EQ(read_colr_layers(by_name->font, 135), (std::vector<ColrLayer>{{37, 1}, {36, 3}}));

  // A glyph order of another length describes another font.
  names.glyph_order.pop_back();
  EXPECT_NE(message_of(build_color_tables(dejavu, font, Lang::Fr, &names)).find("ordre des glyphes du build"),
            std::string::npos);
}

TEST(ColorTables, FontsWithoutMatchedLayersComeBackUnchanged) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Bytes dejavu = read_bytes(kDejaVu);
  for (const Font& font : {new_font(), font_with_layers("A", {{"nosuch", 0}})}) {
    auto built = build_color_tables(dejavu, font, Lang::Fr);
    ASSERT_TRUE(built) << built.error();
    EXPECT_FALSE(built->tables_added);
    EXPECT_EQ(built->font, dejavu);
  }
  // Bytes that are no font fail only when there are layers to add.
  const Bytes junk(100, 7);
  EXPECT_TRUE(build_color_tables(junk, new_font(), Lang::Fr));
  EXPECT_NE(message_of(build_color_tables(junk, font_with_layers("A", {{"B", 0}}), Lang::Fr)), "ok");
}

TEST(ColorTables, SixteenBitOverflowsAreRefused) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Bytes dejavu = read_bytes(kDejaVu);
  Font many_layers = font_with_layers("A", std::vector<ColorLayer>(65536, {"B", 0}));
  EXPECT_EQ(message_of(build_color_tables(dejavu, many_layers, Lang::Fr)), "COLR : trop de calques (65536, au plus 65535)");
  Font many_colours = font_with_layers("A", {{"B", 0}});
  many_colours.palettes = {Palette(40000), Palette(2)};
  EXPECT_EQ(message_of(build_color_tables(dejavu, many_colours, Lang::Fr)),
            "CPAL : trop de couleurs (2 palettes de 40000 couleurs, au plus 65535 en tout)");
}
