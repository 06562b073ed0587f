#pragma once
// Two filled shapes compared by how much ink they share once the first is
// slid into its best position over the second, on scanline pictures: the ink
// intervals along horizontal lines two units apart.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/ink/polylines.h"
#include "core/model/path.h"

namespace quillora {

struct InkRows {
  std::vector<std::vector<InkInterval>> rows;  // row r lies at y = 2·(first_row + r) + 1
  std::int64_t first_row = 0;
  double area = 0;  // 2 × the total interval width; always above 0
  double left = 0;  // the smallest interval start
};

// x0 ≤ x1, y0 ≤ y1, font units.
struct InkWindow {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

struct InkMatch {
  double agreement = 0;         // intersection over union at the best shift
  double uncovered_first = 0;   // percentage of the first shape's ink the second misses
  double uncovered_second = 0;  // and the other way round
  double dx = 0;                // shift added to the first shape
  double dy = 0;                // a multiple of 2
};

// Absent when nothing of the outline meets a row, or when the outline is
// taller than kLargestMeasuredSize (its rows would grow without bound).
std::optional<InkRows> scan_ink_rows(const Path& outline);
std::optional<InkRows> clip_ink_rows(const InkRows& rows, const InkWindow& window);
InkMatch match_ink_rows(const InkRows& a, const InkRows& b);
std::optional<InkMatch> compare_ink(const Path& first, const Path& second);
std::optional<InkMatch> compare_ink_in_windows(const Path& first, const Path& second, const InkWindow& first_window,
                                               const InkWindow& second_window);

}  // namespace quillora
