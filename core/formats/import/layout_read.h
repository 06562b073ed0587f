#pragma once
// Checked reading of the common OpenType layout structures of a compiled
// font (coverage and class definitions, lookups and their extension
// subtables, value records, VariationIndex devices) and of GDEF's
// ItemVariationStore. Every offset and count is checked against the bytes of
// its table before use; what does not fit reads as absent.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/binary/byte_io.h"

namespace quillora {

// The u16 at `at`, or nothing when it lies outside.
std::optional<uint16_t> read_u16(ByteView data, uint64_t at);
std::optional<uint32_t> read_u32(ByteView data, uint64_t at);

// The bytes from `offset` to the end of `data`, when the offset is non-zero
// and leaves at least `least` bytes.
std::optional<ByteView> sub_view(ByteView data, uint64_t offset, uint64_t least);

// Steps of work left to a reader of outside bytes: shared offsets let a small
// table describe billions of entries, and a reader stops taking them when
// the budget is spent.
struct WorkBudget {
  uint64_t left = uint64_t{1} << 23;
  bool spend(uint64_t n) {
    if (n > left) {
      left = 0;
      return false;
    }
    left -= n;
    return true;
  }
};

// The glyphs of a coverage table in coverage order (index = position), or
// nothing for an unreadable one. A coverage lists at most 65 536 glyphs;
// ranges beyond that are cut.
std::optional<std::vector<uint16_t>> read_coverage(ByteView coverage);

// A class definition as (glyph id, class) pairs sorted by glyph id, without
// class 0; a later entry for a glyph replaces an earlier one. Format 1 ids
// stop at 65535, format 2 ranges at `glyph_limit` (the glyph count).
// Unreadable tables give nothing.
using ClassMap = std::vector<std::pair<uint32_t, uint16_t>>;
std::optional<ClassMap> class_def_map(ByteView class_def, uint32_t glyph_limit = 65536);
// The class of a glyph in a map, 0 when unlisted.
uint16_t class_of(const ClassMap& map, uint32_t glyph);

// A lookup with its type and flag; the subtables of an extension lookup are
// replaced by the subtables they point to, and the type by theirs.
struct LayoutLookup {
  uint16_t type = 0;
  uint16_t flag = 0;
  std::vector<ByteView> subtables;  // each runs to the end of the table
};

// The lookup of that index in a LookupList (which runs to the end of its
// table), or nothing when the index, its offset or its header do not read.
// `extension_type` is the extension lookup type of the table (7 in GSUB, 9
// in GPOS); an extension lookup takes the type of its first extension
// subtable that reads (none: nothing). Each subtable looked at spends one
// step of the budget, and none is taken once it is spent: lookups may share
// one long subtable list. Without `with_subtables` only the type is read.
std::optional<LayoutLookup> read_layout_lookup(ByteView lookup_list, uint16_t index, uint16_t extension_type,
                                               WorkBudget& budget, bool with_subtables = true);
// The LookupList's lookup count (0 when unreadable).
uint16_t layout_lookup_count(ByteView lookup_list);

// The bytes of a value record of that format.
uint32_t value_record_size(uint16_t format);
// The offset of the field with that bit inside a record of that format, or
// nothing when the format lacks it.
std::optional<uint32_t> value_field_offset(uint16_t format, uint16_t bit);

// GDEF's ItemVariationStore, with the scalars of each of its regions at each
// master's location worked out once.
class ItemVariationStore {
 public:
  // `store` runs from the store's offset to the end of GDEF; one location per
  // master, in 2.14 coordinates per axis.
  ItemVariationStore(ByteView store, const std::vector<std::vector<int16_t>>& locations);
  // The delta of a row at the master's location (0 when it does not read).
  double delta(size_t master, uint16_t outer, uint16_t inner) const;

 private:
  ByteView store_;
  std::vector<uint64_t> data_offsets_;        // per ItemVariationData, 0: unusable
  std::vector<std::vector<double>> scalars_;  // per master, per region
};

// GDEF's glyph classes (1 base, 2 ligature, 3 mark, 4 component) for glyph
// ids below the glyph count; nothing when GDEF has no readable GlyphClassDef.
std::optional<ClassMap> gdef_glyph_classes(ByteView gdef, uint32_t glyph_count);

// The store of a GDEF table (version 1.3 or later), or nothing.
std::optional<ByteView> gdef_variation_store(ByteView gdef);

// A VariationIndex device at `offset` of `base`: its (outer, inner) row.
std::optional<std::pair<uint16_t, uint16_t>> variation_index(ByteView base, uint64_t offset);

// A value at each master: the stored value, and where a VariationIndex
// device applies and the master's location is not the default, the value
// plus the store's delta rounded half away from zero.
std::vector<double> value_per_master(double value, std::optional<std::pair<uint16_t, uint16_t>> row,
                                     const ItemVariationStore* store,
                                     const std::vector<std::vector<int16_t>>& locations);

}  // namespace quillora
