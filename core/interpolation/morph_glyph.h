#pragma once
// A crossed glyph goes from the first design to the second either by morphing
// (its two master layers are a point-compatible pair) or by swapping: it keeps
// the first design, stretched and slanted toward the second's proportions, and
// a twin "<name>.morph" carrying the second design replaces it from the swap
// point on through the rule "morph" on the Morph axis.
#include <string_view>

#include "core/interpolation/morph_record.h"
#include "core/model/font.h"

namespace quillora {

inline constexpr std::string_view kMorphRuleName = "morph";
inline constexpr std::string_view kMorphAxisTag = "MRPH";
inline constexpr std::string_view kTwinSuffix = ".morph";

// Writes the glyph in the chosen mode, first undoing whatever an earlier call
// did for it; nothing when the font has no glyph of that name.
void morph_glyph(Font& font, std::string_view glyph_name, const MorphRecord& record, bool swap);

// {"m01": first, "m02": second}.
OrderedMap<Layer> master_layer_pair(const Layer& first, const Layer& second);

// The min of the first rule "morph", else 50.
double swap_point(const Font& font);
// Clamped into 1 … 99; nothing without a rule "morph".
void set_swap_point(Font& font, double value);
bool is_swapped(const Font& font, std::string_view glyph_name);

}  // namespace quillora
