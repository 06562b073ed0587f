#pragma once
// The WOFF2 glyf/loca and hmtx transforms, undone.
#include <cstdint>
#include <vector>

#include "binary/byte_io.h"
#include "common/result.h"

namespace quillora {

struct RebuiltGlyf {
  Bytes glyf;
  Bytes loca;                  // long offsets, numGlyphs + 1 entries
  std::vector<int16_t> x_min;  // one per glyph, for the hmtx transform
};

// Rebuilds glyf and loca from a transformed glyf table. Every glyph starts on a
// 4-byte boundary. Fails with "table glyf WOFF2 tronquée", "boîtes WOFF2
// tronquées", "flux WOFF2 tronqué" or "glyphe WOFF2 de plus de 65535 points".
Result<RebuiltGlyf> rebuild_glyf_loca(ByteView transformed);

// Rebuilds hmtx from a transformed hmtx table; omitted left side bearings come
// from `x_min` (0 past its end). Fails with "table glyf WOFF2 tronquée".
Result<Bytes> rebuild_hmtx(ByteView transformed, uint16_t number_of_hmetrics, uint16_t num_glyphs,
                           const std::vector<int16_t>& x_min);

// The 255UInt16 encoding over a plain reader: false when the stream ends.
bool read_255_uint16_into(ByteReader& stream, uint16_t& value);

}  // namespace quillora
