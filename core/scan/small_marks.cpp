#include "scan/small_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scan/mark_lines.h"

namespace quillora {

double mark_stroke_width(const InkMark& mark) {
  const std::uint32_t w = mark.width(), h = mark.height();
  auto ink = [&](std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const std::size_t i = std::size_t(y) * w + std::size_t(x);
    return i < mark.mask.size() && mark.mask[i] == 1;
  };
  std::uint64_t perimeter = 0;
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x)
      if (ink(x, y)) perimeter += !ink(x - 1, y) + !ink(x + 1, y) + !ink(x, y - 1) + !ink(x, y + 1);
  return 2.0 * double(mark.area) / double(std::max<std::uint64_t>(perimeter, 1));
}

namespace {

double upper_median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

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
