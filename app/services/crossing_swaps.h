#pragma once
// Which glyphs of a crossed font swap shapes at the swap point instead of
// morphing: those the font's rules named "morph" substitute.
#include <string>
#include <unordered_map>
#include <vector>

namespace quillora {

struct Font;

// Glyph name → swaps, for the names in order (the last of equal names wins).
// Only the replaced glyph of a pair counts, in every rule named exactly "morph".
std::unordered_map<std::string, bool> morph_swap_flags(const std::vector<std::string>& entries, const Font& font);

}  // namespace quillora
