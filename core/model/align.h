#pragma once
// Components placed by anchors: a mark's "_name" anchor lands on the "name"
// anchor exposed by the components before it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"

namespace quillora {

// Realignment stops after this many passes over the font, settled or not.
inline constexpr int kMaxAlignPasses = 8;

bool has_aligned_components(const Font& font);
// Aligns one layer (a working copy) against the font; true when it changed.
bool align_components_of_glyph(const Font& font, Layer& layer, std::string_view layer_key);
// Aligns the font's layer `layer_key` of glyph `glyph` in place, writing it
// only when aligning changes it; true then.
bool realign_layer(Font& font, std::size_t glyph, const std::string& layer_key);
// Aligns every layer holding an aligned component until stable (at most
// kMaxAlignPasses passes); returns the number of layer updates written.
std::uint64_t realign_components(Font& font);
// Sets `aligned` on every component of the named glyphs, then realigns;
// returns how many flags changed.
std::uint64_t set_components_aligned(Font& font, const std::vector<std::string>& names, bool on);
// Flags a recipe-built composite: the first component when it sits at the
// origin, every later one always.
void mark_components_aligned(Font& font, std::size_t glyph_index);
// A source file's positions are the truth: the components of every layer that
// aligning would move lose their `aligned` flag, so that opening and saving
// never move a component, while the layers whose alignment already holds keep
// following their bases.
void keep_settled_alignments(Font& font);
// The aligned copy when aligning changes something; none otherwise.
std::optional<Font> font_with_aligned_components(const Font& font);

}  // namespace quillora
