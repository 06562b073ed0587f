#include <algorithm>

#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {

VerticalAdvances build_vmtx(const std::vector<TtGlyph>& glyphs) {
  VerticalAdvances va;
  // Trailing glyphs of the last advance height share it: only their top side bearings are stored.
  size_t n = glyphs.size();
  while (n > 1 && glyphs[n - 1].advance_height == glyphs[n - 2].advance_height) --n;
  va.number_of_vmetrics = static_cast<uint16_t>(std::max<size_t>(n, glyphs.empty() ? 0 : 1));
  ByteWriter w;
  bool first_bounded = true;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const TtGlyph& g = glyphs[i];
    // An empty glyph's top is 0, so its bearing is the origin itself.
    const int32_t tsb = g.vertical_origin - (g.box.empty ? 0 : g.box.y_max);
    if (i < va.number_of_vmetrics) w.u16(g.advance_height);
    w.i16(checked_i16(tsb, "approche haute", g.name));
    va.advance_height_max = std::max(va.advance_height_max, g.advance_height);
    if (g.box.empty) continue;
    const int32_t height = g.box.y_max - g.box.y_min;
    const int32_t bsb = g.advance_height - tsb - height;
    const int32_t extent = tsb + height;
    if (first_bounded) {
      va.min_top_side_bearing = tsb;
      va.min_bottom_side_bearing = bsb;
      va.y_max_extent = extent;
      first_bounded = false;
    } else {
      va.min_top_side_bearing = std::min(va.min_top_side_bearing, tsb);
      va.min_bottom_side_bearing = std::min(va.min_bottom_side_bearing, bsb);
      va.y_max_extent = std::max(va.y_max_extent, extent);
    }
  }
  va.vmtx = w.take();
  return va;
}

Bytes build_vhea(const StaticFontInput& in, const VerticalAdvances& va) {
  ByteWriter w;
  w.u32(0x00011000);
  w.i16(round_i16(in.vhea_ascender.value_or(0), "vhea ascent"));
  w.i16(round_i16(in.vhea_descender.value_or(0), "vhea descent"));
  w.i16(round_i16(in.vhea_line_gap.value_or(0), "vhea lineGap"));
  w.u16(va.advance_height_max);
  w.i16(checked_i16(va.min_top_side_bearing, "vhea minTopSideBearing"));
  w.i16(checked_i16(va.min_bottom_side_bearing, "vhea minBottomSideBearing"));
  w.i16(checked_i16(va.y_max_extent, "vhea yMaxExtent"));
  // Without values the caret of vertical text lies across the line.
  w.i16(round_i16(in.vhea_caret_slope_rise.value_or(0), "vhea caretSlopeRise"));
  w.i16(round_i16(in.vhea_caret_slope_run.value_or(1), "vhea caretSlopeRun"));
  w.i16(round_i16(in.vhea_caret_offset.value_or(0), "vhea caretOffset"));
  for (int i = 0; i < 4; ++i) w.i16(0);
  w.i16(0);  // metric data format
  w.u16(va.number_of_vmetrics);
  return w.take();
}

}  // namespace quillora::compiler
