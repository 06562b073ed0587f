#pragma once
// One UFO master as the static TrueType back end takes it.
#include "compiler/ttf/static_font.h"
#include "ufo/ufo.h"

namespace quillora::compiler {

// The glyph order (public.glyphOrder first, the other glyphs after it by name),
// outlines of the default layer, and the font-wide values of fontinfo.
StaticFontInput static_input_from_ufo(const ufo::UfoFont& font);
// The font-wide values alone, with no glyphs.
StaticFontInput static_values_from_ufo(const ufo::UfoFont& font);
InputGlyph input_glyph(const ufo::Glif& glif);

}  // namespace quillora::compiler
