#pragma once
// The rows of the Font view's Categories tab: each filter with the number of
// glyphs it keeps, then the script groups present in the font. The counts of
// a font come from one pass over its glyphs, kept for one edit generation,
// document and master, so that drawing the tab costs no font scan per frame;
// the same pass counts the exported glyphs the Masters tab reports as not
// interpolable. Nothing here draws.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/fontview/filters.h"
#include "core/common/text.h"
#include "core/glyphdata/glyph_names.h"

namespace quillora {

struct FilterCounts {
  // What the counts were taken from.
  bool valid = false;
  uint64_t generation = 0;
  uint64_t document = 0;
  std::string master;
  std::size_t glyph_count = 0;
  std::size_t master_count = 0;
  // The counts.
  std::size_t all = 0;
  std::array<std::size_t, 8> category{};  // by GlyphCategory
  std::size_t ghosts_and_empty = 0, drawn = 0, composites = 0;
  std::size_t not_interpolable = 0;           // every glyph (the filter); with two masters or more
  std::size_t not_interpolable_exported = 0;  // exported glyphs only (the Masters tab)
  std::size_t colour = 0, colour_layers = 0;
  std::map<CharScript, std::size_t> scripts;  // groups with at least one glyph
  // How many times the pass ran, for the benchmarks.
  uint64_t rebuilt = 0;
};

// Brings the counts to the font's generation, document and master: one pass
// when any of them (or the glyph or master count) changed, nothing otherwise.
const FilterCounts& refresh_filter_counts(FilterCounts& counts, FilterMemberships& memberships, const Font& font,
                                          uint64_t generation, uint64_t document, std::string_view master);

// The count of one filter.
std::size_t filter_count(const FilterCounts& counts, GlyphFilter filter);

struct FilterRow {
  GlyphFilter filter;
  std::string_view label;
  std::size_t count = 0;
  bool selected = false;
};

// The filter rows in display order for the interface language: the
// categories and drawing states always, "Non interpolables" with two masters
// or more, the two colour rows when a glyph has colour layers or one of them
// is the current filter.
std::vector<FilterRow> glyph_filter_rows(const FilterCounts& counts, GlyphFilter current, Lang lang);

// The script codes to list, in the order given: those with at least one
// glyph in `counts`, and the active script filter even without any.
std::vector<CharScript> listed_scripts(std::span<const CharScript> codes, const std::map<CharScript, std::size_t>& counts,
                                       std::optional<CharScript> active);

// The script rows of the tab, in the fixed order Latin, Greek, Cyrillic,
// common signs, other scripts.
std::vector<FilterRow> script_filter_rows(const FilterCounts& counts, GlyphFilter current, Lang lang);

// Whether a row stands for the current filter: the same kind and, for a
// category or a script, the same value.
bool filter_row_selected(GlyphFilter row, GlyphFilter current);

}  // namespace quillora
