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

#include "scan/ink_mark.h"

namespace quillora {

// Mark indices of one line, left to right.
using MarkLine = std::vector<std::uint32_t>;

// The lines of all the marks; every mark is in exactly one line.
std::vector<MarkLine> lines_of_marks(std::span<const InkMark> marks);

// The same for marks given by their boxes alone (x0, y0, x1, y1), before the
// marks themselves are made.
std::vector<MarkLine> lines_of_boxes(std::span<const std::array<std::uint32_t, 4>> boxes);

// Appends the lines of the marks named by `indices` to `out`, in reading
// order: the set is cut at its widest kind of blank band (column gutters of at
// least 2.5 median heights when strictly wider than every blank row band,
// blank row bands otherwise) and the parts are read in order, depth first.
// `depth` counts the cuts above this call; from depth 65 on, or without a
// cut, the set is one block whose lines are told apart by overlap.
void group_mark_lines(std::span<const InkMark> marks, const std::vector<std::uint32_t>& indices,
                      std::vector<MarkLine>& out, std::uint32_t depth);

// The gaps (end of the covered run before, distance to the next interval) of
// half-open intervals on one axis, ascending. Touching intervals leave none.
std::vector<std::pair<std::uint32_t, std::uint32_t>> interval_gaps(
    std::vector<std::pair<std::uint32_t, std::uint32_t>> intervals);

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
  const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
  const std::uint64_t span = std::uint64_t(*hi) - *lo + 1;
  if (span > 4 * std::uint64_t(items.size()) + 1024) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    return;
  }
  std::vector<std::uint32_t> at(span + 1, 0);
  for (std::uint32_t k : keys) ++at[k - *lo + 1];
  for (std::size_t k = 1; k <= span; ++k) at[k] += at[k - 1];
  std::vector<T> sorted(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) sorted[at[keys[i] - *lo]++] = std::move(items[i]);
  items = std::move(sorted);
}

}  // namespace quillora
