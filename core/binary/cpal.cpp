/*
 * Reads CPAL palettes, each a run of consecutive four-byte colour records that may overlap
 * another's; read_cpal_palette checks and copies one run, and the other readers build on it.
 */
#include "core/binary/cpal.h"

#include <algorithm>
#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/binary/sfnt.h"

namespace quillora {

std::optional<CpalPalette> read_cpal_palette(ByteView cpal, uint16_t index) {
  if (cpal.size() < 12) return std::nullopt;
  const uint16_t entries = load_u16(cpal.data() + 2);
  const uint16_t count = load_u16(cpal.data() + 4);
  const uint32_t records = load_u32(cpal.data() + 8);
  if (index >= count || !range_inside(12, 2 * uint64_t{count}, cpal.size())) return std::nullopt;
  // With the records at byte 20, a palette starting at record 3 begins at 20 + 4 · 3 = 32.
  const uint64_t at = records + 4 * uint64_t{load_u16(cpal.data() + 12 + 2 * index)};
  if (!range_inside(at, 4 * uint64_t{entries}, cpal.size())) return std::nullopt;
  CpalPalette palette;
  palette.reserve(entries);
  for (uint32_t k = 0; k < entries; ++k) {
    const uint8_t* r = cpal.data() + at + 4 * k;
    // Records are stored blue, green, red, alpha.
    palette.push_back({r[2], r[1], r[0], r[3]});
  }
  return palette;
}

std::vector<CpalPalette> read_cpal_table(ByteView cpal) {
  std::vector<CpalPalette> out;
  if (cpal.size() < 12) return out;
  const uint16_t count = load_u16(cpal.data() + 4);
  const uint64_t entries = load_u16(cpal.data() + 2);
  // Bounds the total before copying: at 1024 entries each, 1024 palettes reach the limit exactly
  // and later ones are not read.
  for (uint32_t i = 0; i < count && (i + 1) * entries <= kMaxCpalColors; ++i) {
    if (auto palette = read_cpal_palette(cpal, static_cast<uint16_t>(i))) out.push_back(std::move(*palette));
  }
  return out;
}

std::vector<CpalPalette> read_cpal_palettes(ByteView font) {
  auto table = find_sfnt_table(font, make_tag("CPAL"));
  return table ? read_cpal_table(*table) : std::vector<CpalPalette>{};
}

}  // namespace quillora
