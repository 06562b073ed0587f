#include <gtest/gtest.h>

#include "core/binary/codecs.h"
#include "core/binary/sfnt.h"
#include "core/common/text.h"
#include "core/binary/woff.h"
#include "binary_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

struct WoffRecordView {
  std::string tag;
  uint32_t offset, comp_length, orig_length, checksum;
};

std::vector<WoffRecordView> woff_directory(const Bytes& woff) {
  std::vector<WoffRecordView> out;
  for (uint16_t i = 0; i < load_u16(woff.data() + 12); ++i) {
    const uint8_t* r = woff.data() + 44 + 20 * i;
    out.push_back({std::string(r, r + 4), load_u32(r + 4), load_u32(r + 8), load_u32(r + 12), load_u32(r + 16)});
  }
  return out;
}

// A WOFF header with the given table count and declared sfnt size, then raw records.
Bytes raw_woff(uint16_t num_tables, uint32_t total_sfnt_size) {
  Bytes out = {'w', 'O', 'F', 'F', 0, 1, 0, 0};
  put_u32(out, 0);
  put_u16(out, num_tables);
  put_u16(out, 0);
  put_u32(out, total_sfnt_size);
  out.resize(44, 0);
  return out;
}
void add_record(Bytes& woff, std::string_view tag, uint32_t offset, uint32_t comp, uint32_t orig) {
  woff.insert(woff.end(), tag.begin(), tag.end());
  put_u32(woff, offset);
  put_u32(woff, comp);
  put_u32(woff, orig);
  put_u32(woff, 0);
}

// A table whose zlib stream is exactly `n` bytes long, found by growing random-ish data.
SfntTable table_compressing_to(std::string_view tag, size_t target_stream, size_t length) {
  Bytes data(length, 0);
  uint32_t state = 12345;
  for (size_t varied = 0; varied <= length; ++varied) {
    auto z = zlib_compress(data);
    if (z->size() == target_stream) return table(tag, data);
    if (varied < length) {
      state = state * 1103515245 + 12345;
      data[varied] = static_cast<uint8_t>(state >> 16);
    }
  }
  return {};
}

}  // namespace

TEST(WoffWrite, LayoutOfHeaderDirectoryAndData) {
  std::vector<SfntTable> tables = {counting_table("name", 10), table("OS/2", Bytes(300, 'a')),
                                   counting_table("glyf", 7), head_table()};
  Bytes sfnt = write_sfnt(kSfntVersionTrueType, tables);
  auto woff = write_woff(sfnt, Lang::Fr);
  ASSERT_TRUE(woff) << woff.error();
  const Bytes& w = *woff;
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "wOFF");
  EXPECT_EQ(load_u32(w.data() + 4), kSfntVersionTrueType);
  EXPECT_EQ(load_u32(w.data() + 8), w.size());
  EXPECT_EQ(w.size() % 4, 0u);
  EXPECT_EQ(load_u16(w.data() + 12), 4);
  EXPECT_EQ(load_u32(w.data() + 16), 12 + 16 * 4 + 300 + 8 + 56 + 12);
  EXPECT_EQ(load_u16(w.data() + 20), 1);

  auto dir = woff_directory(w);
  ASSERT_EQ(dir.size(), 4u);
  EXPECT_EQ(dir[0].tag, "OS/2");
  EXPECT_EQ(dir[1].tag, "glyf");
  EXPECT_EQ(dir[2].tag, "head");
  EXPECT_EQ(dir[3].tag, "name");
  EXPECT_LT(dir[0].comp_length, 300u);  // compressed
  EXPECT_EQ(dir[3].comp_length, 10u);   // stored raw: a stream would be longer
  EXPECT_EQ(dir[0].offset, 44u + 80);
  for (size_t i = 1; i < dir.size(); ++i) {
    EXPECT_EQ(dir[i].offset, dir[i - 1].offset + round_up_4(dir[i - 1].comp_length));
  }
  // The raw 10-byte table is followed by two zero bytes, counted by length.
  EXPECT_EQ(dir[3].offset + 12, w.size());
  EXPECT_EQ(w[w.size() - 1] | w[w.size() - 2], 0);
  // Each checksum is the one of the sfnt directory: for head, with its
  // checkSumAdjustment taken as zero.
  for (size_t i = 0; i < dir.size(); ++i) EXPECT_EQ(dir[i].checksum, load_u32(sfnt.data() + 12 + 16 * i + 4));
  SfntTable head = read_sfnt_tables(sfnt, Lang::Fr)->tables[2];
  store_u32(head.data.data() + 8, 0);
  EXPECT_EQ(dir[2].checksum, sfnt_checksum(head.data));
}

TEST(WoffWrite, StoresRawUnlessTheStreamIsStrictlyShorter) {
  SfntTable equal = table_compressing_to("aaaa", 40, 40);
  SfntTable shorter = table_compressing_to("bbbb", 39, 40);
  ASSERT_EQ(equal.data.size(), 40u);
  ASSERT_EQ(shorter.data.size(), 40u);
  auto woff = write_woff(write_sfnt(kSfntVersionTrueType, {equal, shorter}), Lang::Fr);
  ASSERT_TRUE(woff);
  auto dir = woff_directory(*woff);
  EXPECT_EQ(dir[0].comp_length, 40u);
  EXPECT_EQ(dir[1].comp_length, 39u);
  auto back = read_woff(*woff, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(table_difference(read_sfnt_tables(*back, Lang::Fr)->tables, {equal, shorter}), "");
}

TEST(WoffWrite, EmptyFontAndBadInput) {
  auto woff = write_woff(write_sfnt(kSfntVersionTrueType, {}), Lang::Fr);
  ASSERT_TRUE(woff);
  EXPECT_EQ(woff->size(), 44u);
  EXPECT_EQ(load_u32(woff->data() + 16), 12u);
  auto back = read_woff(*woff, Lang::Fr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), 12u);
  EXPECT_EQ(load_u16(back->data() + 10), 0xFFF0);
  EXPECT_EQ(message_of(write_woff(Bytes(5, 0), Lang::Fr)), "fonte trop courte");
}

TEST(WoffRead, RoundTripGivesEveryTableBack) {
  std::vector<SfntTable> tables = {counting_table("glyf", 5000), head_table(0x01020304), table("loca", {}),
                                   table("name", Bytes(999, 'n')), counting_table("cvt ", 3)};
  Bytes sfnt = write_sfnt(kSfntVersionTrueType, tables);
  auto woff = write_woff(sfnt, Lang::Fr);
  ASSERT_TRUE(woff);
  auto back = read_woff(*woff, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, sfnt);  // the source was itself written by write_sfnt
}

TEST(WoffRead, RefusesMalformedFiles) {
  EXPECT_EQ(message_of(read_woff(Bytes(43, 0), Lang::Fr)), "pas un fichier WOFF");
  Bytes woff2_sig = raw_woff(0, 12);
  woff2_sig[3] = '2';
  EXPECT_EQ(message_of(read_woff(woff2_sig, Lang::Fr)), "pas un fichier WOFF");

  Bytes one_record = raw_woff(2, 1000);
  add_record(one_record, "cmap", 64, 4, 4);
  one_record.resize(68, 0);
  EXPECT_EQ(message_of(read_woff(one_record, Lang::Fr)), "répertoire WOFF tronqué");

  Bytes past_end = raw_woff(1, 1000);
  add_record(past_end, "cmap", 64, 5, 5);
  past_end.resize(68, 0);
  EXPECT_EQ(message_of(read_woff(past_end, Lang::Fr)), "table WOFF hors du fichier");
  {
    // The same refusals in English, for an English interface.
    EXPECT_EQ(message_of(read_woff(Bytes(43, 0), Lang::En)), "not a WOFF file");
    EXPECT_EQ(message_of(read_woff(one_record, Lang::En)), "truncated WOFF directory");
    EXPECT_EQ(message_of(read_woff(past_end, Lang::En)), "WOFF table outside the file");
  }
  past_end.resize(69, 0);
  EXPECT_TRUE(read_woff(past_end, Lang::Fr));

  // compLength above origLength: the stored bytes are the table, undecoded.
  Bytes raw_longer = raw_woff(1, 1000);
  add_record(raw_longer, "cmap", 64, 6, 2);
  raw_longer.insert(raw_longer.end(), {1, 2, 3, 4, 5, 6});
  auto font = read_woff(raw_longer, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(read_sfnt_tables(*font, Lang::Fr)->tables[0].data, (Bytes{1, 2, 3, 4, 5, 6}));

  // A stream that is not zlib gives the decoder's own text.
  Bytes bad_stream = raw_woff(1, 1000);
  add_record(bad_stream, "cmap", 64, 4, 100);
  bad_stream.insert(bad_stream.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  auto bad = read_woff(bad_stream, Lang::Fr);
  ASSERT_FALSE(bad);
  EXPECT_FALSE(bad.error().empty());
}

TEST(WoffRead, MetadataBlockIsIgnored) {
  auto woff = write_woff(write_sfnt(kSfntVersionTrueType, {counting_table("cmap", 8)}), Lang::Fr);
  ASSERT_TRUE(woff);
  Bytes with_meta = *woff;
  const uint32_t meta_at = static_cast<uint32_t>(with_meta.size());
  with_meta.insert(with_meta.end(), {9, 9, 9, 9, 9, 9, 9, 9});
  store_u32(with_meta.data() + 24, meta_at);
  store_u32(with_meta.data() + 28, 8);
  store_u32(with_meta.data() + 32, 100);
  EXPECT_EQ(*read_woff(with_meta, Lang::Fr), *read_woff(*woff, Lang::Fr));
}

// A few bytes that claim a huge table must not be decoded or sized by the claim.
TEST(WoffRead, DecodingIsBoundedByTheDeclaredSizes) {
  Bytes bomb_data(4 << 20, 0);  // compresses to about 4 KiB
  auto stream = zlib_compress(bomb_data);
  ASSERT_TRUE(stream);
  const uint32_t n = static_cast<uint32_t>(stream->size());

  // Declares 4 MiB for the table but only 1 MiB for the font.
  Bytes lying_total = raw_woff(1, 1 << 20);
  add_record(lying_total, "glyf", 64, n, 4 << 20);
  put_bytes(lying_total, *stream);
  EXPECT_EQ(message_of(read_woff(lying_total, Lang::Fr)), "tables WOFF plus grandes que la taille de fonte déclarée");

  // Declares a small table (longer than its stream) whose stream decodes to 4 MiB.
  Bytes lying_table = raw_woff(1, 1 << 30);
  add_record(lying_table, "glyf", 64, n, n + 1);
  put_bytes(lying_table, *stream);
  EXPECT_EQ(message_of(read_woff(lying_table, Lang::Fr)),
            "table WOFF glyf : longueur décodée différente de la longueur déclarée");

  // Declares more than the stream holds.
  Bytes short_stream = raw_woff(1, 0xFFFFFFF0u);
  add_record(short_stream, "glyf", 64, n, (4 << 20) + 1);
  put_bytes(short_stream, *stream);
  EXPECT_EQ(message_of(read_woff(short_stream, Lang::Fr)),
            "table WOFF glyf : longueur décodée différente de la longueur déclarée");

  // Declares more than any font the readers rebuild.
  Bytes huge = raw_woff(2, 0xFFFFFFFFu);
  add_record(huge, "glyf", 84, n, 0xFFFFFFF0u);
  add_record(huge, "loca", 84, n, 0xFFFFFFF0u);
  put_bytes(huge, *stream);
  EXPECT_EQ(message_of(read_woff(huge, Lang::Fr)), "fonte WOFF trop grande");
}
