#pragma once
// The two codecs of the web font containers, with bounded decoding: a decoder
// never produces more than its caller's limit, so a small hostile stream
// cannot claim gigabytes of memory.
#include <cstddef>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

// A zlib stream (RFC 1950) at compression level 9 with a 32 KiB window.
Result<Bytes> zlib_compress(ByteView input);

// Decodes one zlib stream, verifying its header and Adler-32 trailer. Decoding
// stops after limit + 1 bytes, so an output longer than `limit` shows as such
// without being produced whole. Fails with zlib's error text.
Result<Bytes> zlib_decompress(ByteView input, size_t limit, Lang lang);

// One Brotli stream at quality 11, window 24 bits, generic mode.
Result<Bytes> brotli_compress(ByteView input, Lang lang);

// Decodes a Brotli stream into at most `limit` bytes; what the stream holds
// beyond the limit is not decoded. Fails with the decoder's error text.
Result<Bytes> brotli_decompress(ByteView input, size_t limit, Lang lang);

}  // namespace quillora
