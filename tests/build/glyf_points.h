/*
 * Decodes the outline of one simple glyph from the bytes of a built font, so that tests can
 * compare points exactly. The head table tells how wide loca's entries are, loca gives the glyph's
 * byte range in glyf, and the record is then read strictly in stored order: contour ends,
 * instructions, flags, x deltas, y deltas. Each part's size depends on the ones before it, so none
 * can be skipped or reordered.
 */
#pragma once
// The points of a compiled TrueType glyph as glyf stores them, with their
// on-curve flags, read straight from the table (simple glyphs only).
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/binary/sfnt.h"

namespace quillora::test {

struct GlyfPoint {
  int x = 0, y = 0;
  bool on = true;
  bool operator==(const GlyfPoint&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const GlyfPoint& p) {
    return out << "(" << p.x << "," << p.y << (p.on ? ")" : ")off");
  }
};
using GlyfContours = std::vector<std::vector<GlyfPoint>>;

// None when the font has no glyf table, the glyph is a composite or a table is cut short.
inline std::optional<GlyfContours> glyf_contours(ByteView font, uint32_t glyph) {
  auto head = find_sfnt_table(font, make_tag("head"));
  auto loca = find_sfnt_table(font, make_tag("loca"));
  auto glyf = find_sfnt_table(font, make_tag("glyf"));
  // The loca format sits at byte 50 of head, whose full length is 54.
  if (!head || !loca || !glyf || head->size() < 54) return std::nullopt;
  const bool long_offsets = load_u16(head->data() + 50) == 1;
  const size_t entry = long_offsets ? 4 : 2;
  // A glyph needs its own offset and the next: glyph 3 with short entries needs (3 + 2) * 2 = 10
  // bytes.
  if ((glyph + 2) * entry > loca->size()) return std::nullopt;
  auto offset = [&](uint32_t i) -> size_t {
    const uint8_t* p = loca->data() + i * entry;
    // Short entries store half the byte offset.
    return long_offsets ? load_u32(p) : size_t{load_u16(p)} * 2;
  };
  const size_t start = offset(glyph), end = offset(glyph + 1);
  GlyfContours out;
  // Equal offsets mean a glyph without outline, which gives an empty list and not none.
  if (start == end) return out;
  if (end > glyf->size() || start > end) return std::nullopt;
  ByteReader r{glyf->subspan(start, end - start)};
  int16_t contours = 0;
  // A negative count marks a composite; the 8 bytes are the bounding box.
  if (!r.i16(contours) || contours < 0 || !r.has(8)) return std::nullopt;
  r.pos += 8;
  std::vector<uint16_t> ends(static_cast<size_t>(contours));
  for (auto& e : ends)
    if (!r.u16(e)) return std::nullopt;
  uint16_t instructions = 0;
  if (!r.u16(instructions) || !r.has(instructions)) return std::nullopt;
  r.pos += instructions;
  const size_t points = ends.empty() ? 0 : size_t{ends.back()} + 1;
  std::vector<uint8_t> flags;
  while (flags.size() < points) {
    uint8_t f = 0, repeat = 0;
    if (!r.u8(f)) return std::nullopt;
    // Bit 8 adds a count of further copies: 3 yields four equal flags.
    if ((f & 8) && !r.u8(repeat)) return std::nullopt;
    for (int k = 0; k <= repeat; ++k) flags.push_back(f);
  }
  std::vector<GlyfPoint> all(points);
  for (int axis = 0; axis < 2; ++axis) {
    const uint8_t short_bit = axis == 0 ? 2 : 4, same_bit = axis == 0 ? 16 : 32;
    int value = 0;
    for (size_t i = 0; i < points; ++i) {
      const uint8_t f = flags[i];
      if (f & short_bit) {
        uint8_t d = 0;
        if (!r.u8(d)) return std::nullopt;
        // For a one-byte delta the same bit is the sign, set for plus; without the short bit it
        // means unchanged, with no bytes stored.
        value += (f & same_bit) ? d : -int(d);
      } else if (!(f & same_bit)) {
        int16_t d = 0;
        if (!r.i16(d)) return std::nullopt;
        value += d;
      }
      (axis == 0 ? all[i].x : all[i].y) = value;
      all[i].on = f & 1;
    }
  }
  size_t first = 0;
  for (uint16_t e : ends) {
    // End indices are inclusive: ends 3 and 7 give points 0 to 3 and 4 to 7.
    out.emplace_back(all.begin() + first, all.begin() + e + 1);
    first = size_t{e} + 1;
  }
  return out;
}

}  // namespace quillora::test
