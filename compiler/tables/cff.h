#pragma once
// The CFF table of a static font with cubic outlines: one font, standard
// strings, charset format 0, Type 2 charstrings with stem hints, and the hint
// values of the Private DICT measured on the outlines or stated by the source.
// A charstring past the format's 65 535 bytes is cut into local subroutines.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "compiler/ttf/static_font.h"
#include "ufo/glif.h"

namespace quillora::compiler {

using CffBytes = std::vector<uint8_t>;

// An outline as move, line, quadratic, cubic and close elements, in font
// units (doubles, rounded as the charstrings are written).
using CffPath = std::vector<ufo::PathElement>;

struct Stem {
  std::int32_t position = 0;  // y of the lower edge, or x of the left edge
  std::int32_t width = 0;
  bool operator==(const Stem&) const = default;
};

inline constexpr std::size_t kMaxGlyphStems = 48;

struct GlyphStems {
  std::vector<Stem> horizontal;  // sorted by position then width
  std::vector<Stem> vertical;
};

struct Zone {
  std::int32_t bottom = 0;
  std::int32_t top = 0;
  bool operator==(const Zone&) const = default;
};

struct CffHints {
  std::vector<Zone> blue_values;  // the baseline zone first
  std::vector<Zone> other_blues;
  std::vector<Zone> family_blues, family_other_blues;
  std::optional<double> blue_scale, blue_shift, blue_fuzz;  // unset: the CFF defaults
  std::vector<std::int32_t> stem_snap_h;  // ascending, at most 12
  std::vector<std::int32_t> stem_snap_v;
  std::optional<std::int32_t> std_hw;
  std::optional<std::int32_t> std_vw;
  bool force_bold = false;
};

struct CffGlyph {
  std::string name;
  CffPath path;
  // glyph_stems of the path when already measured: the hint values and the
  // charstring both need them, and measuring may merge overlaps.
  std::optional<GlyphStems> stems;
};

// The outline with its overlaps merged, or none where it is kept as it is.
// The compiler has no boolean operations of its own: its caller lends them.
using OverlapMerger = std::function<std::optional<CffPath>(const CffPath&)>;

// Rounds halves away from zero and saturates to the signed 32-bit range.
std::int32_t round_to_i32(double v);

// Stems from pairs of opposite straight edges of the outline (curves are not
// measured), on the outline with its overlaps merged when `merge` is given.
GlyphStems glyph_stems(const CffPath& path, const OverlapMerger& merge = nullptr);
// The glyph's stems, measured now unless already known.
GlyphStems stems_of(const CffGlyph& glyph, const OverlapMerger& merge = nullptr);
// Width → how often it was seen; the twelve most frequent, ascending.
std::vector<std::int32_t> stem_snap_widths(const std::map<std::int32_t, std::size_t>& counts);

// The vertical metrics the measured zones stand on, and the bottom of "o"
// (else "O"), whose overshoot below the baseline sizes every zone.
struct ZoneMetrics {
  double x_height = 0, cap_height = 0, ascender = 0, descender = 0;
  std::optional<double> overshoot_bottom;
};

// Where the source states zones, they are the zones, and none is measured;
// stated snap widths are the snap lists, their first the standard width; the
// rest is measured on the glyphs.
CffHints cff_private_values(const ZoneMetrics& metrics, const std::vector<CffGlyph>& glyphs,
                            const StatedHints& stated = {}, const OverlapMerger& merge = nullptr);

inline constexpr std::size_t kCffStandardStringCount = 391;
const std::array<std::string_view, kCffStandardStringCount>& cff_standard_strings();

// The standard SID of the text, else 391 + its place among the custom strings
// (appended when new).
std::uint16_t cff_string_id(std::string_view text, std::vector<std::string>& custom);

void push_dict_number(CffBytes& out, std::int32_t v);
void push_dict_real(CffBytes& out, double v);
// Charstring integers hold −32768..32767; false (nothing written) outside.
bool push_charstring_number(CffBytes& out, std::int64_t v);

CffBytes write_cff_index(const std::vector<CffBytes>& entries);

struct FontBox {
  std::int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

// The Top DICT's values of the font's slant and underline (their CFF defaults
// here), the same as the post table's.
struct CffPostValues {
  double italic_angle = 0;
  std::int32_t underline_position = -100;
  std::int32_t underline_thickness = 50;
};

struct TopDictValues {
  std::uint16_t version = 0, full_name = 0, family_name = 0, weight = 0;
  FontBox bbox;
  std::uint16_t units_per_em = 1000;
  CffPostValues post;  // each written where it is not the default
};
CffBytes write_top_dict(const TopDictValues& values, std::uint32_t charset_offset, std::uint32_t charstrings_offset,
                        std::uint32_t private_size, std::uint32_t private_offset);

// One charstring per glyph, or a refusal naming the first glyph with a
// coordinate or width that a charstring cannot hold.
Result<std::vector<CffBytes>> encode_charstrings(const std::vector<CffGlyph>& glyphs,
                                                 const std::vector<std::uint16_t>& widths, std::int32_t default_width,
                                                 std::int32_t nominal_width, const CffHints* hints, Lang lang);

// The box of the outlines, from their exact extremes, outward to whole units.
FontBox cff_font_box(const std::vector<CffGlyph>& glyphs);

Result<CffBytes> write_cff(std::string_view postscript_name, std::string_view family, std::string_view full_name,
                           const std::vector<CffGlyph>& glyphs, const std::vector<std::uint16_t>& widths,
                           std::uint16_t units_per_em, const FontBox& bbox, const CffHints* hints,
                           const CffPostValues& post, Lang lang);

}  // namespace quillora::compiler
