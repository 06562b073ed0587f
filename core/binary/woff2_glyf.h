#pragma once
// The WOFF2 glyf/loca transform, and undoing it and the hmtx transform.
#include <cstdint>
#include <vector>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

struct RebuiltGlyf {
  Bytes glyf;
  Bytes loca;                  // long offsets, numGlyphs + 1 entries
  std::vector<int16_t> x_min;  // one per glyph, for the hmtx transform
};

// Rebuilds glyf and loca from a transformed glyf table. Every glyph starts on a
// 4-byte boundary. Fails with "table glyf WOFF2 tronquée", "boîtes WOFF2
// tronquées", "flux WOFF2 tronqué", "glyphe WOFF2 de plus de 65535 points" or
// "glyphe WOFF2 dont le premier contour n’a aucun point".
Result<RebuiltGlyf> rebuild_glyf_loca(ByteView transformed, Lang lang);

// Rebuilds hmtx from a transformed hmtx table; omitted left side bearings come
// from `x_min` (0 past its end). Fails with "table glyf WOFF2 tronquée".
Result<Bytes> rebuild_hmtx(ByteView transformed, uint16_t number_of_hmetrics, uint16_t num_glyphs,
                           const std::vector<int16_t>& x_min, Lang lang);

// The transformed glyf table of a font's glyf and loca (`index_format` as in
// head: 0 short offsets, 1 long). Fails with "loca invalide" or
// "glyphe {} illisible" when a glyph cannot be taken apart; the caller then
// stores the tables as they are.
Result<Bytes> transform_glyf_loca(ByteView glyf, ByteView loca, uint16_t num_glyphs, uint16_t index_format,
                                  Lang lang);

// The 255UInt16 encoding of a value: one to three bytes.
void write_255_uint16(Bytes& out, uint16_t value);

// The 255UInt16 encoding over a plain reader: false when the stream ends.
bool read_255_uint16_into(ByteReader& stream, uint16_t& value);

}  // namespace quillora
