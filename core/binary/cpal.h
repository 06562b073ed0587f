#pragma once
// The CPAL table (version 0): colour palettes of a compiled font.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

struct CpalColor {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool operator==(const CpalColor&) const = default;
};
using CpalPalette = std::vector<CpalColor>;

// Writes every palette at the length of the longest (at least one entry, at
// least one palette): a shorter palette repeats its last colour, an empty one
// is opaque black. Fails when numColorRecords would not fit in 16 bits.
Result<Bytes> write_cpal_table(const std::vector<CpalPalette>& palettes, Lang lang);

// The palettes of a CPAL table; a palette whose records do not lie inside the
// table is left out. An absent or short table gives none. Palettes may share
// their records, so a small table can declare billions of colours: palettes
// past the first kMaxCpalColors colours are left out.
inline constexpr uint64_t kMaxCpalColors = uint64_t{1} << 20;
std::vector<CpalPalette> read_cpal_table(ByteView cpal);

// Palette `index` of a CPAL table; nothing when its index or its records do
// not lie inside the table.
std::optional<CpalPalette> read_cpal_palette(ByteView cpal, uint16_t index);

// The palettes of a compiled font's CPAL table (first font of a collection).
std::vector<CpalPalette> read_cpal_palettes(ByteView font);

}  // namespace quillora
