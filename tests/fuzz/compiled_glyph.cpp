// Arbitrary bytes as a compiled font: glyph outlines at a location and the
// painted outlines of colour glyphs are empty or nothing, never a crash.
#include <cstdint>

#include "core/binary/colr_paint.h"
#include "core/binary/compiled_glyph.h"
#include "core/binary/sfnt.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteView font(data, size);
  const std::vector<AxisSetting> location = {{"wght", 700}, {"wdth", -1e30f}};
  // The font is opened once for the plain outlines (opening costs more than
  // reading a glyph), once more at the default location where the font has
  // axes to move (a font without fvar has no other location), then once per
  // colour glyph.
  (void)compiled_glyph_paths(font, {0, 1, 2, 3, 0xFFFF}, location);
  if (find_sfnt_table(font, make_tag("fvar"))) (void)compiled_glyph_path(font, 1, {});
  for (uint16_t glyph = 0; glyph < 4; ++glyph) (void)color_glyph_outlines(font, glyph, location);
  return 0;
}
