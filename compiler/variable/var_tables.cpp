/*
 * Serialises the smaller tables of a variable font and the item variation store that several of
 * them embed. VarStoreBuilder collects rows of deltas, giving each distinct region one index, and
 * packs them into a single subtable when built. The row numbers it hands out are what the HVAR,
 * VVAR and MVAR writers take beside the finished store bytes. Offsets are mostly computed from
 * fixed header sizes, so a field added to a header must be added to those sums too.
 */
#include "compiler/variable/var_tables.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "compiler/ttf/byte_writer.h"
#include "compiler/wording.h"

namespace quillora::compiler::var {
namespace {

int16_t f2dot14(double v, std::string_view field, Lang lang) { return checked_f2dot14(lang, v, field); }

}  // namespace

Bytes build_fvar(const std::vector<FvarAxis>& axes, const std::vector<FvarInstance>& instances, Lang lang) {
  // Instance records share one size, so a single PostScript name makes every record carry the
  // field.
  const bool ps_names =
      std::any_of(instances.begin(), instances.end(), [](const FvarInstance& i) { return i.postscript_name_id.has_value(); });
  ByteWriter w;
  w.u16(1);
  w.u16(0);
  w.u16(16);  // axes array offset
  w.u16(2);
  w.u16(static_cast<uint16_t>(axes.size()));
  // Bytes per axis record: the tag, three fixed values of 4 bytes, the flags and the name.
  w.u16(20);
  w.u16(static_cast<uint16_t>(instances.size()));
  // Bytes per instance: with two axes and PostScript names, 4 + 8 + 2 = 14. Each instance must
  // therefore have exactly one coordinate per axis, in axis order.
  w.u16(static_cast<uint16_t>(4 + 4 * axes.size() + (ps_names ? 2 : 0)));
  for (const auto& a : axes) {
    w.tag(a.tag);
    w.fixed(lang, a.minimum, said(lang, {"fvar : minimum de l'axe {}", "fvar: minimum of axis {}"}, a.tag));
    w.fixed(lang, a.default_value, said(lang, {"fvar : défaut de l'axe {}", "fvar: default of axis {}"}, a.tag));
    w.fixed(lang, a.maximum, said(lang, {"fvar : maximum de l'axe {}", "fvar: maximum of axis {}"}, a.tag));
    w.u16(a.hidden ? 1 : 0);
    w.u16(a.name_id);
  }
  for (const auto& i : instances) {
    w.u16(i.subfamily_name_id);
    w.u16(0);
    for (double c : i.coordinates) w.fixed(lang, c, tr(lang, "fvar : coordonnée d'instance", "fvar: instance coordinate"));
    // 0xFFFF marks an instance without a PostScript name among others that have one.
    if (ps_names) w.u16(i.postscript_name_id.value_or(0xFFFF));
  }
  return w.take();
}

Bytes build_avar(const std::vector<std::vector<std::pair<double, double>>>& maps, Lang lang) {
  ByteWriter w;
  w.u16(1);
  w.u16(0);
  w.u16(0);
  w.u16(static_cast<uint16_t>(maps.size()));
  // Maps are written as given, one per axis in order; nothing here sorts or completes them. An
  // axis without a map still takes its place with a count of zero.
  for (const auto& m : maps) {
    w.u16(static_cast<uint16_t>(m.size()));
    for (const auto& [from, to] : m) {
      w.i16(f2dot14(from, tr(lang, "avar : valeur de départ", "avar: from value"), lang));
      w.i16(f2dot14(to, tr(lang, "avar : valeur d'arrivée", "avar: to value"), lang));
    }
  }
  return w.take();
}

Bytes build_stat(const std::vector<StatAxis>& axes, uint16_t elided_fallback_name_id) {
  ByteWriter w;
  w.u16(1);
  w.u16(1);
  w.u16(8);
  w.u16(static_cast<uint16_t>(axes.size()));
  // The axis records start right after the 20-byte header; with no axes the offset is null.
  w.u32(axes.empty() ? 0 : 20);
  w.u16(0);  // no axis values
  w.u32(0);
  w.u16(elided_fallback_name_id);
  for (size_t i = 0; i < axes.size(); ++i) {
    w.tag(axes[i].tag);
    w.u16(axes[i].name_id);
    // The axes' display order is the order they were passed in.
    w.u16(static_cast<uint16_t>(i));
  }
  return w.take();
}

// Regions are matched by their stored 2.14 values, so those that round alike share an index. An
// axis the region does not reach gets 0, 0, 0, which leaves it without influence. The list only
// grows, so indices already held in rows stay valid.
size_t VarStoreBuilder::region_index(const Region& r) {
  std::vector<int16_t> key;
  for (size_t a = 0; a < axis_count_; ++a) {
    const auto t = a < r.size() ? r[a] : std::array<double, 3>{0, 0, 0};
    key.push_back(f2dot14(t[0], tr(lang_, "région de variation", "variation region"), lang_));
    key.push_back(f2dot14(t[1], tr(lang_, "région de variation", "variation region"), lang_));
    key.push_back(f2dot14(t[2], tr(lang_, "région de variation", "variation region"), lang_));
  }
  auto it = std::find(regions_.begin(), regions_.end(), key);
  if (it != regions_.end()) return static_cast<size_t>(it - regions_.begin());
  regions_.push_back(std::move(key));
  return regions_.size() - 1;
}

uint32_t VarStoreBuilder::add(const std::vector<Region>& regions, const std::vector<double>& deltas,
                              std::string_view field, std::string_view glyph) {
  std::vector<std::pair<uint16_t, int32_t>> row;
  for (size_t i = 0; i < regions.size() && i < deltas.size(); ++i) {
    // The store's deltas are written in 16 bits at most.
    const int32_t d = round_i16(lang_, deltas[i], field, glyph);
    const auto r = static_cast<uint16_t>(region_index(regions[i]));
    // Zeros are left out here and filled in again by build.
    if (d != 0) row.emplace_back(r, d);
  }
  std::sort(row.begin(), row.end());
  // Every call adds a row, even an empty one, so row numbers follow the order of the calls.
  rows_.push_back(std::move(row));
  return static_cast<uint32_t>(rows_.size() - 1);
}

// One VarData for every row, over the regions any row uses; the columns that
// need 16 bits come first as the format wants.
Bytes VarStoreBuilder::build() const {
  // A single delta outside -128 to 127 widens its column in every row.
  std::map<uint16_t, bool> used;  // region → needs words
  for (const auto& row : rows_)
    for (const auto& [r, d] : row) used[r] = used[r] || d < -128 || d > 127;
  // With 40 in region 0 and 300 in region 2, the columns are 2, 0, the word count is 1 and each
  // row takes 3 bytes. Within each group the map keeps regions ascending.
  std::vector<uint16_t> columns;
  for (const auto& [r, words] : used)
    if (words) columns.push_back(r);
  const size_t word_count = columns.size();
  for (const auto& [r, words] : used)
    if (!words) columns.push_back(r);
  std::map<uint16_t, size_t> column_of;
  for (size_t c = 0; c < columns.size(); ++c) column_of[columns[c]] = c;

  ByteWriter w;
  w.u16(1);
  // The format, the region list's offset, the count of data subtables and the offset of the only
  // one.
  const size_t region_list_at = 2 + 4 + 2 + 4;
  w.u32(static_cast<uint32_t>(region_list_at));
  w.u16(1);
  // Axis and region counts take 4 bytes, then each region has three 2-byte values per axis.
  const size_t data_at = region_list_at + 4 + regions_.size() * axis_count_ * 6;
  w.u32(static_cast<uint32_t>(data_at));
  w.u16(static_cast<uint16_t>(axis_count_));
  w.u16(static_cast<uint16_t>(regions_.size()));
  for (const auto& r : regions_)
    for (int16_t v : r) w.i16(v);
  w.u16(static_cast<uint16_t>(rows_.size()));
  w.u16(static_cast<uint16_t>(word_count));
  w.u16(static_cast<uint16_t>(columns.size()));
  for (uint16_t r : columns) w.u16(r);
  std::vector<int32_t> values(columns.size());
  for (const auto& row : rows_) {
    // The buffer is reused and rows list only non-zero deltas, so an earlier row's values would
    // otherwise remain.
    std::fill(values.begin(), values.end(), 0);
    for (const auto& [r, d] : row) values[column_of[r]] = d;
    for (size_t c = 0; c < values.size(); ++c) {
      if (c < word_count) w.i16(static_cast<int16_t>(std::clamp(values[c], -32768, 32767)));
      else w.u8(static_cast<uint8_t>(static_cast<int8_t>(values[c])));
    }
  }
  return w.take();
}

namespace {

// HVAR and VVAR: a version, the store's offset, then `mappings` offsets of
// which only the advance mapping (the first) is written.
Bytes build_advance_variations(const Bytes& store, const std::vector<uint32_t>& advance_rows, int mappings) {
  // With no mapping a reader uses the glyph index as the row, so one can be left out only when
  // glyph i has row i. Rows 0, 1, 2 need none; 0, 0, 1 do.
  bool direct = true;
  for (size_t i = 0; i < advance_rows.size(); ++i) direct &= advance_rows[i] == i;
  ByteWriter w;
  w.u16(1);
  w.u16(0);
  // The store follows the header directly, at 20 bytes with three mappings and 24 with four.
  w.u32(static_cast<uint32_t>(8 + 4 * mappings));
  for (int i = 0; i < mappings; ++i) w.u32(0);
  w.bytes(store);
  w.pad4();
  if (!direct) {
    // A DeltaSetIndexMap of 16-bit inner indices (outer is always 0).
    w.put_u32_at(8, static_cast<uint32_t>(w.size()));
    w.u8(0);
    w.u8(0x1F);  // entries of 2 bytes, 16 inner bits
    w.u16(static_cast<uint16_t>(advance_rows.size()));
    // Only the low 16 bits are kept, so row numbers must stay below 65,536.
    for (uint32_t r : advance_rows) w.u16(static_cast<uint16_t>(r));
  }
  return w.take();
}

}  // namespace

// Mappings: advance width, left and right side bearings.
Bytes build_hvar(const Bytes& store, const std::vector<uint32_t>& advance_rows) {
  return build_advance_variations(store, advance_rows, 3);
}

// Mappings: advance height, top and bottom side bearings, vertical origin.
Bytes build_vvar(const Bytes& store, const std::vector<uint32_t>& advance_rows) {
  return build_advance_variations(store, advance_rows, 4);
}

Bytes build_mvar(const Bytes& store, std::vector<MvarValue> values) {
  // Readers may search the records by tag, so they must be sorted. The list was taken by value,
  // leaving the caller's order alone.
  std::sort(values.begin(), values.end(), [](const MvarValue& a, const MvarValue& b) { return a.tag < b.tag; });
  ByteWriter w;
  w.u16(1);
  w.u16(0);
  w.u16(0);
  w.u16(8);
  w.u16(static_cast<uint16_t>(values.size()));
  // The store comes right after the 12-byte header and the 8-byte records.
  w.u16(static_cast<uint16_t>(12 + 8 * values.size()));
  for (const auto& v : values) {
    w.tag(v.tag);
    // The high half selects the subtable, the low half the row in it; row 7 of the builder's
    // single subtable is written as 0, 7.
    w.u16(static_cast<uint16_t>(v.row >> 16));
    w.u16(static_cast<uint16_t>(v.row & 0xFFFF));
  }
  w.bytes(store);
  return w.take();
}

}  // namespace quillora::compiler::var
