/*
 * Builds the version 1.0 maximum profile of a TrueType font. One pass over the glyphs keeps the
 * largest value of each measure, with simple and composite glyphs counted apart, and the results
 * are then written in the table's fixed field order.
 */
#include <algorithm>

#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {

Bytes build_maxp(const std::vector<TtGlyph>& glyphs) {
  uint32_t points = 0, contours = 0, comp_points = 0, comp_contours = 0, elements = 0, depth = 0;
  for (const auto& g : glyphs) {
    // A composite never raises the simple maxima: one resolving to 80 points changes comp_points
    // and leaves points alone.
    if (g.components.empty()) {
      points = std::max(points, g.points);
      contours = std::max(contours, g.resolved_contours);
    } else {
      comp_points = std::max(comp_points, g.points);
      comp_contours = std::max(comp_contours, g.resolved_contours);
      elements = std::max<uint32_t>(elements, static_cast<uint32_t>(g.components.size()));
      depth = std::max<uint32_t>(depth, g.depth);
    }
  }
  // Saturates instead of wrapping: 70000 becomes 65535, not 4464.
  auto u16 = [](uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); };
  ByteWriter w;
  w.u32(0x00010000);
  w.u16(static_cast<uint16_t>(glyphs.size()));
  w.u16(u16(points));
  w.u16(u16(contours));
  w.u16(u16(comp_points));
  w.u16(u16(comp_contours));
  w.u16(1);  // zones
  for (int i = 0; i < 6; ++i) w.u16(0);  // twilight points, storage, functions, instructions, stack, size of instructions
  w.u16(u16(elements));
  w.u16(u16(depth));
  return w.take();
}

}  // namespace quillora::compiler
