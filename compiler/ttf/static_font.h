#pragma once
// What the compiler needs to build one static TrueType font: the glyphs with
// their outlines in font units (cubic or quadratic, as UFO glyphs carry them)
// and the font-wide values of the name, OS/2, hhea, head and post tables.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "ufo/glif.h"

namespace quillora::compiler {

enum class PointType : unsigned char { Move, Line, OffCurve, Curve, QCurve };

struct InputPoint {
  double x = 0;
  double y = 0;
  PointType type = PointType::Line;
};

// A contour as a UFO glyph stores it: closed unless its first point is a Move;
// on a closed contour the points are cyclic.
struct InputContour {
  std::vector<InputPoint> points;
};

struct InputComponent {
  std::string base;
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
};

struct InputGlyph {
  std::string name;
  std::vector<uint32_t> unicodes;
  double advance = 0;
  std::vector<InputContour> contours;
  std::vector<InputComponent> components;
  double height = 0;                      // vertical advance
  std::optional<double> vertical_origin;  // the top of the vertical line; the typo ascender when unset
};

struct FontNames {
  std::string family;              // name ID 1 (or 16 with a style-map family)
  std::string style = "Regular";   // name ID 2 (or 17)
  std::optional<std::string> style_map_family;  // ID 1 when the family is not the style-map family
  std::optional<std::string> style_map_style;   // "regular", "italic", "bold", "bold italic"
  std::optional<std::string> preferred_family;     // ID 16 when it differs from ID 1; the family else
  std::optional<std::string> preferred_subfamily;  // ID 17 likewise; the style else
  std::string copyright;           // 0
  std::optional<std::string> unique_id;  // 3
  std::optional<std::string> full_name;  // 4
  std::optional<std::string> version;    // 5
  std::optional<std::string> postscript_name;  // 6
  std::string manufacturer;        // 8
  std::string designer;            // 9
  std::string description;         // 10
  std::string vendor_url;          // 11
  std::string designer_url;        // 12
  std::string license;             // 13
  std::string license_url;         // 14
  std::string trademark;           // 7
};

// The hint values a source states (its PostScript font information): the
// zones as bottom, top pairs, the snap widths.
struct StatedHints {
  std::optional<std::vector<double>> blue_values, other_blues, family_blues, family_other_blues;
  std::optional<std::vector<double>> stem_snap_h, stem_snap_v;
  std::optional<double> blue_scale, blue_shift, blue_fuzz;
  std::optional<bool> force_bold;
};

struct StaticFontInput {
  uint16_t units_per_em = 1000;
  int version_major = 1;
  int version_minor = 0;
  FontNames names;
  std::string vendor_id = "NONE";
  double ascender = 800;
  double descender = -200;
  double x_height = 500;
  double cap_height = 700;
  double italic_angle = 0;
  std::optional<double> typo_ascender, typo_descender, typo_line_gap;
  std::optional<double> hhea_ascender, hhea_descender, hhea_line_gap;
  std::optional<double> win_ascent, win_descent;
  int weight_class = 400;
  int width_class = 5;
  std::vector<int> fs_selection_bits;  // extra bits set in OS/2 fsSelection (7: use typo metrics, ...)
  std::optional<uint16_t> fs_type;     // OS/2 fsType; none: 4, preview and print
  // head flags (bits 0 to 15) and lowest recommended size the source states;
  // none: bits 0 and 1 (baseline and left side bearing at 0) and 6 pixels.
  std::optional<std::vector<int>> head_flag_bits;
  std::optional<int64_t> lowest_rec_ppem;
  std::optional<double> underline_position, underline_thickness;
  bool is_fixed_pitch = false;  // post isFixedPitch: every glyph of one advance
  // OS/2 and hhea values the source states; each one left unset is worked out.
  std::optional<std::array<uint8_t, 10>> panose;
  std::optional<std::vector<int>> unicode_range_bits, code_page_bits;
  std::optional<int> family_class;  // class << 8 | subclass
  std::optional<double> strikeout_position, strikeout_size;
  std::optional<double> subscript_x_size, subscript_y_size, subscript_x_offset, subscript_y_offset;
  std::optional<double> superscript_x_size, superscript_y_size, superscript_x_offset, superscript_y_offset;
  std::optional<double> caret_slope_rise, caret_slope_run, caret_offset;
  // Vertical metrics: vhea and vmtx are written when the three typo values are given.
  std::optional<double> vhea_ascender, vhea_descender, vhea_line_gap;
  std::optional<double> vhea_caret_slope_rise, vhea_caret_slope_run, vhea_caret_offset;
  bool has_vertical_metrics() const { return vhea_ascender && vhea_descender && vhea_line_gap; }
  // The hint values of a font with CFF outlines that the source states.
  StatedHints stated_hints;
  std::vector<InputGlyph> glyphs;             // in glyph order
  std::vector<std::string> skip_export;       // glyphs left out (components on them are decomposed)
  std::vector<std::pair<std::string, std::string>> production_names;  // source name → production name
};

// A name record of a given platform, encoding and language, its text
// already in the bytes that platform stores (UTF-16BE, or Mac Roman).
struct PlatformName {
  uint16_t platform_id = 3, encoding_id = 1, language_id = 0x409, name_id = 0;
  std::vector<uint8_t> bytes;
};

// The outlines a static font carries: TrueType glyf and loca, or a CFF table
// of the sources' cubic outlines (an "OTTO" font).
enum class OutlineFormat { TrueType, Cff };

struct BuildOptions {
  OutlineFormat outlines = OutlineFormat::TrueType;
  // Of CFF outlines: merges a glyph's overlaps before its stems are measured
  // (see OverlapMerger); none: the stems of the outline as drawn.
  std::function<std::optional<std::vector<ufo::PathElement>>(const std::vector<ufo::PathElement>&)> merge_overlaps;
  bool prefer_simple_glyphs = false;    // mixed glyphs become one simple glyph
  bool production_names = false;        // post names are the production names
  bool flatten_components = false;      // components point at simple glyphs only
  bool decompose_transformed = false;   // components with a scale, slant or turn are decomposed
  bool keep_direction = false;          // contours keep the source direction
  bool decompose_components = false;    // every component is decomposed
  // head.created and head.modified, in seconds since 1970; SOURCE_DATE_EPOCH when unset, else 0.
  std::optional<int64_t> timestamp;
  // Further tables (the layout tables) made once the final glyph order is
  // known, with names to add to the name table; a failure ends the build.
  struct ExtraTables {
    std::map<std::string, std::vector<uint8_t>> tables;
    std::vector<std::pair<uint16_t, std::string>> names;
    std::vector<PlatformName> other_names;  // other platforms and languages
  };
  std::function<Result<ExtraTables>(const std::vector<std::string>& glyph_order)> extra_tables;
  // Tables made from the finished glyphs (the variation tables), with names
  // numbered from `first_name_id` on.
  std::function<Result<ExtraTables>(const std::vector<struct TtGlyph>& glyphs, uint16_t first_name_id)> glyph_tables;
  // The caller's cancel flag, read before each glyph (see compiler/cancel.h).
  const std::atomic<bool>* cancel = nullptr;
  // The sources' contours may be freed once converted (see input_glyph).
  bool spend_sources = false;
  // The language of the build's messages.
  Lang lang = Lang::Fr;
};

}  // namespace quillora::compiler
