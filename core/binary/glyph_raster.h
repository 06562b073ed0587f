#pragma once
// Shaped text lines set at a small pixel size, with the font's own hinting or
// without it, into one anti-aliased coverage image: what the screen-rendering
// view shows.
#include <cstdint>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/binary/shaping.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

struct TextRaster {
  std::vector<float> coverage;  // width × height, row by row from the top, 0 to 1
  uint64_t width = 1;           // 1 to the largest width (4096 unless asked otherwise)
  uint64_t height = 1;          // 1 to the largest height (2048 unless asked otherwise)
};

// The largest image a raster may be, in pixels; a caller that shows a smaller
// view may ask for less (values below 1 count as 1).
struct RasterLimits {
  uint64_t width = 4096;
  uint64_t height = 2048;
};

// The layout of the image at a pixel size: m = ⌈ppem⌉ is the left margin,
// the first baseline lies ⌈ascent⌉ below it, and lines follow at the larger
// of round(1.3 ppem) and m + 2.
struct RasterLayout {
  double ppem = 0;  // the pixel size clamped to 4 … 96
  double margin = 0;
  double first_baseline = 0;
  double line_height = 0;
};
RasterLayout raster_layout(double ppem, double ascent);

// Sets each line from the left margin (right-aligned to the widest line when
// its flag is set; missing flags are false), `letter_spacing` font units after
// every glyph, into an image cut at `limits`. Fails with the font reader's text for unreadable bytes, and
// with "taille de pixel ou approche non finie" / "pixel size or letter spacing
// not finite", in `lang`.
Result<TextRaster> render_glyph_raster(ByteView font, const std::vector<std::vector<ShapedGlyph>>& lines,
                                       const std::vector<bool>& right_align, float pixel_size,
                                       const std::vector<AxisSetting>& location, float letter_spacing,
                                       bool hinted, Lang lang, RasterLimits limits = {});

}  // namespace quillora
