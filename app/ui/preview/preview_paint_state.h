#pragma once
// What the Preview's text mode, waterfall and specimen sheet keep from frame
// to frame: their layouts with the key they were made for, the glyph shapes
// of the compiled preview font.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/glyph_mesh.h"
#include "core/binary/shaping.h"
#include "core/preview/specimen_sheet.h"
#include "core/preview/text_layout.h"

namespace quillora {

// Glyph shapes in font units (a colour glyph's layers each with its colour),
// per glyph; per (glyph, waterfall step); per (glyph, whole px) for the sheet. All belong to one compiled font (its
// cache epoch) at one location: any change of either empties them, so an
// edited glyph is never drawn with its old shape.
using SharedColourFill = std::shared_ptr<const ColourFill>;

struct PreviewShapeCache {
  uint64_t epoch = 0;
  std::string location;
  std::map<uint32_t, SharedColourFill> text;
  std::map<std::pair<uint32_t, int>, SharedColourFill> waterfall;
  std::map<std::pair<uint32_t, uint32_t>, SharedColourFill> sheet;
  uint64_t tessellated = 0;  // glyphs whose shapes were made so far
  // Shapes too large or crossing themselves too often to be filled by a
  // frame, made on threads; whether a glyph drawn this frame waits for one.
  OutlineFillJobs jobs;
  bool pending = false;
};

// Empties the cache when the font (its epoch) or the location is another
// than the one its shapes were made for.
inline void refresh_shape_cache(PreviewShapeCache& c, uint64_t epoch, const std::string& location) {
  if (c.epoch == epoch && c.location == location) return;
  c.text.clear();
  c.waterfall.clear();
  c.sheet.clear();
  c.epoch = epoch;
  c.location = location;
}

// The shapings of the text mode's words, pieces of words and lines, in font
// units, for one font, location, feature set, tracking and direction (`key`):
// none depends on the size or the wrap width, so a drag of either lays the
// text out again without shaping what it already shaped.
struct TextShapingMemo {
  std::string key;
  // Each glyph's advance in font units, tracking included: the width at a size
  // is summed glyph by glyph, as a line's is drawn, so both agree to the bit.
  std::map<std::string, std::vector<float>, std::less<>> widths;
  std::map<std::string, ShapedParagraph, std::less<>> lines;
};

struct PreviewPaintState {
  TextShapingMemo shaping;
  // The text mode: lines laid out and shaped for `layout_key`.
  std::string layout_key;
  std::vector<PreviewLine> layout_lines;
  std::vector<ShapedParagraph> shaped_lines;
  float content_width = 0;
  // The text mode's widest word, with the key of its inputs.
  std::string widest_word_key;
  float widest_word = 0;
  // The waterfall: its line for `waterfall_key`, shaped at each step.
  std::string waterfall_key;
  PreviewLine waterfall_line;
  std::vector<ShapedParagraph> waterfall_shaped;
  // The specimen sheet for `sheet_key`.
  std::string sheet_key;
  SpecimenSheet sheet;
  PreviewShapeCache shapes;
};

}  // namespace quillora
