/*
 * Turns per-glyph point deltas into the bytes of a gvar table. Each glyph is first encoded by
 * itself, as tuples that list either all points or just those interpolation cannot recover,
 * whichever takes fewer bytes. Once the whole font is encoded, recurring peaks are gathered into
 * one shared list, and a second pass writes each glyph's headers and data against it. That list
 * must be complete before the second pass, because headers hold indices into it. The offsets
 * follow from the finished glyph sizes.
 */
#include "compiler/variable/gvar.h"

#include <algorithm>
#include <map>
#include <optional>

#include "compiler/ttf/byte_writer.h"
#include "compiler/wording.h"
#include "platform/thread_pool.h"

namespace quillora::compiler::var {
namespace {

constexpr uint16_t kEmbeddedPeak = 0x8000, kIntermediate = 0x4000, kPrivatePoints = 0x2000;
constexpr uint16_t kSharedPointNumbers = 0x8000;
constexpr double kIupTolerance = 0.5;

int16_t f2dot14(double v, Lang lang) { return checked_f2dot14(lang, v, tr(lang, "région de variation", "variation region")); }

using Tuple = std::vector<int16_t>;

// Peaks are compared as stored, so two that round to the same 2.14 values count as one when they
// are shared.
Tuple peak_of(const Region& r, Lang lang) {
  Tuple t;
  for (const auto& a : r) t.push_back(f2dot14(a[1], lang));
  return t;
}

// Without explicit bounds a reader takes a tuple to run from min(peak, 0) to max(peak, 0). So (0,
// 1, 1) needs nothing more, while (0, 0.5, 1) must store its start and end. Comparing rounded
// values avoids spending bytes on a difference the table could not hold.
bool needs_intermediate(const Region& r, Lang lang) {
  for (const auto& [s, p, e] : r)
    if (f2dot14(s, lang) != f2dot14(std::min(p, 0.0), lang) || f2dot14(e, lang) != f2dot14(std::max(p, 0.0), lang)) return true;
  return false;
}

// Counts the bytes a writer would be given, to compare encodings without making them.
struct ByteCounter {
  size_t count = 0;
  void u8(uint8_t) { ++count; }
  void u16(uint16_t) { count += 2; }
  void i16(int16_t) { count += 2; }
  size_t size() const { return count; }
};

// Point numbers as runs of differences; an empty list (all points) is a zero count.
template <typename Writer>
void write_points(Writer& w, const std::vector<uint16_t>& points, bool all) {
  if (all) {
    w.u8(0);
    return;
  }
  const size_t n = points.size();
  // Up to 127 points the count takes one byte; beyond that it takes two, with the top bit as the
  // mark.
  if (n < 0x80) w.u8(static_cast<uint8_t>(n));
  else w.u16(static_cast<uint16_t>(0x8000 | n));
  size_t i = 0;
  uint16_t last = 0;
  // Points must ascend, since differences are written unsigned. For 3, 5, 300 the differences are
  // 3, 2, 295: a byte run 01 03 02, then a word run 80 0127. The control byte holds the run length
  // less one in its low seven bits, hence the limit of 128.
  while (i < n) {
    // A run of differences that fit a byte, or a run that needs words.
    const bool words = points[i] - last > 0xFF;
    size_t j = i;
    uint16_t prev = last;
    while (j < n && j - i < 128) {
      const int diff = points[j] - prev;
      if ((diff > 0xFF) != words) break;
      prev = points[j];
      ++j;
    }
    w.u8(static_cast<uint8_t>((words ? 0x80 : 0) | (j - i - 1)));
    for (size_t k = i; k < j; ++k) {
      const uint16_t diff = static_cast<uint16_t>(points[k] - last);
      if (words) w.u16(diff);
      else w.u8(static_cast<uint8_t>(diff));
      last = points[k];
    }
    i = j;
  }
}

// Packs deltas as runs of zeros, bytes or words, at most 64 long because the control byte leaves
// six bits for the length less one. 0, 0, 5, -3, 300 becomes 81, then 01 05 FD, then 40 012C. A
// lone zero between bytes stays in the byte run, as breaking the run for it would cost an extra
// control byte.
template <typename Writer>
void write_deltas(Writer& w, const std::vector<int32_t>& d) {
  size_t i = 0;
  const size_t n = d.size();
  while (i < n) {
    size_t j = i;
    if (d[i] == 0) {
      while (j < n && d[j] == 0 && j - i < 64) ++j;
      w.u8(static_cast<uint8_t>(0x80 | (j - i - 1)));
    } else if (d[i] >= -128 && d[i] <= 127) {
      // Bytes until a zero pair or a value needing a word.
      while (j < n && j - i < 64 && d[j] >= -128 && d[j] <= 127 && !(d[j] == 0 && j + 1 < n && d[j + 1] == 0)) ++j;
      w.u8(static_cast<uint8_t>(j - i - 1));
      for (size_t k = i; k < j; ++k) w.u8(static_cast<uint8_t>(static_cast<int8_t>(d[k])));
    } else {
      // Words until a zero or a run of two small values.
      while (j < n && j - i < 64 && d[j] != 0 &&
             !(d[j] >= -128 && d[j] <= 127 && j + 1 < n && d[j + 1] >= -128 && d[j + 1] <= 127))
        ++j;
      if (j == i) ++j;
      w.u8(static_cast<uint8_t>(0x40 | (j - i - 1)));
      for (size_t k = i; k < j; ++k) w.i16(static_cast<int16_t>(std::clamp(d[k], -32768, 32767)));
    }
    i = j;
  }
}

// One tuple's stored points and their deltas.
struct Encoded {
  Region region;
  std::vector<uint16_t> points;
  bool all = false;
  std::vector<int32_t> xs, ys;
};

// Measures points and deltas only. The point list is counted in full even if the glyph later
// shares it between tuples.
size_t encoded_size(const Encoded& e) {
  ByteCounter w;
  write_points(w, e.points, e.all);
  write_deltas(w, e.xs);
  write_deltas(w, e.ys);
  return w.size();
}

std::vector<Encoded> encode_glyph(const GlyphVariations& g, Lang lang) {
  std::vector<Encoded> out;
  out.reserve(g.tuples.size());
  for (const auto& t : g.tuples) {
    Encoded full;
    full.region = t.region;
    full.all = true;
    full.xs.reserve(t.deltas.size());
    full.ys.reserve(t.deltas.size());
    bool zero = true;
    for (size_t k = 0; k < t.deltas.size(); ++k) {
      const Delta& d = t.deltas[k];
      // gvar stores deltas in 16 bits at most; the points after the outline's
      // are the phantom points of the advances.
      const bool phantom = g.ends.empty() || k > g.ends.back();
      // Testing for an empty list first keeps back() from being called on it; such a glyph has
      // phantom points only.
      full.xs.push_back(round_i16(lang, d.x, phantom ? tr(lang, "variation d'avance",
                                                            "advance variation") : tr(lang, "variation x d'un point", "x variation of a point"), g.name));
      full.ys.push_back(round_i16(lang, d.y, phantom ? tr(lang, "variation d'avance verticale",
                                                            "vertical advance variation") : tr(lang, "variation y d'un point", "y variation of a point"), g.name));
      // Tests the deltas before rounding, so a tuple counts as zero only when it is exactly so.
      zero &= d.x == 0 && d.y == 0;
    }
    if (zero && !g.composite) continue;
    // The result has one entry per point, in order, so its index is the point number. That relies
    // on deltas and coords having the same length, with the four phantom points at the end of
    // both.
    auto opt = iup_optimize(t.deltas, g.coords, g.ends, kIupTolerance);
    const bool any_left = std::any_of(opt.begin(), opt.end(), [](const auto& d) { return !d; });
    if (any_left) {
      // A point count of zero reads as all points, so a composite with nothing left to store keeps
      // point 0 with a zero delta.
      if (g.composite && std::none_of(opt.begin(), opt.end(), [](const auto& d) { return d.has_value(); }))
        opt[0] = Delta{0, 0};
      Encoded sparse;
      sparse.region = t.region;
      const auto kept = static_cast<size_t>(std::count_if(opt.begin(), opt.end(), [](const auto& d) { return d.has_value(); }));
      sparse.points.reserve(kept);
      sparse.xs.reserve(kept);
      sparse.ys.reserve(kept);
      for (size_t k = 0; k < opt.size(); ++k)
        if (opt[k]) {
          sparse.points.push_back(static_cast<uint16_t>(k));
          sparse.xs.push_back(round_i16(lang, opt[k]->x, tr(lang, "variation x d'un point", "x variation of a point"), g.name));
          sparse.ys.push_back(round_i16(lang, opt[k]->y, tr(lang, "variation y d'un point", "y variation of a point"), g.name));
        }
      // The sparse form can lose: its point list may cost more than the deltas it spares. On a tie
      // the full form is kept.
      if (encoded_size(sparse) < encoded_size(full)) {
        out.push_back(std::move(sparse));
        continue;
      }
    }
    out.push_back(std::move(full));
  }
  return out;
}

}  // namespace

std::vector<uint8_t> build_gvar(size_t axis_count, const std::vector<GlyphVariations>& glyphs, Lang lang) {
  std::vector<std::vector<Encoded>> encoded(glyphs.size());
  // Each call writes only its own slot of a vector sized beforehand, so glyphs can be encoded in
  // any order without a lock.
  for_each_index(glyphs.size(), 64, [&](size_t i) { encoded[i] = encode_glyph(glyphs[i], lang); });

  // Peaks used by more than one tuple are stored once for the whole table.
  std::map<Tuple, size_t> counts;
  for (const auto& list : encoded)
    for (const auto& e : list) ++counts[peak_of(e.region, lang)];
  std::vector<std::pair<Tuple, size_t>> shared(counts.begin(), counts.end());
  // Most used first, with ties left in the map's order so the output is the same from run to run.
  // Counts of 5, 2 and 1 keep the first two peaks; the last is embedded in its one header.
  std::stable_sort(shared.begin(), shared.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  while (!shared.empty() && shared.back().second < 2) shared.pop_back();
  // The index shares its 16 bits with the flags above and has the low twelve to itself.
  if (shared.size() > 4095) shared.resize(4095);
  std::map<Tuple, uint16_t> shared_index;
  for (size_t i = 0; i < shared.size(); ++i) shared_index[shared[i].first] = static_cast<uint16_t>(i);

  std::vector<ByteWriter> data(glyphs.size());
  for_each_index(glyphs.size(), 64, [&](size_t gi) {
    const auto& list = encoded[gi];
    if (list.empty()) return;
    // The point set most tuples use is stored once for the glyph.
    std::map<std::pair<bool, std::vector<uint16_t>>, size_t> sets;
    // The flag is part of the key because a tuple over all points leaves its list empty.
    for (const auto& e : list) ++sets[{e.all, e.points}];
    const std::pair<bool, std::vector<uint16_t>>* common = nullptr;
    size_t common_count = 1;
    for (const auto& [k, c] : sets)
      if (c > common_count) common = &k, common_count = c;
    // Headers and body are filled in the same tuple order, as a reader finds each tuple's data by
    // adding up the sizes before it. The common points go ahead of all of them in the body.
    ByteWriter headers, body;
    if (common) write_points(body, common->second, common->first);
    for (const auto& e : list) {
      ByteWriter d;
      const bool private_points = !common || common->first != e.all || common->second != e.points;
      if (private_points) write_points(d, e.points, e.all);
      write_deltas(d, e.xs);
      write_deltas(d, e.ys);
      const Tuple peak = peak_of(e.region, lang);
      uint16_t index = 0;
      auto s = shared_index.find(peak);
      if (s != shared_index.end()) index = s->second;
      else index = kEmbeddedPeak;
      const bool intermediate = needs_intermediate(e.region, lang);
      if (intermediate) index |= kIntermediate;
      if (private_points) index |= kPrivatePoints;
      // This size covers the tuple's own data, private points included, but not the common points.
      headers.u16(static_cast<uint16_t>(d.size()));
      headers.u16(index);
      if (index & kEmbeddedPeak)
        for (int16_t v : peak) headers.i16(v);
      if (intermediate) {
        for (const auto& a : e.region) headers.i16(f2dot14(a[0], lang));
        for (const auto& a : e.region) headers.i16(f2dot14(a[2], lang));
      }
      body.bytes(d.data());
    }
    ByteWriter& w = data[gi];
    w.u16(static_cast<uint16_t>((common ? kSharedPointNumbers : 0) | list.size()));
    w.u16(static_cast<uint16_t>(4 + headers.size()));
    w.bytes(headers.data());
    w.bytes(body.data());
    // Short offsets are stored halved, so every glyph's data must have an even length.
    if (w.size() % 2) w.u8(0);
  });

  size_t total = 0;
  for (const auto& d : data) total += d.size();
  // Halved offsets reach 65,535: 131,070 bytes of data still fit, 131,072 need long offsets.
  const bool long_offsets = total / 2 > 0xFFFF;
  ByteWriter w;
  w.u16(1);
  w.u16(0);
  w.u16(static_cast<uint16_t>(axis_count));
  w.u16(static_cast<uint16_t>(shared.size()));
  const size_t offsets_size = (glyphs.size() + 1) * (long_offsets ? 4 : 2);
  // 20 is the size of the fixed header written around here. The next line counts axis_count values
  // per shared peak, so each region must have exactly that many axes.
  const size_t shared_at = 20 + offsets_size;
  const size_t data_at = shared_at + shared.size() * axis_count * 2;
  w.u32(static_cast<uint32_t>(shared_at));
  w.u16(static_cast<uint16_t>(glyphs.size()));
  w.u16(long_offsets ? 1 : 0);
  w.u32(static_cast<uint32_t>(data_at));
  size_t at = 0;
  // One offset more than there are glyphs, the last marking the end of the data. A glyph without
  // variations gets two equal offsets.
  for (size_t i = 0; i <= glyphs.size(); ++i) {
    if (long_offsets) w.u32(static_cast<uint32_t>(at));
    else w.u16(static_cast<uint16_t>(at / 2));
    if (i < glyphs.size()) at += data[i].size();
  }
  for (const auto& [t, c] : shared)
    for (int16_t v : t) w.i16(v);
  for (const auto& d : data) w.bytes(d.data());
  return w.take();
}

}  // namespace quillora::compiler::var
