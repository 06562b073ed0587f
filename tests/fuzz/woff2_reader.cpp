// Reading arbitrary bytes as WOFF2 must never crash, and a font it gives must
// read as an sfnt font. The transforms are also fed the bytes directly, since
// a random file rarely reaches them through a valid Brotli stream.
#include <cstdint>
#include <cstdlib>

#include "binary/sfnt.h"
#include "binary/woff2.h"
#include "binary/woff2_glyf.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteView bytes(data, size);
  auto font = read_woff2(bytes);
  if (font && !read_sfnt_tables(*font)) std::abort();

  if (size > 0 && data[0] & 1) {
    auto glyf = rebuild_glyf_loca(bytes.subspan(1));
    if (glyf) {
      if (glyf->loca.size() != 4 * (glyf->x_min.size() + 1) || glyf->glyf.size() % 4 != 0) std::abort();
      (void)rebuild_hmtx(bytes.subspan(1), static_cast<uint16_t>(size), static_cast<uint16_t>(size * 3), glyf->x_min);
    }
  } else if (size > 4) {
    (void)rebuild_hmtx(bytes.subspan(4), load_u16(data), load_u16(data + 2), {});
  }
  return 0;
}
