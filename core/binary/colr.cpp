/*
 * Finds one glyph's version 0 layers by binary search over the six-byte base records, then copies
 * its slice of the shared four-byte layer records, refusing the glyph outright rather than
 * returning part of a slice.
 */
#include "core/binary/colr.h"

#include <algorithm>
#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/binary/sfnt.h"

namespace quillora {

std::optional<std::vector<ColrLayer>> read_colr_table_layers(ByteView colr, uint16_t glyph_id) {
  if (colr.size() <= 13) return std::nullopt;
  const uint16_t num_base = load_u16(colr.data() + 2);
  const uint32_t base_offset = load_u32(colr.data() + 4);
  const uint32_t layer_offset = load_u32(colr.data() + 8);
  const uint16_t num_layers = load_u16(colr.data() + 12);
  // Base records are sorted by glyph id; those outside the table are not read.
  if (!range_inside(base_offset, 6 * uint64_t{num_base}, colr.size())) return std::nullopt;
  uint32_t lo = 0, hi = num_base;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    const uint8_t* r = colr.data() + base_offset + 6 * mid;
    const uint16_t id = load_u16(r);
    if (id < glyph_id) {
      lo = mid + 1;
    } else if (id > glyph_id) {
      hi = mid;
    } else {
      const uint32_t first = load_u16(r + 2), count = load_u16(r + 4);
      std::vector<ColrLayer> layers;
      // A base record with no layers gives an empty list, not nullopt. This must come before the
      // next check, which refuses a layer offset of 0.
      if (count == 0) return layers;
      // Both values were widened to 32 bits, so the sum cannot wrap: first 65535 with count 2
      // gives 65537 and is refused.
      if (layer_offset == 0 || first + count > num_layers ||
          !range_inside(layer_offset + 4 * uint64_t{first}, 4 * uint64_t{count}, colr.size())) {
        return std::nullopt;
      }
      layers.reserve(count);
      for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* l = colr.data() + layer_offset + 4 * (uint64_t{first} + k);
        layers.push_back({load_u16(l), load_u16(l + 2)});
      }
      return layers;
    }
  }
  return std::nullopt;
}

}  // namespace quillora
