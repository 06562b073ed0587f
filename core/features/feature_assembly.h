#pragma once
// The layout of a font's feature code: the generated collisions block and the
// automatic block, each between its marker lines, in front of the user's own
// code; and the parse check that locates the first error of a text.
#include <optional>
#include <string>
#include <string_view>

#include "base/lang_text.h"
#include "core/model/font.h"

namespace quillora {

inline constexpr std::string_view kAutoFeaturesBegin =
    "# quillora:auto début (bloc généré d'après les noms des glyphes, ne pas modifier)";
inline constexpr std::string_view kAutoFeaturesEnd = "# quillora:auto fin";

// The last automatic block and everything it was made from. Assembling with a
// cache whose inputs have not changed reuses the block: an outline edit then
// costs one pass over the glyph names.
struct AutoFeatureCache {
  std::string inputs;
  std::string block;
  bool valid = false;
};

// Rebuilds `font.features` from the user's part, a fresh collisions block and,
// when the automatic-features flag is on, a fresh automatic block.
void assemble_feature_code(Font& font);
void assemble_feature_code(Font& font, AutoFeatureCache& cache);

// Gives the pair that collision answer (record_collision_fix) and rebuilds
// the feature code when anything changed.
void set_collision_fix(Font& font, std::string_view first, std::string_view second, std::optional<FixKind> answer);

// The user's part of the feature code: the text without the collisions block
// and without the automatic block.
std::string user_feature_code(const Font& font);

// Whether the feature code includes a file ("include" and its parenthesis,
// blanks between them allowed).
bool has_include(std::string_view text);
// The first syntax error of a feature-code text as one line in `lang` ("ligne N :
// message — « line »"), as the build words it, or nothing when the text parses,
// is blank or includes other files (left to the build). Parses only: no glyph
// is looked up.
std::optional<std::string> check_feature_code(std::string_view text, Lang lang);

}  // namespace quillora
