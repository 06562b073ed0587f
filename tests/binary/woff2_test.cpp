/*
 * Checks the WOFF2 code from the inside out: the two variable-length number formats, the glyf,
 * loca and hmtx transforms, then whole files read and written. Helpers build tables and files byte
 * by byte, so that a test can damage one field and expect one exact message, mostly in French.
 * Later tests send glyphs through transform_glyf_loca and back through rebuild_glyf_loca, and
 * compare them after decoding, because the same outline can be encoded in several ways. The last
 * tests do this for the installed fonts and for two stored inputs found by fuzzing.
 */
#include <gtest/gtest.h>

#include "core/binary/codecs.h"
#include "core/common/base64.h"
#include "core/binary/sfnt.h"
#include "core/common/text.h"
#include "core/binary/woff2.h"
#include "core/binary/woff2_glyf.h"
#include "binary_fixtures.h"
#include "font_corpus.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// The seven streams of a transformed glyf table, in header order.
struct GlyfStreams {
  // The streams are named in the order in which transformed_glyf writes them. Each is consumed on
  // its own, so a glyph's data is spread over several of them and a reader must advance them
  // together, glyph by glyph.
  Bytes contours, point_counts, flags, glyphs, composites, boxes, instructions;
};

// Writes a 36-byte header, four 16-bit fields and seven 32-bit sizes, then the streams back to
// back. The sizes are taken from the streams as given, so a test that shortens a stream gets a
// table whose header still agrees with its contents.
Bytes transformed_glyf(uint16_t num_glyphs, const GlyfStreams& s, const Bytes* overlap = nullptr) {
  Bytes out;
  put_u16(out, 0);
  // Bit 0 announces the overlap bitmap. The bitmap has no size of its own in the header and simply
  // follows the last stream.
  put_u16(out, overlap ? 1 : 0);
  put_u16(out, num_glyphs);
  // The index format is written as 0, yet the tests expect 32-bit loca entries from the rebuild.
  put_u16(out, 0);
  const Bytes* all[] = {&s.contours, &s.point_counts, &s.flags, &s.glyphs, &s.composites, &s.boxes, &s.instructions};
  for (const Bytes* b : all) put_u32(out, static_cast<uint32_t>(b->size()));
  for (const Bytes* b : all) put_bytes(out, *b);
  if (overlap) put_bytes(out, *overlap);
  return out;
}

// Glyph 0: one contour, on-curve points (0, 0) and (300, -20), no explicit box.
// Glyph 1: empty. Glyph 2: a composite of two components, the second with
// instructions; its box comes from the box stream.
GlyfStreams three_glyphs() {
  GlyfStreams s;
  // Signed 16-bit contour counts, one per glyph: 1, 0 and -1, where -1 marks the composite.
  s.contours = {0, 1, 0, 0, 0xFF, 0xFF};
  // Only contours of simple glyphs have an entry here, so three glyphs need a single count.
  s.point_counts = {2};
  // (0, 0): flag 1 with one zero byte; (300, -20): flag 97, x = 1 + 256 + 43, y = -(1 + 19).
  s.flags = {1, 97};
  // The first point takes one byte (0) and the second takes two (43 and 19), as their flags say.
  // The instruction length of a glyph comes after its points in this same stream; the composite
  // has no points here and adds only its length.
  s.glyphs = {0, 43, 19, 0 /* no instructions */, 3 /* composite instruction length */};
  // The first record is 6 bytes long and the second 10. Flags 0x0109 of the second combine word
  // arguments (0x0001), a scale (0x0008) and instructions (0x0100); 0x4000 is a scale of 1.
  s.composites = {0x00, 0x20, 0x00, 0x05, 10, 20,                 // MORE_COMPONENTS, byte args
                  0x01, 0x09, 0x00, 0x06, 0x00, 1, 0x00, 2, 0x40, 0x00};  // words, scale, instructions
  // The stream opens with a bitmap of one bit per glyph, rounded up to 4 bytes. All bits are clear
  // here, so glyph 0 gets a box computed from its points, while the composite's box is expected to
  // be read all the same.
  s.boxes = {0, 0, 0, 0};
  put_u16(s.boxes, static_cast<uint16_t>(-5));
  put_u16(s.boxes, 0);
  put_u16(s.boxes, 100);
  put_u16(s.boxes, 200);
  s.instructions = {0xB0, 0x01, 0x2C};
  return s;
}

uint32_t loca_entry(const Bytes& loca, size_t i) { return load_u32(loca.data() + 4 * i); }

// A WOFF2 file from directory bytes and the uncompressed table stream.
Bytes woff2_file(uint16_t num_tables, const Bytes& directory, const Bytes& stream, uint32_t total_sfnt_size = 1 << 20,
                 uint32_t flavor = kSfntVersionTrueType) {
  // Only the table data is compressed; the directory follows the header in the clear. The default
  // total size of 1 MiB is far above what most tests here need, so the limit on the declared size
  // does not get in their way.
  auto compressed = brotli_compress(stream, Lang::Fr);
  Bytes out = {'w', 'O', 'F', '2'};
  put_u32(out, flavor);
  // The file length is left at 0, and several tests still expect these files to be read.
  put_u32(out, 0);
  put_u16(out, num_tables);
  put_u16(out, 0);
  put_u32(out, total_sfnt_size);
  put_u32(out, static_cast<uint32_t>(compressed->size()));
  // The fields above fill 24 bytes. The other 24 of the 48-byte header, among them the metadata
  // and private data offsets, stay zero, and the directory must begin at byte 48.
  out.resize(48, 0);
  put_bytes(out, directory);
  put_bytes(out, *compressed);
  return out;
}

// The low 6 bits of flags are the index of a known tag and the top 2 the transform version. Pass a
// transform length only for a transformed table, since the reader would otherwise take it for the
// next entry. No tag is written, so index 0x3F, which needs four tag bytes, cannot be used here.
void add_entry(Bytes& dir, uint8_t flags, uint32_t orig, std::optional<uint32_t> transform_length = {}) {
  dir.push_back(flags);
  write_uint_base128(dir, orig);
  if (transform_length) write_uint_base128(dir, *transform_length);
}

}  // namespace

TEST(Woff2Numbers, UIntBase128) {
  struct Case {
    Bytes in;
    std::string expect;
  };
  // Each byte carries 7 bits, high bits first, and its top bit says that another follows: 0x81
  // 0x00 is 1 * 128 + 0. A leading 0x80 counts as a zero digit, so 0x80 0x01 gives 1. Five bytes
  // are the most allowed, so a fifth with its top bit set is too long, whereas input that ends
  // early is truncated.
  for (const Case& c : {Case{{0x81, 0x00}, "128"}, Case{{0x00}, "0"}, Case{{0x80, 0x01}, "1"},
                        Case{{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, "4294967295"},
                        Case{{0x80, 0x80, 0x80, 0x80, 0x80}, "UIntBase128 trop long"},
                        Case{{0x81}, "UIntBase128 tronqué"}, Case{{}, "UIntBase128 tronqué"}}) {
    size_t pos = 0;
    auto v = read_uint_base128(c.in, pos, Lang::Fr);
    EXPECT_EQ(v ? std::to_string(*v) : v.error(), c.expect);
    // The position must stop right after the number, because the next directory field is read from
    // there.
    if (v) { EXPECT_EQ(pos, c.in.size()); }
  }
  // The values sit on both sides of the change from one byte to two (127, 128) and from two to
  // three (16383, 16384), and end with the largest 32-bit value.
  for (uint32_t v : {0u, 1u, 127u, 128u, 200u, 16383u, 16384u, 0xFFFFFFFFu}) {
    Bytes b;
    write_uint_base128(b, v);
    size_t pos = 0;
    EXPECT_EQ(*read_uint_base128(b, pos, Lang::Fr), v);
  }
  // Reading back alone would not fix the bytes that are written, so one value is spelled out: 200
  // = 1 * 128 + 72, and 72 is 0x48.
  Bytes two_hundred;
  write_uint_base128(two_hundred, 200);
  EXPECT_EQ(two_hundred, (Bytes{0x81, 0x48}));
}

TEST(Woff2Numbers, Read255UInt16) {
  struct Case {
    Bytes in;
    std::optional<uint16_t> expect;  // none: the stream is cut short
  };
  // A first byte up to 252 is the value itself. After 255 the next byte is added to 253, after 254
  // it is added to 506, and after 253 a 16-bit value follows. So 254, 255 gives 506 + 255 = 761,
  // the largest value in two bytes.
  for (const Case& c : {Case{{252}, 252}, Case{{255, 0}, 253}, Case{{254, 0}, 506}, Case{{253, 0x01, 0x00}, 256},
                        Case{{254, 255}, 761}, Case{{253, 1}, std::nullopt}, Case{{255}, std::nullopt},
                        Case{{}, std::nullopt}}) {
    ByteReader r{c.in};
    uint16_t v = 0;
    const bool read = read_255_uint16_into(r, v);
    EXPECT_EQ(read ? std::optional<uint16_t>(v) : std::nullopt, c.expect) << c.in.size();
  }
}

TEST(Woff2Glyf, RebuildsSimpleEmptyAndCompositeGlyphs) {
  auto rebuilt = rebuild_glyf_loca(transformed_glyf(3, three_glyphs()), Lang::Fr);
  ASSERT_TRUE(rebuilt) << rebuilt.error();
  const Bytes& glyf = rebuilt->glyf;
  const Bytes& loca = rebuilt->loca;
  // Three glyphs need four offsets, the last being the end of the table; at 4 bytes each this is
  // the long format.
  ASSERT_EQ(loca.size(), 4u * 4);
  EXPECT_EQ(loca_entry(loca, 0), 0u);
  EXPECT_EQ(loca_entry(loca, 1), 20u);  // 19 bytes padded to 20
  EXPECT_EQ(loca_entry(loca, 2), 20u);  // the empty glyph
  EXPECT_EQ(loca_entry(loca, 3), glyf.size());
  EXPECT_EQ(glyf.size() % 4, 0u);

  // The box has no stored copy and is worked out from the points. Flag 0x31 says on-curve with x
  // and y unchanged, so the point at the origin takes no coordinate bytes. Flag 0x05 says a
  // one-byte negative y, here 20, while x = 300 does not fit a byte and takes two.
  const Bytes simple = {0, 1, 0, 0, 0xFF, 0xEC, 0x01, 0x2C, 0, 0,  // contours, box (0, -20, 300, 0)
                        0, 1, 0, 0,                                // endPts 1, no instructions
                        0x31, 0x05, 0x01, 0x2C, 20, 0};            // flags, x as i16, y as one byte, pad
  EXPECT_EQ(Bytes(glyf.begin(), glyf.begin() + 20), simple);

  // A composite is put together from three streams: the box, the component records copied as they
  // are, then the 16-bit instruction length with its code. That makes 10 + 16 + 5 = 31 bytes
  // before padding.
  Bytes composite = {0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 0, 100, 0, 200};
  const Bytes records = three_glyphs().composites;
  composite.insert(composite.end(), records.begin(), records.end());
  composite.insert(composite.end(), {0, 3, 0xB0, 0x01, 0x2C});
  EXPECT_EQ(Bytes(glyf.begin() + 20, glyf.begin() + 20 + composite.size()), composite);
  // One xMin per glyph, 0 for the empty one; rebuild_hmtx takes such a list for the bearings that
  // a file leaves out.
  EXPECT_EQ(rebuilt->x_min, (std::vector<int16_t>{0, 0, -5}));
}

TEST(Woff2Glyf, ExplicitBoxAndOverlapFlag) {
  GlyfStreams s = three_glyphs();
  s.boxes[0] = 0x80;  // glyph 0 has an explicit box, read before the composite's
  Bytes explicit_box;
  for (int16_t v : {-7, -30, 310, 9}) put_u16(explicit_box, static_cast<uint16_t>(v));
  // Explicit boxes start after the 4-byte bitmap and follow glyph order, so glyph 0's goes in
  // front of the composite's. Its values differ from the bounds of the points (0, -20, 300, 0),
  // which shows that the stored box wins.
  s.boxes.insert(s.boxes.begin() + 4, explicit_box.begin(), explicit_box.end());
  // As in the box bitmap, glyph 0 is the highest bit of the first byte.
  Bytes overlap = {0x80};
  auto rebuilt = rebuild_glyf_loca(transformed_glyf(3, s, &overlap), Lang::Fr);
  ASSERT_TRUE(rebuilt) << rebuilt.error();
  EXPECT_EQ(Bytes(rebuilt->glyf.begin() + 2, rebuilt->glyf.begin() + 10), explicit_box);
  // The flags start at byte 14: 10 bytes of contour count and box, 2 of end point and 2 of
  // instruction length.
  EXPECT_EQ(rebuilt->glyf[14], 0x31 | 0x40);  // first flag only
  EXPECT_EQ(rebuilt->glyf[15], 0x05);
  EXPECT_EQ(rebuilt->x_min[0], -7);
}

TEST(Woff2Glyf, RefusesTruncatedTables) {
  // One byte less than the fixed header.
  EXPECT_EQ(message_of(rebuild_glyf_loca(Bytes(35, 0), Lang::Fr)), "table glyf WOFF2 tronquée");
  Bytes whole = transformed_glyf(3, three_glyphs());
  // The header still counts the missing byte, so the last stream runs past the end of the table.
  Bytes cut(whole.begin(), whole.end() - 1);
  EXPECT_EQ(message_of(rebuild_glyf_loca(cut, Lang::Fr)), "table glyf WOFF2 tronquée");

  GlyfStreams no_bitmap = three_glyphs();
  // Three glyphs need a 4-byte bitmap, so 3 bytes fail before any box is looked up.
  no_bitmap.boxes.resize(3);
  EXPECT_EQ(message_of(rebuild_glyf_loca(transformed_glyf(3, no_bitmap), Lang::Fr)), "boîtes WOFF2 tronquées");

  GlyfStreams short_flags = three_glyphs();
  // The point count still asks for two flags while the stream holds one.
  short_flags.flags.pop_back();
  EXPECT_EQ(message_of(rebuild_glyf_loca(transformed_glyf(3, short_flags), Lang::Fr)), "table glyf WOFF2 tronquée");

  GlyfStreams no_count = three_glyphs();
  no_count.point_counts.clear();
  EXPECT_EQ(message_of(rebuild_glyf_loca(transformed_glyf(3, no_count), Lang::Fr)), "flux WOFF2 tronqué");

  // Two contours of 40000 points cannot be numbered in 16 bits.
  GlyfStreams many;
  many.contours = {0, 2};
  // 0x9C40 is 40000, so the total is 80000. The flag stream is empty, yet the expected message is
  // about the number of points: the total has to be checked before flags are read.
  many.point_counts = {253, 0x9C, 0x40, 253, 0x9C, 0x40};
  many.boxes = {0, 0, 0, 0};
  EXPECT_EQ(message_of(rebuild_glyf_loca(transformed_glyf(1, many), Lang::Fr)), "glyphe WOFF2 de plus de 65535 points");
}

TEST(Woff2Hmtx, RebuildsOmittedBearingsFromXMin) {
  // Two metrics, three glyphs; bit 0: the bearings of the first two come from xMin.
  Bytes t = {0x01, 0x01, 0xF4, 0x02, 0x58, 0xFF, 0xF6};
  auto hmtx = rebuild_hmtx(t, 2, 3, {-5, 7, 9}, Lang::Fr);
  ASSERT_TRUE(hmtx) << hmtx.error();
  // The advances are 500 and 600. The first two bearings are the xMin values -5 and 7; the third
  // comes from the table as -10, so the xMin of 9 is not used.
  EXPECT_EQ(*hmtx, (Bytes{0x01, 0xF4, 0xFF, 0xFB, 0x02, 0x58, 0x00, 0x07, 0xFF, 0xF6}));
  // Without a rebuilt glyf the omitted bearings are 0.
  EXPECT_EQ(*rebuild_hmtx(Bytes{0x03, 0x01, 0xF4}, 1, 2, {}, Lang::Fr), (Bytes{0x01, 0xF4, 0, 0, 0, 0}));
  // More metrics than glyphs: only numGlyphs pairs.
  EXPECT_EQ(*rebuild_hmtx(Bytes{0x03, 0, 1, 0, 2}, 2, 1, {}, Lang::Fr), (Bytes{0, 1, 0, 0}));
  // Here even the leading flag byte is missing. The next case has its advance, but with both bits
  // clear it must also hold a 2-byte bearing and has only one byte of it.
  EXPECT_EQ(message_of(rebuild_hmtx({}, 1, 1, {}, Lang::Fr)), "table glyf WOFF2 tronquée");
  EXPECT_EQ(message_of(rebuild_hmtx(Bytes{0x00, 0x01, 0xF4, 0x00}, 1, 1, {}, Lang::Fr)), "table glyf WOFF2 tronquée");
}

TEST(Woff2Write, DirectoryFlagsAndOrder) {
  std::vector<SfntTable> tables = {counting_table("glyf", 200), head_table(), counting_table("loca", 8),
                                   counting_table("OS/2", 96), counting_table("DSIG", 8)};
  auto woff2 = write_woff2(write_sfnt(kSfntVersionTrueType, tables), Lang::Fr);
  ASSERT_TRUE(woff2) << woff2.error();
  const Bytes& w = *woff2;
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "wOF2");
  EXPECT_EQ(load_u32(w.data() + 8), w.size());
  EXPECT_EQ(w.size() % 4, 0u);
  EXPECT_EQ(load_u16(w.data() + 12), 5);
  // The size declared is that of the plain font: 12 bytes of header, 16 for each of the 5 tables,
  // and the tables padded to 4 bytes, which makes 56 of head's 54.
  EXPECT_EQ(load_u32(w.data() + 16), 12 + 16 * 5 + 200 + 56 + 8 + 96 + 8);
  // Entries are sorted by tag, capitals first. DSIG has no index, so 0x3F and its four letters are
  // written out. 0xCA and 0xCB are glyf (10) and loca (11) under version 3, which means stored as
  // they are and so without a second length. 0x81 0x48 is glyf's 200 bytes.
  const Bytes directory = {0x3F, 'D', 'S', 'I', 'G', 8, 6, 96, 0xCA, 0x81, 0x48, 1, 54, 0xCB, 8};
  EXPECT_EQ(Bytes(w.begin() + 48, w.begin() + 48 + directory.size()), directory);
  // Header, directory and compressed data make up the whole file, and the padding comes only after
  // them.
  EXPECT_EQ(round_up_4(48 + directory.size() + load_u32(w.data() + 20)), w.size());

  auto back = read_woff2(w, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(table_difference(read_sfnt_tables(*back, Lang::Fr)->tables, sorted_tables(tables)), "");
}

TEST(Woff2Read, RebuildsTransformedTables) {
  GlyfStreams s = three_glyphs();
  Bytes glyf = transformed_glyf(3, s);
  SfntTable head = head_table();
  SfntTable hhea = counting_table("hhea", 36);
  // Bytes 34 and 35 of hhea hold the number of full metrics, and bytes 4 and 5 of maxp the number
  // of glyphs. The transformed hmtx does not carry these counts, so it cannot be split up without
  // the two tables.
  store_u16(hhea.data.data() + 34, 2);
  SfntTable maxp = counting_table("maxp", 6);
  store_u16(maxp.data.data() + 4, 3);
  Bytes hmtx = {0x01, 0x01, 0xF4, 0x02, 0x58, 0xFF, 0xF6};

  Bytes dir, stream;
  // The stream has no offsets: a table starts where the one before it in the directory ends.
  // Entries and data must therefore be added in the same order. The length of 1000 is not the
  // rebuilt size, which is 52 bytes, and the file is expected to be read anyway.
  add_entry(dir, 10, 1000, static_cast<uint32_t>(glyf.size()));  // glyf, transformed
  put_bytes(stream, glyf);
  add_entry(dir, 11, 16, 0);  // loca, transformed: nothing in the stream
  add_entry(dir, 1, 54);      // head
  put_bytes(stream, head.data);
  add_entry(dir, 2, 36);      // hhea
  put_bytes(stream, hhea.data);
  add_entry(dir, 4, 6);       // maxp
  put_bytes(stream, maxp.data);
  add_entry(dir, 0x40 | 3, 14, static_cast<uint32_t>(hmtx.size()));  // hmtx, version 1
  put_bytes(stream, hmtx);
  auto font = read_woff2(woff2_file(6, dir, stream), Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  auto tables = read_sfnt_tables(*font, Lang::Fr);
  ASSERT_TRUE(tables);
  // The font comes out sorted by tag although the directory was not, and the indexes used below
  // rely on this order.
  EXPECT_EQ(tag_list(tables->tables), (std::vector<std::string>{"glyf", "head", "hhea", "hmtx", "loca", "maxp"}));
  auto rebuilt = rebuild_glyf_loca(glyf, Lang::Fr);
  EXPECT_EQ(tables->tables[0].data, rebuilt->glyf);
  EXPECT_EQ(tables->tables[4].data, rebuilt->loca);
  EXPECT_EQ(load_u16(tables->tables[1].data.data() + 50), 1);  // indexToLocFormat: long
  // Both omitted bearings are 0: glyph 0 has an xMin of 0 and glyph 1 is empty.
  EXPECT_EQ(tables->tables[3].data, (Bytes{0x01, 0xF4, 0, 0, 0x02, 0x58, 0, 0, 0xFF, 0xF6}));
  EXPECT_EQ(sfnt_checksum(*font), kSfntChecksumMagic);
}

TEST(Woff2Read, RefusesMalformedFiles) {
  // One byte short of the 48-byte header.
  EXPECT_EQ(message_of(read_woff2(Bytes(47, 0), Lang::Fr)), "pas un fichier WOFF2");
  Bytes woff1(48, 0);
  std::copy_n("wOFF", 4, woff1.begin());
  EXPECT_EQ(message_of(read_woff2(woff1, Lang::Fr)), "pas un fichier WOFF2");
  // A collection is refused before its directory is read.
  EXPECT_EQ(message_of(read_woff2(woff2_file(9, {}, {}, 0, tag_number(make_tag("ttcf"))), Lang::Fr)),
            "collection WOFF2 (plusieurs fontes) : non lue");

  Bytes file = woff2_file(1, {0x3F, 'a', 'b', 'c'}, {});
  // The cut removes the compressed data as well. Otherwise its first byte would be taken for the
  // fourth letter of the tag.
  file.resize(48 + 4);
  EXPECT_EQ(message_of(read_woff2(file, Lang::Fr)), "répertoire WOFF2 tronqué");
  Bytes no_flags = woff2_file(2, {0x00, 4}, {});
  // Two tables are announced, but the file ends after the first entry of two bytes.
  no_flags.resize(50);
  EXPECT_EQ(message_of(read_woff2(no_flags, Lang::Fr)), "répertoire WOFF2 tronqué");
  Bytes no_length = woff2_file(1, {0x00}, {});
  // Only the flags byte is left, so the failure comes from the number reader and not from the
  // directory.
  no_length.resize(49);
  EXPECT_EQ(message_of(read_woff2(no_length, Lang::Fr)), "UIntBase128 tronqué");

  EXPECT_EQ(message_of(read_woff2(woff2_file(1, {0x40 | 10, 4, 4}, Bytes(4, 0)), Lang::Fr)),
            "table glyf en transformation 1 inconnue");
  // A tag with a byte that is not printable is shown in hexadecimal: c, v, 0xFF and a space make
  // 0x6376FF20.
  EXPECT_EQ(message_of(read_woff2(woff2_file(1, {0x80 | 0x3F, 'c', 'v', 0xFF, ' ', 4}, Bytes(4, 0)), Lang::Fr)),
            "table 0x6376FF20 en transformation 2 inconnue");
  // hmtx under version 0 is plain.
  auto plain = read_woff2(woff2_file(1, {3, 4}, {1, 2, 3, 4}), Lang::Fr);
  // Under version 0 the bytes pass through unchanged, and neither hhea nor maxp has to be present.
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(read_sfnt_tables(*plain, Lang::Fr)->tables[0].data, (Bytes{1, 2, 3, 4}));

  Bytes past_end = woff2_file(1, {3, 4}, {1, 2, 3, 4});
  // The header still gives the full compressed size, which now reaches one byte past the end of
  // the file.
  past_end.pop_back();
  EXPECT_EQ(message_of(read_woff2(past_end, Lang::Fr)), "données WOFF2 hors du fichier");
  // The directory asks for 4 + 4 bytes and the stream holds 5, so the second table is incomplete.
  EXPECT_EQ(message_of(read_woff2(woff2_file(2, {3, 4, 1, 4}, {1, 2, 3, 4, 5}), Lang::Fr)),
            "flux WOFF2 plus court que le répertoire");
  // Bytes after the last table are ignored.
  EXPECT_TRUE(read_woff2(woff2_file(1, {3, 4}, {1, 2, 3, 4, 5, 6}), Lang::Fr));

  // Transformed hmtx needs hhea and maxp of their sizes.
  EXPECT_EQ(message_of(read_woff2(woff2_file(1, {0x43, 3, 3}, {0, 0, 0}), Lang::Fr)), "hhea absente");
  // The 39 zero bytes are 3 for hmtx and 36 for hhea. The next case has all three tables, with
  // hhea one byte too short: 3 + 35 + 6 = 44.
  EXPECT_EQ(message_of(read_woff2(woff2_file(2, {0x43, 3, 3, 2, 36}, Bytes(39, 0)), Lang::Fr)), "maxp absente");
  EXPECT_EQ(message_of(read_woff2(woff2_file(3, {0x43, 3, 3, 2, 35, 4, 6}, Bytes(44, 0)), Lang::Fr)), "hhea ou maxp tronquée");
  {
    // The same refusals in English, for an English interface.
    EXPECT_EQ(message_of(read_woff2(woff1, Lang::En)), "not a WOFF2 file");
    EXPECT_EQ(message_of(read_woff2(no_length, Lang::En)), "truncated UIntBase128");
    EXPECT_EQ(message_of(read_woff2(woff2_file(1, {0x40 | 10, 4, 4}, Bytes(4, 0)), Lang::En)),
              "table glyf in unknown transformation 1");
    EXPECT_EQ(message_of(read_woff2(past_end, Lang::En)), "WOFF2 data outside the file");
    EXPECT_EQ(message_of(read_woff2(woff2_file(1, {0x43, 3, 3}, {0, 0, 0}), Lang::En)), "hhea missing");
  }

  // A Brotli stream that does not decode gives the decoder's text.
  Bytes garbage = woff2_file(1, {3, 4}, {1, 2, 3, 4});
  // The header takes 48 bytes and the only entry 2, so the overwriting begins exactly at the
  // compressed data and leaves all sizes valid.
  std::fill(garbage.begin() + 50, garbage.end(), 0xFF);
  EXPECT_NE(message_of(read_woff2(garbage, Lang::Fr)), "ok");
}

TEST(Woff2Read, DecodingIsBoundedByTheDeclaredSizes) {
  Bytes zeros(8 << 20, 0);
  // The directory asks for 8 MiB while the header declares a 1 MiB font.
  Bytes dir;
  add_entry(dir, 3, 8 << 20);
  EXPECT_EQ(message_of(read_woff2(woff2_file(1, dir, zeros, 1 << 20), Lang::Fr)),
            "tables WOFF2 plus grandes que la taille de fonte déclarée");
  // Tables beyond any font the readers rebuild.
  Bytes huge;
  add_entry(huge, 3, 0xFFFFFFFFu);
  add_entry(huge, 5, 0xFFFFFFFFu);
  // The two lengths add up to 8,589,934,590, which no longer fits in 32 bits. That is also more
  // than the header declares, but the message expected is the one for a font that is too large.
  // The stream is empty, so the refusal must come before the data is needed.
  EXPECT_EQ(message_of(read_woff2(woff2_file(2, huge, {}, 0xFFFFFFFFu), Lang::Fr)), "fonte WOFF2 trop grande");
}

namespace {

struct GlyphPoint {
  int32_t x, y;
  bool on_curve;
  bool operator==(const GlyphPoint&) const = default;
};

// A simple glyph in the plainest glyf form: 16-bit deltas, flags repeated
// with the repeat bit where they can be, the given box.
Bytes long_form_glyph(const std::vector<std::vector<GlyphPoint>>& contours, const Bytes& instructions,
                      std::array<int16_t, 4> box, bool overlap = false) {
  // The flags written here never have the short or same-value bits, so each coordinate takes two
  // bytes. The result is not padded and its length may be odd, which matters to callers that want
  // short loca offsets.
  Bytes out;
  put_u16(out, static_cast<uint16_t>(contours.size()));
  for (int16_t v : box) put_u16(out, static_cast<uint16_t>(v));
  std::vector<GlyphPoint> points;
  for (const auto& c : contours) {
    points.insert(points.end(), c.begin(), c.end());
    // End points count through all contours, so an empty contour repeats the previous end point.
    // The first contour must have a point, or the subtraction would wrap round to 65535.
    put_u16(out, static_cast<uint16_t>(points.size() - 1));
  }
  put_u16(out, static_cast<uint16_t>(instructions.size()));
  put_bytes(out, instructions);
  for (size_t i = 0; i < points.size();) {
    size_t run = 1;
    while (i + run < points.size() && run < 256 && points[i + run].on_curve == points[i].on_curve && i + run != 0) ++run;
    const uint8_t flag = (points[i].on_curve ? 1 : 0) | (i == 0 && overlap ? 0x40 : 0);
    // The overlap bit belongs to the first flag alone, and a repeat would copy it to the points
    // after it.
    if (i == 0 && overlap) run = 1;
    if (run > 1) {
      out.push_back(flag | 0x08);
      // The byte counts the extra copies, which is why a run stops at 256 points.
      out.push_back(static_cast<uint8_t>(run - 1));
    } else {
      out.push_back(flag);
    }
    i += run;
  }
  int32_t prev = 0;
  // exchange returns the previous coordinate and stores the current one, which gives the delta. It
  // is kept modulo 2^16, so a step of 65535 is written as 0xFFFF and reads back as -1.
  for (const auto& p : points) put_u16(out, static_cast<uint16_t>(p.x - std::exchange(prev, p.x)));
  prev = 0;
  for (const auto& p : points) put_u16(out, static_cast<uint16_t>(p.y - std::exchange(prev, p.y)));
  return out;
}

// The points, box and instructions of a simple glyph in any glyf encoding.
struct DecodedGlyph {
  // The test glyphs are written in long form and the rebuilt ones compactly, so their bytes
  // differ; equality is checked on these decoded fields.
  std::array<int16_t, 4> box{};
  std::vector<uint16_t> end_points;
  Bytes instructions;
  std::vector<GlyphPoint> points;
  bool overlap = false;
  bool operator==(const DecodedGlyph&) const = default;
};

// Expects a simple glyph, as the contour count is used as an unsigned size. Reading starts at byte
// 2, after that count, and whatever follows the coordinates, such as padding, is ignored.
DecodedGlyph decode_simple_glyph(ByteView g) {
  DecodedGlyph d;
  ByteReader in{g, 2};
  for (int16_t& v : d.box) in.i16(v);
  const uint16_t n = load_u16(g.data());
  d.end_points.resize(n);
  for (uint16_t& e : d.end_points) in.u16(e);
  uint16_t length = 0;
  in.u16(length);
  ByteView code;
  in.take(length, code);
  d.instructions.assign(code.begin(), code.end());
  const size_t total = n ? d.end_points.back() + 1u : 0;
  Bytes flags;
  while (flags.size() < total) {
    uint8_t f = 0, repeat = 0;
    in.u8(f);
    if (f & 0x08) in.u8(repeat);
    // The flag itself and its repeats are added, at least one per turn, so the loop ends even when
    // the input is short.
    for (int k = 0; k <= repeat; ++k) flags.push_back(f);
  }
  d.overlap = total > 0 && (flags[0] & 0x40);
  d.points.resize(total);
  for (int axis = 0; axis < 2; ++axis) {
    const uint8_t short_bit = axis ? 0x04 : 0x02, same_bit = axis ? 0x20 : 0x10;
    int32_t v = 0;
    for (size_t i = 0; i < total; ++i) {
      uint8_t b = 0;
      int16_t w = 0;
      // For a one-byte delta the same-value bit gives the sign, set meaning positive. Without the
      // short bit it means that the coordinate does not change, and otherwise a signed 16-bit
      // delta follows.
      if (flags[i] & short_bit) v += in.u8(b) && (flags[i] & same_bit) ? b : -b;
      else if (!(flags[i] & same_bit)) v += in.i16(w) ? w : 0;
      (axis ? d.points[i].y : d.points[i].x) = v;
      d.points[i].on_curve = flags[i] & 1;
    }
  }
  return d;
}

// Appends the glyphs to glyf without padding and returns their offsets with the end offset added,
// one more than there are glyphs. Offsets are taken from the current size of glyf, so it should
// start out empty.
Bytes long_loca(const std::vector<Bytes>& glyphs, Bytes& glyf) {
  Bytes loca;
  for (const Bytes& g : glyphs) {
    put_u32(loca, static_cast<uint32_t>(glyf.size()));
    put_bytes(glyf, g);
  }
  put_u32(loca, static_cast<uint32_t>(glyf.size()));
  return loca;
}

}  // namespace

TEST(Woff2Numbers, Write255UInt16ReadsBack) {
  for (uint32_t v = 0; v <= 0xFFFF; ++v) {
    Bytes b;
    write_255_uint16(b, static_cast<uint16_t>(v));
    // Two bytes reach up to 506 + 255 = 761, so 762 is the first value that needs three.
    const size_t expected_size = v < 253 ? 1 : v < 762 ? 2 : 3;
    ASSERT_EQ(b.size(), expected_size) << v;
    ByteReader r{b};
    uint16_t back;
    ASSERT_TRUE(read_255_uint16_into(r, back));
    ASSERT_EQ(back, v);
  }
}

// Deltas at both sides of every edge of the triplet encoding, in every sign,
// come back through the transform and its undoing; so do the box (stored only
// when it is not the points'), instructions, the overlap flag, composites with
// and without instructions, and empty glyphs.
TEST(Woff2Glyf, TransformComesBackThroughTheReader) {
  std::vector<GlyphPoint> walk;
  int32_t x = 0, y = 0;
  // The neighbours straddle the limits of the triplet forms. With one axis at 0, a single byte
  // reaches 4 * 256 + 255 = 1279; with both moving, the forms reach 64, 768 and 4095 before full
  // 16-bit values are needed.
  const int32_t edges[] = {0, 1, 63, 64, 65, 255, 256, 767, 768, 769, 1279, 1280, 4095, 4096, 30000};
  bool on = true;
  for (int32_t dx : edges) {
    for (int32_t dy : edges) {
      for (int sign = 0; sign < 4; ++sign) {
        const int32_t sx = sign & 1 ? -dx : dx, sy = sign & 2 ? -dy : dy;
        // Stay within 16 bits: step back towards the origin when a step would leave it.
        const int32_t nx = std::abs(x + sx) > 32767 ? x - sx : x + sx;
        const int32_t ny = std::abs(y + sy) > 32767 ? y - sy : y + sy;
        x = nx;
        y = ny;
        walk.push_back({x, y, on});
        // After an odd dx the on-curve state flips, and after an even one it is on, so both kinds
        // of point occur.
        on = !on || dx % 2 == 0;
      }
    }
  }
  walk.push_back({-32768, 32767, true});
  walk.push_back({32767, -32768, false});  // deltas of 65535
  const std::vector<std::vector<GlyphPoint>> contours = {
      std::vector<GlyphPoint>(walk.begin(), walk.begin() + 300), std::vector<GlyphPoint>(walk.begin() + 300, walk.end()),
      {{5, 5, true}}};
  // The limits start reversed, so the first point sets all four.
  auto own_box = [](const std::vector<std::vector<GlyphPoint>>& cs) {
    std::array<int16_t, 4> b = {32767, 32767, -32768, -32768};
    for (const auto& c : cs)
      for (const auto& p : c) {
        b[0] = static_cast<int16_t>(std::min<int32_t>(b[0], p.x));
        b[1] = static_cast<int16_t>(std::min<int32_t>(b[1], p.y));
        b[2] = static_cast<int16_t>(std::max<int32_t>(b[2], p.x));
        b[3] = static_cast<int16_t>(std::max<int32_t>(b[3], p.y));
      }
    return b;
  };
  const Bytes code(300, 0xB0);  // a 255UInt16 length of two bytes
  // The bounds of these points are (-20, 0, 10, 700), and the box given to glyph 2 below differs
  // from them on purpose.
  const std::vector<std::vector<GlyphPoint>> small = {{{0, 0, true}, {10, 700, false}, {-20, 5, true}}};

  // Composite: two components, the second with instructions; and one without.
  Bytes composite = {0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 0, 100, 0, 200};
  const Bytes records = {0x00, 0x20, 0x00, 0x00, 10, 20, 0x01, 0x09, 0x00, 0x01, 0x00, 1, 0x00, 2, 0x40, 0x00};
  put_bytes(composite, records);
  put_bytes(composite, Bytes{0, 3, 0xB0, 0x01, 0x2C});
  Bytes plain_composite = {0xFF, 0xFF, 0, 1, 0, 2, 0, 3, 0, 4, 0x00, 0x02, 0x00, 0x01, 7, 9};

  // The checks below refer to positions in this list: 0, 2 and 4 are simple, 1 and 5 come back
  // empty, 3 and 6 are composites.
  const std::vector<Bytes> glyphs = {
      long_form_glyph(contours, code, own_box(contours)),
      {},                                                            // empty
      long_form_glyph(small, {}, {-30, -1, 10, 700}, true),          // box not the points', overlap
      composite,
      long_form_glyph(small, {1, 2}, own_box(small)),
      Bytes{0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0},                     // no contours: stored empty
      plain_composite,
  };
  Bytes glyf;
  const Bytes loca = long_loca(glyphs, glyf);
  auto transformed = transform_glyf_loca(glyf, loca, static_cast<uint16_t>(glyphs.size()), 1, Lang::Fr);
  ASSERT_TRUE(transformed) << transformed.error();
  EXPECT_EQ(load_u16(transformed->data() + 2), 1);  // overlap bitmap present
  auto rebuilt = rebuild_glyf_loca(*transformed, Lang::Fr);
  ASSERT_TRUE(rebuilt) << rebuilt.error();
  auto glyph_at = [&](size_t i) {
    const uint32_t a = load_u32(rebuilt->loca.data() + 4 * i), b = load_u32(rebuilt->loca.data() + 4 * i + 4);
    return ByteView(rebuilt->glyf).subspan(a, b - a);
  };
  // Both sides go through the same decoder. The walk has steps that do not fit in 16 bits, so
  // decoded positions need not be those of the walk, but they must be the same on both sides.
  for (size_t i : {0, 2, 4}) {
    EXPECT_EQ(decode_simple_glyph(glyph_at(i)), decode_simple_glyph(glyphs[i])) << "glyph " << i;
  }
  EXPECT_TRUE(glyph_at(1).empty());
  EXPECT_TRUE(glyph_at(5).empty());
  // Only the length of the source glyph is compared, since the rebuilt one is padded, here from 31
  // bytes to 32.
  EXPECT_EQ(Bytes(glyph_at(3).begin(), glyph_at(3).begin() + composite.size()), composite);
  EXPECT_EQ(Bytes(glyph_at(6).begin(), glyph_at(6).begin() + plain_composite.size()), plain_composite);
  EXPECT_EQ(rebuilt->x_min[2], -30);

  // Short offsets read the same glyphs; a transformed font is a fixed point.
  Bytes short_loca;
  for (size_t i = 0; i <= glyphs.size(); ++i) put_u16(short_loca, static_cast<uint16_t>(load_u32(loca.data() + 4 * i) / 2));
  Bytes even_glyf;
  std::vector<Bytes> padded = glyphs;
  // Short offsets are stored halved, so each glyph must start at an even position. An empty glyph
  // stays empty.
  for (Bytes& g : padded) g.resize(round_up_4(g.size()));
  const Bytes padded_loca = long_loca(padded, even_glyf);
  Bytes padded_short;
  for (size_t i = 0; i <= padded.size(); ++i)
    put_u16(padded_short, static_cast<uint16_t>(load_u32(padded_loca.data() + 4 * i) / 2));
  auto from_short = transform_glyf_loca(even_glyf, padded_short, static_cast<uint16_t>(glyphs.size()), 0, Lang::Fr);
  ASSERT_TRUE(from_short) << from_short.error();
  auto again = transform_glyf_loca(rebuilt->glyf, rebuilt->loca, static_cast<uint16_t>(glyphs.size()), 1, Lang::Fr);
  ASSERT_TRUE(again);
  Bytes long_format = *from_short;
  // Bytes 6 and 7 hold the index format, 0 from the short loca and 1 from the long one. Once this
  // is evened out, the two tables must agree byte for byte.
  store_u16(long_format.data() + 6, 1);
  EXPECT_EQ(*again, long_format);
  EXPECT_EQ(*again, *transformed);
}

TEST(Woff2Glyf, TransformRefusesGlyphsItCannotTakeApart) {
  const Bytes simple = long_form_glyph({{{0, 0, true}, {100, 0, true}}}, {}, {0, 0, 100, 0});
  Bytes glyf;
  const Bytes loca = long_loca({simple}, glyf);
  // Two glyphs need three offsets and loca holds two. In the next call the format is 2, which is
  // neither short (0) nor long (1).
  EXPECT_EQ(message_of(transform_glyf_loca(glyf, loca, 2, 1, Lang::Fr)), "loca invalide");
  EXPECT_EQ(message_of(transform_glyf_loca(glyf, loca, 1, 2, Lang::Fr)), "loca invalide");
  Bytes cut = glyf;
  // loca now ends one byte beyond glyf.
  cut.pop_back();
  EXPECT_EQ(message_of(transform_glyf_loca(cut, loca, 1, 1, Lang::Fr)), "loca invalide");
  Bytes short_loca = loca;
  // Here loca stays within glyf, but the glyph loses the last byte of its coordinates. The fault
  // is found while reading the glyph, so the message names it.
  store_u32(short_loca.data() + 4, static_cast<uint32_t>(glyf.size() - 1));
  EXPECT_EQ(message_of(transform_glyf_loca(glyf, short_loca, 1, 1, Lang::Fr)), "glyphe 0 illisible");
  Bytes backwards = long_form_glyph({{{0, 0, true}, {1, 1, true}}, {{2, 2, true}}}, {}, {0, 0, 2, 2});
  // Byte 12 is the second end point, after 10 bytes of count and box and 2 for the first end
  // point, which is 1.
  store_u16(backwards.data() + 12, 0);  // second contour ends before the first
  Bytes glyf2;
  const Bytes loca2 = long_loca({backwards}, glyf2);
  EXPECT_EQ(message_of(transform_glyf_loca(glyf2, loca2, 1, 1, Lang::Fr)), "glyphe 0 illisible");

  // A font whose glyf cannot be transformed is still written, stored as it is.
  std::vector<SfntTable> tables = {table("glyf", cut), table("loca", loca), head_table(), counting_table("maxp", 6)};
  // The format and the glyph count are made to fit loca, so that the missing byte of glyf is what
  // stops the transform.
  store_u16(tables[2].data.data() + 50, 1);
  store_u16(tables[3].data.data() + 4, 1);
  auto woff2 = write_woff2(write_sfnt(kSfntVersionTrueType, tables), Lang::Fr);
  ASSERT_TRUE(woff2) << woff2.error();
  // glyf sorts first among these four tags, so its flags are the first byte after the header.
  EXPECT_EQ((*woff2)[48], 0xC0 | 10);  // glyf under version 3
}

// Every font of the font folders with glyf: each glyph comes back from the
// transform through our reader with the same points, box and instructions, or
// the same composite records; a glyph of no contours comes back empty.
TEST(Woff2Glyf, EveryFontsGlyphsComeBackThroughTheTransform) {
  size_t fonts_seen = 0;
  for (const fs::path& path : all_fonts()) {
    const Bytes bytes = read_bytes(path);
    auto font = read_sfnt_tables(bytes, Lang::Fr);
    // Files that our reader refuses are passed over, and so are fonts without the four tables or
    // with head or maxp too short for the fields read below.
    if (!font) continue;
    const SfntTable *glyf = nullptr, *loca = nullptr, *head = nullptr, *maxp = nullptr;
    for (const auto& t : font->tables) {
      if (t.tag == make_tag("glyf")) glyf = &t;
      if (t.tag == make_tag("loca")) loca = &t;
      if (t.tag == make_tag("head")) head = &t;
      if (t.tag == make_tag("maxp")) maxp = &t;
    }
    if (!glyf || !loca || !head || !maxp || head->data.size() < 54 || maxp->data.size() < 6) continue;
    SCOPED_TRACE(path.string());
    ++fonts_seen;
    const uint16_t index_format = load_u16(head->data.data() + 50);
    const uint16_t num_glyphs = load_u16(maxp->data.data() + 4);
    auto transformed = transform_glyf_loca(glyf->data, loca->data, num_glyphs, index_format, Lang::Fr);
    ASSERT_TRUE(transformed) << transformed.error();
    auto rebuilt = rebuild_glyf_loca(*transformed, Lang::Fr);
    ASSERT_TRUE(rebuilt) << rebuilt.error();
    auto source_glyph = [&](uint32_t i) {
      auto at = [&](uint32_t k) -> uint64_t {
        // Short offsets are stored halved, hence the factor of 2. The lambda is first called after
        // the transform has accepted this same loca.
        return index_format ? load_u32(loca->data.data() + 4 * k) : 2u * load_u16(loca->data.data() + 2 * k);
      };
      return ByteView(glyf->data).subspan(at(i), at(i + 1) - at(i));
    };
    for (uint32_t g = 0; g < num_glyphs; ++g) {
      const uint32_t a = load_u32(rebuilt->loca.data() + 4 * g), b = load_u32(rebuilt->loca.data() + 4 * g + 4);
      const ByteView ours = ByteView(rebuilt->glyf).subspan(a, b - a);
      const ByteView theirs = source_glyph(g);
      // Less than 10 bytes cannot hold a count and a box, so such a glyph counts as having no
      // contours and must come back empty.
      const int16_t contours = theirs.size() >= 10 ? static_cast<int16_t>(load_u16(theirs.data())) : 0;
      if (contours == 0) {
        ASSERT_TRUE(ours.empty()) << "glyph " << g;
      } else if (contours > 0) {
        ASSERT_EQ(decode_simple_glyph(ours), decode_simple_glyph(theirs)) << "glyph " << g;
      } else {
        // The rebuilt glyph is padded with zeros; the source starts with the rest.
        size_t n = ours.size();
        while (n > 0 && ours[n - 1] == 0 && ours.size() - n < 3) --n;
        // This must come before the comparison, which would otherwise read past the end of the
        // source glyph.
        ASSERT_LE(n, theirs.size()) << "glyph " << g;
        ASSERT_TRUE(std::equal(ours.begin(), ours.begin() + n, theirs.begin())) << "glyph " << g;
      }
    }
  }
  if (fonts_seen == 0) GTEST_SKIP() << "no TrueType font in the font folders";
}

// Found by fuzzing: a glyph whose first contour has no points would be
// rebuilt with an end point of 65535 that no reader (ours included) takes; it
// is refused. Empty contours after the first stay, as end points repeated.
TEST(Woff2Glyf, FirstContourWithoutPointsIsRefused) {
  const auto bytes = base64_decode(
      "AQAAAF8ABAAAAAAACAAAAAIAAAAJAAAADQAAAAYAAAAMAAAAAAAAAAAAAgAAAAAAAAAAAAAAAAAAAAAADTAGMkZ3T9v/MpBFXUVdkAAABgAB//////////8UChAAAAAARgAKAV8Axg==");
  ASSERT_TRUE(bytes);
  // The table starts at the second byte of the stored input.
  const ByteView fuzzed = ByteView(bytes->data(), bytes->size()).subspan(1);
  EXPECT_EQ(message_of(rebuild_glyf_loca(fuzzed, Lang::Fr)), "glyphe WOFF2 dont le premier contour n’a aucun point");

  // The end points are 1, 1 and 2: the contour in the middle repeats the end of the first.
  const Bytes middle_empty = long_form_glyph({{{0, 0, true}, {10, 10, true}}, {}, {{5, 5, true}}}, {}, {0, 0, 10, 10});
  Bytes glyf;
  const Bytes loca = long_loca({middle_empty}, glyf);
  auto transformed = transform_glyf_loca(glyf, loca, 1, 1, Lang::Fr);
  ASSERT_TRUE(transformed) << transformed.error();
  auto rebuilt = rebuild_glyf_loca(*transformed, Lang::Fr);
  ASSERT_TRUE(rebuilt) << rebuilt.error();
  EXPECT_EQ(decode_simple_glyph(rebuilt->glyf), decode_simple_glyph(middle_empty));
}

// Found by fuzzing: triplet steps add up past 16 bits; each step is written
// modulo 2^16 in the rebuilt glyf (a step of 65535 as the step of -1 that
// readers see), so the rebuilt table transforms back and rebuilds to itself.
TEST(Woff2Glyf, StepsPastSixteenBitsRebuildToAFixedPoint) {
  const auto bytes = base64_decode(
      "AQAAAAAABAAAAAAACAAAAAIAAAAJAAAADQAAAAYAAAAMAAAAAAAAAAEAAAAABAEAf/6HAGBwAAH/////////FAoQAAAAAP//////////FAoQAAAAAP9G////////////swEA");
  ASSERT_TRUE(bytes);
  auto glyf = rebuild_glyf_loca(ByteView(bytes->data(), bytes->size()).subspan(1), Lang::Fr);
  ASSERT_TRUE(glyf) << glyf.error();
  // x_min has one entry per glyph, so its size serves as the glyph count.
  auto transformed = transform_glyf_loca(glyf->glyf, glyf->loca, static_cast<uint16_t>(glyf->x_min.size()), 1, Lang::Fr);
  ASSERT_TRUE(transformed) << transformed.error();
  auto again = rebuild_glyf_loca(*transformed, Lang::Fr);
  ASSERT_TRUE(again) << again.error();
  // The first rebuild may reduce steps modulo 2^16. From then on nothing may change, so the second
  // rebuild must give the same bytes and offsets.
  EXPECT_EQ(again->glyf, glyf->glyf);
  EXPECT_EQ(again->loca, glyf->loca);
}
