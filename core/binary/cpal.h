#pragma once
// The CPAL table (version 0): colour palettes of a compiled font.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"
#include "compiler/tables/color.h"

namespace quillora {

// The colours and the writer are the compiler's, which writes the table.
using compiler::CpalColor;
using compiler::CpalPalette;
using compiler::write_cpal_table;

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
