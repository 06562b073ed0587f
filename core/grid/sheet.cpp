/*
 * Lays out a writing sheet for a font and ties its characters to glyph names. One fixed character
 * list drives everything: a character's position in it picks its cell, and the glyph names come
 * back in the same order. Cell guide lines are scaled from the metrics of the chosen master. The
 * family name is hashed to a 12-bit code, which is stored in the sheet and later drawn, with a
 * check digit, as a strip of bars.
 */
#include "core/grid/sheet.h"

#include <cmath>

#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "core/unicode/unicode.h"

namespace quillora {

// The order is the layout: 'A' is cell 0, 'a' cell 26, '0' cell 52. Inserting a character anywhere
// but at the end moves all later ones to other cells.
const std::vector<char32_t>& writing_grid_chars() {
  static const std::vector<char32_t> chars = [] {
    std::vector<char32_t> v;
    for (char32_t c = 'A'; c <= 'Z'; ++c) v.push_back(c);
    for (char32_t c = 'a'; c <= 'z'; ++c) v.push_back(c);
    for (char32_t c = '0'; c <= '9'; ++c) v.push_back(c);
    for (char32_t c : std::u32string_view(U".,;:!?'\"\u201C\u201D\u00AB\u00BB()[]{}-\u2013\u2014_/@#&*+=%\u20AC$<>"))
      v.push_back(c);
    for (char32_t c : std::u32string_view(U"ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸŒÆÑ")) v.push_back(c);
    for (char32_t c : std::u32string_view(U"àâäçéèêëîïôöùûüÿœæñß")) v.push_back(c);
    return v;
  }();
  return chars;
}

GridCell writing_grid_cell(std::uint64_t index, double pw, double ph, double ascender, double descender,
                           double x_height, char32_t ch) {
  const double c = double(index % kGridColumns), r = double(index / kGridColumns);
  GridCell g;
  // Every edge from its own index, so neighbours share edges exactly.
  g.x0 = kGridLeft + c * pw;
  g.x1 = kGridLeft + (c + 1) * pw;
  g.y0 = kGridTop + r * ph;
  g.y1 = kGridTop + (r + 1) * ph;
  g.ix0 = g.x0 + 0.9;
  g.iy0 = (g.y0 + 3.6) + 0.3;
  g.ix1 = g.x1 - 0.9;
  g.iy1 = g.y1 - 0.5;
  g.top = g.iy0 + 0.9;
  g.bottom = g.iy1 - 0.9;
  // The span from ascender to descender is stretched over the height between top and bottom. With
  // 800, -200 and an x-height of 500, base lies 0.8 h below top and xline 0.5 h above base.
  const double h = g.bottom - g.top, e = ascender - descender;
  g.base = g.top + (ascender * h) / e;
  g.xline = g.base - (h * x_height) / e;
  g.ch = ch;
  return g;
}

std::uint16_t writing_grid_font_code(std::string_view family) {
  std::u32string chars = unicode::utf8_to_utf32(family);
  size_t b = 0, e = chars.size();
  while (b < e && unicode::is_white_space(chars[b])) ++b;
  while (e > b && unicode::is_white_space(chars[e - 1])) --e;
  // Trimming and lower-casing first gives " Quill " and "quill" the same code.
  const std::string lower = unicode::to_lower_text(unicode::utf32_to_utf8(chars.substr(b, e - b)));
  // 32-bit FNV-1a over the UTF-8 bytes, relying on unsigned wrap-around.
  std::uint32_t h = 2166136261u;
  for (unsigned char byte : lower) {
    h ^= byte;
    h *= 16777619u;
  }
  // Folds the hash so that all 32 bits influence the 12 that are kept.
  return std::uint16_t((h ^ (h >> 12) ^ (h >> 24)) & 0xFFF);
}

// XOR of the three hex digits and 5: 0x123 gives 5, so its word is 0x1235.
std::uint16_t grid_code_check(std::uint16_t code) { return std::uint16_t(((code ^ (code >> 4) ^ (code >> 8)) & 0xF) ^ 0x5); }

std::uint16_t grid_code_word(std::uint16_t code) { return std::uint16_t((code << 4) | grid_code_check(code)); }

WritingGridSheet writing_grid_sheet(const Font& font, std::string_view master_id) {
  WritingGridSheet s;
  s.name = font.info.family;
  for (const Master& m : font.masters) {
    if (m.id == master_id) {
      s.ascender = m.ascender;
      s.descender = m.descender;
      s.x_height = m.x_height;
      s.cap_height = m.cap_height;
      break;
    }
  }
  // Written so that a NaN metric fails too.
  if (!(s.ascender > s.descender + 10)) {
    // Either way the metrics end up more than 10 apart, so writing_grid_cell never divides by
    // zero.
    s.ascender = 800;
    s.descender = -200;
  }
  s.upm = std::max<double>(font.info.upm, 16);
  s.code = writing_grid_font_code(font.info.family);
  const auto& chars = writing_grid_chars();
  s.cells.reserve(chars.size());
  for (size_t i = 0; i < chars.size(); ++i)
    s.cells.push_back(writing_grid_cell(i, kGridPitchX, kGridPitchY, s.ascender, s.descender, s.x_height, chars[i]));
  return s;
}

std::vector<SheetBox> code_strip_bars(const WritingGridSheet& sheet) {
  const std::uint16_t word = grid_code_word(sheet.code);
  std::vector<SheetBox> bars;
  for (unsigned p = 0; p < kStripPositions; ++p) {
    // The end bars are black whatever the code; between them, position 1 shows bit 15 of the word
    // and position 16 bit 0.
    const bool black = p == 0 || p == kStripPositions - 1 || ((word >> (16 - p)) & 1) != 0;
    if (black) bars.push_back({kStripLeft + kStripPitch * p, kStripTop, 85 + kStripPitch * p, kStripBottom});
  }
  return bars;
}

std::string grid_cell_glyph_name(const Font& font, char32_t ch) {
  if (auto i = glyph_index_by_unicode(font, ch)) return font.glyphs[*i]->name;
  return glyph_name_for_char(ch);
}

std::vector<std::string> ensure_writing_grid_glyphs(Font& font) {
  const auto& chars = writing_grid_chars();
  const std::vector<std::uint32_t> cps(chars.begin(), chars.end());
  add_glyphs_for_code_points(font, cps);
  // Built after the glyphs are added, so that lookups find the new ones too.
  const CodePointIndex index(font);
  std::vector<std::string> names;
  names.reserve(chars.size());
  for (char32_t c : chars) {
    if (auto i = index.find(c)) names.push_back(font.glyphs[*i]->name);
    else names.push_back(glyph_name_for_char(c));
  }
  return names;
}

}  // namespace quillora
