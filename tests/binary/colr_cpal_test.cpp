/*
 * Writes small CPAL and COLR tables and checks them byte by byte or by reading them back. Other
 * tests patch single header fields at fixed offsets, or cut the bytes short, to see what the
 * readers do with damaged input. The writers report an excess of records as an error message,
 * while the CPAL reader leaves out what it cannot read and the COLR reader returns no layers for
 * the glyph. The last test wraps the tables in a font and then in a collection, where table
 * offsets count from the start of the whole file.
 */
#include <gtest/gtest.h>

#include "core/binary/colr.h"
#include "core/binary/cpal.h"
#include "core/binary/sfnt.h"
#include "binary_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {
// Constants are in red, green, blue, alpha order, while the table stores blue first. Green's alpha
// of 128 would expose a lost or misplaced alpha byte.
const CpalColor kCpalRed{255, 0, 0, 255}, kGreen{0, 255, 0, 128}, kBlue{0, 0, 255, 255};
}

TEST(Cpal, WritesPalettesAtTheLongestLength) {
  auto t = write_cpal_table({{kCpalRed, kGreen, kBlue}, {kGreen}}, Lang::Fr);
  ASSERT_TRUE(t) << t.error();
  // Two palettes at the longest length, 3, make 6 records, which start at 12 + 2 × 2 = 16.
  const Bytes expect = {0, 0, 0, 3, 0, 2, 0, 6, 0, 0, 0, 16, 0, 0, 0, 3,  // header and indices 0, 3
                        0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 255,    // blue, green, red, alpha
                        0, 255, 0, 128, 0, 255, 0, 128, 0, 255, 0, 128};   // the single colour repeated
  EXPECT_EQ(*t, expect);
  // Padding is not undone on reading: the second palette comes back with three colours.
  EXPECT_EQ(read_cpal_table(*t), (std::vector<CpalPalette>{{kCpalRed, kGreen, kBlue}, {kGreen, kGreen, kGreen}}));

  // No palette at all: one palette of one opaque black record.
  EXPECT_EQ(*write_cpal_table({}, Lang::Fr), (Bytes{0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 14, 0, 0, 0, 0, 0, 255}));
  // An empty palette beside a longer one is black throughout.
  EXPECT_EQ(read_cpal_table(*write_cpal_table({{kCpalRed, kBlue}, {}}, Lang::Fr))[1], (CpalPalette{{0, 0, 0, 255}, {0, 0, 0, 255}}));
}

TEST(Cpal, RefusesMoreRecordsThanSixteenBitsCount) {
  std::vector<CpalPalette> many(300, CpalPalette(300, kCpalRed));
  EXPECT_EQ(message_of(write_cpal_table(many, Lang::Fr)),
            "CPAL : trop de couleurs (300 palettes de 300 couleurs, au plus 65535 en tout)");
  // 255 × 257 is exactly 65535, the largest total accepted; 300 × 300 above is 90000.
  EXPECT_TRUE(write_cpal_table(std::vector<CpalPalette>(255, CpalPalette(257, kCpalRed)), Lang::Fr));
}

TEST(Cpal, ReadingSkipsPalettesOutsideTheTable) {
  Bytes t = *write_cpal_table({{kCpalRed}, {kGreen}, {kBlue}}, Lang::Fr);
  // The indices follow the 12-byte header, so the second one is at byte 14.
  store_u16(t.data() + 4 + 8 + 2, 50);  // the second palette's first record, far past the end
  // Only the damaged palette is left out, so blue moves up from position 2 to 1.
  EXPECT_EQ(read_cpal_table(t), (std::vector<CpalPalette>{{kCpalRed}, {kBlue}}));
  // One byte short of the header.
  EXPECT_TRUE(read_cpal_table(Bytes(11, 0)).empty());
  Bytes few_indices = *write_cpal_table({{kCpalRed}}, Lang::Fr);
  // 40 indices would need 12 + 80 = 92 bytes, and this table has 18.
  store_u16(few_indices.data() + 4, 40);  // 40 palettes claimed, no room for their indices
  EXPECT_TRUE(read_cpal_table(few_indices).empty());
}

// Palettes sharing one run of records: a table of 9 KB declares 1.2 million
// colours; reading stops at the bound instead of filling the memory.
TEST(Cpal, PalettesSharingRecordsAreReadWithinABound) {
  const uint16_t palettes = 4000, entries = 300;
  Bytes t(12 + 2 * palettes + 4 * entries, 0);
  store_u16(t.data() + 2, entries);
  store_u16(t.data() + 4, palettes);
  store_u16(t.data() + 6, entries);
  store_u32(t.data() + 8, 12 + 2 * palettes);  // every palette's index stays 0
  const auto read = read_cpal_table(t);
  // The division rounds down: a palette that would cross the bound is left out whole, so the last
  // one read still has all its entries.
  EXPECT_EQ(read.size(), kMaxCpalColors / entries);
  EXPECT_EQ(read.back().size(), entries);
}

TEST(Colr, WritesSortedRecordsWithRunningLayerIndices) {
  // The input is unsorted, glyph 7 has no layers and glyph 9 occurs twice.
  std::vector<ColrBaseGlyph> records = {{9, {{20, 0}, {21, kTextColorEntry}}},
                                        {4, {{30, 2}}},
                                        {7, {}},
                                        {9, {{99, 1}}}};
  auto t = write_colr_table(records, Lang::Fr);
  ASSERT_TRUE(t) << t.error();
  // Base records are sorted by glyph id, and the layers follow that order: glyph 4 starts at layer
  // 0 with one, glyph 9 at layer 1 with two. Layer records start at 14 + 2 × 6 = 26. Glyph 7 gets
  // no record, and of the two entries for 9 the first is kept, so glyph 99 appears nowhere.
  const Bytes expect = {0, 0, 0, 2, 0, 0, 0, 14, 0, 0, 0, 26, 0, 3,
                        0, 4, 0, 0, 0, 1,  0, 9, 0, 1, 0, 2,
                        0, 30, 0, 2, 0, 20, 0, 0, 0, 21, 0xFF, 0xFF};
  EXPECT_EQ(*t, expect);
  EXPECT_EQ(*read_colr_table_layers(*t, 9), (std::vector<ColrLayer>{{20, 0}, {21, kTextColorEntry}}));
  EXPECT_EQ(*read_colr_table_layers(*t, 4), (std::vector<ColrLayer>{{30, 2}}));
  EXPECT_FALSE(read_colr_table_layers(*t, 7));
  EXPECT_FALSE(read_colr_table_layers(Bytes(t->begin(), t->begin() + 13), 4));
}

TEST(Colr, RefusesLayerCountsPastSixteenBits) {
  std::vector<ColrBaseGlyph> records;
  // Each list fits in sixteen bits by itself; only the total of 90000 does not.
  for (uint16_t g = 0; g < 3; ++g) records.push_back({g, std::vector<ColrLayer>(30000, {1, 0})});
  EXPECT_EQ(message_of(write_colr_table(records, Lang::Fr)), "COLR : trop de calques (90000, au plus 65535)");
  records.pop_back();
  // Two records remain, and 30000 + 35535 is exactly 65535.
  records.back().layers.resize(35535);
  EXPECT_TRUE(write_colr_table(records, Lang::Fr));
}

TEST(Colr, ReadingChecksLayerRecords) {
  Bytes t = *write_colr_table({{4, {{30, 2}, {31, 3}}}}, Lang::Fr);
  Bytes past_count = t;
  store_u16(past_count.data() + 12, 1);  // numLayerRecords below what the record uses
  EXPECT_FALSE(read_colr_table_layers(past_count, 4));
  Bytes no_offset = t;
  store_u32(no_offset.data() + 8, 0);
  EXPECT_FALSE(read_colr_table_layers(no_offset, 4));
  // The cut falls in the second layer, yet the first is not returned alone: the glyph has no
  // layers at all.
  Bytes cut(t.begin(), t.end() - 1);
  EXPECT_FALSE(read_colr_table_layers(cut, 4));
  Bytes empty_record = *write_colr_table({{4, {{30, 2}}}}, Lang::Fr);
  // Sets the layer count of the first base record to 0. The result is an empty list, distinct from
  // the missing result for a glyph without a record.
  store_u16(empty_record.data() + 14 + 4, 0);
  EXPECT_EQ(read_colr_table_layers(empty_record, 4)->size(), 0u);
}

TEST(Cpal, ReadsFromAFontOrTheFirstFontOfACollection) {
  Bytes colr = *write_colr_table({{4, {{30, 2}}}}, Lang::Fr);
  Bytes cpal = *write_cpal_table({{kCpalRed}}, Lang::Fr);
  Bytes font = write_sfnt(kSfntVersionTrueType, {table("COLR", colr), table("CPAL", cpal), head_table()});
  EXPECT_EQ(read_cpal_palettes(font), (std::vector<CpalPalette>{{kCpalRed}}));

  // A collection of that one font, its directory moved 16 bytes on.
  Bytes ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  Bytes moved = font;
  // Directory records are 16 bytes each after the 12-byte header, with the table offset at byte 8
  // of a record. Without the shift the offsets would point 16 bytes too early in the collection.
  for (uint16_t i = 0; i < load_u16(moved.data() + 4); ++i) {
    uint8_t* offset = moved.data() + 12 + 16 * i + 8;
    store_u32(offset, load_u32(offset) + 16);
  }
  put_bytes(ttc, moved);
  EXPECT_EQ(read_cpal_palettes(ttc), (std::vector<CpalPalette>{{kCpalRed}}));
  // A font without a CPAL table gives no palettes, as do bytes too short to be a font.
  EXPECT_TRUE(read_cpal_palettes(write_sfnt(kSfntVersionTrueType, {head_table()})).empty());
  EXPECT_TRUE(read_cpal_palettes(Bytes(5, 0)).empty());
}
