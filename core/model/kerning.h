#pragma once
// Pair kerning of a master and the kerning groups.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/font.h"

namespace quillora {

inline constexpr std::string_view kKern1Prefix = "public.kern1.";
inline constexpr std::string_view kKern2Prefix = "public.kern2.";

// Stores a pair value in the master's kerning; 0 removes the pair (and an empty
// first-key entry). A value that is not finite is refused. Returns whether the
// value was applied: false for an unknown master or a non-finite value.
bool set_kerning_pair(Font& font, std::string_view master_id, std::string_view first,
                      std::string_view second, double value);

// The first group, in name order, with that prefix that lists the glyph.
std::optional<std::string> kerning_group_of(const Font& font, std::string_view glyph_name,
                                            std::string_view side_prefix);

// What the pair lookups of one master read: glyph → first-side group, glyph →
// second-side group, the master's pairs, and its most negative value (≤ 0).
// Borrows from the font it was built from.
struct KerningContext {
  std::unordered_map<std::string, std::string> left;
  std::unordered_map<std::string, std::string> right;
  const KerningMap* pairs = nullptr;  // none when no master has the id
  double most_negative = 0;
};

KerningContext kerning_context(const Font& font, std::string_view master_id);

}  // namespace quillora
