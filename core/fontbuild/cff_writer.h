#pragma once
// A CFF table written from cubic outlines: one font, standard strings,
// charset format 0, Type 2 charstrings with stem hints; a charstring past
// the format's 65 535 bytes is cut into local subroutines.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/fontbuild/cff_hints.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

inline constexpr std::size_t kCffStandardStringCount = 391;
const std::array<std::string_view, kCffStandardStringCount>& cff_standard_strings();

// The standard SID of the text, else 391 + its place among the custom strings
// (appended when new).
std::uint16_t cff_string_id(std::string_view text, std::vector<std::string>& custom);

void push_dict_number(Bytes& out, std::int32_t v);
void push_dict_real(Bytes& out, double v);
// Charstring integers hold −32768..32767; false (nothing written) outside.
bool push_charstring_number(Bytes& out, std::int64_t v);

Bytes write_cff_index(const std::vector<Bytes>& entries);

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
Bytes write_top_dict(const TopDictValues& values, std::uint32_t charset_offset, std::uint32_t charstrings_offset,
                     std::uint32_t private_size, std::uint32_t private_offset);

// One charstring per glyph, or a refusal naming the first glyph with a
// coordinate or width that a charstring cannot hold.
Result<std::vector<Bytes>> encode_charstrings(const std::vector<CffGlyph>& glyphs,
                                              const std::vector<std::uint16_t>& widths, std::int32_t default_width,
                                              std::int32_t nominal_width, const CffHints* hints, Lang lang);

Result<Bytes> write_cff(std::string_view postscript_name, std::string_view family, std::string_view full_name,
                        const std::vector<CffGlyph>& glyphs, const std::vector<std::uint16_t>& widths,
                        std::uint16_t units_per_em, const FontBox& bbox, const CffHints* hints,
                        const CffPostValues& post, Lang lang);

// The TrueType font with its glyf/loca and hinting tables replaced by a CFF
// table (sfnt version "OTTO"), whose italic angle and underline are those of
// the font's post table.
Result<Bytes> cff_from_ttf(ByteView ttf, const std::vector<CffGlyph>& glyphs, std::string_view postscript_name,
                           std::string_view family, std::string_view full_name, std::uint16_t units_per_em,
                           const CffHints* hints, Lang lang);

}  // namespace quillora
