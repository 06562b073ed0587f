/*
 * Produces the two tables of vertical metrics. build_vmtx reduces each glyph to an advance, a top
 * bearing and an ink height, and leaves the encoding and the extremes to build_metrics_table.
 * build_vhea then copies those extremes and the metric count, so vmtx has to be built first and
 * both must come from the same glyphs.
 */
#include <algorithm>

#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {

MetricsTable build_vmtx(const std::vector<TtGlyph>& glyphs, Lang lang) {
  std::vector<MetricsRecord> records;
  records.reserve(glyphs.size());
  // With an origin at 880 and ink from -20 to 700, the bearing is 180 and the length 720.
  for (const TtGlyph& g : glyphs) {
    // An empty glyph's top is 0, so its bearing is the origin itself.
    if (g.box.empty) records.push_back({g.advance_height, g.vertical_origin, std::nullopt});
    else records.push_back({g.advance_height, g.vertical_origin - g.box.y_max, g.box.y_max - g.box.y_min});
  }
  return build_metrics_table(glyphs, records, tr(lang, "approche haute", "top side bearing"), lang);
}

Bytes build_vhea(const StaticFontInput& in, const MetricsTable& va, Lang lang) {
  ByteWriter w;
  // Version 1.1 as vhea encodes it.
  w.u32(0x00011000);
  w.i16(round_i16(lang, in.vhea_ascender.value_or(0), "vhea ascent"));
  w.i16(round_i16(lang, in.vhea_descender.value_or(0), "vhea descent"));
  w.i16(round_i16(lang, in.vhea_line_gap.value_or(0), "vhea lineGap"));
  w.u16(va.advance_max);
  w.i16(checked_i16(lang, va.min_start_bearing, "vhea minTopSideBearing"));
  w.i16(checked_i16(lang, va.min_end_bearing, "vhea minBottomSideBearing"));
  w.i16(checked_i16(lang, va.max_extent, "vhea yMaxExtent"));
  // Without values the caret of vertical text lies across the line.
  w.i16(round_i16(lang, in.vhea_caret_slope_rise.value_or(0), "vhea caretSlopeRise"));
  w.i16(round_i16(lang, in.vhea_caret_slope_run.value_or(1), "vhea caretSlopeRun"));
  w.i16(round_i16(lang, in.vhea_caret_offset.value_or(0), "vhea caretOffset"));
  for (int i = 0; i < 4; ++i) w.i16(0);
  w.i16(0);  // metric data format
  // Readers need this count to find where vmtx stops storing full records and holds bearings
  // alone.
  w.u16(va.number_of_metrics);
  return w.take();
}

}  // namespace quillora::compiler
