#pragma once
// WOFF2: the tables of one sfnt font in a single Brotli stream, glyf and loca
// transformed on writing, the glyf/loca and hmtx transforms undone on reading.
#include <cstdint>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

// Unpacks a WOFF2 file holding one font (collections are refused) into the
// bytes of the sfnt font. Metadata and private blocks are ignored.
Result<Bytes> read_woff2(ByteView bytes, Lang lang);

// How write_woff2 stores glyf and loca: transformed (the smaller file), or as
// they are under the null transform.
enum class Woff2Glyf { Transformed, AsStored };

// Packs one sfnt font as WOFF2, its tables in tag order in one Brotli stream.
// Transformed glyf and loca fall back to being stored as they are when the
// font lacks head or maxp, loca does not hold numGlyphs + 1 offsets, a glyph
// cannot be taken apart, or short loca offsets might not hold the decoder's
// 4-byte-aligned glyphs. head is kept as it is (flags bit 11 is not set), so
// a decoder gives every table but glyf and loca back byte for byte.
Result<Bytes> write_woff2(ByteView sfnt, Lang lang, Woff2Glyf glyf = Woff2Glyf::Transformed);

// A UIntBase128 at `pos`, advancing it. Fails with "UIntBase128 tronqué" or
// "UIntBase128 trop long".
Result<uint32_t> read_uint_base128(ByteView input, size_t& pos, Lang lang);
void write_uint_base128(Bytes& out, uint32_t value);

// The index of a tag in the WOFF2 known-tag list ("cmap" = 0 ... "Sill" = 62),
// or 63 when the tag is not in it; and the tag of an index below 63.
uint8_t woff2_known_tag_index(const std::array<uint8_t, 4>& tag);
std::array<uint8_t, 4> woff2_known_tag(uint8_t index);

}  // namespace quillora
