#pragma once
// The sfnt container: a font file as a version and a list of tagged tables,
// read from and written to bytes with a fresh table directory and checksums.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

// One table of a compiled font.
struct SfntTable {
  std::array<uint8_t, 4> tag{};  // exactly as in the file, e.g. "cvt " with its space
  Bytes data;                    // never padded
};

// One font: its sfnt version (0x00010000, "OTTO", or whatever the file holds)
// and its tables, in directory order when read.
struct SfntFont {
  uint32_t sfnt_version = 0;
  std::vector<SfntTable> tables;
};

// The most table bytes a reader hands out for one font. Real fonts stay far
// below; the bound keeps a hostile file (overlapping table records, a lying
// header, a compression bomb) from claiming gigabytes.
inline constexpr uint64_t kMaxFontTablesSize = uint64_t{512} << 20;

inline constexpr uint32_t kSfntVersionTrueType = 0x00010000;
inline constexpr uint32_t kSfntChecksumMagic = 0xB1B0AFBA;

// A tag from its four characters, e.g. make_tag("head").
constexpr std::array<uint8_t, 4> make_tag(const char (&s)[5]) {
  return {static_cast<uint8_t>(s[0]), static_cast<uint8_t>(s[1]), static_cast<uint8_t>(s[2]),
          static_cast<uint8_t>(s[3])};
}
constexpr uint32_t tag_number(const std::array<uint8_t, 4>& t) {
  return (uint32_t{t[0]} << 24) | (uint32_t{t[1]} << 16) | (uint32_t{t[2]} << 8) | t[3];
}

// Splits one sfnt font (not a collection) into its tables, copying them out.
// Fails with "fonte trop courte", "répertoire des tables tronqué",
// "table {} hors du fichier" or, past kMaxFontTablesSize in all,
// "tables de la fonte trop grandes", or their English wording for Lang::En.
Result<SfntFont> read_sfnt_tables(ByteView bytes, Lang lang);

// Joins tables into a font file: tables sorted by tag (stable), each padded to
// 4 bytes, directory checksums, and the head checkSumAdjustment when a head
// table of at least 12 bytes is present. Never fails.
Bytes write_sfnt(uint32_t sfnt_version, const std::vector<SfntTable>& tables);

// The sum of the bytes as big-endian 32-bit words, modulo 2^32, a final
// partial word completed with zeros.
uint32_t sfnt_checksum(ByteView bytes);

// A table's checksum as a table directory holds it: for a head table of at
// least 12 bytes, checkSumAdjustment (bytes 8 to 11) counts as zero.
uint32_t sfnt_table_checksum(const SfntTable& table);

// The tables sorted by tag, ascending bytewise, stable.
std::vector<const SfntTable*> tables_in_tag_order(const std::vector<SfntTable>& tables);

// The bytes of the first table tagged `tag` in a font, or in the first font of
// a collection, without copying; nothing when the font cannot be read that far
// or has no such table.
std::optional<ByteView> find_sfnt_table(ByteView font, const std::array<uint8_t, 4>& tag);

// Font collections (TTC/OTC, "ttcf" header): whether the bytes start like one,
// and the tables of the font at `index` (offsets in a collection count from the
// start of the file). Fails with "pas une collection de fontes",
// "en-tête de collection tronqué", "fonte {} absente de la collection" or the
// messages of read_sfnt_tables.
bool is_sfnt_collection(ByteView bytes);
Result<uint32_t> sfnt_collection_font_count(ByteView bytes, Lang lang);
Result<SfntFont> read_sfnt_collection_font(ByteView bytes, uint32_t index, Lang lang);

}  // namespace quillora
