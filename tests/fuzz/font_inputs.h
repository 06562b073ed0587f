#pragma once
// What the font fuzz targets share about their inputs.
#include <cstdint>

#include "binary/byte_io.h"
#include "binary/sfnt.h"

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

}  // namespace quillora::fuzz
