#pragma once
// The sfnt container as it is written: a font file from a version and a list
// of tagged tables, with a fresh table directory, the checksums and head's
// checkSumAdjustment. Every font file the program writes is joined here.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quillora::compiler {

// One table of a font file.
struct SfntTable {
  std::array<uint8_t, 4> tag{};  // exactly as in the file, e.g. "cvt " with its space
  std::vector<uint8_t> data;     // never padded
};

inline constexpr uint32_t kSfntVersionTrueType = 0x00010000;
inline constexpr uint32_t kSfntVersionCff = 0x4F54544F;  // "OTTO"
inline constexpr uint32_t kSfntChecksumMagic = 0xB1B0AFBA;

// A tag from its four characters, e.g. make_tag("head").
constexpr std::array<uint8_t, 4> make_tag(const char (&s)[5]) {
  return {static_cast<uint8_t>(s[0]), static_cast<uint8_t>(s[1]), static_cast<uint8_t>(s[2]),
          static_cast<uint8_t>(s[3])};
}
constexpr uint32_t tag_number(const std::array<uint8_t, 4>& t) {
  return (uint32_t{t[0]} << 24) | (uint32_t{t[1]} << 16) | (uint32_t{t[2]} << 8) | t[3];
}

// Joins tables into a font file: tables sorted by tag (stable), each padded to
// 4 bytes, directory checksums, and the head checkSumAdjustment when a head
// table of at least 12 bytes is present. Never fails.
std::vector<uint8_t> write_sfnt(uint32_t sfnt_version, const std::vector<SfntTable>& tables);

// The sum of the bytes as big-endian 32-bit words, modulo 2^32, a final
// partial word completed with zeros.
uint32_t sfnt_checksum(std::span<const uint8_t> bytes);

// A table's checksum as a table directory holds it: for a head table of at
// least 12 bytes, checkSumAdjustment (bytes 8 to 11) counts as zero.
uint32_t sfnt_table_checksum(const SfntTable& table);

// The tables sorted by tag, ascending bytewise, stable.
std::vector<const SfntTable*> tables_in_tag_order(const std::vector<SfntTable>& tables);

}  // namespace quillora::compiler
