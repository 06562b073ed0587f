#pragma once
// The generated collisions block of the feature code: its marker lines and its
// removal from stored code. The block itself is written by the feature build.
#include <string>
#include <string_view>

#include "model/font.h"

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

}  // namespace quillora
