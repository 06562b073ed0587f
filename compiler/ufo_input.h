#pragma once
// One UFO master as the static TrueType back end takes it.
#include "compiler/ttf/static_font.h"
#include "ufo/ufo.h"

namespace quillora::compiler {

// The glyph order (public.glyphOrder first, the other glyphs after it by name),
// outlines of the default layer, and the font-wide values of fontinfo. With
// `spend`, see input_glyph.
StaticFontInput static_input_from_ufo(const ufo::UfoFont& font, bool spend = false);
// The font-wide values alone, with no glyphs.
StaticFontInput static_values_from_ufo(const ufo::UfoFont& font);
// With `spend`, the record's contours are freed once converted: for sources
// whose owner gave them up to the compile (compile_font on an rvalue input),
// each record read once; its other parts (anchors, names) stay for the
// layout tables.
InputGlyph input_glyph(const ufo::Glif& glif, bool spend = false);

}  // namespace quillora::compiler
