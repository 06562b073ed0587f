#pragma once
// Removal of the kerning pairs of one master that serve no purpose.
#include <cstdint>
#include <string_view>

#include "core/model/font.h"

namespace quillora {

// What the clean-up removed, by reason.
struct KernCleanCounts {
  std::uint64_t zero = 0;             // value exactly 0
  std::uint64_t missing = 0;          // a glyph, or a group with members, that does not exist
  std::uint64_t below_threshold = 0;  // |value| under a positive threshold
  std::uint64_t redundant = 0;        // glyph pair equal to the pair of its two groups
  bool operator==(const KernCleanCounts&) const = default;
};

// Rewrites the master's kerning without its zero pairs, pairs naming a missing
// glyph or an empty or missing group, pairs smaller than a positive threshold,
// and glyph pairs equal to the pair of their first- and second-side groups
// (looked up in the kerning as it was). Each pair counts under the first of
// those reasons that applies. An unknown master changes nothing.
KernCleanCounts clean_up_kerning(Font& font, std::string_view master_id, double threshold);

}  // namespace quillora
