#include "scan/mark_split.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scan/sign.h"

namespace quillora {

namespace {

// The ink pixels of `mark` on one side of the cut as a mark of their own box.
std::optional<InkMark> part_of(const InkMark& mark, double c, double s, bool left) {
  const std::uint32_t w = mark.width(), h = mark.height();
  std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0, count = 0;
  auto inside = [&](std::uint32_t j, std::uint32_t k) {
    const std::size_t i = std::size_t(k) * w + j;
    if (i >= mark.mask.size() || mark.mask[i] != 1) return false;
    return (double(j) < c + s * double(h - 1 - k)) == left;
  };
  for (std::uint32_t k = 0; k < h; ++k)
    for (std::uint32_t j = 0; j < w; ++j)
      if (inside(j, k)) {
        x0 = std::min(x0, j), y0 = std::min(y0, k), x1 = std::max(x1, j + 1), y1 = std::max(y1, k + 1);
        ++count;
      }
  if (!count) return std::nullopt;
  InkMark part;
  part.x0 = mark.x0 + x0, part.y0 = mark.y0 + y0, part.x1 = mark.x0 + x1, part.y1 = mark.y0 + y1;
  part.line = mark.line;
  part.area = count;
  part.mask.assign(std::size_t(x1 - x0) * (y1 - y0), 0);
  for (std::uint32_t k = y0; k < y1; ++k)
    for (std::uint32_t j = x0; j < x1; ++j)
      if (inside(j, k)) part.mask[std::size_t(k - y0) * (x1 - x0) + (j - x0)] = 1;
  return part;
}

// Least squares with the mean point; one point gives its y and slope 0.
std::pair<double, double> least_squares(const std::vector<Point>& points) {
  if (points.empty()) return {0, 0};
  if (points.size() == 1) return {points[0].y, 0};
  double mx = 0, my = 0;
  for (const Point& p : points) mx += p.x, my += p.y;
  mx /= double(points.size()), my /= double(points.size());
  double sxx = 0, sxy = 0;
  for (const Point& p : points) sxx += (p.x - mx) * (p.x - mx), sxy += (p.x - mx) * (p.y - my);
  const double a = sxx > 0 ? sxy / sxx : 0;
  return {my - a * mx, a};
}

}  // namespace

namespace {

// The parts of `mark` on both sides of the straight cut, vertical or leaning
// as an italic stroke, that crosses the least ink between columns lo and hi
// of its box (ties towards column x). Nothing for a mark narrower than 6
// pixels, an empty window or a cut that leaves one side without ink.
std::optional<std::pair<InkMark, InkMark>> cut_mark(const InkMark& mark, double x, double lo, double hi) {
  const std::uint32_t w = mark.width(), h = mark.height();
  if (w < 6 || h == 0) return std::nullopt;
  lo = std::max(lo, 1.0), hi = std::min(hi, double(w) - 1);
  if (!(hi >= lo)) return std::nullopt;
  auto ink_at = [&](double column, std::uint32_t row) {
    const double r = std::round(column);  // halves away from zero
    if (!(r >= 0 && r < double(w))) return false;
    const std::size_t i = std::size_t(row) * w + std::size_t(r);
    return i < mark.mask.size() && mark.mask[i] == 1;
  };
  double best_score = std::numeric_limits<double>::infinity(), best_c = lo, best_s = 0;
  bool any = false;
  for (double s : {0.0, 0.1, 0.17, 0.24, 0.31, -0.1})
    for (double c = lo; c <= hi; c += 1) {
      std::uint32_t crossed = 0;
      for (std::uint32_t k = 0; k < h; ++k) crossed += ink_at(c + s * double(h - 1 - k), k);
      const double score = double(crossed) + 0.02 * std::abs(c - x);
      if (!any || score < best_score) {
        any = true;
        best_score = score, best_c = c, best_s = s;
      }
    }
  std::optional<InkMark> left = part_of(mark, best_c, best_s, true);
  std::optional<InkMark> right = part_of(mark, best_c, best_s, false);
  if (!left || !right) return std::nullopt;
  return std::pair{std::move(*left), std::move(*right)};
}

// The two signs of a sign's marks once `marks[cut]` has been split in two:
// the left part keeps its entry, the right part is appended; every other
// mark goes to the side of the cut its centre lies on.
std::pair<SpecimenSign, SpecimenSign> sides_of_cut(std::vector<InkMark>& marks,
                                                   const std::vector<std::uint64_t>& sign_marks, std::uint64_t cut,
                                                   std::pair<InkMark, InkMark> parts) {
  const std::uint64_t n = marks.size();
  marks[cut] = std::move(parts.first);
  marks.push_back(std::move(parts.second));
  auto sign_of = [](std::uint64_t index, const InkMark& m) { return SpecimenSign{{index}, m.x0, m.x1, m.y0, m.y1}; };
  SpecimenSign left = sign_of(cut, marks[cut]), right = sign_of(n, marks[n]);
  const std::uint32_t at = marks[n].x0;
  for (std::uint64_t i : sign_marks) {
    if (i == cut) continue;
    const InkMark& m = marks[i];
    SpecimenSign& side = (std::uint64_t(m.x0) + m.x1) / 2 < at ? left : right;
    side.marks.push_back(i);
    side.x0 = std::min(side.x0, m.x0), side.x1 = std::max(side.x1, m.x1);
    side.y0 = std::min(side.y0, m.y0), side.y1 = std::max(side.y1, m.y1);
  }
  return {std::move(left), std::move(right)};
}

}  // namespace

std::optional<std::pair<InkMark, InkMark>> split_mark(const InkMark& mark, double ratio) {
  const double w = mark.width(), x = ratio * w;
  return cut_mark(mark, x, x - 0.15 * w, x + 0.15 * w);
}

std::pair<double, double> fit_line_robust(const std::vector<Point>& points) {
  const auto [b, a] = least_squares(points);
  if (points.empty()) return {b, a};
  std::vector<double> residuals;
  residuals.reserve(points.size());
  for (const Point& p : points) residuals.push_back(std::abs(p.y - (a * p.x + b)));
  std::vector<double> sorted = residuals;
  std::sort(sorted.begin(), sorted.end());
  const double limit = 2.5 * sorted[sorted.size() / 2] + 1;
  std::vector<Point> kept;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (residuals[i] <= limit) kept.push_back(points[i]);
  return least_squares(kept);
}

std::optional<std::pair<SpecimenSign, SpecimenSign>> split_sign(std::vector<InkMark>& marks,
                                                                const std::vector<std::uint64_t>& sign_marks,
                                                                double ratio) {
  if (sign_marks.empty()) return std::nullopt;
  std::uint64_t widest = sign_marks[0];
  for (std::uint64_t i : sign_marks)
    if (marks[i].width() >= marks[widest].width()) widest = i;
  auto parts = split_mark(marks[widest], ratio);
  if (!parts) return std::nullopt;
  return sides_of_cut(marks, sign_marks, widest, std::move(*parts));
}

std::optional<std::pair<SpecimenSign, SpecimenSign>> split_sign_at(std::vector<InkMark>& marks,
                                                                   const std::vector<std::uint64_t>& sign_marks,
                                                                   double column, double reach) {
  std::optional<std::uint64_t> crossing;
  for (std::uint64_t i : sign_marks) {
    const InkMark& m = marks[i];
    if (double(m.x0) < column && column < double(m.x1) && (!crossing || m.width() >= marks[*crossing].width()))
      crossing = i;
  }
  if (!crossing) return std::nullopt;
  const InkMark& mark = marks[*crossing];
  const double x = column - double(mark.x0);
  auto parts = cut_mark(mark, x, x - reach, x + reach);
  if (!parts) return std::nullopt;
  return sides_of_cut(marks, sign_marks, *crossing, std::move(*parts));
}

}  // namespace quillora
