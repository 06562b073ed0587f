#pragma once
// What the font fuzz targets share about their inputs.
#include <algorithm>
#include <cstdint>

#include "core/binary/byte_io.h"
#include "core/binary/sfnt.h"

namespace quillora::fuzz {

// Glyph counts are bounded so that each input stays quick: a few hundred bytes
// may declare thousands of empty glyphs, a legitimate font whose every glyph
// is then named, drawn and stored, for a third of a second under the
// sanitizers at 2 000 glyphs, while teaching the fuzzer nothing that a few
// glyphs do not. The bound still lets an import draw its glyphs in two blocks
// of 64 on two threads.
constexpr uint16_t kMostGlyphs = 128;

inline bool few_glyphs(ByteView bytes) {
  const auto maxp = find_sfnt_table(bytes, {'m', 'a', 'x', 'p'});
  return !maxp || maxp->size() < 6 || load_u16(maxp->data() + 4) <= kMostGlyphs;
}

// The hinting interpreter's tables are bounded as well. FreeType makes them
// at the sizes maxp declares (twilight points, storage, function and
// instruction definitions, stack, instruction bytes), zeroed, for every face
// it sets at a size: a few fuzzed bytes declaring 65 535 of each cost
// megabytes per raster, five times the rest of the execution, and exercise
// nothing of ours, which never reads these fields. The font's programs still
// run; one that outgrows the smaller tables is refused by FreeType as in a
// font that declares less. Real fonts declare a few hundred to a few thousand.
constexpr uint16_t kMostHintingEntries = 2048;

inline Bytes with_bounded_hinting_tables(ByteView bytes) {
  Bytes out(bytes.begin(), bytes.end());
  const auto maxp = find_sfnt_table(out, {'m', 'a', 'x', 'p'});
  if (!maxp || maxp->size() < 28) return out;
  const size_t at = static_cast<size_t>(maxp->data() - out.data());
  for (size_t field = 16; field <= 26; field += 2) {  // maxTwilightPoints to maxSizeOfInstructions
    uint8_t* p = out.data() + at + field;
    store_u16(p, std::min(load_u16(p), kMostHintingEntries));
  }
  return out;
}

}  // namespace quillora::fuzz
