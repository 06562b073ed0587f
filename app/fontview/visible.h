#pragma once
// Which glyphs the Font view shows and in which order: the filter and the
// search give the visible sequence in glyph order, the list's sort column
// orders it; and the short texts the suggestion lines list.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/fontview/columns.h"
#include "app/fontview/filters.h"
#include "core/model/font.h"

namespace quillora {

// The search as the view applies it: trimmed, lower-cased, and the single
// character when it is exactly one.
struct GlyphSearch {
  std::string lowered;
  std::optional<uint32_t> character;
  bool empty() const { return lowered.empty(); }
};
GlyphSearch make_glyph_search(std::string_view text);

// The text without Unicode white space at both ends.
std::string_view trim_white_space(std::string_view text);

// The glyph's layer under the master, if any.
const Layer* glyph_master_layer(const Glyph& glyph, std::string_view master);

// Full Unicode lower case of a UTF-8 text (ASCII handled without a lookup).
std::string lower_text(std::string_view text);

bool glyph_matches_search(const Glyph& glyph, const GlyphSearch& search);

// The glyphs that pass the filter and the search, in glyph order.
std::vector<size_t> visible_glyphs(const FilterContext& ctx, GlyphFilter filter, const GlyphSearch& search);

// The text key of a text column: lower-cased name or note, the first code
// point as 8 hexadecimal digits or "~", the mark digit or "~", "0"/"1" for
// exported or not; empty for the other columns.
std::string glyph_sort_key(const Font& font, ListColumn column, size_t glyph_index);

// A left or right sidebearing as the list knows it now: none while not
// measured or for a glyph without outline.
using SidebearingLookup = std::function<std::optional<double>(size_t glyph_index)>;

// Orders the sequence by the sort (stable; keys computed once per sort).
// Numeric columns put glyphs with a value first in both directions.
void sort_visible_glyphs(const Font& font, std::string_view master, ListSort sort, std::vector<size_t>& visible,
                         const SidebearingLookup& sidebearing);

// The indices whose result entry is of kind 2, in order; indices past the list
// are dropped.
std::vector<size_t> statused_glyphs(const std::vector<size_t>& glyphs, const std::vector<uint8_t>& results);

// The selection ascending, without indices at or past the glyph count.
std::vector<size_t> selected_glyph_list(const std::set<size_t>& selection, size_t glyph_count);

// Texts of the suggestion lines.
std::vector<std::string> mark_names_for_display(const std::vector<std::string>& names, size_t n);
std::vector<std::string> characters_of_code_points(const std::vector<uint32_t>& code_points);
std::vector<std::string> ligature_names_for_display(const std::vector<std::string>& names);
std::vector<std::string> doubled_characters_for_display(const std::vector<std::string>& names);
std::string code_points_text(const std::vector<uint32_t>& code_points);

}  // namespace quillora
