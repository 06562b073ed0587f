/*
 * Lays out a font file front to back: a 12-byte header, one 16-byte directory record per table,
 * then the table data, each table padded to four bytes. assemble_sfnt turns a map keyed by name
 * into tagged tables and hands them to write_sfnt, which sorts pointers to them and takes each
 * directory checksum from sfnt_table_checksum. The adjustment in head is patched in last, because
 * it depends on the sum of the finished file.
 */
#include "compiler/tables/sfnt.h"

#include <algorithm>

#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {
namespace {

constexpr size_t kOffsetTableSize = 12;
constexpr size_t kTableRecordSize = 16;
constexpr auto kHeadTag = make_tag("head");

uint32_t load_word(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// A head table shorter than 12 bytes has no checkSumAdjustment field: it is
// written and summed as it stands and nothing is adjusted.
bool adjustable_head(const SfntTable& t) { return t.tag == kHeadTag && t.data.size() >= 12; }

}  // namespace

uint32_t sfnt_checksum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  // The part made of full words: for 10 bytes this is 8, and the last two become the high bytes of
  // a final zero-filled word.
  const size_t whole = bytes.size() / 4 * 4;
  const uint8_t* p = bytes.data();
  for (size_t i = 0; i < whole; i += 4) sum += load_word(p + i);
  if (whole < bytes.size()) {
    uint8_t last[4] = {0, 0, 0, 0};
    std::copy(p + whole, p + bytes.size(), last);
    sum += load_word(last);
  }
  return sum;
}

uint32_t sfnt_table_checksum(const SfntTable& table) {
  uint32_t sum = sfnt_checksum(table.data);
  // Arithmetic wraps modulo 2^32, so taking the field's word out again equals summing with zero
  // there, whatever value the input holds.
  if (adjustable_head(table)) sum -= load_word(table.data.data() + 8);
  return sum;
}

std::vector<const SfntTable*> tables_in_tag_order(const std::vector<SfntTable>& tables) {
  std::vector<const SfntTable*> order;
  order.reserve(tables.size());
  for (const auto& t : tables) order.push_back(&t);
  std::stable_sort(order.begin(), order.end(),
                   [](const SfntTable* a, const SfntTable* b) { return a->tag < b->tag; });
  return order;
}

std::vector<uint8_t> write_sfnt(uint32_t sfnt_version, const std::vector<SfntTable>& tables) {
  const auto order = tables_in_tag_order(tables);
  const size_t n = order.size();
  uint32_t p = 1;
  uint16_t log2p = 0;
  // Finds the largest power of two not above n for the directory's search fields: 10 tables give p
  // = 8, log2p = 3, search range 128 and remainder 160 - 128 = 32.
  while (p * 2 <= n) {
    p *= 2;
    ++log2p;
  }
  const auto search_range = static_cast<uint16_t>(16 * p);

  ByteWriter w;
  w.u32(sfnt_version);
  w.u16(static_cast<uint16_t>(n));
  w.u16(search_range);
  w.u16(log2p);
  w.u16(static_cast<uint16_t>(16 * n - search_range));
  uint64_t offset = kOffsetTableSize + kTableRecordSize * n;
  for (const SfntTable* t : order) {
    for (uint8_t c : t->tag) w.u8(c);
    w.u32(sfnt_table_checksum(*t));
    w.u32(static_cast<uint32_t>(offset));
    w.u32(static_cast<uint32_t>(t->data.size()));
    // The record keeps the unpadded length while the offset moves by the padded one, 56 for a
    // 54-byte table. This must agree with pad4 below, or later offsets point to the wrong place.
    offset += (t->data.size() + 3) & ~uint64_t{3};
  }
  w.data().reserve(offset);
  size_t last_head_at = 0;
  bool has_head = false;
  for (const SfntTable* t : order) {
    if (adjustable_head(*t)) {
      last_head_at = w.size();
      has_head = true;
    }
    w.bytes(t->data);
    w.pad4();
  }
  if (has_head) {
    // The field is part of the bytes summed next, so a value left in it would distort the result.
    w.put_u32_at(last_head_at + 8, 0);
    w.put_u32_at(last_head_at + 8, kSfntChecksumMagic - sfnt_checksum(w.data()));
  }
  return w.take();
}

Bytes assemble_sfnt(std::map<std::string, Bytes> tables, uint32_t sfnt_version) {
  std::vector<SfntTable> listed;
  listed.reserve(tables.size());
  for (auto& [name, data] : tables) {
    SfntTable& t = listed.emplace_back();
    // "cvt" becomes "cvt " and characters past the fourth are dropped.
    for (size_t i = 0; i < 4; ++i) t.tag[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
    t.data = std::move(data);
  }
  return write_sfnt(sfnt_version, listed);
}

}  // namespace quillora::compiler
