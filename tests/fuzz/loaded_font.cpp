// Arbitrary bytes as a compiled font to load, shape with and render: a load
// refused with a message, or shaping and rasters that stay bounded, never a
// crash. The rasters are cut at 512 × 256 pixels, room for these short lines at
// 12 and 24 px as a preview pane draws them: fuzzed metrics push most images
// to the largest one the renderer allows, and filling 4096 × 2048 pixels took
// most of each execution, while cutting the image at any size runs the same code.
#include <cmath>
#include <cstdint>

#include "core/binary/glyph_raster.h"
#include "core/binary/shaping.h"
#include "font_inputs.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::few_glyphs(ByteView(data, size))) return 0;
  const Bytes input = fuzz::with_bounded_hinting_tables(ByteView(data, size));
  const ByteView bytes(input);
  auto font = load_binary_font(input, Lang::Fr);
  std::vector<std::vector<ShapedGlyph>> lines;
  if (font) {
    const std::vector<AxisSetting> location = {{"wght", 700}, {"wdth", NAN}};
    lines.push_back(shape_paragraph(*font, "Af \u05E9\u05DC \u0628\u0628 fi", {{"liga", false}, {"init", true}},
                                    location, "ar", 0)
                        .glyphs);
    lines.push_back(shape_run(*font, "office 123", {{"kern", false}}, {}));
    (void)loaded_font_extents(*font);
  }
  // Glyph ids and advances the font need not know.
  lines.push_back({{0, 0, 500, 0, 0}, {65535, 1, -1e9, 1e9, -1e9}, {7, 2, NAN, INFINITY, 0}});
  constexpr RasterLimits kPane{512, 256};
  (void)render_glyph_raster(bytes, lines, {false, true, true}, 12, {}, 0, true, Lang::Fr, kPane);
  (void)render_glyph_raster(bytes, lines, {true}, 24, {{"wght", 900}}, -200, false, Lang::Fr, kPane);
  return 0;
}
