#include "core/scan/mark_lines.h"

#include <algorithm>

namespace quillora {

namespace {

using Interval = std::pair<std::uint32_t, std::uint32_t>;
using Gap = std::pair<std::uint32_t, std::uint32_t>;

// The marks' boxes, four to a cache line where a whole mark takes most of
// one, since a noisy page has tens of thousands of marks.
std::vector<MarkBox> boxes_of(std::span<const InkMark> marks) {
  std::vector<MarkBox> boxes;
  boxes.reserve(marks.size());
  for (const InkMark& m : marks) boxes.push_back({m.x0, m.y0, m.x1, m.y1});
  return boxes;
}

// Cuts deeper than this treat what is left as one block.
constexpr std::uint32_t kMaxCutDepth = 65;

// Twice the vertical centre of the median mark of the line; `centres` is
// scratch space.
std::uint32_t median_line_centre(std::span<const MarkBox> marks, const MarkLine& members,
                                 std::vector<std::uint32_t>& centres) {
  centres.clear();
  for (std::uint32_t i : members) centres.push_back(marks[i].y0 + marks[i].y1);
  return counted_upper_median(centres);
}

// The upper median (the element at n/2 of the ascending values) of a growing
// set, kept as its distinct values with their counts, ascending, and the
// place of the median among them. A line's marks take few distinct heights
// (a line of specks mostly one), so an addition mostly counts one more of a
// value already held, and the median moves by at most one value.
class RunningMedian {
 public:
  explicit RunningMedian(std::uint32_t first) : values_{{first, 1}} {}
  void add(std::uint32_t v) {
    ++count_;
    if (v == values_[at_].value) {
      ++values_[at_].count;  // the median stays within this value
      return;
    }
    const auto it = std::lower_bound(values_.begin(), values_.end(), v,
                                     [](const Counted& c, std::uint32_t x) { return c.value < x; });
    const std::size_t i = std::size_t(it - values_.begin());
    if (it != values_.end() && it->value == v) {
      ++it->count;
      if (i < at_) ++below_;
    } else {
      values_.insert(it, {v, 1});
      if (i <= at_) ++at_, ++below_;  // a new value before the median's
    }
    const std::uint64_t middle = count_ / 2;
    while (middle < below_) below_ -= values_[--at_].count;
    while (middle >= below_ + values_[at_].count) below_ += values_[at_++].count;
  }
  std::uint32_t upper() const { return values_[at_].value; }

 private:
  struct Counted {
    std::uint32_t value, count;
  };
  std::vector<Counted> values_;
  std::size_t at_ = 0;         // the value holding the median
  std::uint64_t below_ = 0;    // how many values lie before it
  std::uint64_t count_ = 1;
};

struct LineUnderConstruction {
  RunningMedian heights;
  std::uint32_t top = 0, bottom = 0;
  std::uint32_t size = 0;  // marks taken
};

// One block without a usable cut: each mark, top first, joins the line it
// overlaps most (by at least half the smaller height, rounded up) among lines
// of a comparable size, or starts a line of its own.
std::vector<MarkLine> lines_by_overlap(std::span<const MarkBox> marks, std::vector<std::uint32_t> indices) {
  // By top, then left edge, equal ones in their order: ordered by the left
  // edge first, then by the top keeping that order.
  stable_order_by(indices, [&](std::uint32_t i) { return marks[i].x0; });
  stable_order_by(indices, [&](std::uint32_t i) { return marks[i].y0; });
  std::vector<LineUnderConstruction> lines;
  // The line each mark of `indices` joins, by its place there.
  std::vector<std::uint32_t> line_at(indices.size());
  // Marks come by ascending top, so every line's top is at or above the
  // current mark's: a line whose bottom is at or above that top overlaps no
  // later mark and never grows again. Only the others, kept in creation
  // order, are visited.
  std::vector<std::uint32_t> open;
  for (std::size_t at = 0; at < indices.size(); ++at) {
    const MarkBox& m = marks[indices[at]];
    const std::int64_t t = m.y0, b = m.y1, h = b - t;
    std::erase_if(open, [&](std::uint32_t l) { return std::int64_t(lines[l].bottom) <= t; });
    std::uint32_t best = 0;
    bool found = false;
    std::int64_t best_overlap = 0;
    for (std::uint32_t l : open) {
      LineUnderConstruction& line = lines[l];
      const std::int64_t median = std::max<std::int64_t>(line.heights.upper(), 1);
      if (h > 10 * median || median > 10 * std::max<std::int64_t>(h, 1)) continue;
      const std::int64_t overlap = std::min<std::int64_t>(line.bottom, b) - std::max<std::int64_t>(line.top, t);
      const std::int64_t half = (std::min<std::int64_t>(line.bottom - line.top, h) + 1) / 2;
      if (overlap < 1 || overlap < half) continue;
      if (!found || overlap > best_overlap) {
        best = l;
        found = true;
        best_overlap = overlap;
      }
    }
    if (found) {
      LineUnderConstruction& line = lines[best];
      line.top = std::min(line.top, m.y0);
      line.bottom = std::max(line.bottom, m.y1);
      line.heights.add(m.y1 - m.y0);
      ++line.size;
    } else {
      best = std::uint32_t(lines.size());
      open.push_back(best);
      lines.push_back({RunningMedian(m.y1 - m.y0), m.y0, m.y1, 1});
    }
    line_at[at] = best;
  }
  // Each line by x0, equal ones in the order they came (top, then left edge):
  // the places ordered by x0 once, stably, and dealt out to their lines.
  std::vector<std::uint32_t> places(indices.size());
  for (std::uint32_t at = 0; at < places.size(); ++at) places[at] = at;
  stable_order_by(places, [&](std::uint32_t at) { return marks[indices[at]].x0; });
  std::vector<MarkLine> out(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) out[l].reserve(lines[l].size);
  for (std::uint32_t at : places) out[line_at[at]].push_back(indices[at]);
  std::vector<std::uint32_t> keys, centres;
  keys.reserve(out.size());
  for (const MarkLine& line : out) keys.push_back(median_line_centre(marks, line, centres));
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<MarkLine> sorted;
  sorted.reserve(out.size());
  for (std::size_t i : order) sorted.push_back(std::move(out[i]));
  return sorted;
}

// What `interval_gaps` gives for the marks' spans on one axis (x when
// `across`, else y). Where the spans cover a stretch of the axis not much
// longer than their count, the blank bands are read from a count of the
// spans covering each position; empty spans, which split a blank band in
// interval_gaps, take the general way.
std::vector<Gap> box_gaps(std::span<const MarkBox> marks, const std::vector<std::uint32_t>& indices, bool across) {
  auto span_of = [&](std::uint32_t i) {
    const MarkBox& m = marks[i];
    return across ? Interval{m.x0, m.x1} : Interval{m.y0, m.y1};
  };
  std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
  bool empty_span = false;
  for (std::uint32_t i : indices) {
    const Interval v = span_of(i);
    lo = std::min(lo, v.first);
    hi = std::max(hi, v.second);
    empty_span = empty_span || v.second <= v.first;
  }
  if (indices.size() < 2 || empty_span || std::uint64_t(hi - lo) > 4 * std::uint64_t(indices.size()) + 1024) {
    std::vector<Interval> spans;
    spans.reserve(indices.size());
    for (std::uint32_t i : indices) spans.push_back(span_of(i));
    return interval_gaps(std::move(spans));
  }
  std::vector<std::int32_t> change(std::size_t(hi - lo) + 1, 0);
  for (std::uint32_t i : indices) {
    const Interval v = span_of(i);
    ++change[v.first - lo];
    --change[v.second - lo];
  }
  std::vector<Gap> gaps;
  std::int64_t covering = 0;
  std::uint32_t blank_from = 0;
  bool blank = false;
  for (std::uint32_t p = 0; p < hi - lo; ++p) {
    covering += change[p];
    if (covering == 0 && !blank) {
      blank = true;
      blank_from = p;
    } else if (covering > 0 && blank) {
      blank = false;
      gaps.emplace_back(lo + blank_from, p - blank_from);
    }
  }
  return gaps;
}

std::uint32_t longest(const std::vector<Gap>& gaps) {
  std::uint32_t best = 0;
  for (const Gap& g : gaps) best = std::max(best, g.second);
  return best;
}

// Cuts the set at its widest kind of blank band (column gutters of at least
// 2.5 times the area-weighted height of its marks when strictly wider than
// every blank row band, blank row bands otherwise) and reads the parts in
// order, depth first.
void group_box_lines(std::span<const MarkBox> marks, const std::vector<std::uint32_t>& indices,
                     std::vector<MarkLine>& out, std::uint32_t depth) {
  if (indices.size() < 2 || depth >= kMaxCutDepth) {
    for (MarkLine& line : lines_by_overlap(marks, indices)) out.push_back(std::move(line));
    return;
  }
  // Measured on the letters, not on the specks of a speckled page, whose
  // height would let a letter's blank pass for a column gutter.
  const std::uint64_t m = std::max<std::uint32_t>(area_weighted_height(marks, indices), 1);
  const std::vector<Gap> row_gaps = box_gaps(marks, indices, false);
  std::vector<Gap> column_gaps = box_gaps(marks, indices, true);
  std::erase_if(column_gaps, [&](const Gap& g) { return 2 * std::uint64_t(g.second) < 5 * m; });

  bool vertical;
  if (!column_gaps.empty() && longest(column_gaps) > longest(row_gaps))
    vertical = true;
  else if (!row_gaps.empty())
    vertical = false;
  else {
    for (MarkLine& line : lines_by_overlap(marks, indices)) out.push_back(std::move(line));
    return;
  }
  const std::vector<Gap>& cuts = vertical ? column_gaps : row_gaps;
  std::vector<std::vector<std::uint32_t>> parts(cuts.size() + 1);
  for (std::uint32_t i : indices) {
    const std::uint32_t key = vertical ? marks[i].x0 : marks[i].y0;
    const auto past = std::upper_bound(cuts.begin(), cuts.end(), key,
                                       [](std::uint32_t k, const Gap& g) { return k < g.first; });
    parts[std::size_t(past - cuts.begin())].push_back(i);
  }
  for (const std::vector<std::uint32_t>& part : parts)
    if (!part.empty()) group_box_lines(marks, part, out, depth + 1);
}

}  // namespace

// Marks of no area are counted plainly when all are such.
std::uint32_t area_weighted_height(std::span<const MarkBox> marks, const std::vector<std::uint32_t>& indices) {
  std::vector<std::uint32_t> heights;
  heights.reserve(indices.size());
  std::uint64_t total = 0;
  for (std::uint32_t i : indices) {
    const MarkBox& b = marks[i];
    heights.push_back(b.y1 - b.y0);
    total += std::uint64_t(b.x1 - b.x0) * (b.y1 - b.y0);
  }
  if (total == 0) return counted_upper_median(heights);
  const auto [lo, hi] = value_bounds(heights);
  const std::uint64_t span = std::uint64_t(hi) - lo + 1;
  auto weight = [&](std::uint32_t i) { return std::uint64_t(marks[i].x1 - marks[i].x0) * (marks[i].y1 - marks[i].y0); };
  if (span <= 4 * std::uint64_t(indices.size()) + 1024) {
    std::vector<std::uint64_t> by_height(span, 0);
    for (std::uint32_t i : indices) by_height[marks[i].y1 - marks[i].y0 - lo] += weight(i);
    std::uint64_t below = 0;
    for (std::uint64_t k = 0; k < span; ++k) {
      below += by_height[k];
      if (2 * below > total) return lo + std::uint32_t(k);
    }
    return hi;
  }
  std::vector<std::pair<std::uint32_t, std::uint64_t>> weighted;
  weighted.reserve(indices.size());
  for (std::uint32_t i : indices) weighted.emplace_back(marks[i].y1 - marks[i].y0, weight(i));
  std::sort(weighted.begin(), weighted.end());
  std::uint64_t below = 0;
  for (const auto& [h, w] : weighted) {
    below += w;
    if (2 * below > total) return h;
  }
  return hi;
}

void group_mark_lines(std::span<const InkMark> marks, const std::vector<std::uint32_t>& indices,
                      std::vector<MarkLine>& out, std::uint32_t depth) {
  const std::vector<MarkBox> boxes = boxes_of(marks);
  group_box_lines(boxes, indices, out, depth);
}

std::vector<Gap> interval_gaps(std::vector<Interval> intervals) {
  std::vector<Gap> gaps;
  if (intervals.size() < 2) return gaps;
  stable_order_by(intervals, [](const Interval& v) { return v.first; });
  std::uint32_t reach = intervals.front().second;
  for (std::size_t i = 1; i < intervals.size(); ++i) {
    const std::uint32_t s = intervals[i].first, e = intervals[i].second;
    if (reach < s) gaps.emplace_back(reach, s - reach);
    reach = std::max(reach, e);
  }
  return gaps;
}

std::vector<MarkLine> lines_of_boxes(std::span<const MarkBox> boxes) {
  std::vector<MarkLine> out;
  if (boxes.empty()) return out;
  std::vector<std::uint32_t> all(boxes.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  group_box_lines(boxes, all, out, 0);
  return out;
}

std::vector<MarkLine> lines_of_marks(std::span<const InkMark> marks) {
  std::vector<MarkLine> out;
  if (marks.empty()) return out;
  std::vector<std::uint32_t> all(marks.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  group_box_lines(boxes_of(marks), all, out, 0);
  return out;
}

}  // namespace quillora
