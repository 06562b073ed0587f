#pragma once
// Seam identifiers, unique within a glyph across all its layers, and the
// removal of a seam from a layer.
#include <cstdint>

#include "core/model/glyph.h"

namespace quillora {

// One more than the largest identifier in use in any layer of the glyph, in
// its seam lists and in the seam marks of its nodes; 1 when there is none;
// the smallest free one when the largest possible identifier is in use.
std::uint32_t next_seam_id(const Glyph& glyph);

}  // namespace quillora
