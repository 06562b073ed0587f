/*
 * Writes the horizontal header from the font's vertical metrics, the caret settings and the
 * extremes gathered while the metrics table was built. build_hhea therefore needs the finished
 * MetricsTable of the same glyphs.
 */
#include <cmath>

#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"
#include "compiler/wording.h"

namespace quillora::compiler {

// Returns rise, then run. When the source states only one of them, the other takes its upright
// value: the em for the rise, 0 for the run.
std::pair<int16_t, int16_t> caret_slope(const StaticFontInput& in, Lang lang) {
  // As the source states it, else leaning with the italic angle (negative
  // leans right, a positive run): rise over run.
  if (in.caret_slope_rise || in.caret_slope_run)
    return {round_i16(lang, in.caret_slope_rise.value_or(in.units_per_em), "hhea caretSlopeRise"),
            round_i16(lang, in.caret_slope_run.value_or(0), "hhea caretSlopeRun")};
  if (std::abs(in.italic_angle) <= 1e-9) return {1, 0};
  // An angle of -12 on a 1000-unit em gives 1000 and tan(12°) * 1000 = 212.6, so a run of 213.
  return {static_cast<int16_t>(in.units_per_em),
          round_i16(lang, std::tan(-in.italic_angle * 3.141592653589793 / 180) * in.units_per_em,
                    tr(lang, "hhea caretSlopeRun (angle de l'italique)", "hhea caretSlopeRun (italic angle)"))};
}

Bytes build_hhea(const StaticFontInput& in, const MetricsTable& hm, Lang lang) {
  const VerticalMetrics vm = vertical_metrics(in, {}, lang);
  ByteWriter w;
  w.u32(0x00010000);
  w.i16(checked_i16(lang, vm.hhea_ascender, "hhea ascender"));
  w.i16(checked_i16(lang, vm.hhea_descender, "hhea descender"));
  w.i16(checked_i16(lang, vm.hhea_line_gap, "hhea lineGap"));
  w.u16(hm.advance_max);
  w.i16(checked_i16(lang, hm.min_start_bearing, "hhea minLeftSideBearing"));
  w.i16(checked_i16(lang, hm.min_end_bearing, "hhea minRightSideBearing"));
  w.i16(checked_i16(lang, hm.max_extent, "hhea xMaxExtent"));
  const auto [rise, run] = caret_slope(in, lang);
  w.i16(rise);
  w.i16(run);
  w.i16(round_i16(lang, in.caret_offset.value_or(0), "hhea caretOffset"));
  for (int i = 0; i < 4; ++i) w.i16(0);
  w.i16(0);  // metric data format
  // Must be the count hmtx was written with, or readers would split its entries wrongly.
  w.u16(hm.number_of_metrics);
  return w.take();
}

}  // namespace quillora::compiler
