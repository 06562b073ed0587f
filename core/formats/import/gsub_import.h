#pragma once
// The substitutions of a compiled font's GSUB turned back into feature code:
// single, multiple, alternate and ligature lookups become lookup blocks whose
// rules name their glyphs one by one, the features referencing them become
// feature blocks; contextual lookups are counted in a note.
#include <set>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/formats/import/import_report.h"
#include "core/formats/import/layout_feature_map.h"
#include "core/model/font.h"

namespace quillora {

namespace compiler::fea {
struct GlyphMap;
}

// `gsub` is empty when the font has none; `positioning` holds the language
// systems of the font's GPOS features; `glyph_map`, when given, is the
// feature parser's map of the glyph names. Rewrites the font's feature code
// (and may turn its automatic features off), never fails.
void import_gsub_features(ByteView gsub, Font& font, const std::vector<std::string>& glyph_names,
                          const std::set<LangSys>& positioning, ImportReport& report,
                          const compiler::fea::GlyphMap* glyph_map = nullptr);

}  // namespace quillora
