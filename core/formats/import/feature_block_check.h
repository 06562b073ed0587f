#pragma once
// The check of the feature code an import generated: the text goes through
// the feature-file parser and validator, and every block in which an error
// lies is removed, with the references to removed lookups, pass after pass.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/formats/import/import_report.h"

namespace quillora {

namespace compiler::fea {
struct GlyphMap;
}

// A generated block: a lookup block carries its lookup index, a feature
// block none.
struct FeatureBlock {
  std::optional<uint16_t> lookup;
  std::string text;
};

struct FeatureBlockCheck {
  std::vector<FeatureBlock> blocks;    // what survived, in the given order
  std::vector<std::string> rejected;   // "lookup 3", "liga", "languagesystem", in removal order
  // The first fault the parser or the glyph check found, in French and in English.
  std::string first_error, first_error_en;
};

// `languagesystems` holds the languagesystem lines (possibly none); the
// glyph names are the font's, in glyph id order. `glyph_map`, when given,
// is the parser's map made from those names, so that it is not made again.
FeatureBlockCheck check_feature_blocks(const std::string& languagesystems, std::vector<FeatureBlock> blocks,
                                       const std::vector<std::string>& glyph_names,
                                       const compiler::fea::GlyphMap* glyph_map = nullptr);

// The note of a check that rejected something, in both languages.
void push_block_check_note(ImportReport& report, const FeatureBlockCheck& check);

}  // namespace quillora
