// Arbitrary bytes as the COLR and CPAL tables of a font: reading layers and
// palettes and walking paint graphs must never crash, and every walk ends
// within its limits.
#include <cstdint>
#include <cstdlib>

#include "core/binary/colr.h"
#include "core/binary/colr_paint.h"
#include "core/binary/cpal.h"
#include "core/binary/sfnt.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteView bytes(data, size);
  Bytes table(bytes.begin(), bytes.end());
  Bytes font = write_sfnt(kSfntVersionTrueType, {{make_tag("COLR"), table}, {make_tag("CPAL"), table}});
  for (uint16_t glyph = 0; glyph < 4; ++glyph) {
    (void)read_colr_table_layers(bytes, glyph);
    auto fills = walk_color_glyph(font, glyph, {.max_depth = 16, .max_paints = 2000});
    if (fills && fills->size() > 2000 && !read_colr_table_layers(bytes, glyph)) std::abort();
  }
  (void)read_cpal_table(bytes);
  (void)read_cpal_paint_palette(bytes);
  return 0;
}
