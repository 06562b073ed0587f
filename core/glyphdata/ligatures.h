#pragma once
// The common f-ligatures built from their letters side by side, alternates of
// existing glyphs under the next free ".alt" name, and the lists of what could
// be built now.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"

namespace quillora {

struct LigatureRecipe {
  std::string_view name;
  std::vector<std::string_view> parts;
};

// f_f, f_i, f_l, f_f_i, f_f_l, in that order.
std::span<const LigatureRecipe> ligature_recipes();
// The 47 glyphs offered a first alternate, in order.
std::span<const std::string_view> alternate_candidate_names();

// Creates each named ligature of the table that the font lacks: per master,
// one component per letter, each placed after the advance widths of those
// before it, the advance their sum. Returns how many were created.
std::size_t build_f_ligatures(Font& font, std::span<const std::string> names);

// Copies each existing named glyph to name + ".altN" (the smallest free N from
// 1), without code points, module cells or liquid strokes, right after its
// source. Returns the new names in order.
std::vector<std::string> create_glyph_alternates(Font& font, std::span<const std::string> names);

// The table's ligatures not yet in the font whose letters all have a drawn
// layer under the key.
std::vector<std::string> ligature_candidates(const Font& font, std::string_view layer_key);
// The candidate glyphs with a drawn layer under the key and no ".alt1" yet.
std::vector<std::string> alternate_candidates(const Font& font, std::string_view layer_key);

}  // namespace quillora
