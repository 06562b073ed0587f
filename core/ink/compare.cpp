/*
 * Turns outlines into scanline ink rows and searches for the slide that makes one picture share
 * the most ink with the other. An outline is flattened, cut into rows and totalled, optionally
 * clipped to a window and totalled again, then handed to match_ink_rows. There a coarse grid of
 * shifts is narrowed in two finer passes, and a cheap per-row bound spares overlap sums that
 * cannot win. Failure travels as an empty optional, so the comparisons here match pictures whose
 * area is above zero.
 */
#include "core/ink/compare.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "core/ink/measures.h"

namespace quillora {

namespace {

// Area and left edge from the rows; absent when there is no ink.
std::optional<InkRows> with_totals(InkRows rows) {
  // Rows lie two units apart, so a unit of interval width stands for two units of area: one row
  // with 10 units of ink adds 20.
  rows.area = 0;
  rows.left = std::numeric_limits<double>::infinity();
  for (const auto& row : rows.rows)
    for (const InkInterval& i : row) {
      rows.area += 2 * (i.end - i.start);
      rows.left = std::min(rows.left, i.start);
    }
  // The negated test also rejects an area that is not a number; match_ink_rows later divides by
  // the area.
  if (rows.rows.empty() || !(rows.area > 0)) return std::nullopt;
  return rows;
}

// A picture's intervals in one array with row offsets, for the 306 overlap
// sums of a match.
struct FlatRows {
  std::vector<InkInterval> intervals;
  std::vector<std::size_t> begin;  // row r is intervals[begin[r] .. begin[r + 1])
  std::vector<double> width;       // the ink width of each row
  std::int64_t first_row = 0;

  explicit FlatRows(const InkRows& rows) : first_row(rows.first_row) {
    begin.reserve(rows.rows.size() + 1);
    for (const auto& row : rows.rows) {
      begin.push_back(intervals.size());
      intervals.insert(intervals.end(), row.begin(), row.end());
      double w = 0;
      for (const InkInterval& i : row) w += i.end - i.start;
      width.push_back(w);
    }
    begin.push_back(intervals.size());
  }
  std::int64_t count() const { return static_cast<std::int64_t>(begin.size()) - 1; }
};

// The most ink A shifted by r rows can share with B, whatever its horizontal shift.
double overlap_bound(const FlatRows& a, const FlatRows& b, std::int64_t r) {
  double total = 0;
  // Row i of A lands on row i + offset of B. With A starting at row 3, B at row 5 and r = 1,
  // offset is −1, so lo = 1 skips A's first row. Without common rows the loop does not run and the
  // bound is 0.
  const std::int64_t offset = a.first_row + r - b.first_row;
  const std::int64_t lo = std::max<std::int64_t>(0, -offset), hi = std::min(a.count(), b.count() - offset);
  for (std::int64_t i = lo; i < hi; ++i)
    total += std::min(a.width[static_cast<std::size_t>(i)], b.width[static_cast<std::size_t>(i + offset)]);
  return total;
}

// The ink A shifted by (sx, r rows) shares with B, in interval width summed over rows.
double overlap(const FlatRows& a, const FlatRows& b, double sx, std::int64_t r) {
  double total = 0;
  // Only the rows of A whose matching row of B exists.
  const std::int64_t offset = a.first_row + r - b.first_row;
  const std::int64_t lo = std::max<std::int64_t>(0, -offset), hi = std::min(a.count(), b.count() - offset);
  for (std::int64_t i = lo; i < hi; ++i) {
    const auto ia = static_cast<std::size_t>(i), ib = static_cast<std::size_t>(i + offset);
    std::size_t p = a.begin[ia], q = b.begin[ib];
    const std::size_t p_end = a.begin[ia + 1], q_end = b.begin[ib + 1];
    while (p < p_end && q < q_end) {
      const double sa = a.intervals[p].start + sx, ea = a.intervals[p].end + sx;
      const InkInterval& ib_interval = b.intervals[q];
      total += std::max(0.0, std::min(ea, ib_interval.end) - std::max(sa, ib_interval.start));
      // The interval that ends first can meet nothing further in the other row, so its index
      // advances. On equal ends q advances, and the interval left at p adds 0 against what
      // follows.
      if (ib_interval.end > ea)
        ++p;
      else
        ++q;
    }
  }
  return total;
}

}  // namespace

std::optional<InkRows> scan_ink_rows(const Path& outline) {
  const std::vector<InkPolyline> lines = outline_polylines(outline);
  double ymin = std::numeric_limits<double>::infinity(), ymax = -ymin;
  for (const InkPolyline& line : lines)
    for (Point p : line) {
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
  if (!std::isfinite(ymin) || !std::isfinite(ymax) || ymin >= ymax) return std::nullopt;
  if (ymax - ymin > kLargestMeasuredSize) return std::nullopt;
  InkRows rows;
  // An outline from y = 0 to 10 gives rows 0 to 4, at y = 1 to 9; the end row k1 = 5 is excluded.
  rows.first_row = static_cast<std::int64_t>(std::floor(ymin / 2));
  const auto k1 = static_cast<std::int64_t>(std::ceil(ymax / 2));
  rows.rows = ink_rows_along_horizontals(lines, rows.first_row, k1);
  return with_totals(std::move(rows));
}

std::optional<InkRows> clip_ink_rows(const InkRows& rows, const InkWindow& w) {
  InkRows out;
  out.first_row = rows.first_row;
  // Rows outside the window stay as empty entries, so row r keeps its height and matching can
  // still pair rows by number.
  out.rows.resize(rows.rows.size());
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    const double y = 2.0 * static_cast<double>(rows.first_row + static_cast<std::int64_t>(r)) + 1;
    if (y < w.y0 || y > w.y1) continue;
    for (const InkInterval& i : rows.rows[r]) {
      const InkInterval c{std::max(i.start, w.x0), std::min(i.end, w.x1)};
      if (c.end > c.start) out.rows[r].push_back(c);
    }
  }
  return with_totals(std::move(out));
}

InkMatch match_ink_rows(const InkRows& a, const InkRows& b) {
  const FlatRows fa(a), fb(b);
  // Here o is a width sum and 2 * o the shared area: areas of 100 each with o = 40 give 80 / 120 ≈
  // 0.67. The value grows with o, so a bound on the overlap also bounds the agreement.
  auto agreement = [&](double o) { return 2 * o / (a.area + b.area - 2 * o); };
  double best_sx = 0;
  std::int64_t best_r = 0;
  double best = agreement(overlap(fa, fb, 0, 0));
  // A row shift whose best possible agreement cannot beat the best so far is
  // passed over: only a strictly greater agreement replaces the best.
  std::map<std::int64_t, double> bounds;
  auto consider = [&](double sx, std::int64_t r) {
    auto bound = bounds.find(r);
    if (bound == bounds.end()) bound = bounds.emplace(r, agreement(overlap_bound(fa, fb, r))).first;
    // The slight margin keeps rounding in the two differently summed totals from discarding a
    // shift that narrowly wins.
    if (bound->second * (1 + 1e-9) < best) return;
    const double g = agreement(overlap(fa, fb, sx, r));
    if (g > best) {
      best = g;
      best_sx = sx;
      best_r = r;
    }
  };
  const double aligned = b.left - a.left;
  for (std::int64_t r = -21; r <= 19; r += 4)
    for (int d = -112; d <= 112; d += 14) consider(aligned + d, r);
  // consider() moves best_sx and best_r while a pass runs, so the centre of the next pass is
  // copied first.
  const double sx1 = best_sx;
  const std::int64_t r1 = best_r;
  for (std::int64_t r = r1 - 4; r <= r1 + 4; ++r)
    for (int d = -14; d <= 14; d += 4) consider(sx1 + d, r);
  const double sx2 = best_sx;
  const std::int64_t r2 = best_r;
  for (std::int64_t r = r2 - 2; r <= r2 + 2; ++r)
    for (int d = -4; d <= 4; ++d) consider(sx2 + d, r);
  const double o = overlap(fa, fb, best_sx, best_r);
  // The floor at 0 absorbs rounding that puts 2 * o just above an area. An area of 200 with o = 90
  // leaves 10 percent uncovered.
  return InkMatch{best, std::max(a.area - 2 * o, 0.0) * 100 / a.area, std::max(b.area - 2 * o, 0.0) * 100 / b.area,
                  best_sx, 2.0 * static_cast<double>(best_r)};
}

std::optional<InkMatch> compare_ink(const Path& first, const Path& second) {
  const auto a = scan_ink_rows(first);
  if (!a) return std::nullopt;
  const auto b = scan_ink_rows(second);
  if (!b) return std::nullopt;
  return match_ink_rows(*a, *b);
}

std::optional<InkMatch> compare_ink_in_windows(const Path& first, const Path& second, const InkWindow& first_window,
                                               const InkWindow& second_window) {
  auto a = scan_ink_rows(first);
  if (!a) return std::nullopt;
  // The window applies in the shape's own coordinates, before any shift. Clipping also recomputes
  // left, so the search lines up the clipped edges.
  a = clip_ink_rows(*a, first_window);
  if (!a) return std::nullopt;
  auto b = scan_ink_rows(second);
  if (!b) return std::nullopt;
  b = clip_ink_rows(*b, second_window);
  if (!b) return std::nullopt;
  return match_ink_rows(*a, *b);
}

}  // namespace quillora
