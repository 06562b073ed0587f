#include <algorithm>

#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"
#include "compiler/wording.h"

namespace quillora::compiler {
namespace {

// A format 4 segment: consecutive code points, mapped by a delta when their
// glyphs are consecutive too, else through the glyph array.
struct Segment4 {
  uint16_t start, end;
  bool delta;
  std::vector<uint16_t> glyphs;  // one per code point
};

// The segments of the basic plane. Each run of consecutive code points is cut
// where its glyphs stop being consecutive; a piece of consecutive glyphs long
// enough to pay for a segment of its own (8 bytes, against 2 a code point in
// the glyph array) becomes a delta segment, and the pieces between delta
// segments share one array segment.
std::vector<Segment4> format4_segments(const std::map<uint32_t, uint16_t>& cmap) {
  std::vector<Segment4> segs;
  std::vector<std::pair<uint32_t, uint16_t>> run;
  auto close_run = [&] {
    if (run.empty()) return;
    // The pieces of consecutive glyphs, as [first, last) indices into the run.
    std::vector<std::pair<size_t, size_t>> pieces;
    for (size_t i = 0; i < run.size(); ++i)
      if (i > 0 && run[i].second == static_cast<uint16_t>(run[i - 1].second + 1)) pieces.back().second = i + 1;
      else pieces.emplace_back(i, i + 1);
    auto emit = [&](size_t first, size_t last, bool delta) {
      Segment4 seg{static_cast<uint16_t>(run[first].first), static_cast<uint16_t>(run[last - 1].first), delta, {}};
      for (size_t i = first; i < last; ++i) seg.glyphs.push_back(run[i].second);
      segs.push_back(std::move(seg));
    };
    size_t array_from = 0;  // where the pending array segment starts
    bool pending = false;
    for (size_t p = 0; p < pieces.size(); ++p) {
      const auto [first, last] = pieces[p];
      const bool at_edge = first == 0 || last == run.size();
      const bool own = pieces.size() == 1 || last - first > (at_edge ? 4u : 8u);
      if (!own) {
        if (!pending) array_from = first;
        pending = true;
        continue;
      }
      if (pending) emit(array_from, first, first - array_from == 1);
      pending = false;
      emit(first, last, true);
    }
    if (pending) emit(array_from, run.size(), run.size() - array_from == 1);
    run.clear();
  };
  for (const auto& [cp, gid] : cmap) {
    if (cp > 0xFFFE) break;
    if (!run.empty() && run.back().first + 1 != cp) close_run();
    run.emplace_back(cp, gid);
  }
  close_run();
  return segs;
}

// The byte size of a format 4 subtable of these segments and the closing one.
size_t format4_size(const std::vector<Segment4>& segs, size_t count) {
  size_t size = 16 + 8 * (count + 1);
  for (size_t i = 0; i < count; ++i)
    if (!segs[i].delta) size += 2 * segs[i].glyphs.size();
  return size;
}

// Format 4: the basic plane in segments. A subtable holds at most 64 KiB: when
// the map needs more, it keeps the segments from the lowest code point on that
// fit, and `complete` is false (the format 12 subtable then holds the whole map).
Bytes format4(const std::map<uint32_t, uint16_t>& cmap, bool& complete, Lang lang) {
  std::vector<Segment4> segs = format4_segments(cmap);
  size_t count = segs.size();
  while (count > 0 && format4_size(segs, count) > UINT16_MAX) --count;
  complete = count == segs.size();
  segs.resize(count + (complete ? 0 : 1));
  if (!complete) {
    // The first segment left out keeps the code points that still fit.
    Segment4& cut = segs.back();
    const size_t used = format4_size(segs, count) + 8;  // with the cut segment's own entries
    const size_t room = used < UINT16_MAX ? UINT16_MAX - used : 0;
    const size_t keep = cut.delta ? 0 : std::min(cut.glyphs.size(), room / 2);
    if (keep == 0) {
      segs.pop_back();
    } else {
      cut.glyphs.resize(keep);
      cut.end = static_cast<uint16_t>(cut.start + keep - 1);
    }
  }
  segs.push_back({0xFFFF, 0xFFFF, true, {0}});
  const size_t n = segs.size();
  std::vector<int16_t> deltas(n);
  std::vector<uint16_t> range_offsets(n);
  std::vector<uint16_t> glyph_array;
  for (size_t i = 0; i < n; ++i) {
    const Segment4& s = segs[i];
    if (i == n - 1) {
      deltas[i] = 1;  // the closing segment maps 0xFFFF to glyph 0
    } else if (s.delta) {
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
  bool f4_complete = true;
  Bytes f4 = format4(cmap, f4_complete, lang);
  // Format 12 for code points past the basic plane, and for those format 4 could not hold.
  const bool beyond_bmp = (!cmap.empty() && cmap.rbegin()->first > 0xFFFF) || !f4_complete;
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
