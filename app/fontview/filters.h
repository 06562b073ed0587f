#pragma once
// The filters of the Font view: a category, a script group or a drawing state
// of the glyph in the current master, the membership test and the names the
// filter line shows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/common/text.h"
#include "core/model/font.h"

namespace quillora {

enum class GlyphFilterKind : uint8_t {
  All = 0,
  Category = 1,
  Script = 2,
  GhostsAndEmpty = 3,
  Drawn = 4,
  Composites = 5,
  NotInterpolable = 6,
  Colour = 7,
  ColourLayers = 8,
};

struct GlyphFilter {
  uint8_t kind = 0;  // a GlyphFilterKind; values above 8 act as Category
  uint8_t value = 0;
  bool operator==(const GlyphFilter&) const = default;
};

// The filter's name on the filter line; empty for All.
std::string_view glyph_filter_name(GlyphFilter filter, Lang lang);

// What two filters need of the whole font, built in one pass and kept for one
// edit generation and master: the names used as colour layers, and the
// glyphs whose masters cannot be interpolated.
struct FilterMemberships {
  uint64_t generation = 0;
  uint64_t document = 0;
  std::string master;
  size_t glyph_count = 0;
  bool layers_built = false;
  bool interpolable_built = false;
  std::unordered_set<std::string> colour_layer_names;
  std::vector<bool> not_interpolable;
};

// What the membership test reads besides the glyph.
struct FilterContext {
  const Font& font;
  std::string_view master;
  FilterMemberships& memberships;  // filled on first use
};

// Brings the memberships to the generation, document and master (emptied on
// any change; each set is built on its first use).
void refresh_filter_memberships(FilterMemberships& m, const Font& font, uint64_t generation, uint64_t document,
                                std::string_view master);

bool glyph_matches_filter(const FilterContext& ctx, size_t glyph_index, GlyphFilter filter);

// How many glyphs of the font belong to the filter (the search not applied).
size_t filter_member_count(const FilterContext& ctx, GlyphFilter filter);

}  // namespace quillora
