// Reading arbitrary bytes as WOFF2 must never crash, and a font it gives must
// read as an sfnt font. The transforms are also fed the bytes directly, since
// a random file rarely reaches them through a valid Brotli stream: a glyf
// table rebuilt from them transforms back to itself, and taking apart any
// glyf and loca for writing never crashes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/binary/sfnt.h"
#include "core/binary/woff2.h"
#include "core/binary/woff2_glyf.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteView bytes(data, size);
  auto font = read_woff2(bytes, Lang::Fr);
  if (font && !read_sfnt_tables(*font, Lang::Fr)) std::abort();

  if (size > 0 && data[0] & 1) {
    auto glyf = rebuild_glyf_loca(bytes.subspan(1), Lang::Fr);
    if (glyf) {
      if (glyf->loca.size() != 4 * (glyf->x_min.size() + 1) || glyf->glyf.size() % 4 != 0) std::abort();
      (void)rebuild_hmtx(bytes.subspan(1), static_cast<uint16_t>(size), static_cast<uint16_t>(size * 3), glyf->x_min, Lang::Fr);
      const auto num_glyphs = static_cast<uint16_t>(glyf->x_min.size());
      auto transformed = transform_glyf_loca(glyf->glyf, glyf->loca, num_glyphs, 1, Lang::Fr);
      if (!transformed) std::abort();
      auto again = rebuild_glyf_loca(*transformed, Lang::Fr);
      if (!again || again->glyf != glyf->glyf || again->loca != glyf->loca) std::abort();
    }
  } else if (size > 6 && data[0] & 2) {
    // Bytes 1-2: the loca length; then loca, then glyf.
    const size_t loca_size = std::min<size_t>(load_u16(data + 1), size - 3);
    const ByteView loca = bytes.subspan(3, loca_size);
    const uint16_t index_format = data[0] >> 7;
    const size_t entries = loca_size / (index_format ? 4 : 2);
    (void)transform_glyf_loca(bytes.subspan(3 + loca_size), loca, static_cast<uint16_t>(entries ? entries - 1 : 0),
                              index_format, Lang::Fr);
  } else if (size > 4) {
    (void)rebuild_hmtx(bytes.subspan(4), load_u16(data), load_u16(data + 2), {}, Lang::Fr);
  }
  return 0;
}
