#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {

Bytes build_head(const StaticFontInput& in, const TtBox& box, bool long_loca, int64_t timestamp, Lang lang) {
  // Dates count seconds from 1904-01-01.
  const int64_t since_1904 = timestamp + 2082844800LL;
  ByteWriter w;
  w.u32(0x00010000);
  w.fixed(lang, in.version_major + in.version_minor / 1000.0, "head fontRevision (version)");
  w.u32(0);  // checkSumAdjustment, set when the file is assembled
  w.u32(0x5F0F3CF5);
  // Unstated: baseline at y = 0, left side bearing at x = 0.
  uint16_t flags = 0x0003;
  if (in.head_flag_bits) {
    flags = 0;
    for (int b : *in.head_flag_bits) flags |= static_cast<uint16_t>(1u << b);
  }
  w.u16(flags);
  w.u16(in.units_per_em);
  w.i64(since_1904);
  w.i64(since_1904);
  w.i16(checked_i16(lang, box.x_min, "head xMin"));
  w.i16(checked_i16(lang, box.y_min, "head yMin"));
  w.i16(checked_i16(lang, box.x_max, "head xMax"));
  w.i16(checked_i16(lang, box.y_max, "head yMax"));
  const std::string style = style_map_style(in.names);
  uint16_t mac_style = 0;
  if (style.find("bold") != std::string::npos) mac_style |= 1;
  if (style.find("italic") != std::string::npos) mac_style |= 2;
  w.u16(mac_style);
  // The lowest recommended size in pixels.
  w.u16(in.lowest_rec_ppem ? checked_u16(lang, *in.lowest_rec_ppem, "head lowestRecPPEM (openTypeHeadLowestRecPPEM)") : 6);
  w.i16(2);   // font direction hint
  w.i16(long_loca ? 1 : 0);
  w.i16(0);
  return w.take();
}

Bytes build_gasp() {
  ByteWriter w;
  w.u16(1);
  w.u16(1);
  w.u16(0xFFFF);
  w.u16(0x000F);  // grid-fit and smoothing, symmetric, at every size
  return w.take();
}

}  // namespace quillora::compiler
