#pragma once
// Building blocks of the OpenType layout tables: a table graph packed with
// 16- or 32-bit offsets, coverage and class-definition tables in their smaller
// format, device tables, value records and anchors.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillora::compiler::layout {

using Bytes = std::vector<uint8_t>;
using GlyphId = uint16_t;

// A table: its own bytes and the offsets it holds to other tables, measured
// from its own start. Children are written after their parent; identical
// children are written once.
struct OtTable {
  Bytes data;
  struct Link {
    std::size_t at = 0;  // where the offset is written
    bool wide = false;   // 32-bit offset
    std::shared_ptr<const OtTable> child;
  };
  std::vector<Link> links;

  void u16(uint32_t v) {
    if (data.capacity() == 0) data.reserve(16);  // most tables are small: one allocation
    data.push_back(static_cast<uint8_t>(v >> 8));
    data.push_back(static_cast<uint8_t>(v));
  }
  void i16(int v) { u16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
  void u32(uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  }
  void tag(const std::string& t) {
    for (std::size_t i = 0; i < 4; ++i) data.push_back(i < t.size() ? static_cast<uint8_t>(t[i]) : ' ');
  }
  // An offset to `child`; a null child writes a zero offset.
  void offset(std::shared_ptr<const OtTable> child, bool wide = false) {
    if (child) links.push_back({data.size(), wide, std::move(child)});
    if (wide) u32(0); else u16(0);
  }
};
using TablePtr = std::shared_ptr<const OtTable>;

// The bytes of a table and everything below it, or nullopt when a 16-bit
// offset does not reach its child.
std::optional<Bytes> pack(const OtTable& table);

// A table packed once, to learn whether it fits and how large it is, without
// packing it again inside the table that holds it: `table` is then a table
// of those bytes alone (it packs to the same bytes anywhere), or the table
// itself when it holds a 32-bit offset, whose child goes to the end of the
// whole table. nullopt when a 16-bit offset does not reach its child.
struct PackedTable {
  TablePtr table;
  std::size_t size = 0;
};
std::optional<PackedTable> pack_once(const TablePtr& table);

// Glyph ids, sorted and without duplicates.
std::vector<GlyphId> sorted_unique(std::vector<GlyphId> glyphs);

// Coverage of the glyphs (sorted here): format 2 when its ranges take less room.
TablePtr coverage_table(const std::vector<GlyphId>& glyphs);
// Class definitions (class 0 entries are left out): format 1 or 2, whichever is smaller.
TablePtr class_def_table(const std::map<GlyphId, uint16_t>& classes);

int coverage_format(const std::vector<GlyphId>& sorted_glyphs);
int class_def_format(const std::map<GlyphId, uint16_t>& classes);

// Device: ppem size → delta.
using DeviceDeltas = std::map<int, int>;
// What a device offset points to: the deltas of a hinting device, or, in a
// variable font, the row of the value's deltas in GDEF's item variation store
// (outer << 16 | inner).
struct OtDevice {
  DeviceDeltas deltas;
  std::optional<uint32_t> variation;
  // Each variable scalar of the feature code makes a value of its own, as in
  // other compilers of feature files, even where two write the same deltas:
  // the scalar's number, which is not written, keeps the two values apart
  // when a lookup groups glyphs by value. 0 for every other device.
  uint32_t scalar = 0;
  // The deltas the device holds (one per ppem size from the first to the last).
  std::size_t size() const { return variation || deltas.empty() ? 0 : deltas.rbegin()->first - deltas.begin()->first + 1; }
  bool operator==(const OtDevice&) const = default;
  auto operator<=>(const OtDevice&) const = default;
};
TablePtr device_table(const OtDevice& device);

namespace value_format {
constexpr uint16_t x_placement = 0x0001, y_placement = 0x0002, x_advance = 0x0004, y_advance = 0x0008,
                   x_placement_device = 0x0010, y_placement_device = 0x0020, x_advance_device = 0x0040,
                   y_advance_device = 0x0080;
}

// The fields present in a value record (absent fields are not written).
struct OtValue {
  std::optional<int> x_placement, y_placement, x_advance, y_advance;
  std::optional<OtDevice> x_placement_device, y_placement_device, x_advance_device, y_advance_device;
  uint16_t format() const;
  bool operator==(const OtValue&) const = default;
  auto operator<=>(const OtValue&) const = default;
};
// Writes the fields of `format` (missing ones as zero or a null device).
void write_value(OtTable& t, const OtValue& v, uint16_t format);

struct OtAnchor {
  int x = 0, y = 0;
  std::optional<int> contour_point;
  std::optional<OtDevice> x_device, y_device;
  bool operator==(const OtAnchor&) const = default;
  auto operator<=>(const OtAnchor&) const = default;
};
TablePtr anchor_table(const OtAnchor& a);

}  // namespace quillora::compiler::layout
