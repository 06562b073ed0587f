#include <gtest/gtest.h>

#include <algorithm>

#include "core/binary/sfnt.h"
#include "binary_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

TEST(SfntRead, RefusesShortAndTruncatedDirectories) {
  EXPECT_EQ(message_of(read_sfnt_tables(Bytes(11, 0), Lang::Fr)), "fonte trop courte");

  auto empty = read_sfnt_tables(raw_sfnt(0, {}, 12), Lang::Fr);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(empty->sfnt_version, kSfntVersionTrueType);
  EXPECT_TRUE(empty->tables.empty());

  // Room for the first record and part of the second.
  auto truncated = read_sfnt_tables(raw_sfnt(3, {{"cmap", 28, 4}}, 40), Lang::Fr);
  EXPECT_EQ(message_of(truncated), "répertoire des tables tronqué");
}

TEST(SfntRead, TableMustEndInsideTheFile) {
  // One record: the directory ends at 28; a 100-byte file.
  EXPECT_EQ(message_of(read_sfnt_tables(raw_sfnt(1, {{"glyf", 28, 73}}, 100), Lang::Fr)), "table glyf hors du fichier");
  auto exact = read_sfnt_tables(raw_sfnt(1, {{"glyf", 28, 72}}, 100), Lang::Fr);
  ASSERT_TRUE(exact) << exact.error();
  EXPECT_EQ(exact->tables[0].data.size(), 72u);
  // An offset near 2^32 must not wrap around the check.
  EXPECT_EQ(message_of(read_sfnt_tables(raw_sfnt(1, {{"glyf", 0xFFFFFFF0u, 0x20}}, 100), Lang::Fr)),
            "table glyf hors du fichier");
  // A tag with bytes that are not printable ASCII shows as its four bytes in hexadecimal.
  EXPECT_EQ(message_of(read_sfnt_tables(raw_sfnt(1, {{"g\xFFyf", 28, 80}}, 100), Lang::Fr)), "table 0x67FF7966 hors du fichier");
  EXPECT_EQ(message_of(read_sfnt_tables(raw_sfnt(1, {{std::string("\0\0\0\x01", 4), 28, 80}}, 100), Lang::Fr)),
            "table 0x00000001 hors du fichier");
  EXPECT_EQ(message_of(read_sfnt_tables(raw_sfnt(1, {{"OS/2", 28, 80}}, 100), Lang::Fr)), "table OS/2 hors du fichier");
}

// Overlapping records could make a small file name gigabytes of copies.
TEST(SfntRead, BoundsTheBytesCopiedOut) {
  std::vector<RawRecord> records(600, {"glyf", 12 + 16 * 600, 1 << 20});
  auto r = read_sfnt_tables(raw_sfnt(600, records, 12 + 16 * 600 + (1 << 20)), Lang::Fr);
  EXPECT_EQ(message_of(r), "tables de la fonte trop grandes");
  // Overlap itself is accepted.
  auto shared = read_sfnt_tables(raw_sfnt(3, {{"glyf", 60, 40}, {"loca", 60, 40}, {"cmap", 70, 30}}, 100), Lang::Fr);
  ASSERT_TRUE(shared) << shared.error();
  EXPECT_EQ(shared->tables[1].data, shared->tables[0].data);
}

TEST(SfntWrite, SearchFieldsFollowTheTableCount) {
  struct Case {
    size_t n;
    uint16_t search_range, entry_selector, range_shift;
  };
  for (const Case c : {Case{0, 16, 0, 0xFFF0}, Case{1, 16, 0, 0}, Case{5, 64, 2, 16}, Case{16, 256, 4, 0}}) {
    std::vector<SfntTable> tables;
    for (size_t i = 0; i < c.n; ++i) tables.push_back(counting_table(std::string("t") + char('a' + i) + "  ", 3));
    Bytes file = write_sfnt(kSfntVersionTrueType, tables);
    EXPECT_EQ(load_u16(file.data() + 4), c.n);
    EXPECT_EQ(load_u16(file.data() + 6), c.search_range) << c.n;
    EXPECT_EQ(load_u16(file.data() + 8), c.entry_selector) << c.n;
    EXPECT_EQ(load_u16(file.data() + 10), c.range_shift) << c.n;
    if (c.n == 0) { EXPECT_EQ(file.size(), 12u); }
  }
}

TEST(SfntWrite, SortsTablesPadsAndChecksums) {
  std::vector<SfntTable> tables = {counting_table("name", 5, 0xA0), head_table(), counting_table("OS/2", 8),
                                   counting_table("cmap", 4)};
  Bytes file = write_sfnt(kSfntVersionTrueType, tables);
  ASSERT_EQ(file.size() % 4, 0u);
  auto back = read_sfnt_tables(file, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(tag_list(back->tables), (std::vector<std::string>{"OS/2", "cmap", "head", "name"}));

  // name is last: length 5, three zero bytes of padding; its checksum takes
  // the fifth byte as the high byte of a zero-completed word.
  const uint8_t* name_record = file.data() + 12 + 16 * 3;
  const uint32_t name_offset = load_u32(name_record + 8);
  EXPECT_EQ(load_u32(name_record + 12), 5u);
  EXPECT_EQ(name_offset + 8, file.size());
  EXPECT_EQ(file[name_offset + 5] | file[name_offset + 6] | file[name_offset + 7], 0);
  EXPECT_EQ(load_u32(name_record + 4), 0xA0A1A2A3u + 0xA4000000u);

  // Whole-file sum is the magic number; head's directory checksum ignores
  // whatever adjustment the caller's table held.
  EXPECT_EQ(sfnt_checksum(file), kSfntChecksumMagic);
  Bytes other = write_sfnt(kSfntVersionTrueType, {head_table(0xDEADBEEF)});
  Bytes zero = write_sfnt(kSfntVersionTrueType, {head_table(0)});
  EXPECT_EQ(load_u32(other.data() + 12 + 4), load_u32(zero.data() + 12 + 4));
  EXPECT_EQ(other, zero);
}

TEST(SfntWrite, RepeatedTagsAndShortHead) {
  // Equal tags keep their order and are all written; the last head is adjusted.
  SfntTable first = head_table(1), second = counting_table("head", 20, 50);
  Bytes file = write_sfnt(kSfntVersionTrueType, {first, counting_table("cmap", 4), second});
  auto back = read_sfnt_tables(file, Lang::Fr);
  ASSERT_TRUE(back);
  EXPECT_EQ(tag_list(back->tables), (std::vector<std::string>{"cmap", "head", "head"}));
  EXPECT_EQ(back->tables[1].data, first.data);
  EXPECT_EQ(sfnt_checksum(file), kSfntChecksumMagic);

  // A head too short for the field is written unchanged and nothing is adjusted.
  SfntTable tiny = counting_table("head", 9);
  Bytes small = write_sfnt(kSfntVersionTrueType, {tiny});
  auto tiny_back = read_sfnt_tables(small, Lang::Fr);
  ASSERT_TRUE(tiny_back);
  EXPECT_EQ(tiny_back->tables[0].data, tiny.data);
}

TEST(SfntWrite, RoundTripKeepsEveryTable) {
  std::vector<SfntTable> tables = {counting_table("glyf", 1001), head_table(), counting_table("cvt ", 6),
                                   table("loca", {})};
  Bytes file = write_sfnt(0x4F54544F, tables);
  auto back = read_sfnt_tables(file, Lang::Fr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sfnt_version, 0x4F54544Fu);
  EXPECT_EQ(table_difference(back->tables, sorted_tables(tables)), "");
  EXPECT_TRUE(back->tables[3].data.empty());  // loca, of length 0
  EXPECT_EQ(write_sfnt(back->sfnt_version, back->tables), file);
}

TEST(SfntCollection, ReadsEachFontOfACollection) {
  // Two fonts sharing nothing; the table offsets count from the start of the collection.
  Bytes a = write_sfnt(kSfntVersionTrueType, {counting_table("cmap", 6), head_table()});
  Bytes b = write_sfnt(0x4F54544F, {counting_table("CFF ", 10)});
  Bytes ttc;
  ttc.insert(ttc.end(), {'t', 't', 'c', 'f', 0, 1, 0, 0});
  put_u32(ttc, 2);
  const uint32_t a_at = 20, b_at = a_at + static_cast<uint32_t>(a.size());
  put_u32(ttc, a_at);
  put_u32(ttc, b_at);
  auto place = [&](Bytes font, uint32_t at) {
    const uint16_t n = load_u16(font.data() + 4);
    for (uint16_t i = 0; i < n; ++i) {
      uint8_t* offset = font.data() + 12 + 16 * i + 8;
      store_u32(offset, load_u32(offset) + at);
    }
    put_bytes(ttc, font);
  };
  place(a, a_at);
  place(b, b_at);

  EXPECT_TRUE(is_sfnt_collection(ttc));
  EXPECT_EQ(*sfnt_collection_font_count(ttc, Lang::Fr), 2u);
  auto second = read_sfnt_collection_font(ttc, 1, Lang::Fr);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->sfnt_version, 0x4F54544Fu);
  EXPECT_EQ(table_difference(second->tables, read_sfnt_tables(b, Lang::Fr)->tables), "");
  auto first = read_sfnt_collection_font(ttc, 0, Lang::Fr);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(table_difference(first->tables, read_sfnt_tables(a, Lang::Fr)->tables), "");

  EXPECT_EQ(message_of(read_sfnt_collection_font(ttc, 2, Lang::Fr)), "fonte 2 absente de la collection");
  EXPECT_EQ(message_of(read_sfnt_collection_font(a, 0, Lang::Fr)), "pas une collection de fontes");
  Bytes cut(ttc.begin(), ttc.begin() + 18);
  EXPECT_EQ(message_of(read_sfnt_collection_font(cut, 1, Lang::Fr)), "en-tête de collection tronqué");
  // The same refusals in English, for an English interface.
  EXPECT_EQ(message_of(read_sfnt_collection_font(ttc, 2, Lang::En)), "font 2 not in the collection");
  EXPECT_EQ(message_of(read_sfnt_collection_font(a, 0, Lang::En)), "not a font collection");
  EXPECT_EQ(message_of(read_sfnt_collection_font(cut, 1, Lang::En)), "collection header cut short");

  // Seen in place, each font of the collection has the same tables, inside the collection's bytes.
  for (uint32_t index : {0u, 1u}) {
    auto view = view_sfnt_collection_font(ttc, index, Lang::Fr);
    auto copy = read_sfnt_collection_font(ttc, index, Lang::Fr);
    ASSERT_TRUE(view) << view.error();
    EXPECT_EQ(view->sfnt_version, copy->sfnt_version);
    ASSERT_EQ(view->tables.size(), copy->tables.size());
    for (size_t i = 0; i < view->tables.size(); ++i) {
      EXPECT_EQ(view->tables[i].tag, copy->tables[i].tag);
      EXPECT_TRUE(std::ranges::equal(view->tables[i].data, copy->tables[i].data));
      EXPECT_GE(view->tables[i].data.data(), ttc.data());
      EXPECT_LE(view->tables[i].data.data() + view->tables[i].data.size(), ttc.data() + ttc.size());
    }
  }
  EXPECT_EQ(message_of(view_sfnt_collection_font(ttc, 2, Lang::En)), "font 2 not in the collection");
  EXPECT_EQ(message_of(view_sfnt_collection_font(cut, 1, Lang::Fr)), "en-tête de collection tronqué");
}

// A font seen in place is refused as its copy would be, and shows the copy's bytes.
TEST(SfntView, AgreesWithTheCopiedTables) {
  std::vector<RawRecord> many(600, {"glyf", 12 + 16 * 600, 1 << 20});
  const std::vector<Bytes> files = {
      Bytes(11, 0),
      raw_sfnt(3, {{"cmap", 28, 4}}, 40),
      raw_sfnt(1, {{"glyf", 28, 73}}, 100),
      raw_sfnt(1, {{"glyf", 0xFFFFFFF0u, 0x20}}, 100),
      raw_sfnt(600, many, 12 + 16 * 600 + (1 << 20)),
      raw_sfnt(1, {{"glyf", 28, 72}}, 100),
      raw_sfnt(3, {{"glyf", 60, 40}, {"loca", 60, 40}, {"cmap", 70, 30}}, 100),
  };
  for (size_t f = 0; f < files.size(); ++f) {
    auto view = view_sfnt_tables(files[f], Lang::Fr);
    auto copy = read_sfnt_tables(files[f], Lang::Fr);
    ASSERT_EQ(view.ok(), copy.ok()) << f;
    if (!copy) {
      EXPECT_EQ(view.error(), copy.error()) << f;
      continue;
    }
    ASSERT_EQ(view->tables.size(), copy->tables.size()) << f;
    for (size_t i = 0; i < view->tables.size(); ++i) {
      EXPECT_EQ(view->tables[i].tag, copy->tables[i].tag) << f;
      EXPECT_TRUE(std::ranges::equal(view->tables[i].data, copy->tables[i].data)) << f;
      EXPECT_GE(view->tables[i].data.data(), files[f].data()) << f;
    }
  }
}
