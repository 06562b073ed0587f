#pragma once
// Grouping the ink marks of a scan into lines of writing, in reading order:
// blocks and lines from top to bottom, columns from left to right, the marks
// of a line from left to right. Only the marks' boxes are read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/scan/ink_mark.h"

namespace quillora {

// Mark indices of one line, left to right.
using MarkLine = std::vector<std::uint32_t>;

// The lines of all the marks; every mark is in exactly one line.
std::vector<MarkLine> lines_of_marks(std::span<const InkMark> marks);

// A mark's box alone (x1, y1 exclusive), all the grouping reads.
struct MarkBox {
  std::uint32_t x0, y0, x1, y1;
};

// The same for marks given by their boxes alone, before the marks themselves
// are made.
std::vector<MarkLine> lines_of_boxes(std::span<const MarkBox> boxes);

// The height of the marks named by `indices` that half of their box area lies
// in marks no taller than: the height of a page's letters, where the plain
// median of a speckled page is a speck's.
std::uint32_t area_weighted_height(std::span<const MarkBox> boxes, const std::vector<std::uint32_t>& indices);

// Appends the lines of the marks named by `indices` to `out`, in reading
// order: the set is cut at its widest kind of blank band (column gutters of at
// least 2.5 times the height that half of the marks' box area lies in marks no
// taller than, so that specks do not pull it down, when strictly wider than
// every blank row band; blank row bands otherwise) and the parts are read in order, depth first.
// `depth` counts the cuts above this call; from depth 65 on, or without a
// cut, the set is one block whose lines are told apart by overlap.
void group_mark_lines(std::span<const InkMark> marks, const std::vector<std::uint32_t>& indices,
                      std::vector<MarkLine>& out, std::uint32_t depth);

// The gaps (end of the covered run before, distance to the next interval) of
// half-open intervals on one axis, ascending. Touching intervals leave none.
std::vector<std::pair<std::uint32_t, std::uint32_t>> interval_gaps(
    std::vector<std::pair<std::uint32_t, std::uint32_t>> intervals);

// The least and greatest of values that are not empty, read in one plain
// pass that the compiler can run several values at a time.
inline std::pair<std::uint32_t, std::uint32_t> value_bounds(const std::vector<std::uint32_t>& values) {
  std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
  for (std::uint32_t v : values) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

// `items` ordered by key(item) (an unsigned 32-bit value), equal keys in
// their order. Keys are page coordinates or line numbers, mostly within a
// span not much wider than the count: there a counting pass orders them in
// linear time, as a stable sort would.
template <class T, class Key>
inline void stable_order_by(std::vector<T>& items, Key key) {
  if (items.size() < 2) return;
  // Each key read once: keys often come from records spread through memory.
  std::vector<std::uint32_t> keys(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) keys[i] = key(items[i]);
  const auto [lo, hi] = value_bounds(keys);
  const std::uint64_t span = std::uint64_t(hi) - lo + 1;
  if (span > 4 * std::uint64_t(items.size()) + 1024) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    return;
  }
  std::vector<std::uint32_t> at(span + 1, 0);
  for (std::uint32_t k : keys) ++at[k - lo + 1];
  for (std::size_t k = 1; k <= span; ++k) at[k] += at[k - 1];
  std::vector<T> sorted(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) sorted[at[keys[i] - lo]++] = std::move(items[i]);
  items = std::move(sorted);
}

// The element at `at` of the ascending values (at < size); the values may be
// reordered. Values are heights or positions on a page: where they span at
// most 64 (a line of specks, a page of them) they are counted on the stack,
// where they span not much more than their count in a counting array, and
// otherwise partly sorted.
inline std::uint32_t counted_element(std::vector<std::uint32_t>& values, std::size_t at) {
  // Named plainly: clang before 16 refuses a lambda capturing a structured binding.
  const auto bounds = value_bounds(values);
  const std::uint32_t lo = bounds.first, hi = bounds.second;
  const std::uint64_t span = std::uint64_t(hi) - lo + 1;
  auto walk = [&](const std::uint32_t* count) {
    std::size_t below = 0;
    for (std::uint32_t k = 0;; ++k) {
      below += count[k];
      if (below > at) return lo + k;
    }
  };
  if (span <= 64) {
    // Four counts a value, summed at the end: runs of equal values (a page
    // of one-pixel specks) do not wait on one counter.
    std::uint32_t counts[4][64] = {};
    std::size_t i = 0;
    for (; i + 4 <= values.size(); i += 4)
      for (int j = 0; j < 4; ++j) ++counts[j][values[i + j] - lo];
    for (; i < values.size(); ++i) ++counts[0][values[i] - lo];
    for (std::uint32_t k = 0; k < span; ++k) counts[0][k] += counts[1][k] + counts[2][k] + counts[3][k];
    return walk(counts[0]);
  }
  if (values.size() < 256 || span > 4 * std::uint64_t(values.size()) + 1024) {
    const auto nth = values.begin() + std::ptrdiff_t(at);
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
  }
  std::vector<std::uint32_t> count(span, 0);
  for (std::uint32_t v : values) ++count[v - lo];
  return walk(count.data());
}

// The element at index n / 2 of the values sorted ascending (the upper
// median); 0 for none.
template <class T>
T upper_median(std::vector<T> values) {
  if (values.empty()) return T{};
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(mid), values.end());
  return values[mid];
}

// The element at len/2 of the ascending values (the upper median), 0 for
// no values; the values may be reordered.
inline std::uint32_t counted_upper_median(std::vector<std::uint32_t>& values) {
  return values.empty() ? 0 : counted_element(values, values.size() / 2);
}

}  // namespace quillora
