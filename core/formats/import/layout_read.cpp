/*
 * Decodes the shared building blocks of layout tables from raw bytes, checking each range before
 * the unchecked load_u16 and load_u32 calls touch it. read_u16, read_u32 and sub_view are the base
 * of the other readers, which answer with an empty optional, a zero or a skipped entry when data
 * does not fit. For variable fonts, ItemVariationStore works out region scalars once at
 * construction, delta() weights a row's deltas with them, and value_per_master adds the result to
 * a stored value.
 */
#include "core/formats/import/layout_read.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace quillora {

std::optional<uint16_t> read_u16(ByteView data, uint64_t at) {
  if (!range_inside(at, 2, data.size())) return std::nullopt;
  return load_u16(data.data() + at);
}

std::optional<uint32_t> read_u32(ByteView data, uint64_t at) {
  if (!range_inside(at, 4, data.size())) return std::nullopt;
  return load_u32(data.data() + at);
}

std::optional<ByteView> sub_view(ByteView data, uint64_t offset, uint64_t least) {
  // Zero is the null offset in these tables, so it counts as absent instead of as the start of the
  // data.
  if (offset == 0 || !range_inside(offset, least, data.size())) return std::nullopt;
  return data.subspan(static_cast<size_t>(offset));
}

std::optional<std::vector<uint16_t>> read_coverage(ByteView coverage) {
  constexpr size_t kMostGlyphs = 65536;
  auto format = read_u16(coverage, 0);
  auto count = read_u16(coverage, 2);
  if (!format || !count) return std::nullopt;
  std::vector<uint16_t> out;
  if (*format == 1) {
    if (!range_inside(4, uint64_t{*count} * 2, coverage.size())) return std::nullopt;
    out.reserve(*count);
    for (uint32_t i = 0; i < *count; ++i) out.push_back(load_u16(coverage.data() + 4 + 2 * i));
    return out;
  }
  if (*format != 2 || !range_inside(4, uint64_t{*count} * 6, coverage.size())) return std::nullopt;
  // Ranges may overlap and repeat glyphs, so the cap on the output also bounds the work of a table
  // with many full ranges.
  for (uint32_t r = 0; r < *count && out.size() < kMostGlyphs; ++r) {
    const uint8_t* p = coverage.data() + 4 + 6 * r;
    const uint32_t start = load_u16(p), end = load_u16(p + 2);
    // The 32-bit counter lets a range ending at 65535 finish; a 16-bit one would wrap to 0 and
    // never pass the end.
    for (uint32_t g = start; g <= end && out.size() < kMostGlyphs; ++g) out.push_back(static_cast<uint16_t>(g));
  }
  return out;
}

namespace {

// Adds the glyphs of [start, end] that `covered` lacks to `out` with the
// class, then marks the whole range covered. Ranges are given from the last
// to the first, so the later entry of a glyph is the one kept; covered
// intervals are merged, so the walk costs the ranges' number, not their
// lengths.
void take_uncovered(std::map<uint32_t, uint32_t>& covered, uint32_t start, uint32_t end, uint16_t cls,
                    ClassMap& out) {
  // With 10..20 covered, a range 5..25 starts at 5, emits 5..9, jumps to 21 and emits 21..25;
  // afterwards the map holds the single interval 5..25.
  uint32_t cursor = start;
  auto it = covered.upper_bound(start);
  if (it != covered.begin() && std::prev(it)->second >= start) cursor = std::prev(it)->second + 1;
  while (cursor <= end) {
    const uint32_t stop = it == covered.end() ? end : std::min(end, it->first - 1);
    // Class 0 emits nothing, yet the range is still marked covered below, so a later class 0 entry
    // hides an earlier class.
    if (cls != 0) {
      for (uint32_t g = cursor; g <= stop; ++g) out.emplace_back(g, cls);
    }
    if (it == covered.end() || it->first > end) break;
    cursor = it->second + 1;
    ++it;
  }
  uint32_t merged_start = start, merged_end = end;
  it = covered.upper_bound(start);
  // The + 1 also joins intervals that merely touch: 10..20 and 21..30 become 10..30. This keeps a
  // gap between stored intervals, which the walk above relies on.
  if (it != covered.begin() && std::prev(it)->second + 1 >= start) --it;
  while (it != covered.end() && it->first <= end + 1) {
    merged_start = std::min(merged_start, it->first);
    merged_end = std::max(merged_end, it->second);
    it = covered.erase(it);
  }
  covered[merged_start] = merged_end;
}

}  // namespace

std::optional<ClassMap> class_def_map(ByteView class_def, uint32_t glyph_limit) {
  glyph_limit = std::min<uint32_t>(glyph_limit, 65536);
  auto format = read_u16(class_def, 0);
  if (!format) return std::nullopt;
  ClassMap out;
  if (*format == 1) {
    auto start = read_u16(class_def, 2);
    auto count = read_u16(class_def, 4);
    if (!start || !count || !range_inside(6, uint64_t{*count} * 2, class_def.size())) return std::nullopt;
    for (uint32_t i = 0; i < *count && *start + i < glyph_limit; ++i) {
      const uint16_t cls = load_u16(class_def.data() + 6 + 2 * i);
      if (cls != 0) out.emplace_back(*start + i, cls);
    }
    return out;
  }
  auto count = read_u16(class_def, 2);
  if (*format != 2 || !count || !range_inside(4, uint64_t{*count} * 6, class_def.size())) return std::nullopt;
  std::map<uint32_t, uint32_t> covered;
  for (uint32_t r = *count; r-- > 0;) {
    const uint8_t* p = class_def.data() + 4 + 6 * r;
    const uint32_t start = load_u16(p), end = std::min<uint32_t>(load_u16(p + 2), glyph_limit - 1);
    // With a limit of 0 the subtraction above wraps around, so this test must drop every range
    // itself.
    if (glyph_limit == 0 || start > end) continue;
    take_uncovered(covered, start, end, load_u16(p + 4), out);
  }
  // The backward walk emits glyphs out of order, while class_of needs them ascending for its
  // binary search.
  std::sort(out.begin(), out.end());
  return out;
}

uint16_t class_of(const ClassMap& map, uint32_t glyph) {
  auto it = std::lower_bound(map.begin(), map.end(), glyph,
                             [](const std::pair<uint32_t, uint16_t>& e, uint32_t g) { return e.first < g; });
  return it != map.end() && it->first == glyph ? it->second : 0;
}

uint16_t layout_lookup_count(ByteView lookup_list) { return read_u16(lookup_list, 0).value_or(0); }

std::optional<LayoutLookup> read_layout_lookup(ByteView lookup_list, uint16_t index, uint16_t extension_type,
                                               WorkBudget& budget, bool with_subtables) {
  if (index >= layout_lookup_count(lookup_list)) return std::nullopt;
  auto offset = read_u16(lookup_list, 2 + 2 * uint64_t{index});
  if (!offset) return std::nullopt;
  auto table = sub_view(lookup_list, *offset, 6);
  if (!table) return std::nullopt;
  LayoutLookup lookup;
  lookup.type = load_u16(table->data());
  lookup.flag = load_u16(table->data() + 2);
  const uint16_t count = load_u16(table->data() + 4);
  std::optional<uint16_t> extended;
  const bool extension = lookup.type == extension_type;
  // A plain lookup already shows its type in the header, so a type-only read ends here without
  // spending budget.
  if (!with_subtables && !extension) return lookup;
  for (uint32_t s = 0; s < count && budget.spend(1); ++s) {
    if (!with_subtables && extended) break;
    auto sub_offset = read_u16(*table, 6 + 2 * uint64_t{s});
    // Later offsets lie further on, so none of them could read either; a bad subtable offset, by
    // contrast, skips just that subtable.
    if (!sub_offset) break;
    auto sub = sub_view(*table, *sub_offset, 2);
    if (!sub) continue;
    if (!extension) {
      lookup.subtables.push_back(*sub);
      continue;
    }
    // An extension subtable is a format, the real type at byte 2 and a 32-bit offset at byte 4,
    // counted from the subtable's own start.
    if (sub->size() < 8) continue;
    auto target = sub_view(*sub, load_u32(sub->data() + 4), 2);
    if (!target) continue;
    if (!extended) extended = load_u16(sub->data() + 2);
    if (with_subtables) lookup.subtables.push_back(*target);
  }
  if (extension) {
    // Without a resolved target the real type is unknown; this is also the result when the budget
    // ran out before the first one.
    if (!extended) return std::nullopt;
    lookup.type = *extended;
  }
  return lookup;
}

// Each set bit of the low byte is one 2-byte field: format 0x0044 gives 4 bytes.
uint32_t value_record_size(uint16_t format) { return 2 * static_cast<uint32_t>(std::popcount(format & 0xFFu)); }

std::optional<uint32_t> value_field_offset(uint16_t format, uint16_t bit) {
  if (!(format & bit)) return std::nullopt;
  // Fields are stored in bit order, so the set bits below the wanted one give its position: format
  // 0x0005 with bit 0x0004 has one lower field, hence offset 2.
  return 2 * static_cast<uint32_t>(std::popcount(static_cast<unsigned>(format & (bit - 1) & 0xFFu)));
}

std::optional<ClassMap> gdef_glyph_classes(ByteView gdef, uint32_t glyph_count) {
  if (gdef.size() < 12 || load_u16(gdef.data()) != 1) return std::nullopt;
  auto class_def = sub_view(gdef, load_u16(gdef.data() + 4), 4);
  if (!class_def) return std::nullopt;
  auto classes = class_def_map(*class_def, glyph_count);
  if (classes) std::erase_if(*classes, [glyph_count](const auto& e) { return e.first >= glyph_count; });
  return classes;
}

std::optional<ByteView> gdef_variation_store(ByteView gdef) {
  if (gdef.size() < 12 || load_u16(gdef.data()) != 1) return std::nullopt;
  // The store offset exists from minor version 3 on and takes bytes 14 to 17, hence the 18 bytes.
  if (load_u16(gdef.data() + 2) < 3 || gdef.size() < 18) return std::nullopt;
  return sub_view(gdef, load_u32(gdef.data() + 14), 8);
}

namespace {

// The scalar of one axis of a region at a coordinate.
double axis_scalar(int start, int peak, int end, int coord) {
  // A peak of 0 means the axis has no influence on the region; malformed or zero-crossing triples
  // are likewise neutral, giving a factor of 1.
  if (peak == 0 || start > peak || peak > end) return 1;
  if (start < 0 && end > 0) return 1;
  // This must precede the bounds test: a region 0, 16384, 16384 has its peak on its end and would
  // otherwise give 0 there. At 8192 the slope below gives 0.5.
  if (coord == peak) return 1;
  if (coord <= start || coord >= end) return 0;
  if (coord < peak) return static_cast<double>(coord - start) / (peak - start);
  return static_cast<double>(end - coord) / (end - peak);
}

}  // namespace

ItemVariationStore::ItemVariationStore(ByteView store, const std::vector<std::vector<int16_t>>& locations)
    : store_(store) {
  auto region_offset = read_u32(store, 2);
  auto data_count = read_u16(store, 6);
  if (!region_offset || !data_count || !range_inside(8, uint64_t{*data_count} * 4, store.size())) return;
  for (uint32_t i = 0; i < *data_count; ++i) {
    const uint32_t offset = load_u32(store.data() + 8 + 4 * i);
    // Unusable entries are kept as 0 so that positions still match the outer index; the 6 bytes
    // checked here are the header delta() loads unchecked.
    data_offsets_.push_back(range_inside(offset, 6, store.size()) && offset != 0 ? offset : 0);
  }
  auto regions = sub_view(store, *region_offset, 4);
  // Returning before scalars_ is filled makes delta() give 0 for every master.
  if (!regions) return;
  const uint32_t axis_count = load_u16(regions->data()), region_count = load_u16(regions->data() + 2);
  if (!range_inside(4, uint64_t{axis_count} * region_count * 6, regions->size())) return;
  scalars_.assign(locations.size(), std::vector<double>(region_count, 0.0));
  for (size_t m = 0; m < locations.size(); ++m) {
    for (uint32_t r = 0; r < region_count; ++r) {
      double scalar = 1;
      for (uint32_t a = 0; a < axis_count && scalar != 0; ++a) {
        const uint8_t* p = regions->data() + 4 + (uint64_t{r} * axis_count + a) * 6;
        // Axes the location does not list count as being at their default.
        const int coord = a < locations[m].size() ? locations[m][a] : 0;
        scalar *= axis_scalar(static_cast<int16_t>(load_u16(p)), static_cast<int16_t>(load_u16(p + 2)),
                              static_cast<int16_t>(load_u16(p + 4)), coord);
      }
      scalars_[m][r] = scalar;
    }
  }
}

double ItemVariationStore::delta(size_t master, uint16_t outer, uint16_t inner) const {
  if (master >= scalars_.size() || outer >= data_offsets_.size() || data_offsets_[outer] == 0) return 0;
  const ByteView data = store_.subspan(static_cast<size_t>(data_offsets_[outer]));
  const uint32_t item_count = load_u16(data.data());
  const uint16_t word_field = load_u16(data.data() + 2);
  const uint32_t region_index_count = load_u16(data.data() + 4);
  const bool long_words = (word_field & 0x8000) != 0;
  // The first word_count columns are wide, the rest narrow: 3 regions with 1 word take 2 + 1 + 1 =
  // 4 bytes, or 4 + 2 + 2 = 8 with the long flag.
  const uint32_t word_count = std::min<uint32_t>(word_field & 0x7FFF, region_index_count);
  const uint64_t row_size = uint64_t{word_count} * (long_words ? 4 : 2) +
                            uint64_t{region_index_count - word_count} * (long_words ? 2 : 1);
  const uint64_t rows = 6 + uint64_t{region_index_count} * 2;
  // Checking all rows at once covers the region index list before them as well as the row read
  // below.
  if (inner >= item_count || !range_inside(rows, row_size * item_count, data.size())) return 0;
  const uint8_t* row = data.data() + rows + row_size * inner;
  const std::vector<double>& scalars = scalars_[master];
  double sum = 0;
  for (uint32_t i = 0; i < region_index_count; ++i) {
    const uint16_t region = load_u16(data.data() + 6 + 2 * i);
    int64_t d;
    if (i < word_count) {
      d = long_words ? static_cast<int32_t>(load_u32(row)) : static_cast<int16_t>(load_u16(row));
      row += long_words ? 4 : 2;
    } else {
      d = long_words ? static_cast<int16_t>(load_u16(row)) : static_cast<int8_t>(*row);
      row += long_words ? 2 : 1;
    }
    // An unknown region adds nothing, but its delta was already stepped over, so the following
    // columns stay aligned.
    if (region < scalars.size()) sum += scalars[region] * static_cast<double>(d);
  }
  return sum;
}

std::optional<std::pair<uint16_t, uint16_t>> variation_index(ByteView base, uint64_t offset) {
  auto device = sub_view(base, offset, 6);
  // Format 0x8000 marks a VariationIndex; in other device tables the first two words are not a
  // store row.
  if (!device || load_u16(device->data() + 4) != 0x8000) return std::nullopt;
  return std::make_pair(load_u16(device->data()), load_u16(device->data() + 2));
}

std::vector<double> value_per_master(double value, std::optional<std::pair<uint16_t, uint16_t>> row,
                                     const ItemVariationStore* store,
                                     const std::vector<std::vector<int16_t>>& locations) {
  std::vector<double> out(locations.size(), value);
  if (!row || !store) return out;
  for (size_t m = 0; m < locations.size(); ++m) {
    const bool at_default = std::all_of(locations[m].begin(), locations[m].end(), [](int16_t c) { return c == 0; });
    // The sum is rounded, not the delta: -40 with a delta of 12.5 gives -27.5, stored as -28.
    // Index m also selects the store's scalars, so both must use the same order of locations.
    if (!at_default) out[m] = std::round(value + store->delta(m, row->first, row->second));
  }
  return out;
}

}  // namespace quillora
