#pragma once
// Checks a parsed document against the glyphs of a font: every glyph it
// names, directly or through a range, must be in the glyph map.
#include "base/lang_text.h"
#include "compiler/fea/ast.h"
#include "compiler/fea/diagnostics.h"
#include "compiler/fea/glyph_map.h"

namespace quillora::compiler::fea {

// One error per missing glyph occurrence, at the range where it is written,
// in the order of the text.
Diagnostics validate_document(const Document& document, const GlyphMap& glyphs, Lang lang);

}  // namespace quillora::compiler::fea
