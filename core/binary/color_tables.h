#pragma once
// Adding the colour glyphs and palettes of a font to its compiled form as
// version 0 COLR and CPAL tables.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

struct Font;

// What the font build knows of the compiled font's glyphs. The compiled font's
// own glyph names may be production names, or absent (post format 3, CFF), so
// these come first when layers are matched to glyph ids.
struct CompiledGlyphNames {
  std::vector<std::string> glyph_order;                 // source glyph name of each glyph id
  std::map<std::string, std::string> production_names;  // source name → name in the compiled font
};

struct ColorTablesBuild {
  Bytes font;                   // the compiled font, with COLR and CPAL when any layer was matched
  bool tables_added = false;
  std::size_t color_glyphs = 0;    // base glyph records written
  std::size_t layers = 0;          // layer records written
  std::size_t dropped_layers = 0;  // colour layers left out: their glyph or their colour glyph is not in the font
  std::vector<std::string> missing_glyphs;  // the names behind them, sorted, each once
};

// Matches every colour glyph and its layers to glyph ids (by `names` when
// given: the glyph order first, then the production names; then by the names
// the compiled font carries), and rebuilds the font with fresh COLR and CPAL
// tables in place of any it had. A font without colour glyphs, or none of
// whose layers could be matched, comes back unchanged. Fails when the
// compiled font cannot be opened or split into tables, is a collection, has a
// glyph order other than `names` reports, or when a table would overflow its
// 16-bit counts.
Result<ColorTablesBuild> build_color_tables(ByteView compiled, const Font& font, Lang lang,
                                            const CompiledGlyphNames* names = nullptr);

}  // namespace quillora
