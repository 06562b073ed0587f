/*
 * Builds a metrics table of advances and bearings, together with the extremes its header table
 * needs. build_hmtx turns glyph boxes into records, and build_metrics_table writes them; `records`
 * must run parallel to `glyphs`.
 */
#include <algorithm>

#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {

MetricsTable build_metrics_table(const std::vector<TtGlyph>& glyphs, const std::vector<MetricsRecord>& records,
                                 std::string_view bearing_field, Lang lang) {
  MetricsTable table;
  // Trailing glyphs of the last advance share it: only their bearings are stored.
  size_t n = records.size();
  while (n > 1 && records[n - 1].advance == records[n - 2].advance) --n;
  // Advances 600, 500, 500, 500 leave n = 2: the last two glyphs take the second advance. At least
  // one advance is kept unless there are no records.
  table.number_of_metrics = static_cast<uint16_t>(std::max<size_t>(n, records.empty() ? 0 : 1));
  ByteWriter w;
  bool first_bounded = true;
  for (size_t i = 0; i < records.size(); ++i) {
    const MetricsRecord& r = records[i];
    if (i < table.number_of_metrics) w.u16(r.advance);
    w.i16(checked_i16(lang, r.bearing, bearing_field, glyphs[i].name));
    table.advance_max = std::max(table.advance_max, r.advance);
    // A glyph without an outline counts for the largest advance, but not for the bearing and
    // extent extremes.
    if (!r.length) continue;
    const int32_t end_bearing = r.advance - r.bearing - *r.length;
    const int32_t extent = r.bearing + *r.length;
    // The first outlined glyph sets the extremes; starting from zero would hide minimums that are
    // all positive.
    if (first_bounded) {
      table.min_start_bearing = r.bearing;
      table.min_end_bearing = end_bearing;
      table.max_extent = extent;
      first_bounded = false;
    } else {
      table.min_start_bearing = std::min(table.min_start_bearing, r.bearing);
      table.min_end_bearing = std::min(table.min_end_bearing, end_bearing);
      table.max_extent = std::max(table.max_extent, extent);
    }
  }
  table.bytes = w.take();
  return table;
}

MetricsTable build_hmtx(const std::vector<TtGlyph>& glyphs, Lang lang) {
  std::vector<MetricsRecord> records;
  records.reserve(glyphs.size());
  for (const TtGlyph& g : glyphs) {
    if (g.box.empty) records.push_back({g.advance, 0, std::nullopt});
    else records.push_back({g.advance, g.box.x_min, g.box.x_max - g.box.x_min});
  }
  return build_metrics_table(glyphs, records, tr(lang, "approche gauche", "left side bearing"), lang);
}

}  // namespace quillora::compiler
