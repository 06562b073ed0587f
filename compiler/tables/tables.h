#pragma once
// Writers of the tables of a static TrueType font, one per file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/tables/sfnt.h"
#include "compiler/ttf/static_font.h"
#include "compiler/ttf/tt_glyph.h"

namespace quillora::compiler {

using Bytes = std::vector<uint8_t>;

struct GlyfLoca {
  Bytes glyf;
  Bytes loca;
  bool long_offsets = false;
};
GlyfLoca build_glyf_loca(const std::vector<TtGlyph>& glyphs, Lang lang);

// One glyph's record in hmtx or vmtx: its advance, the bearing stored for it
// (from the advance's start to the ink), and the ink's length along the
// advance (none for a glyph without ink).
struct MetricsRecord {
  uint16_t advance = 0;
  int32_t bearing = 0;
  std::optional<int32_t> length;
};
// hmtx or vmtx written from the records, one per glyph, in glyph order, and
// the extremes that hhea or vhea records: trailing equal advances stored
// once; the bearings checked as `bearing_field` of the glyph's name.
struct MetricsTable {
  Bytes bytes;
  uint16_t number_of_metrics = 0;
  uint16_t advance_max = 0;
  int32_t min_start_bearing = 0;
  int32_t min_end_bearing = 0;
  int32_t max_extent = 0;
};
MetricsTable build_metrics_table(const std::vector<TtGlyph>& glyphs, const std::vector<MetricsRecord>& records,
                                 std::string_view bearing_field, Lang lang);

// hmtx: left side bearings from each glyph's box.
MetricsTable build_hmtx(const std::vector<TtGlyph>& glyphs, Lang lang);

// Code point → glyph; a code point claimed twice goes to the first glyph.
std::map<uint32_t, uint16_t> character_map(const std::vector<TtGlyph>& glyphs);
Bytes build_cmap(const std::map<uint32_t, uint16_t>& cmap, Lang lang);

// post, format 2 with the glyph names; format 3, without them, when they are
// more than its 16-bit name indices reach.
struct PostTable {
  Bytes bytes;
  bool has_names = true;
};
PostTable build_post(const StaticFontInput& in, const std::vector<std::string>& glyph_names, Lang lang);
// PostScript-safe, unique names for post, in glyph order.
std::vector<std::string> post_glyph_names(const std::vector<TtGlyph>& glyphs, const StaticFontInput& in,
                                          bool production_names);

struct NameRecords {
  std::vector<std::pair<uint16_t, std::string>> entries;  // name ID, text (Windows, English)
  std::vector<PlatformName> others;  // records of other platforms and languages
};
NameRecords font_name_records(const StaticFontInput& in);
// UTF-8 as UTF-16; a byte that starts no character reads as U+FFFD.
std::u16string utf16_text(std::string_view utf8);
// The style-map style ("regular", "italic", "bold", "bold italic"): as stated,
// else the style name when it is one of them, else regular.
std::string style_map_style(const FontNames& names);
Bytes build_name(const NameRecords& names, Lang lang);

TtBox font_box(const std::vector<TtGlyph>& glyphs);
Bytes build_os2(const StaticFontInput& in, const std::vector<TtGlyph>& glyphs, const std::map<uint32_t, uint16_t>& cmap,
                const TtBox& box, Lang lang);
Bytes build_hhea(const StaticFontInput& in, const MetricsTable& hmtx, Lang lang);

// vmtx: top side bearings from each glyph's vertical origin.
MetricsTable build_vmtx(const std::vector<TtGlyph>& glyphs, Lang lang);
Bytes build_vhea(const StaticFontInput& in, const MetricsTable& vmtx, Lang lang);
// hhea's caret slope (rise, run): upright (1, 0), else leaning with the italic angle.
std::pair<int16_t, int16_t> caret_slope(const StaticFontInput& in, Lang lang);
Bytes build_maxp(const std::vector<TtGlyph>& glyphs);
Bytes build_head(const StaticFontInput& in, const TtBox& box, bool long_loca, int64_t timestamp, Lang lang);
Bytes build_gasp();

// Vertical metrics shared by OS/2 and hhea, with their fallbacks.
struct VerticalMetrics {
  int32_t typo_ascender, typo_descender, typo_line_gap;
  int32_t hhea_ascender, hhea_descender, hhea_line_gap;
  uint32_t win_ascent, win_descent;
};
VerticalMetrics vertical_metrics(const StaticFontInput& in, const TtBox& box, Lang lang);

// The TrueType font file of the tables, tags of fewer than four characters
// completed with spaces, through write_sfnt (compiler/tables/sfnt.h).
Bytes assemble_sfnt(std::map<std::string, Bytes> tables, uint32_t sfnt_version = kSfntVersionTrueType);

}  // namespace quillora::compiler
