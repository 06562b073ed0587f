#pragma once
// Composite glyphs built from recipes: components placed on anchors, batches
// ordered so that bases come first, combining marks made from spacing accents,
// and what the Latin set could compose now or still waits for.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"

namespace quillora {

// Rebuilds every master's layer of the glyph from its recipe: the marks get
// default anchors when they have no "_" anchor, the base gets the anchors the
// marks need, the components are laid down and snapped to the anchors, and the
// layer takes the base's width and anchors. False, with nothing changed, when
// the glyph has no character, its recipe cannot be met from the font, or its
// parts would lead back to the glyph (a component cycle).
bool build_composite(Font& font, std::size_t glyph_index);

// Builds the glyphs in passes so that a glyph used by another of the batch is
// built first (glyphs waiting on each other are tried in one last pass, where
// the one that would close a component cycle is refused), flags their components
// aligned and realigns the font. Returns how many were built.
std::size_t build_composites_in_order(Font& font, std::span<const std::size_t> glyph_indices);

// Adds the missing glyphs of the code points, then builds the glyphs carrying
// them as composites. Returns how many were built.
std::size_t compose_letters_for_code_points(Font& font, std::span<const uint32_t> code_points);

// Creates the combining marks among `needed` that the font lacks from its drawn
// spacing accents ("acutecomb" from "acute"), centred on the origin. Returns
// the indices of the new glyphs.
std::vector<std::size_t> marks_from_spacing_accents(Font& font, std::span<const std::string> needed);

// The Latin-set letters the font lacks whose recipe parts all have a drawn
// layer under the key, ascending.
std::vector<uint32_t> addable_accented_letters(const Font& font, std::string_view layer_key);

struct MissingMarksReport {
  std::uint64_t letters = 0;        // letters waiting for marks
  std::vector<std::string> marks;   // the missing marks, most wanted first, ties by name
  bool operator==(const MissingMarksReport&) const = default;
};

// Over the Latin set: the letters not drawn under the key whose base is drawn
// but some mark is not, and those marks.
MissingMarksReport missing_marks_report(const Font& font, std::string_view layer_key);

}  // namespace quillora
