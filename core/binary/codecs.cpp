#include "core/binary/codecs.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include "core/common/text.h"

namespace quillora {

namespace {

// The first output buffer of an inflate: the declared size when the stream
// could plausibly give it (font tables deflate by 2 to 8), otherwise this
// many times the input, growing by doubling. A header that lies about the
// size (deflate can expand about 1032 to 1) then costs memory only as the
// stream really gives bytes.
constexpr size_t kDeflateFirstRatio = 8;

std::string zlib_error_text(int code, const z_stream& s) {
  if (s.msg) return s.msg;
  return zError(code);
}

}  // namespace

Result<Bytes> zlib_compress(ByteView input) {
  uLongf bound = compressBound(static_cast<uLong>(input.size()));
  Bytes out(bound);
  int code = compress2(out.data(), &bound, input.data(), static_cast<uLong>(input.size()), 9);
  if (code != Z_OK) return fail(zError(code));
  out.resize(bound);
  return out;
}

Result<Bytes> zlib_decompress(ByteView input, size_t limit, Lang lang) {
  z_stream s{};
  int code = inflateInit(&s);
  if (code != Z_OK) return fail(zlib_error_text(code, s));
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&s, inflateEnd);

  const size_t cap = limit + 1;
  Bytes out;
  size_t step = std::min(cap, std::max<size_t>(64 * 1024, input.size() * kDeflateFirstRatio));
  // Input goes in 32 KiB slices; output grows in steps, never past the cap.
  constexpr size_t kInputSlice = 32 * 1024;
  size_t in_pos = 0;
  while (out.size() < cap) {
    if (s.avail_in == 0 && in_pos < input.size()) {
      size_t n = std::min(kInputSlice, input.size() - in_pos);
      s.next_in = const_cast<Bytef*>(input.data() + in_pos);
      s.avail_in = static_cast<uInt>(n);
      in_pos += n;
    }
    size_t before = out.size();
    size_t room = std::min({cap - before, std::max(step, before), size_t{1} << 30});
    out.resize(before + room);
    s.next_out = out.data() + before;
    s.avail_out = static_cast<uInt>(room);
    code = inflate(&s, Z_NO_FLUSH);
    out.resize(before + (room - s.avail_out));
    if (code == Z_STREAM_END) return out;
    if (code == Z_BUF_ERROR && s.avail_in == 0 && in_pos >= input.size()) {
      return fail(std::string(tr(lang, "flux zlib incomplet", "incomplete zlib stream")));
    }
    if (code != Z_OK && code != Z_BUF_ERROR) return fail(zlib_error_text(code, s));
  }
  return out;
}

Result<Bytes> brotli_compress(ByteView input, Lang lang) {
  size_t size = BrotliEncoderMaxCompressedSize(input.size());
  if (size == 0) size = input.size() + 1024;
  Bytes out(size);
  if (!BrotliEncoderCompress(11, 24, BROTLI_MODE_GENERIC, input.size(), input.data(), &size, out.data())) {
    return fail(std::string(tr(lang, "échec de l'encodeur Brotli", "Brotli encoder failure")));
  }
  out.resize(size);
  return out;
}

Result<Bytes> brotli_decompress(ByteView input, size_t limit, Lang lang) {
  std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) return fail(std::string(tr(lang, "échec du décodeur Brotli", "Brotli decoder failure")));
  Bytes out;
  const uint8_t* next_in = input.data();
  size_t avail_in = input.size();
  // The output grows in 4 KiB steps at first, then geometrically, never past the limit.
  while (out.size() < limit) {
    size_t before = out.size();
    size_t room = std::min(limit - before, std::max<size_t>(4096, before));
    out.resize(before + room);
    uint8_t* next_out = out.data() + before;
    size_t avail_out = room;
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.resize(before + (room - avail_out));
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (r == BROTLI_DECODER_RESULT_ERROR) {
      return fail(std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get()))));
    }
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return fail(std::string(tr(lang, "flux Brotli incomplet", "incomplete Brotli stream")));
  }
  return out;
}

}  // namespace quillora
