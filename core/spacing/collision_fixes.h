#pragma once
// The generated collisions block of the feature code: its marker lines and its
// removal from stored code. The block itself is written by the feature build.
#include <string>
#include <string_view>

#include "core/model/font.h"

namespace quillora {

inline constexpr std::string_view kCollisionsBegin =
    "# quillora:collisions début (bloc généré depuis l'onglet Collisions, ne pas modifier)";
inline constexpr std::string_view kCollisionsEnd = "# quillora:collisions fin";
// The pair written by the earlier product: recognised and removed, never written.
inline constexpr std::string_view kOlderCollisionsBegin =
    "# inkhollow:collisions début (bloc généré depuis l'onglet Collisions, ne pas modifier)";
inline constexpr std::string_view kOlderCollisionsEnd = "# inkhollow:collisions fin";

// The text without the stretch from the first `begin` through the first `end`
// and one line feed right after it; unchanged when a marker is missing or the
// end comes first.
std::string remove_marked_block(std::string_view text, std::string_view begin, std::string_view end);

// The font's feature code without one generated collisions block (the earlier
// product's pair when its start line occurs, else the current pair).
std::string strip_collision_block(const Font& font);

// "f_i": the glyph a ligature fix of (f, i) makes.
std::string ligature_name(std::string_view first, std::string_view second);
// "f.short": the alternate of the first glyph, shared by its alternate fixes.
std::string short_variant_name(std::string_view first);

// The kind of the pair's first fix, names compared byte for byte.
std::optional<FixKind> fix_for_pair(const std::vector<Fix>& fixes, std::string_view first, std::string_view second);
// Removes every fix of the pair; the others keep their order.
void remove_pair_fixes(std::vector<Fix>& fixes, std::string_view first, std::string_view second);

// Gives the pair that answer (none takes it back). A new ligature is made of
// the two glyphs as components, placed with the pair's kerning; a new
// alternate is a copy of the first glyph. An answer taken back deletes its
// glyph only while nobody has drawn in it. True when anything changed; the
// feature code is left as it was (set_collision_fix, in
// features/feature_assembly.h, rebuilds it too).
bool record_collision_fix(Font& font, std::string_view first, std::string_view second, std::optional<FixKind> answer);

// Whether the fix's glyph is missing or still as it was made.
bool fix_needs_drawing(const Font& font, const Fix& fix);

}  // namespace quillora
