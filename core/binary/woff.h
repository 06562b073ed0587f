#pragma once
// WOFF 1.0: each table of an sfnt font stored on its own, zlib-compressed when
// that makes it shorter.
#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

// Unpacks a WOFF 1.0 file into the bytes of the sfnt font it holds. Metadata
// and private blocks are ignored. Messages are in `lang`.
Result<Bytes> read_woff(ByteView bytes, Lang lang);

// Packs one sfnt font as WOFF 1.0 without metadata or private block.
Result<Bytes> write_woff(ByteView sfnt, Lang lang);

}  // namespace quillora
