#pragma once
// Stem thickness of a drawing: the width of the black run a horizontal line
// meets, and the typical vertical stem of a master measured on its letters.
#include <optional>
#include <string_view>

#include "core/model/font.h"
#include "core/model/path.h"

namespace quillora {

// The width of the first black run of the horizontal line at height y across
// the outline: the distance between its first two crossings with the path,
// crossings closer than half a unit counted once. Nothing for an empty path or
// fewer than two crossings.
std::optional<double> stem_at_height(const Path& outline, double y);

// The master's typical vertical stem: the first plausible stem among "l", "i",
// "I", "H", "n", "h" and "L" (components included), each cut at its own
// height and accepted only between 1 and 0.4 of the x-height or cap height.
// Nothing without the master or a plausible stem.
std::optional<double> measure_stem_width(const Font& font, std::string_view master_id);

}  // namespace quillora
