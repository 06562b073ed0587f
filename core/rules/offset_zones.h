#pragma once
// Offsetting that keeps the vertical grid: the layers of the target glyphs
// are made bolder or lighter, then their heights are pulled back so that the
// baseline and each glyph's top zones stay where the zones were measured
// before the offset.
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/model/font.h"
#include "core/outline/offset.h"

namespace quillora {

// The number of layers offset.
std::size_t offset_keeping_zones(Font& font, std::string_view master_id, const std::vector<std::size_t>& glyphs,
                                 double dx, double dy, OffsetMode mode, bool round_joins);

}  // namespace quillora
