#pragma once
// Growing a font from typed glyph lists and from languages, with the marks the
// new accented letters need and the letters themselves composed.
#include <cstddef>
#include <span>
#include <vector>

#include "core/glyphdata/glyph_list.h"
#include "core/glyphdata/langues/languages.h"
#include "core/model/font.h"

namespace quillora {

// Adds the glyphs of the entries whose name and code point the font does not
// have yet, after the combining marks their recipes need (made from spacing
// accents), and builds the composites among everything appended. Returns the
// indices of all appended glyphs, in order.
std::vector<std::size_t> add_glyphs_from_specs(Font& font, std::span<const GlyphSpec> entries);

// Adds what the language still lacks: a missing character whose production
// name is already a glyph's is attached to that glyph; the others are added
// as by add_glyphs_from_specs. Returns the indices of the glyphs added.
std::vector<std::size_t> add_language_glyphs(Font& font, const Language& language);

}  // namespace quillora
