#pragma once
// The rows and texts of the dock's Masters tab, and the small texts of the
// rows other views borrow from the dock. Nothing here draws.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"
#include "base/lang_text.h"

namespace quillora {

struct MasterRow {
  std::string id;
  std::string name;
  std::size_t index = 0;
  std::string location_text;  // "wght 400 · wdth 100", the font's axes in order
};

// One row per master in master order; location values to the nearest whole
// number, tags that are no axis of the font left out.
std::vector<MasterRow> master_rows(const std::vector<Master>& masters, const std::vector<Axis>& axes);

// "Regular · Ctrl+2": the tooltip and accessible name of a row at `index`.
std::string master_row_description(const MasterRow& row);

// The footer's note: the single-master note, or the Ctrl+1… hint.
std::string masters_footer_note(std::size_t master_count, Lang lang);
// The compatibility line under it, for `problems` exported glyphs that cannot
// be interpolated; "All glyphs are compatible." for none.
std::string masters_compatibility_line(std::size_t problems, Lang lang);

// "12 glyphes · 3 échangés · 0 sans équivalent": the words do not follow the numbers.
std::string crossing_counts_text(std::size_t glyphs, std::size_t swapped, std::size_t unmatched, Lang lang);
// "Losange → Carré · 38 % · commun": the caption under the Lab's style row.
std::string module_style_caption_text(Lang lang, double first, double second, double t, bool own_style);

// A number written without decimals: to the nearest integer, ties to the even
// one, a negative value that rounds to zero keeping its minus sign.
std::string whole_number_text(double value);

}  // namespace quillora
