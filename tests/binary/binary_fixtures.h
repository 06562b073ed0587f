#pragma once
// Small hand-made fonts and helpers for the container tests.
#include <string>
#include <string_view>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/binary/sfnt.h"

namespace quillora::testing {

inline std::array<uint8_t, 4> tag_of(std::string_view s) {
  return {static_cast<uint8_t>(s[0]), static_cast<uint8_t>(s[1]), static_cast<uint8_t>(s[2]),
          static_cast<uint8_t>(s[3])};
}

// Writes v big-endian over the four bytes at p (an offset or checksum patched
// in a built font).
inline void store_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

inline std::string tag_string(const std::array<uint8_t, 4>& t) { return std::string(t.begin(), t.end()); }

inline SfntTable table(std::string_view tag, Bytes data) { return {tag_of(tag), std::move(data)}; }

// A table of n bytes counting up from `seed`.
inline SfntTable counting_table(std::string_view tag, size_t n, uint8_t seed = 1) {
  Bytes data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(seed + i);
  return table(tag, std::move(data));
}

// A 54-byte head table whose checkSumAdjustment holds `adjustment`.
inline SfntTable head_table(uint32_t adjustment = 0x12345678) {
  SfntTable t = counting_table("head", 54, 7);
  store_u32(t.data.data() + 8, adjustment);
  return t;
}

inline std::vector<std::string> tag_list(const std::vector<SfntTable>& tables) {
  std::vector<std::string> tags;
  for (const auto& t : tables) tags.push_back(tag_string(t.tag));
  return tags;
}

// An sfnt file as read_sfnt_tables sees it, given raw records: the offset table
// and directory are written as stated, without any checking.
struct RawRecord {
  std::string tag;
  uint32_t offset, length;
};
inline Bytes raw_sfnt(uint16_t num_tables, const std::vector<RawRecord>& records, size_t total_size) {
  Bytes out;
  put_u32(out, kSfntVersionTrueType);
  put_u16(out, num_tables);
  put_u16(out, 0);
  put_u16(out, 0);
  put_u16(out, 0);
  for (const auto& r : records) {
    out.insert(out.end(), r.tag.begin(), r.tag.end());
    put_u32(out, 0);
    put_u32(out, r.offset);
    put_u32(out, r.length);
  }
  out.resize(total_size);
  return out;
}

// Tables equal after a rewrite, except head bytes 8-11 which a rewrite recomputes.
inline std::string table_difference(const std::vector<SfntTable>& a, const std::vector<SfntTable>& b) {
  if (tag_list(a) != tag_list(b)) return "table lists differ";
  for (size_t i = 0; i < a.size(); ++i) {
    Bytes x = a[i].data, y = b[i].data;
    if (a[i].tag == make_tag("head") && x.size() >= 12 && y.size() >= 12) {
      store_u32(x.data() + 8, 0);
      store_u32(y.data() + 8, 0);
    }
    if (x != y) return "table " + tag_string(a[i].tag) + " differs";
  }
  return "";
}

// The tables of a font sorted by tag, as any rewrite orders them.
inline std::vector<SfntTable> sorted_tables(const std::vector<SfntTable>& tables) {
  std::vector<SfntTable> out;
  for (const SfntTable* t : tables_in_tag_order(tables)) out.push_back(*t);
  return out;
}

}  // namespace quillora::testing

namespace quillora::testing {
// The message of a failed result, or "ok" for a success, so that an
// unexpected success shows in the test output instead of throwing.
template <class R>
std::string message_of(const R& r) {
  return r.ok() ? std::string("ok") : r.error();
}
}  // namespace quillora::testing
