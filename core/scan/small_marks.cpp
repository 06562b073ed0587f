#include "core/scan/small_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/scan/mark_lines.h"

namespace quillora {

namespace {

// How many i < n have a[i] == 1 and b[i] == 1; on x86 16 bytes at a time,
// their counts kept in bytes for at most 255 steps before they are summed.
std::uint64_t count_both_ones(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::uint64_t total = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    const std::size_t end = std::min(n, i + 16 * 255);
    __m128i counts = zero;
    for (; i + 16 <= end; i += 16) {
      const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), one),
                                         _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), one));
      counts = _mm_sub_epi8(counts, both);
    }
    alignas(16) std::uint64_t sums[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_sad_epu8(counts, zero));
    total += sums[0] + sums[1];
  }
#endif
  for (; i < n; ++i) total += (a[i] == 1) & (b[i] == 1);
  return total;
}

}  // namespace

double mark_stroke_width(const InkMark& mark) {
  const std::uint32_t w = mark.width(), h = mark.height();
  // Each ink pixel's sides that face no ink, summed: four per ink pixel, less
  // two for each pair of ink pixels side by side along a row or a column.
  // Bytes past the end of a short mask are paper.
  const std::uint8_t* bytes = mark.mask.data();
  const std::size_t size = std::min(mark.mask.size(), std::size_t(w) * h);
  std::uint64_t ink = 0, pairs = 0;
  for (std::size_t start = 0; start < size; start += w) {
    const std::uint8_t* row = bytes + start;
    const std::size_t n = std::min<std::size_t>(w, size - start);
    // The row below, as far as the mask holds it.
    const std::size_t below = start + w < size ? std::min<std::size_t>(w, size - start - w) : 0;
    ink += count_both_ones(row, row, n);
    pairs += count_both_ones(row, row + 1, n - 1) + count_both_ones(row, row + w, below);
  }
  const std::uint64_t perimeter = 4 * ink - 2 * pairs;
  return 2.0 * double(mark.area) / double(std::max<std::uint64_t>(perimeter, 1));
}

namespace {

bool is_retained(const std::vector<bool>& retained, std::size_t i) { return i < retained.size() && retained[i]; }

}  // namespace

std::vector<bool> small_mark_flags(std::span<const InkMark> marks, const std::vector<bool>& retained, double percent) {
  std::vector<bool> flags(marks.size(), false);
  if (!(percent > 0)) return flags;
  std::vector<std::uint32_t> kept;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (is_retained(retained, i)) kept.push_back(std::uint32_t(i));
  if (kept.empty()) return flags;
  std::vector<double> stroke(marks.size(), 0);
  for (std::uint32_t i : kept) stroke[i] = mark_stroke_width(marks[i]);
  std::vector<MarkLine> lines;
  group_mark_lines(marks, kept, lines, 0);
  double max_height = 0, max_stroke = 0;
  for (const MarkLine& line : lines) {
    std::vector<double> heights, strokes;
    for (std::uint32_t i : line) {
      heights.push_back(double(marks[i].height()));
      strokes.push_back(stroke[i]);
    }
    max_height = std::max(max_height, upper_median(std::move(heights)));
    max_stroke = std::max(max_stroke, upper_median(std::move(strokes)));
  }
  const double p = percent / 100;
  for (std::uint32_t i : kept) flags[i] = p * max_height > double(marks[i].height()) && p * max_stroke > stroke[i];
  return flags;
}

namespace {

// A line of writing as its letters (the marks that are not small) set it:
// their median top and bottom (cap or x-height line, baseline), their
// extent, and the letters themselves left to right.
struct WritingBand {
  std::int64_t top = 0, base = 0, height = 1;
  std::int64_t band_top = 0, band_bottom = 0, left = 0, right = 0;
  double stroke = 0;  // the letters' median stroke width
  std::vector<std::uint32_t> letters;
};

// Where a small mark stands against the band it belongs to.
enum class SmallPlace : std::uint8_t { Kept, OnBaseline, Loose, Dust };

SmallPlace small_place(const InkMark& m, const WritingBand& b, std::span<const InkMark> marks) {
  const std::int64_t x0 = m.x0, x1 = m.x1, y0 = m.y0, y1 = m.y1, h = b.height;
  // A printed dot, accent or full stop is wider than the letters' strokes
  // (their width as mark_stroke_width measures it, which the ends and curves
  // of a letter bring under the stem's) and holds more ink than a square of
  // that side; dust is mostly finer.
  const double stroke = b.stroke;
  if (double(std::max(m.width(), m.height())) < 1.1 * stroke || double(m.area) < 1.1 * stroke * stroke)
    return SmallPlace::Dust;
  // Centred over or under one of the letters, close to it: an accent, the
  // dot of an i, a cedilla.
  const std::int64_t centre2 = x0 + x1;
  for (std::uint32_t k : b.letters) {
    const InkMark& l = marks[k];
    if (centre2 < 2 * std::int64_t(l.x0) || centre2 > 2 * std::int64_t(l.x1)) continue;
    if (10 * y1 <= 10 * std::int64_t(l.y0) + h && 20 * (std::int64_t(l.y0) - y1) <= 7 * h) return SmallPlace::Kept;
    if (10 * y0 >= 10 * std::int64_t(l.y1) - h && 4 * (y0 - std::int64_t(l.y1)) <= h) return SmallPlace::Kept;
  }
  if (y1 <= b.band_top || y0 >= b.band_bottom) return SmallPlace::Loose;
  // Inside the band and close beside a letter (a line of marks runs across
  // the whole page): resting on the baseline (a full stop, a comma), or
  // hanging from the top of the letters (quotes, an apostrophe, a degree
  // sign).
  std::int64_t beside = -1;
  for (std::uint32_t k : b.letters) {
    const InkMark& l = marks[k];
    const std::int64_t gap = std::max<std::int64_t>({std::int64_t(l.x0) - x1, x0 - std::int64_t(l.x1), 0});
    if (beside < 0 || gap < beside) beside = gap;
  }
  if (2 * beside > h) return SmallPlace::Loose;
  if (y0 < b.base && 2 * y0 > 2 * b.base - h && 8 * y1 >= 8 * b.base - h) return SmallPlace::OnBaseline;
  if (6 * y0 <= 6 * b.band_top + h && 2 * y1 <= 2 * b.top + h) return SmallPlace::Kept;
  return SmallPlace::Loose;
}

}  // namespace

WritingLines writing_lines(std::span<const InkMark> marks) {
  WritingLines out;
  if (marks.empty()) return out;
  std::vector<MarkBox> boxes;
  boxes.reserve(marks.size());
  for (const InkMark& m : marks) boxes.push_back({m.x0, m.y0, m.x1, m.y1});
  std::vector<std::uint32_t> all(marks.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  const std::uint64_t letter = std::max<std::uint32_t>(area_weighted_height(boxes, all), 1);
  auto is_small = [&](std::uint32_t i) {
    return 4 * std::uint64_t(marks[i].width()) < letter && 4 * std::uint64_t(marks[i].height()) < letter;
  };
  // The lines are those of the letters alone: specks would start lines of
  // their own, and a chain of them overlapping a line's edge would stretch
  // it over the next.
  std::vector<std::uint32_t> letters, small;
  for (std::uint32_t i : all) (is_small(i) ? small : letters).push_back(i);
  if (letters.empty()) {
    // Nothing tells a speck from a letter on a page without letters.
    out.lines = lines_of_marks(marks);
    return out;
  }
  group_mark_lines(marks, letters, out.lines, 0);
  std::vector<WritingBand> bands;
  bands.reserve(out.lines.size());
  for (std::uint32_t l = 0; l < out.lines.size(); ++l) {
    WritingBand b;
    b.letters = out.lines[l];
    std::vector<std::int64_t> tops, bases;
    std::vector<double> strokes;
    for (std::uint32_t i : b.letters) {
      const InkMark& m = marks[i];
      if (tops.empty()) b.band_top = m.y0, b.band_bottom = m.y1, b.left = m.x0, b.right = m.x1;
      b.band_top = std::min<std::int64_t>(b.band_top, m.y0);
      b.band_bottom = std::max<std::int64_t>(b.band_bottom, m.y1);
      b.left = std::min<std::int64_t>(b.left, m.x0);
      b.right = std::max<std::int64_t>(b.right, m.x1);
      tops.push_back(m.y0);
      bases.push_back(m.y1);
      strokes.push_back(mark_stroke_width(m));
    }
    b.stroke = upper_median(std::move(strokes));
    b.top = upper_median(std::move(tops));
    b.base = upper_median(std::move(bases));
    b.height = std::max<std::int64_t>(b.base - b.top, 1);
    bands.push_back(std::move(b));
  }
  // Each small mark against the band nearest to it.
  auto nearest_band = [&](const InkMark& m) {
    std::size_t best = 0;
    std::int64_t best_distance = -1;
    for (std::size_t k = 0; k < bands.size(); ++k) {
      const WritingBand& b = bands[k];
      const std::int64_t dy = std::max<std::int64_t>({b.band_top - std::int64_t(m.y1), std::int64_t(m.y0) - b.band_bottom, 0});
      const std::int64_t dx = std::max<std::int64_t>({b.left - std::int64_t(m.x1), std::int64_t(m.x0) - b.right, 0});
      if (best_distance < 0 || dx + dy < best_distance) best = k, best_distance = dx + dy;
    }
    return best;
  };
  std::vector<std::vector<std::uint32_t>> joined(bands.size()), on_baseline(bands.size()), loose(bands.size());
  for (std::uint32_t i : small) {
    const std::size_t k = nearest_band(marks[i]);
    const SmallPlace place = small_place(marks[i], bands[k], marks);
    if (place == SmallPlace::OnBaseline) on_baseline[k].push_back(i);
    if (place == SmallPlace::Dust) out.set_aside.push_back(i);
    else (place == SmallPlace::Loose ? loose[k] : joined[k]).push_back(i);
  }
  // A loose mark over a full stop on the baseline is the upper dot of a
  // colon or a semicolon; the others are set aside.
  for (std::size_t k = 0; k < bands.size(); ++k)
    for (std::uint32_t i : loose[k]) {
      const InkMark& m = marks[i];
      const WritingBand& b = bands[k];
      const bool in_band = std::int64_t(m.y1) > b.band_top && std::int64_t(m.y0) < b.band_bottom;
      const bool stacked = in_band && std::any_of(on_baseline[k].begin(), on_baseline[k].end(), [&](std::uint32_t d) {
        return m.x0 < marks[d].x1 && marks[d].x0 < m.x1 && m.y1 <= marks[d].y0 &&
               2 * std::int64_t(marks[d].y0 - m.y1) <= b.height;
      });
      if (stacked) joined[k].push_back(i);
      else out.set_aside.push_back(i);
    }
  std::sort(out.set_aside.begin(), out.set_aside.end());
  // The small marks take their places among the letters, left to right,
  // after marks of the same left edge.
  for (std::size_t k = 0; k < bands.size(); ++k) {
    MarkLine& line = out.lines[k];
    std::sort(joined[k].begin(), joined[k].end());
    for (std::uint32_t i : joined[k]) {
      const auto at = std::upper_bound(line.begin(), line.end(), marks[i].x0,
                                       [&](std::uint32_t x, std::uint32_t j) { return x < marks[j].x0; });
      line.insert(at, i);
    }
  }
  return out;
}

std::vector<bool> carry_retained_flags(std::span<const InkMark> old_marks, const std::vector<bool>& old_retained,
                                       std::span<const InkMark> new_marks) {
  std::vector<const InkMark*> kept;
  for (std::size_t i = 0; i < old_marks.size() && i < old_retained.size(); ++i)
    if (old_retained[i]) kept.push_back(&old_marks[i]);
  if (kept.size() == old_marks.size()) return std::vector<bool>(new_marks.size(), true);
  std::vector<bool> flags(new_marks.size(), false);
  if (kept.empty()) return flags;
  for (std::size_t i = 0; i < new_marks.size(); ++i) {
    const InkMark& n = new_marks[i];
    flags[i] = std::any_of(kept.begin(), kept.end(), [&](const InkMark* o) {
      return n.x0 < o->x1 && o->x0 < n.x1 && n.y0 < o->y1 && o->y0 < n.y1;
    });
  }
  return flags;
}

}  // namespace quillora
