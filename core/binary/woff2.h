#pragma once
// WOFF2: the tables of one sfnt font in a single Brotli stream, with the
// glyf/loca and hmtx transforms undone on reading.
#include <cstdint>

#include "binary/byte_io.h"
#include "common/result.h"

namespace quillora {

// Unpacks a WOFF2 file holding one font (collections are refused) into the
// bytes of the sfnt font. Metadata and private blocks are ignored.
Result<Bytes> read_woff2(ByteView bytes);

// Packs one sfnt font as WOFF2 with every table stored as it is (glyf and loca
// under the null transform) in one Brotli stream.
Result<Bytes> write_woff2(ByteView sfnt);

// A UIntBase128 at `pos`, advancing it. Fails with "UIntBase128 tronqué" or
// "UIntBase128 trop long".
Result<uint32_t> read_uint_base128(ByteView input, size_t& pos);
void write_uint_base128(Bytes& out, uint32_t value);

// A 255UInt16 from the stream, advancing it. Fails with "flux WOFF2 tronqué".
Result<uint16_t> read_255_uint16(ByteReader& stream);

// The index of a tag in the WOFF2 known-tag list ("cmap" = 0 ... "Sill" = 62),
// or 63 when the tag is not in it; and the tag of an index below 63.
uint8_t woff2_known_tag_index(const std::array<uint8_t, 4>& tag);
std::array<uint8_t, 4> woff2_known_tag(uint8_t index);

}  // namespace quillora
