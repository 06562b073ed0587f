#pragma once
// The typical vertical stem thickness of a master, measured on its letters.
#include <optional>
#include <string_view>

#include "model/font.h"
#include "model/path.h"

namespace quillora {

// The width of the first black run that the horizontal line at y meets
// (crossings closer than half a unit merged); none for an empty path or
// fewer than two crossings.
std::optional<double> stem_at_height(const Path& path, double y);

// The stem of l, i, I, H, n, h or L (the first that gives a plausible
// thickness, cut at a fraction of the x-height or cap height); none when the
// master is missing or no letter gives one.
std::optional<double> measure_stem_width(const Font& font, std::string_view master_id);

}  // namespace quillora
