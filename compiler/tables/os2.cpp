#include <algorithm>
#include <cmath>

#include "compiler/tables/standard_data.h"
#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {
namespace {


bool has_any(const std::map<uint32_t, uint16_t>& cmap, uint32_t first, uint32_t last) {
  auto it = cmap.lower_bound(first);
  return it != cmap.end() && it->first <= last;
}

// Code pages a font covers, judged by characters typical of each.
void code_pages(const std::map<uint32_t, uint16_t>& cmap, uint32_t& r1, uint32_t& r2) {
  r1 = r2 = 0;
  auto has = [&](uint32_t cp) { return cmap.count(cp) > 0; };
  if (has(0xE9) || has(0xC0) || has(0xDF)) r1 |= 1u << 0;               // Latin 1
  if (has(0x0150) || has(0x0158) || has(0x010C)) r1 |= 1u << 1;         // Latin 2
  if (has(0x0416) || has(0x0436)) r1 |= 1u << 2;                        // Cyrillic
  if (has(0x0386) || has(0x03A3)) r1 |= 1u << 3;                        // Greek
  if (has(0x0130) || has(0x015E)) r1 |= 1u << 4;                        // Turkish
  if (has(0x05D0)) r1 |= 1u << 5;                                       // Hebrew
  if (has(0x0627)) r1 |= 1u << 6;                                       // Arabic
  if (has(0x0172) || has(0x0116)) r1 |= 1u << 7;                        // Windows Baltic
  if (has(0x01A0) || has(0x20AB)) r1 |= 1u << 8;                        // Vietnamese
  if (has(0x0E01)) r1 |= 1u << 16;                                      // Thai
  if (has(0x2665) && has(0x00E9)) r2 |= 1u << 30;                       // OEM
  if (has(0x00C7) && has(0x2591)) r2 |= 1u << 31;                       // US (DOS)
  // Macintosh character set: the printable ASCII with the per mille and the
  // n-ary summation signs of the Mac Roman repertoire.
  bool ascii = true;
  for (uint32_t cp = 0x20; cp < 0x7E && ascii; ++cp) ascii = has(cp);
  if (ascii && has(0x2030) && has(0x2211)) r1 |= 1u << 29;
  if (r1 == 0 && has_any(cmap, 0x20, 0x7E)) r1 |= 1u << 0;
}

// Bit numbers into consecutive 32-bit words; numbers outside them are passed over.
void set_bits(const std::vector<int>& bits, uint32_t* words, int word_count) {
  for (int b : bits)
    if (b >= 0 && b < 32 * word_count) words[b / 32] |= 1u << (b % 32);
}

}  // namespace

TtBox font_box(const std::vector<TtGlyph>& glyphs) {
  TtBox box;
  for (const auto& g : glyphs) box.add(g.box);
  return box;
}

// Each value the source states is written as stated. The others are worked
// out from the ascender and descender as the open tool chain works them out,
// so that a source builds the same here and there: the typo values are the
// ascender and the descender with the rest of 120 % of the em as line gap;
// hhea takes the line gap into its ascender; the Windows values are hhea's
// ascender and the descender's depth.
VerticalMetrics vertical_metrics(const StaticFontInput& in, const TtBox&, Lang lang) {
  VerticalMetrics m{};
  const double upm = in.units_per_em;
  const double line_gap = in.typo_line_gap.value_or(std::max(0.0, upm * 1.2 - (in.ascender - in.descender)));
  m.typo_ascender = round_i16(lang, in.typo_ascender.value_or(in.ascender), "OS/2 sTypoAscender");
  m.typo_descender = round_i16(lang, in.typo_descender.value_or(in.descender), "OS/2 sTypoDescender");
  m.typo_line_gap = round_i16(lang, line_gap, "OS/2 sTypoLineGap");
  m.hhea_ascender = round_i16(lang, in.hhea_ascender.value_or(in.ascender + line_gap), "hhea ascender");
  m.hhea_descender = round_i16(lang, in.hhea_descender.value_or(in.descender), "hhea descender");
  m.hhea_line_gap = round_i16(lang, in.hhea_line_gap.value_or(0), "hhea lineGap");
  m.win_ascent = round_u16(lang, in.win_ascent.value_or(std::max(0.0, in.ascender + line_gap)), "OS/2 usWinAscent");
  m.win_descent = round_u16(lang, in.win_descent.value_or(std::max(0.0, -in.descender)), "OS/2 usWinDescent");
  return m;
}

Bytes build_os2(const StaticFontInput& in, const std::vector<TtGlyph>& glyphs, const std::map<uint32_t, uint16_t>& cmap,
                const TtBox& box, Lang lang) {
  const double upm = in.units_per_em;
  const VerticalMetrics vm = vertical_metrics(in, box, lang);
  ByteWriter w;
  w.u16(4);
  // Average of the advances that are not zero.
  double sum = 0;
  int count = 0;
  for (const auto& g : glyphs)
    if (g.advance) {
      sum += g.advance;
      ++count;
    }
  w.i16(count ? round_i16(lang, sum / count, "OS/2 xAvgCharWidth") : 0);
  w.u16(static_cast<uint16_t>(std::clamp(in.weight_class, 1, 1000)));
  w.u16(static_cast<uint16_t>(std::clamp(in.width_class, 1, 9)));
  w.u16(in.fs_type.value_or(4));  // fsType: unless stated, preview and print embedding
  const double underline = in.underline_thickness.value_or(0.05 * upm);
  // Sub- and superscripts unless stated: scaled to 65 % by 60 %, lowered by
  // 7.5 % and raised by 35 % of the em, and shifted along the italic angle.
  const double slant = std::tan(-in.italic_angle * 3.141592653589793 / 180);
  const double sub_y = in.subscript_y_offset.value_or(ot_round(upm * 0.075));
  const double super_y = in.superscript_y_offset.value_or(ot_round(upm * 0.35));
  w.i16(round_i16(lang, in.subscript_x_size.value_or(ot_round(upm * 0.65)), "OS/2 ySubscriptXSize"));
  w.i16(round_i16(lang, in.subscript_y_size.value_or(ot_round(upm * 0.6)), "OS/2 ySubscriptYSize"));
  w.i16(round_i16(lang, in.subscript_x_offset.value_or(-ot_round(sub_y * slant)), "OS/2 ySubscriptXOffset"));
  w.i16(round_i16(lang, sub_y, "OS/2 ySubscriptYOffset"));
  w.i16(round_i16(lang, in.superscript_x_size.value_or(ot_round(upm * 0.65)), "OS/2 ySuperscriptXSize"));
  w.i16(round_i16(lang, in.superscript_y_size.value_or(ot_round(upm * 0.6)), "OS/2 ySuperscriptYSize"));
  w.i16(round_i16(lang, in.superscript_x_offset.value_or(ot_round(super_y * slant)), "OS/2 ySuperscriptXOffset"));
  w.i16(round_i16(lang, super_y, "OS/2 ySuperscriptYOffset"));
  w.i16(round_i16(lang, in.strikeout_size.value_or(underline), "OS/2 yStrikeoutSize"));
  w.i16(round_i16(lang, in.strikeout_position.value_or(in.x_height * 0.6 > 0 ? in.x_height * 0.6 : upm * 0.22),
                  "OS/2 yStrikeoutPosition"));
  w.i16(static_cast<int16_t>(in.family_class.value_or(0)));
  const std::array<uint8_t, 10> panose = in.panose.value_or(std::array<uint8_t, 10>{});
  for (uint8_t digit : panose) w.u8(digit);
  uint32_t ranges[4] = {0, 0, 0, 0};
  if (in.unicode_range_bits) {
    set_bits(*in.unicode_range_bits, ranges, 4);
  } else {
    for (const auto& r : kUnicodeRangeBits)
      if (has_any(cmap, r.first, r.last)) ranges[r.bit / 32] |= 1u << (r.bit % 32);
    if (has_any(cmap, 0x10000, 0x10FFFF)) ranges[57 / 32] |= 1u << (57 % 32);
  }
  for (uint32_t r : ranges) w.u32(r);
  w.tag(in.vendor_id.empty() ? "NONE" : in.vendor_id);
  uint16_t selection = 0;
  const std::string style = style_map_style(in.names);
  const bool italic = style.find("italic") != std::string::npos;
  const bool bold = style.find("bold") != std::string::npos;
  if (italic) selection |= 1;
  if (bold) selection |= 1 << 5;
  if (!italic && !bold) selection |= 1 << 6;
  for (int b : in.fs_selection_bits)
    if (b >= 7 && b <= 9) selection |= static_cast<uint16_t>(1 << b);
  w.u16(selection);
  const uint32_t first = cmap.empty() ? 0 : cmap.begin()->first;
  const uint32_t last = cmap.empty() ? 0 : cmap.rbegin()->first;
  w.u16(static_cast<uint16_t>(std::min<uint32_t>(first, 0xFFFF)));
  w.u16(static_cast<uint16_t>(std::min<uint32_t>(last, 0xFFFF)));
  w.i16(static_cast<int16_t>(vm.typo_ascender));  // checked by vertical_metrics
  w.i16(static_cast<int16_t>(vm.typo_descender));
  w.i16(static_cast<int16_t>(vm.typo_line_gap));
  w.u16(static_cast<uint16_t>(vm.win_ascent));
  w.u16(static_cast<uint16_t>(vm.win_descent));
  uint32_t pages[2] = {0, 0};
  if (in.code_page_bits) set_bits(*in.code_page_bits, pages, 2);
  else code_pages(cmap, pages[0], pages[1]);
  w.u32(pages[0]);
  w.u32(pages[1]);
  w.i16(round_i16(lang, in.x_height, "OS/2 sxHeight"));
  w.i16(round_i16(lang, in.cap_height, "OS/2 sCapHeight"));
  w.u16(0);   // default char
  w.u16(32);  // break char
  w.u16(0);   // max context: no layout tables yet
  return w.take();
}

}  // namespace quillora::compiler
