/*
 * Converts a single font between sfnt and WOFF2, in both directions. Reading walks the directory
 * first, checks the sizes it declares, decompresses the one Brotli stream, cuts it into a view per
 * entry, and rebuilds transformed glyf, loca and hmtx before write_sfnt assembles the result.
 * Writing grows the directory and the raw stream in the same loop, because a decoder finds a table
 * in the stream only by the order and lengths of the directory entries. The glyph-level work is
 * left to transform_glyf_loca, rebuild_glyf_loca and rebuild_hmtx; the code here decides when they
 * run and which header fields they get.
 */
#include "core/binary/woff2.h"

#include <algorithm>
#include <fmt/format.h>
#include <optional>

#include "core/binary/codecs.h"
#include "core/binary/sfnt.h"
#include "core/binary/woff.h"
#include "core/binary/woff2_glyf.h"
#include "core/common/text.h"

namespace quillora {

namespace {

constexpr size_t kWoff2HeaderSize = 48;
constexpr auto kWoff2Signature = make_tag("wOF2");
constexpr auto kGlyf = make_tag("glyf");
constexpr auto kLoca = make_tag("loca");
constexpr auto kHmtx = make_tag("hmtx");
constexpr auto kHhea = make_tag("hhea");
constexpr auto kMaxp = make_tag("maxp");
constexpr auto kHeadTag = make_tag("head");
// All six index bits set: the tag then follows in four bytes of its own instead of being looked
// up.
constexpr uint8_t kUnknownTagIndex = 63;

// Four characters per tag with no separator, short tags padded with spaces, so index i starts at 4
// * i: glyf starts at 40 and has index 10. The format fixes the order; moving a tag would change
// the meaning of directory bytes.
constexpr char kKnownTags[] =
    "cmapheadhheahmtxmaxpnameOS/2postcvt fpgmglyflocaprepCFF VORGEBDTEBLCgasphdmxkernLTSHPCLTVDMX"
    "vheavmtxBASEGDEFGPOSGSUBEBSCJSTFMATHCBDTCBLCCOLRCPALSVG sbixacntavarbdatblocbsln"
    "cvarfdscfeatfmtxfvargvarhstyjustlcarmortmorxopbdproptrakZapfSilfGlatGlocFeatSill";
static_assert(sizeof(kKnownTags) - 1 == 63 * 4, "the WOFF2 known-tag list has 63 tags");

// One directory entry. `data` is a view into the buffer brotli_decompress returned, not a copy,
// and stays empty until the whole directory has been read and the stream is cut up.
struct Woff2Entry {
  std::array<uint8_t, 4> tag;
  uint32_t orig_length = 0;
  bool transformed = false;
  uint32_t stream_length = 0;  // transformLength when transformed, else origLength
  ByteView data;               // its bytes in the decompressed stream
};

// Which transform versions a table may carry; true in `transformed` when the
// version asks for the table's transform.
bool transform_known(const std::array<uint8_t, 4>& tag, uint8_t version, bool& transformed) {
  // Version 0 means opposite things: for glyf and loca it is the transform and 3 the plain bytes,
  // while for hmtx 0 is plain and 1 the transform.
  if (tag == kGlyf || tag == kLoca) {
    transformed = version == 0;
    return version == 0 || version == 3;
  }
  if (tag == kHmtx) {
    transformed = version == 1;
    return version <= 1;
  }
  transformed = false;
  return version == 0;
}

// The first match wins when a tag occurs twice. The pointer leads into `entries`, so the vector
// must not grow while it is held; read_woff2 calls this only after its directory loop.
const Woff2Entry* find_entry(const std::vector<Woff2Entry>& entries, const std::array<uint8_t, 4>& tag) {
  for (const auto& e : entries) {
    if (e.tag == tag) return &e;
  }
  return nullptr;
}

}  // namespace

uint8_t woff2_known_tag_index(const std::array<uint8_t, 4>& tag) {
  for (uint8_t i = 0; i < 63; ++i) {
    if (std::equal(tag.begin(), tag.end(), kKnownTags + 4 * i)) return i;
  }
  return kUnknownTagIndex;
}

// An index of 63 or more gives four zero bytes.
std::array<uint8_t, 4> woff2_known_tag(uint8_t index) {
  std::array<uint8_t, 4> tag{};
  if (index < 63) std::copy(kKnownTags + 4 * index, kKnownTags + 4 * index + 4, tag.begin());
  return tag;
}

// Seven bits per byte, highest group first, with the top bit set while more bytes follow. The
// bytes 0x82 0x2C give (2 << 7) + 44 = 300.
Result<uint32_t> read_uint_base128(ByteView input, size_t& pos, Lang lang) {
  uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    if (pos >= input.size()) return fail(std::string(tr(lang, "UIntBase128 tronqué", "truncated UIntBase128")));
    const uint8_t b = input[pos++];
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return value;
  }
  // Reached when the fifth byte still announces another; five groups of seven bits are enough for
  // 32 bits.
  return fail(std::string(tr(lang, "UIntBase128 trop long", "UIntBase128 too long")));
}

// Groups come off the low end first, so they are parked in `digits` and written backwards: 300 is
// parked as 44, 2 and written as 0x82 0x2C. The loop body runs once even for 0, which becomes a
// single zero byte.
void write_uint_base128(Bytes& out, uint32_t value) {
  uint8_t digits[5];
  int n = 0;
  do {
    digits[n++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(digits[--n] | 0x80);
  out.push_back(digits[0]);
}

Result<Bytes> read_woff2(ByteView bytes, Lang lang) {
  // The size is tested before the signature, and it also covers the header fields loaded at fixed
  // offsets below.
  if (bytes.size() < kWoff2HeaderSize || !std::equal(kWoff2Signature.begin(), kWoff2Signature.end(), bytes.begin())) {
    return fail(std::string(tr(lang, "pas un fichier WOFF2", "not a WOFF2 file")));
  }
  const uint32_t flavor = load_u32(bytes.data() + 4);
  if (flavor == tag_number(make_tag("ttcf"))) {
    return fail(std::string(tr(lang, "collection WOFF2 (plusieurs fontes) : non lue", "WOFF2 collection (several fonts): not read")));
  }
  const uint16_t num_tables = load_u16(bytes.data() + 12);
  const uint32_t total_sfnt_size = load_u32(bytes.data() + 16);
  const uint32_t total_compressed_size = load_u32(bytes.data() + 20);

  std::vector<Woff2Entry> entries;
  entries.reserve(num_tables);
  size_t pos = kWoff2HeaderSize;
  // 64 bits wide, since 65535 entries of nearly 4 GiB each would wrap a 32-bit sum and pass the
  // limits below.
  uint64_t stream_total = 0;
  for (uint32_t i = 0; i < num_tables; ++i) {
    if (pos >= bytes.size()) return fail(std::string(tr(lang, "répertoire WOFF2 tronqué", "truncated WOFF2 directory")));
    const uint8_t flags = bytes[pos++];
    Woff2Entry& e = entries.emplace_back();
    // The low six bits name the tag and the top two the transform version: 0x43 is hmtx (index 3)
    // in version 1, 0x03 the same table stored plain.
    const uint8_t index = flags & 63;
    if (index == kUnknownTagIndex) {
      if (!range_inside(pos, 4, bytes.size())) return fail(std::string(tr(lang, "répertoire WOFF2 tronqué", "truncated WOFF2 directory")));
      std::copy(bytes.begin() + pos, bytes.begin() + pos + 4, e.tag.begin());
      pos += 4;
    } else {
      e.tag = woff2_known_tag(index);
    }
    auto orig = read_uint_base128(bytes, pos, lang);
    if (!orig) return fail(orig.error());
    e.orig_length = *orig;
    const uint8_t version = flags >> 6;
    if (!transform_known(e.tag, version, e.transformed)) {
      return fail(fmt::format(fmt::runtime(tr(lang, "table {} en transformation {} inconnue", "table {} in unknown transformation {}")),
                              tag_message_text(e.tag), version));
    }
    e.stream_length = e.orig_length;
    // The second length exists only for transformed tables; reading it for others would shift the
    // rest of the directory.
    if (e.transformed) {
      auto length = read_uint_base128(bytes, pos, lang);
      if (!length) return fail(length.error());
      e.stream_length = *length;
    }
    stream_total += e.stream_length;
  }
  // The decoded stream is sized by the directory, which the declared font
  // size and a fixed ceiling bound before anything is decoded.
  if (stream_total > kMaxFontTablesSize) return fail(std::string(tr(lang, "fonte WOFF2 trop grande", "WOFF2 font too large")));
  if (stream_total > total_sfnt_size) {
    return fail(std::string(tr(lang, "tables WOFF2 plus grandes que la taille de fonte déclarée", "WOFF2 tables larger than the declared font size")));
  }
  if (!range_inside(pos, total_compressed_size, bytes.size())) {
    return fail(std::string(tr(lang, "données WOFF2 hors du fichier", "WOFF2 data outside the file")));
  }
  auto stream = brotli_decompress(bytes.subspan(pos, total_compressed_size), static_cast<size_t>(stream_total), lang);
  if (!stream) return fail(stream.error());
  size_t at = 0;
  for (Woff2Entry& e : entries) {
    // Stream offsets are not stored, so `at` adds up the lengths in directory order.
    if (!range_inside(at, e.stream_length, stream->size())) {
      return fail(std::string(tr(lang, "flux WOFF2 plus court que le répertoire", "WOFF2 stream shorter than the directory")));
    }
    e.data = ByteView(*stream).subspan(at, e.stream_length);
    at += e.stream_length;
  }

  std::vector<SfntTable> tables;
  tables.reserve(entries.size());
  std::vector<int16_t> x_min;
  const Woff2Entry* glyf = find_entry(entries, kGlyf);
  const bool glyf_transformed = glyf && glyf->transformed;
  // Done before the loop over the entries, wherever glyf stands in the directory: the loop may
  // meet hmtx first, and rebuild_hmtx needs the x_min values collected here. loca comes out of the
  // same call because its offsets are known only while glyf is being laid out.
  if (glyf_transformed) {
    auto rebuilt = rebuild_glyf_loca(glyf->data, lang);
    if (!rebuilt) return fail(rebuilt.error());
    tables.push_back({kGlyf, std::move(rebuilt->glyf)});
    tables.push_back({kLoca, std::move(rebuilt->loca)});
    x_min = std::move(rebuilt->x_min);
  }
  for (const Woff2Entry& e : entries) {
    if (e.transformed && (e.tag == kGlyf || e.tag == kLoca)) continue;
    if (e.transformed) {  // hmtx
      // A transformed hmtx does not say how many metrics it holds. That is numberOfHMetrics, at
      // offset 34 of hhea, and numGlyphs, at offset 4 of maxp, hence the minimum sizes of 36 and 6
      // bytes. Neither table can be transformed, so their stream bytes can be read directly.
      const Woff2Entry* hhea = find_entry(entries, kHhea);
      const Woff2Entry* maxp = find_entry(entries, kMaxp);
      if (!hhea) return fail(std::string(tr(lang, "hhea absente", "hhea missing")));
      if (!maxp) return fail(std::string(tr(lang, "maxp absente", "maxp missing")));
      if (hhea->data.size() < 36 || maxp->data.size() < 6) return fail(std::string(tr(lang, "hhea ou maxp tronquée", "hhea or maxp truncated")));
      auto hmtx = rebuild_hmtx(e.data, load_u16(hhea->data.data() + 34), load_u16(maxp->data.data() + 4), x_min, lang);
      if (!hmtx) return fail(hmtx.error());
      tables.push_back({e.tag, std::move(*hmtx)});
      continue;
    }
    SfntTable& t = tables.emplace_back();
    t.tag = e.tag;
    t.data.assign(e.data.begin(), e.data.end());
    // The rebuilt loca always has long offsets.
    if (glyf_transformed && e.tag == kHeadTag && t.data.size() >= 52) store_u16(t.data.data() + 50, 1);
  }
  return write_sfnt(flavor, tables);
}

namespace {

const SfntTable* find_table(const std::vector<SfntTable>& tables, const std::array<uint8_t, 4>& tag) {
  for (const auto& t : tables) {
    if (t.tag == tag) return &t;
  }
  return nullptr;
}

// The transformed glyf table of a font, or nothing when it cannot be made.
std::optional<Bytes> transformed_glyf(const std::vector<SfntTable>& tables, Lang lang) {
  // An empty result is no error for the caller: write_woff2 then stores both tables unchanged, and
  // a message from transform_glyf_loca is dropped.
  const SfntTable* glyf = find_table(tables, kGlyf);
  const SfntTable* loca = find_table(tables, kLoca);
  const SfntTable* head = find_table(tables, kHeadTag);
  const SfntTable* maxp = find_table(tables, kMaxp);
  if (!glyf || !loca || !head || !maxp || head->data.size() < 54 || maxp->data.size() < 6) return std::nullopt;
  // 0 selects short offsets, which count in units of 2 and reach 131070 at most. With 1000 glyphs
  // and up to 3 padding bytes each, glyf may then take no more than 128070 bytes.
  const uint16_t index_format = load_u16(head->data.data() + 50);
  // One offset more than glyphs is needed, the last marking the end of glyf: ten glyphs make a
  // loca of 22 bytes short or 44 long.
  const uint16_t num_glyphs = load_u16(maxp->data.data() + 4);
  // Decoders size the rebuilt loca by numGlyphs and check it against its
  // declared length, so a loca of any other length is stored as it is.
  if (loca->data.size() != (index_format == 0 ? 2 : 4) * (uint64_t{num_glyphs} + 1)) return std::nullopt;
  // A decoder pads every glyph to 4 bytes; short offsets must still reach the end.
  if (index_format == 0 && glyf->data.size() + 3 * uint64_t{num_glyphs} > 2 * uint64_t{0xFFFF}) return std::nullopt;
  auto transformed = transform_glyf_loca(glyf->data, loca->data, num_glyphs, index_format, lang);
  if (!transformed) return std::nullopt;
  return std::move(*transformed);
}

}  // namespace

Result<Bytes> write_woff2(ByteView sfnt, Lang lang, Woff2Glyf glyf_form) {
  auto font = read_sfnt_tables(sfnt, lang);
  if (!font) return fail(font.error());
  const auto order = tables_in_tag_order(font->tables);
  std::optional<Bytes> glyf;
  if (glyf_form == Woff2Glyf::Transformed) glyf = transformed_glyf(font->tables, lang);

  Bytes directory;
  Bytes raw;
  uint64_t raw_size = 0;
  // Size of the unpacked font: a 12-byte header, 16 bytes per table record and each table padded
  // to 4. Three tables of 10 bytes give 12 + 48 + 36 = 96. The untransformed sizes count here even
  // when glyf is transformed.
  uint64_t sfnt_size = 12 + 16 * uint64_t{order.size()};
  for (const SfntTable* t : order) {
    raw_size += t->data.size();
    sfnt_size += round_up_4(t->data.size());
  }
  raw.reserve(raw_size);
  for (const SfntTable* t : order) {
    const uint8_t index = woff2_known_tag_index(t->tag);
    const bool glyf_or_loca = t->tag == kGlyf || t->tag == kLoca;
    // Version 0 of glyf and loca is their transform, version 3 stores them as
    // they are; every other table has version 0, stored as it is.
    const uint8_t version = glyf_or_loca && !glyf ? 3 : 0;
    // For glyf, index 10, this is 0x0A when transformed and 0xCA when stored as it is.
    directory.push_back(static_cast<uint8_t>(version << 6 | index));
    if (index == kUnknownTagIndex) directory.insert(directory.end(), t->tag.begin(), t->tag.end());
    write_uint_base128(directory, static_cast<uint32_t>(t->data.size()));
    if (glyf_or_loca && glyf) {
      // The transformed loca is empty: the decoder rebuilds it with glyf.
      const bool is_glyf = t->tag == kGlyf;
      // The zero for loca has to be written too: a reader takes version 0 of loca as transformed
      // and expects a second length.
      write_uint_base128(directory, is_glyf ? static_cast<uint32_t>(glyf->size()) : 0);
      if (is_glyf) put_bytes(raw, *glyf);
      continue;
    }
    put_bytes(raw, t->data);
  }
  auto compressed = brotli_compress(raw, lang);
  if (!compressed) return fail(compressed.error());

  // The stated length includes the padding pad_to_4 adds at the end: 48 + 50 + 1001 bytes are
  // declared, and written, as 1100.
  const uint64_t length = round_up_4(kWoff2HeaderSize + directory.size() + compressed->size());
  Bytes out;
  out.reserve(length);
  // From here to the five zero words the fields add up to the 48 bytes of kWoff2HeaderSize, after
  // which read_woff2 expects the directory.
  out.insert(out.end(), kWoff2Signature.begin(), kWoff2Signature.end());
  put_u32(out, font->sfnt_version);
  put_u32(out, static_cast<uint32_t>(length));
  put_u16(out, static_cast<uint16_t>(order.size()));
  put_u16(out, 0);
  put_u32(out, static_cast<uint32_t>(sfnt_size));
  put_u32(out, static_cast<uint32_t>(compressed->size()));
  put_u16(out, 1);
  put_u16(out, 0);
  for (int i = 0; i < 5; ++i) put_u32(out, 0);  // no metadata, no private block
  put_bytes(out, directory);
  put_bytes(out, *compressed);
  pad_to_4(out);
  return out;
}

}  // namespace quillora
