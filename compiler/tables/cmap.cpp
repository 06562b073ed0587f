#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"
#include "compiler/wording.h"

namespace quillora::compiler {
namespace {

// Format 4: the BMP in segments of consecutive code points, each with a delta
// when its glyphs are consecutive too, else with a glyph array.
Bytes format4(const std::map<uint32_t, uint16_t>& cmap, Lang lang) {
  struct Segment {
    uint16_t start, end;
    std::vector<uint16_t> glyphs;
  };
  std::vector<Segment> segs;
  for (const auto& [cp, gid] : cmap) {
    if (cp > 0xFFFE) break;
    if (!segs.empty() && segs.back().end + 1u == cp) {
      segs.back().end = static_cast<uint16_t>(cp);
      segs.back().glyphs.push_back(gid);
    } else {
      segs.push_back({static_cast<uint16_t>(cp), static_cast<uint16_t>(cp), {gid}});
    }
  }
  segs.push_back({0xFFFF, 0xFFFF, {0}});
  const size_t n = segs.size();
  std::vector<int16_t> deltas(n);
  std::vector<uint16_t> range_offsets(n);
  std::vector<uint16_t> glyph_array;
  for (size_t i = 0; i < n; ++i) {
    const Segment& s = segs[i];
    bool consecutive = true;
    for (size_t k = 1; k < s.glyphs.size(); ++k)
      if (s.glyphs[k] != static_cast<uint16_t>(s.glyphs[0] + k)) consecutive = false;
    if (i == n - 1) {
      deltas[i] = 1;  // the closing segment maps 0xFFFF to glyph 0
    } else if (consecutive) {
      deltas[i] = static_cast<int16_t>(static_cast<uint16_t>(s.glyphs[0] - s.start));
    } else {
      // Offset in bytes from this idRangeOffset entry to the segment's glyphs.
      range_offsets[i] = checked_u16(lang, static_cast<int64_t>(2 * (n - i + glyph_array.size())), "cmap idRangeOffset");
      glyph_array.insert(glyph_array.end(), s.glyphs.begin(), s.glyphs.end());
    }
  }
  ByteWriter w;
  const uint16_t seg_x2 = static_cast<uint16_t>(2 * n);
  uint16_t search = 2, selector = 0;
  while (search * 2 <= seg_x2) {
    search = static_cast<uint16_t>(search * 2);
    ++selector;
  }
  w.u16(4);
  size_t length_at = w.size();
  w.u16(0);
  w.u16(0);  // language
  w.u16(seg_x2);
  w.u16(search);
  w.u16(selector);
  w.u16(static_cast<uint16_t>(seg_x2 - search));
  for (const auto& s : segs) w.u16(s.end);
  w.u16(0);
  for (const auto& s : segs) w.u16(s.start);
  for (int16_t d : deltas) w.i16(d);
  for (uint16_t r : range_offsets) w.u16(r);
  for (uint16_t g : glyph_array) w.u16(g);
  w.put_u16_at(length_at, checked_u16(lang, static_cast<int64_t>(w.size()), tr(lang, "cmap : longueur de la sous-table de format 4",
                                                                                 "cmap: length of the format 4 subtable")));
  return w.take();
}

Bytes format12(const std::map<uint32_t, uint16_t>& cmap) {
  struct Group {
    uint32_t start, end, glyph;
  };
  std::vector<Group> groups;
  for (const auto& [cp, gid] : cmap) {
    if (!groups.empty() && groups.back().end + 1 == cp && groups.back().glyph + (cp - groups.back().start) == gid)
      groups.back().end = cp;
    else
      groups.push_back({cp, cp, gid});
  }
  ByteWriter w;
  w.u16(12);
  w.u16(0);
  w.u32(static_cast<uint32_t>(16 + 12 * groups.size()));
  w.u32(0);
  w.u32(static_cast<uint32_t>(groups.size()));
  for (const auto& g : groups) {
    w.u32(g.start);
    w.u32(g.end);
    w.u32(g.glyph);
  }
  return w.take();
}

}  // namespace

std::map<uint32_t, uint16_t> character_map(const std::vector<TtGlyph>& glyphs) {
  std::map<uint32_t, uint16_t> cmap;
  for (size_t i = 0; i < glyphs.size(); ++i)
    for (uint32_t cp : glyphs[i].unicodes)
      if (cp <= 0x10FFFF) cmap.emplace(cp, static_cast<uint16_t>(i));
  return cmap;
}

Bytes build_cmap(const std::map<uint32_t, uint16_t>& cmap, Lang lang) {
  const bool beyond_bmp = !cmap.empty() && cmap.rbegin()->first > 0xFFFF;
  Bytes f4 = format4(cmap, lang);
  Bytes f12 = beyond_bmp ? format12(cmap) : Bytes{};
  struct Entry {
    uint16_t platform, encoding;
    const Bytes* table;
  };
  std::vector<Entry> entries = {{0, 3, &f4}};
  if (beyond_bmp) entries.push_back({0, 4, &f12});
  entries.push_back({3, 1, &f4});
  if (beyond_bmp) entries.push_back({3, 10, &f12});
  ByteWriter w;
  w.u16(0);
  w.u16(static_cast<uint16_t>(entries.size()));
  uint32_t offset = static_cast<uint32_t>(4 + 8 * entries.size());
  // Identical subtables are stored once.
  for (const auto& e : entries) {
    w.u16(e.platform);
    w.u16(e.encoding);
    w.u32(e.table == &f4 ? offset : offset + static_cast<uint32_t>(f4.size()));
  }
  w.bytes(f4);
  if (beyond_bmp) w.bytes(f12);
  return w.take();
}

}  // namespace quillora::compiler
