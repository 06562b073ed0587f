#pragma once
// The paint graph of a colour glyph (COLR version 1, else version 0 layers),
// walked into the list of glyph outlines it fills, each with its transform and
// palette entry. Every read is checked against the table; variable paints are
// drawn at their default values.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/binary/compiled_glyph.h"
#include "core/binary/cpal.h"
#include "core/model/path.h"

namespace quillora {

// One filled glyph outline, in painting order.
struct ColorFill {
  uint16_t glyph_id = 0;  // the clip glyph whose outline is filled
  // Affine map of the outline: x' = xx·x + yx·y + dx, y' = xy·x + yy·y + dy.
  Affine transform;
  uint16_t palette_index = 0;  // 0xFFFF: the text colour
  double alpha = 1;            // the paint's alpha, 0 to 1
};

// A walk deeper than max_depth, visiting more than max_paints paints, or
// coming back to a paint or colour glyph it is inside of, is refused.
struct ColorWalkLimits {
  int max_depth = 64;
  int max_paints = 10000;
};

// The fills of one colour glyph of a compiled font (first font of a
// collection); nothing when the font cannot be opened, the glyph is not a
// colour glyph, or the walk is refused. A gradient fills with its first colour
// stop, and one without stops fills nothing.
std::optional<std::vector<ColorFill>> walk_color_glyph(ByteView font, uint16_t glyph_id, ColorWalkLimits limits = {});

// Palette 0 of a CPAL table as painting uses it: empty unless the table has a
// palette whose records lie inside it and within numColorRecords.
CpalPalette read_cpal_paint_palette(ByteView cpal);

// The colour of a fill: none for the text colour; an entry past the palette
// is opaque black; the fill's alpha scales the colour's.
std::optional<CpalColor> fill_color(const ColorFill& fill, const CpalPalette& palette);

// One painted outline of a colour glyph: the clip glyph's outline mapped
// through its transform, and its colour (none: the text colour).
struct ColorOutline {
  Path outline;
  std::optional<CpalColor> color;
  bool operator==(const ColorOutline&) const = default;
};

// The painted outlines of one colour glyph of a compiled font at a location,
// in painting order, coloured from palette 0 (an absent or unusable palette
// leaves every entry past its end: opaque black). Nothing when the glyph is
// not a colour glyph or its walk is refused, as walk_color_glyph says.
std::optional<std::vector<ColorOutline>> color_glyph_outlines(ByteView font, uint16_t glyph_id,
                                                              const std::vector<AxisSetting>& location);

}  // namespace quillora
