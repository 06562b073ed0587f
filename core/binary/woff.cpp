/*
 * Packs an sfnt font into WOFF and unpacks it again, one table at a time with zlib. Writing first
 * compresses all tables to learn their sizes, then emits header, directory and data in a single
 * pass. Reading checks the whole directory and the sizes it declares, then decodes the tables and
 * hands them to write_sfnt. Both directions rely on one convention: a table whose stored length is
 * not below its original length is held uncompressed.
 */
#include "core/binary/woff.h"

#include <fmt/format.h>

#include "core/binary/codecs.h"
#include "core/binary/sfnt.h"
#include "core/common/text.h"

namespace quillora {

namespace {

constexpr size_t kHeaderSize = 44;
constexpr size_t kRecordSize = 20;
constexpr auto kSignature = make_tag("wOFF");

struct WoffRecord {
  std::array<uint8_t, 4> tag;
  uint32_t offset, comp_length, orig_length;
};

}  // namespace

Result<Bytes> write_woff(ByteView sfnt, Lang lang) {
  auto font = read_sfnt_tables(sfnt, lang);
  if (!font) return fail(font.error());
  const auto order = tables_in_tag_order(font->tables);
  const size_t n = order.size();

  // Compress first: the header and directory need every stored length.
  std::vector<Bytes> packed(n);
  std::vector<bool> compressed(n, false);
  // Size of the font once unpacked: a 12-byte header, 16 bytes for each directory record, then the
  // padded tables added in the loop.
  uint64_t sfnt_size = 12 + 16 * uint64_t{n};
  uint64_t length = kHeaderSize + kRecordSize * uint64_t{n};
  for (size_t i = 0; i < n; ++i) {
    const Bytes& data = order[i]->data;
    auto z = zlib_compress(data);
    if (!z) return fail(z.error());
    // Compressed data is kept only when strictly smaller. A 100-byte table that packs to 100 bytes
    // is stored as it is, because a reader seeing equal lengths takes the bytes as uncompressed.
    if (z->size() < data.size()) {
      packed[i] = std::move(*z);
      compressed[i] = true;
    }
    const size_t stored = compressed[i] ? packed[i].size() : data.size();
    sfnt_size += round_up_4(data.size());
    // Tables start on 4-byte boundaries, so 10 stored bytes take 12 in the file. The directory
    // below still records the unpadded 10.
    length += round_up_4(stored);
  }

  Bytes out;
  out.reserve(length);
  out.insert(out.end(), kSignature.begin(), kSignature.end());
  put_u32(out, font->sfnt_version);
  // The cast loses nothing: read_sfnt_tables caps the tables at 512 MiB in all, and headers and
  // padding add little to that.
  put_u32(out, static_cast<uint32_t>(length));
  put_u16(out, static_cast<uint16_t>(n));
  put_u16(out, 0);
  put_u32(out, static_cast<uint32_t>(sfnt_size));
  put_u16(out, 1);
  put_u16(out, 0);
  for (int i = 0; i < 5; ++i) put_u32(out, 0);  // no metadata, no private block

  // Data begins right after the directory, at 44 + 40 = 84 for two tables. These offsets hold only
  // while the data loop below writes the tables in the same order with the same padding.
  uint64_t offset = kHeaderSize + kRecordSize * uint64_t{n};
  for (size_t i = 0; i < n; ++i) {
    const Bytes& data = order[i]->data;
    const size_t stored = compressed[i] ? packed[i].size() : data.size();
    out.insert(out.end(), order[i]->tag.begin(), order[i]->tag.end());
    put_u32(out, static_cast<uint32_t>(offset));
    put_u32(out, static_cast<uint32_t>(stored));
    put_u32(out, static_cast<uint32_t>(data.size()));
    // The checksum the sfnt directory gives the table (head's adjustment as
    // zero), which is what readers that check it compare against.
    put_u32(out, sfnt_table_checksum(*order[i]));
    offset += round_up_4(stored);
  }
  for (size_t i = 0; i < n; ++i) {
    put_bytes(out, compressed[i] ? ByteView(packed[i]) : ByteView(order[i]->data));
    pad_to_4(out);
  }
  return out;
}

Result<Bytes> read_woff(ByteView bytes, Lang lang) {
  // The size is tested first, so the signature and the fixed header fields can be read without
  // further checks.
  if (bytes.size() < kHeaderSize || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    return fail(std::string(tr(lang, "pas un fichier WOFF", "not a WOFF file")));
  }
  const uint32_t flavor = load_u32(bytes.data() + 4);
  const uint16_t num_tables = load_u16(bytes.data() + 12);
  const uint32_t total_sfnt_size = load_u32(bytes.data() + 16);

  std::vector<WoffRecord> records;
  records.reserve(num_tables);
  // What the rebuilt font will hold, checked against the declared size before
  // anything is decoded.
  uint64_t declared = 12 + 16 * uint64_t{num_tables};
  for (uint32_t i = 0; i < num_tables; ++i) {
    const uint64_t at = kHeaderSize + uint64_t{kRecordSize} * i;
    if (!range_inside(at, kRecordSize, bytes.size())) return fail(std::string(tr(lang, "répertoire WOFF tronqué", "truncated WOFF directory")));
    const uint8_t* r = bytes.data() + at;
    WoffRecord& rec = records.emplace_back();
    std::copy(r, r + 4, rec.tag.begin());
    rec.offset = load_u32(r + 4);
    rec.comp_length = load_u32(r + 8);
    rec.orig_length = load_u32(r + 12);
    if (!range_inside(rec.offset, rec.comp_length, bytes.size())) {
      return fail(std::string(tr(lang, "table WOFF hors du fichier", "WOFF table outside the file")));
    }
    // Counts the larger length because a table stored uncompressed is copied at its stored length:
    // 120 stored bytes declared as 100 add 120.
    declared += rec.comp_length >= rec.orig_length ? rec.comp_length : rec.orig_length;
  }
  if (declared > kMaxFontTablesSize) return fail(std::string(tr(lang, "fonte WOFF trop grande", "WOFF font too large")));
  // Padding is left out of the sum, so a header that counts it, as write_woff's does, passes: a
  // 10-byte table adds 10 here and 12 there.
  if (declared > total_sfnt_size) {
    return fail(std::string(tr(lang, "tables WOFF plus grandes que la taille de fonte déclarée", "WOFF tables larger than the declared font size")));
  }

  std::vector<SfntTable> tables;
  tables.reserve(records.size());
  for (const WoffRecord& rec : records) {
    SfntTable& t = tables.emplace_back();
    t.tag = rec.tag;
    ByteView stored = bytes.subspan(rec.offset, rec.comp_length);
    // The same test as in the size sum, so what is copied here has already been counted against
    // the limit.
    if (rec.comp_length >= rec.orig_length) {
      t.data.assign(stored.begin(), stored.end());
      continue;
    }
    auto decoded = zlib_decompress(stored, rec.orig_length, lang);
    if (!decoded) return fail(decoded.error());
    // The directory's length must match exactly; a stream that decodes to fewer bytes fails the
    // whole font instead of giving a short table.
    if (decoded->size() != rec.orig_length) {
      return fail(fmt::format(fmt::runtime(tr(lang, "table WOFF {} : longueur décodée différente de la longueur déclarée",
                                                       "WOFF table {}: decoded length differs from the declared length")),
                              tag_message_text(rec.tag)));
    }
    t.data = std::move(*decoded);
  }
  // Offsets and checksums from the WOFF directory are not carried over; only the version, tags and
  // table bytes go into the rebuilt font.
  return write_sfnt(flavor, tables);
}

}  // namespace quillora
