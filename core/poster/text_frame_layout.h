#pragma once
// Text frames set into lines of placed glyphs: shaped, broken greedily at
// spaces, aligned or justified, spaced by the leading, optionally snapped to
// the baseline grid, and cut where the frame is full. The font is reached
// only through its five operations, so the layout runs with the compiled
// design, the caption faces or a font without glyphs, on any thread.
#include <cstdint>
#include <vector>

#include "core/binary/shaping.h"
#include "core/model/board.h"
#include "core/model/path.h"

namespace quillora {

// The font poster text is set and drawn with.
using ShapingFont = TextLayoutOps;

struct PlacedGlyph {
  double x = 0;      // page millimetres, y downwards: the glyph origin
  double y = 0;
  double scale = 0;  // millimetres per font unit
  std::uint32_t glyph = 0;
  bool operator==(const PlacedGlyph&) const = default;
};

struct LaidOutLine {
  std::vector<PlacedGlyph> glyphs;  // left to right
  double baseline = 0;              // page y
  bool operator==(const LaidOutLine&) const = default;
};

struct TextLayout {
  std::vector<LaidOutLine> lines;  // top to bottom
  bool overflow = false;           // some text did not fit in the frame
  bool operator==(const TextLayout&) const = default;
};

// For callers without a font (board pages): 1000 units per em, ascender 800,
// descender -200, no glyphs, nothing supported.
ShapingFont glyphless_font();

// The font a frame is set in: the caller's for `Font`, a caption face for
// `Label` and `LabelBold` (the caller's when that face failed to load).
const ShapingFont& text_frame_face(const TextFrame& frame, const ShapingFont& font);

// The variation location the layout uses: the frame's `vars` for the `Font`
// face, none for the caption faces.
std::vector<AxisSetting> text_frame_location(const TextFrame& frame);

// Of the poster only the baseline grid is used.
TextLayout layout_text_frame(const TextFrame& frame, const Poster& poster, const ShapingFont& font);

// The outlines of every placed glyph in page millimetres (y down), in line
// and glyph order. Pass the frame's face and location.
Path text_layout_outline(const TextLayout& layout, const ShapingFont& font, const std::vector<AxisSetting>& location);

}  // namespace quillora
