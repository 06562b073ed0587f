#include <algorithm>

#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {

HorizontalMetrics build_hmtx(const std::vector<TtGlyph>& glyphs) {
  HorizontalMetrics hm;
  // Trailing glyphs of the last advance share it: only their side bearings are stored.
  size_t n = glyphs.size();
  while (n > 1 && glyphs[n - 1].advance == glyphs[n - 2].advance) --n;
  hm.number_of_hmetrics = static_cast<uint16_t>(std::max<size_t>(n, glyphs.empty() ? 0 : 1));
  ByteWriter w;
  bool first_bounded = true;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const TtGlyph& g = glyphs[i];
    const int32_t lsb = g.box.empty ? 0 : g.box.x_min;
    if (i < hm.number_of_hmetrics) w.u16(g.advance);
    w.i16(checked_i16(lsb, "approche gauche", g.name));
    hm.advance_width_max = std::max(hm.advance_width_max, g.advance);
    if (g.box.empty) continue;
    const int32_t rsb = g.advance - g.box.x_max;
    const int32_t extent = lsb + (g.box.x_max - g.box.x_min);
    if (first_bounded) {
      hm.min_left_side_bearing = lsb;
      hm.min_right_side_bearing = rsb;
      hm.x_max_extent = extent;
      first_bounded = false;
    } else {
      hm.min_left_side_bearing = std::min(hm.min_left_side_bearing, lsb);
      hm.min_right_side_bearing = std::min(hm.min_right_side_bearing, rsb);
      hm.x_max_extent = std::max(hm.x_max_extent, extent);
    }
  }
  hm.hmtx = w.take();
  return hm;
}

}  // namespace quillora::compiler
