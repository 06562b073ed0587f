#pragma once
// The colour tables of a font, version 0: COLR (colour glyphs as stacks of
// layer glyphs, each drawn in one palette entry) and CPAL (the palettes),
// written from the colour layers and palettes a source's lib holds as ufo2ft
// reads them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "ufo/plist.h"

namespace quillora::compiler {

// The palette entry of a layer drawn in the text's colour.
inline constexpr uint16_t kTextColorEntry = 0xFFFF;

// The lib keys: colorPalettes, a list of palettes of [red, green, blue,
// alpha] (0 to 1); colorLayers, glyph name → list of [layer glyph, entry].
inline constexpr std::string_view kColorPalettesKey = "com.github.googlei18n.ufo2ft.colorPalettes";
inline constexpr std::string_view kColorLayersKey = "com.github.googlei18n.ufo2ft.colorLayers";

struct ColrLayer {
  uint16_t glyph_id = 0;
  uint16_t palette_index = 0;
  bool operator==(const ColrLayer&) const = default;
};

struct ColrBaseGlyph {
  uint16_t glyph_id = 0;
  std::vector<ColrLayer> layers;  // bottom first
};

// Writes a version 0 COLR table: records without layers are left out, the rest
// sorted by glyph id (stable; the first of equal ids is kept). Fails when the
// layer count or a first-layer index would not fit in 16 bits.
Result<std::vector<uint8_t>> write_colr_table(const std::vector<ColrBaseGlyph>& records, Lang lang);

struct CpalColor {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool operator==(const CpalColor&) const = default;
};
using CpalPalette = std::vector<CpalColor>;

// Writes every palette at the length of the longest (at least one entry, at
// least one palette): a shorter palette repeats its last colour, an empty one
// is opaque black. Fails when numColorRecords would not fit in 16 bits.
Result<std::vector<uint8_t>> write_cpal_table(const std::vector<CpalPalette>& palettes, Lang lang);

struct ColorTables {
  std::vector<uint8_t> colr, cpal;  // both empty when no layer reached the font
  // Colour glyphs and layer glyphs named by the lib but not in the font:
  // their layers are left out. Sorted, each once.
  std::vector<std::string> missing_glyphs;
};

// COLR and CPAL from the lib's colour layers and palettes, glyphs named by
// their place in `glyph_order`. None without colour layers.
Result<ColorTables> color_tables(const ufo::PlistDict& lib, const std::vector<std::string>& glyph_order, Lang lang);

}  // namespace quillora::compiler
