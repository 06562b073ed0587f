#pragma once
// fvar, avar, STAT, and the tables of varying values (HVAR, MVAR) over an
// item variation store.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/variable/variation_model.h"

namespace quillora::compiler::var {

using Bytes = std::vector<uint8_t>;

struct FvarAxis {
  std::string tag;
  double minimum = 0, default_value = 0, maximum = 0;  // user values
  bool hidden = false;
  uint16_t name_id = 0;
};

struct FvarInstance {
  uint16_t subfamily_name_id = 0;
  std::optional<uint16_t> postscript_name_id;
  std::vector<double> coordinates;  // user values
};

Bytes build_fvar(const std::vector<FvarAxis>& axes, const std::vector<FvarInstance>& instances, Lang lang);

// Per axis, the (from, to) pairs of normalised coordinates, -1, 0 and 1 included.
Bytes build_avar(const std::vector<std::vector<std::pair<double, double>>>& maps, Lang lang);

struct StatAxis {
  std::string tag;
  uint16_t name_id = 0;
};
Bytes build_stat(const std::vector<StatAxis>& axes, uint16_t elided_fallback_name_id);

// Rows of deltas over regions, gathered into one item variation store.
class VarStoreBuilder {
 public:
  // Its failures are worded in `lang`.
  VarStoreBuilder(size_t axis_count, Lang lang) : axis_count_(axis_count), lang_(lang) {}
  // The index (outer << 16 | inner) of a new row of deltas, one per region given.
  // `field` and `glyph` name the value in the error of a delta beyond 16 bits.
  uint32_t add(const std::vector<Region>& regions, const std::vector<double>& deltas, std::string_view field,
               std::string_view glyph = {});
  Bytes build() const;
  size_t rows() const { return rows_.size(); }

 private:
  size_t region_index(const Region& r);
  size_t axis_count_;
  Lang lang_;
  std::vector<std::vector<int16_t>> regions_;  // F2Dot14 start, peak, end per axis
  std::vector<std::vector<std::pair<uint16_t, int32_t>>> rows_;  // (region, delta)
};

// HVAR from each glyph's row index in the store (no mapping when they are the glyph ids).
Bytes build_hvar(const Bytes& store, const std::vector<uint32_t>& advance_rows);
// VVAR alike, for the advance heights.
Bytes build_vvar(const Bytes& store, const std::vector<uint32_t>& advance_rows);

struct MvarValue {
  std::string tag;
  uint32_t row = 0;
};
Bytes build_mvar(const Bytes& store, std::vector<MvarValue> values);

}  // namespace quillora::compiler::var
