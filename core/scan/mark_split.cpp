#include "core/scan/mark_split.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "core/scan/mark_lines.h"
#include "core/scan/sign.h"
#include "core/scan/small_marks.h"

namespace quillora {

namespace {

// The ink pixels of `mark` for which `keep(column, row)` holds, as a mark of
// their own box; nothing when there are none.
template <class Keep>
std::optional<InkMark> part_where(const InkMark& mark, Keep keep) {
  const std::uint32_t w = mark.width(), h = mark.height();
  std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0, count = 0;
  auto inside = [&](std::uint32_t j, std::uint32_t k) {
    const std::size_t i = std::size_t(k) * w + j;
    return i < mark.mask.size() && mark.mask[i] == 1 && keep(j, k);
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

// The ink of a mark shared out by a cut: 1 on the left, 2 on the right, 3
// on both sides, 0 where there is no ink.
using CutSides = std::vector<std::uint8_t>;

// Settles the pieces that a cut severed from their stroke. A piece of one
// side that is not joined to the main body of that side but touches the
// other side's ink is the end of a stroke cut through. A short one (under
// three stroke widths) goes to the side it touches. A long one keeps its
// side: it is the end of a swash that reaches under the neighbouring letter
// and joins its own letter only where the two overlap. The route through
// the other side's ink from the piece back to its own side's main body (the
// rest of the swash, as wide as a stroke) is then given to both sides: the
// pixels that two strokes share belong to each, and each letter keeps the
// stroke that runs through the shared zone. Where two letters overlap, the
// route crosses the overlap only, a stretch no longer than twice the piece;
// a route longer than that climbs a whole stroke of the other letter (an
// italic y whose tail sweeps under the x before it, the two touching only
// at their tops): the piece is the end of that stroke, and goes to the side
// it touches as a short one does.
void settle_severed_pieces(const InkMark& mark, CutSides& side) {
  const std::uint32_t w = mark.width(), h = mark.height();
  const std::size_t n = std::size_t(w) * h, none = n;
  auto neighbours = [&](std::size_t at, auto&& visit) {
    const std::int64_t j = std::int64_t(at % w), k = std::int64_t(at / w);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const std::int64_t nj = j + dx, nk = k + dy;
        if ((dx || dy) && nj >= 0 && nk >= 0 && nj < std::int64_t(w) && nk < std::int64_t(h))
          visit(std::size_t(nk) * w + std::size_t(nj));
      }
  };
  const double stroke = std::max(1.0, mark_stroke_width(mark));
  const int radius = std::max(1, int(std::ceil(stroke / 2)));
  for (const std::uint8_t here : {std::uint8_t(1), std::uint8_t(2)}) {
    const std::uint8_t there = here == 1 ? 2 : 1;
    // The 8-connected pieces of this side (the ink it shares with the other
    // side included), with their area and box, and whether they touch the
    // other side's own ink.
    struct Piece {
      std::size_t area = 0;
      std::uint32_t x0, y0, x1, y1;
      bool touches = false;
    };
    std::vector<std::uint32_t> label(n, 0);
    std::vector<Piece> pieces(1);
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(side[i] & here) || label[i]) continue;
      const std::uint32_t id = std::uint32_t(pieces.size());
      Piece p{0, std::uint32_t(i % w), std::uint32_t(i / w), std::uint32_t(i % w + 1), std::uint32_t(i / w + 1), false};
      label[i] = id, stack.assign(1, i);
      while (!stack.empty()) {
        const std::size_t at = stack.back();
        stack.pop_back();
        ++p.area;
        const std::uint32_t j = std::uint32_t(at % w), k = std::uint32_t(at / w);
        p.x0 = std::min(p.x0, j), p.x1 = std::max(p.x1, j + 1), p.y0 = std::min(p.y0, k), p.y1 = std::max(p.y1, k + 1);
        neighbours(at, [&](std::size_t q) {
          p.touches = p.touches || side[q] == there;
          if ((side[q] & here) && !label[q]) label[q] = id, stack.push_back(q);
        });
      }
      pieces.push_back(p);
    }
    if (pieces.size() < 3) continue;
    std::uint32_t main = 1;
    for (std::uint32_t id = 2; id < pieces.size(); ++id)
      if (pieces[id].area > pieces[main].area) main = id;
    std::vector<std::size_t> from(n, none), queue;
    for (std::uint32_t id = 1; id < pieces.size(); ++id) {
      const Piece& p = pieces[id];
      if (id == main || !p.touches) continue;  // a piece of its own, such as a dot, stays
      std::vector<std::size_t> route;
      if (double(std::max(p.x1 - p.x0, p.y1 - p.y0)) >= 3 * stroke) {
        std::fill(from.begin(), from.end(), none);
        queue.clear();
        for (std::uint32_t k = p.y0; k < p.y1; ++k)
          for (std::uint32_t j = p.x0; j < p.x1; ++j)
            if (label[std::size_t(k) * w + j] == id)
              neighbours(std::size_t(k) * w + j, [&](std::size_t q) {
                if (side[q] == there && from[q] == none) from[q] = q, queue.push_back(q);
              });
        for (std::size_t head = 0; head < queue.size() && route.empty(); ++head) {
          const std::size_t at = queue[head];
          bool beside = false;
          neighbours(at, [&](std::size_t q) { beside = beside || label[q] == main; });
          if (beside)
            for (std::size_t r = at;; r = from[r]) {
              route.push_back(r);
              if (from[r] == r) break;
            }
          else
            neighbours(at, [&](std::size_t q) {
              if (side[q] == there && from[q] == none) from[q] = at, queue.push_back(q);
            });
        }
      }
      if (double(route.size()) > 2.0 * double(std::max(p.x1 - p.x0, p.y1 - p.y0))) route.clear();
      if (route.empty()) {
        for (std::uint32_t k = p.y0; k < p.y1; ++k)
          for (std::uint32_t j = p.x0; j < p.x1; ++j)
            if (label[std::size_t(k) * w + j] == id && side[std::size_t(k) * w + j] == here)
              side[std::size_t(k) * w + j] = there;
        continue;
      }
      for (std::size_t at : route) {
        const std::int64_t j = std::int64_t(at % w), k = std::int64_t(at / w);
        const std::int64_t top = std::max<std::int64_t>(0, k - radius), bottom = std::min<std::int64_t>(h - 1, k + radius);
        const std::int64_t left = std::max<std::int64_t>(0, j - radius), right = std::min<std::int64_t>(w - 1, j + radius);
        for (std::int64_t nk = top; nk <= bottom; ++nk)
          for (std::int64_t nj = left; nj <= right; ++nj) {
            std::uint8_t& s = side[std::size_t(nk) * w + std::size_t(nj)];
            if (s == there) s = 3;
          }
      }
    }
  }
}

// The parts of `mark` on both sides of the straight cut, vertical or leaning
// as an italic stroke, that crosses the least ink between columns lo and hi
// of its box, with the pieces of strokes it strands settled. Each column
// away from x costs in proportion to the window's reach, up to a little more
// than a pixel of ink at its edge: a cut through a serif v's counter, one
// pixel of its hairline, does not win over the cut through the two rows of
// the serifs that join it to its neighbour at the column the widths give.
// Nothing for a mark narrower than 6 pixels, an empty window or a cut that
// leaves one side without ink.
std::optional<std::pair<InkMark, InkMark>> cut_mark(const InkMark& mark, double x, double lo, double hi) {
  const std::uint32_t w = mark.width(), h = mark.height();
  if (w < 6 || h == 0) return std::nullopt;
  const double reach = std::max({x - lo, hi - x, 1.0});
  lo = std::max(lo, 1.0), hi = std::min(hi, double(w) - 1);
  if (!(hi >= lo)) return std::nullopt;
  auto ink_at = [&](double column, std::uint32_t row) {
    const double r = std::round(column);  // halves away from zero
    if (!(r >= 0 && r < double(w))) return false;
    const std::size_t i = std::size_t(row) * w + std::size_t(r);
    return i < mark.mask.size() && mark.mask[i] == 1;
  };
  double best_c = lo, best_s = 0;
  // A flat bar, every column of the window inked over half its height at
  // least (a run of touching dashes): a pixel more or less in a column is
  // the grain of the scan or the steps of a turned edge, not a join, and
  // the cut falls where the widths give.
  std::uint32_t fewest = h;
  const double first_column = std::ceil(lo);
  for (double c = first_column; c <= hi; c += 1) {
    std::uint32_t column = 0;
    for (std::uint32_t k = 0; k < h; ++k) column += ink_at(c, k);
    fewest = std::min(fewest, column);
  }
  if (first_column <= hi && fewest >= 1 && 2 * fewest >= h && 4 * h <= w) {
    best_c = std::clamp(std::round(x), first_column, hi);
  } else {
    // The ink of each row left of each column, to weigh the two sides of a
    // cut: a leaning cut that leaves the box by a corner crosses next to no
    // ink, but cuts nothing apart.
    std::vector<std::uint32_t> before(std::size_t(w + 1) * h, 0);
    std::uint64_t total = 0;
    for (std::uint32_t k = 0; k < h; ++k)
      for (std::uint32_t j = 0; j < w; ++j) {
        const std::size_t i = std::size_t(k) * w + j;
        const std::uint32_t ink = i < mark.mask.size() && mark.mask[i] == 1;
        before[std::size_t(k) * (w + 1) + j + 1] = before[std::size_t(k) * (w + 1) + j] + ink;
        total += ink;
      }
    // The best cut that leaves each side a tenth of the ink at least, or the
    // best of all when none does.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    double best_score = kNone, any_score = kNone, any_c = lo, any_s = 0;
    for (double s : {0.0, 0.1, 0.17, 0.24, 0.31, -0.1})
      for (double c = lo; c <= hi; c += 1) {
        std::uint32_t crossed = 0;
        std::uint64_t left = 0;
        for (std::uint32_t k = 0; k < h; ++k) {
          const double t = c + s * double(h - 1 - k);
          crossed += ink_at(t, k);
          left += before[std::size_t(k) * (w + 1) + std::size_t(std::clamp(std::ceil(t), 0.0, double(w)))];
        }
        const double score = double(crossed) + 1.2 * std::abs(c - x) / reach;
        if (score < any_score) any_score = score, any_c = c, any_s = s;
        if (10 * left >= total && 10 * (total - left) >= total && score < best_score)
          best_score = score, best_c = c, best_s = s;
      }
    if (best_score == kNone) best_c = any_c, best_s = any_s;
  }
  CutSides side(std::size_t(w) * h, 0);
  for (std::uint32_t k = 0; k < h; ++k)
    for (std::uint32_t j = 0; j < w; ++j) {
      const std::size_t i = std::size_t(k) * w + j;
      if (i < mark.mask.size() && mark.mask[i] == 1)
        side[i] = double(j) < best_c + best_s * double(h - 1 - k) ? 1 : 2;
    }
  settle_severed_pieces(mark, side);
  auto on = [&](std::uint8_t which) {
    return [&side, w, which](std::uint32_t j, std::uint32_t k) { return (side[std::size_t(k) * w + j] & which) != 0; };
  };
  std::optional<InkMark> left = part_where(mark, on(1));
  std::optional<InkMark> right = part_where(mark, on(2));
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
  if (points.empty()) return least_squares(points);
  // The first line is the median of the slopes between every two points and
  // the median offset at that slope, which a third of the points lying off
  // on one side (the feet of a line's descending letters) does not tilt, as
  // it tilts least squares. Points of one x give no slope.
  std::vector<double> slopes;
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j)
      if (points[j].x != points[i].x) slopes.push_back((points[j].y - points[i].y) / (points[j].x - points[i].x));
  double a = 0, b = 0;
  if (slopes.empty()) {
    std::tie(b, a) = least_squares(points);
  } else {
    a = upper_median(std::move(slopes));
    std::vector<double> offsets;
    for (const Point& p : points) offsets.push_back(p.y - a * p.x);
    b = upper_median(std::move(offsets));
  }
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

namespace {

// The 8-connected ink pieces of the rows [from, to) of a mark's box, each a
// mark of its own box.
std::vector<InkMark> pieces_in_rows(const InkMark& mark, std::uint32_t from, std::uint32_t to) {
  const std::uint32_t w = mark.width(), h = mark.height();
  std::vector<std::uint32_t> label(std::size_t(w) * h, 0);
  auto ink = [&](std::int64_t j, std::int64_t k) {
    if (j < 0 || k < std::int64_t(from) || j >= w || k >= std::int64_t(to)) return false;
    const std::size_t i = std::size_t(k) * w + std::size_t(j);
    return i < mark.mask.size() && mark.mask[i] == 1;
  };
  std::vector<InkMark> out;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack, pixels;
  for (std::uint32_t k = from; k < to; ++k)
    for (std::uint32_t j = 0; j < w; ++j) {
      if (!ink(j, k) || label[std::size_t(k) * w + j]) continue;
      const std::uint32_t id = std::uint32_t(out.size()) + 1;
      pixels.clear();
      stack.assign(1, {j, k});
      label[std::size_t(k) * w + j] = id;
      std::uint32_t x0 = j, y0 = k, x1 = j + 1, y1 = k + 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        pixels.push_back({px, py});
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px + 1), y1 = std::max(y1, py + 1);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const std::int64_t nx = std::int64_t(px) + dx, ny = std::int64_t(py) + dy;
            if (!ink(nx, ny) || label[std::size_t(ny) * w + std::size_t(nx)]) continue;
            label[std::size_t(ny) * w + std::size_t(nx)] = id;
            stack.push_back({std::uint32_t(nx), std::uint32_t(ny)});
          }
      }
      InkMark piece;
      piece.x0 = mark.x0 + x0, piece.y0 = mark.y0 + y0, piece.x1 = mark.x0 + x1, piece.y1 = mark.y0 + y1;
      piece.line = mark.line;
      piece.area = std::uint32_t(pixels.size());
      piece.mask.assign(std::size_t(x1 - x0) * (y1 - y0), 0);
      for (const auto& [px, py] : pixels) piece.mask[std::size_t(py - y0) * (x1 - x0) + (px - x0)] = 1;
      out.push_back(std::move(piece));
    }
  return out;
}

struct LineCore {
  std::int64_t top = 0, base = 0, left = 0, right = 0;
};

}  // namespace

std::size_t split_line_bridges(std::vector<InkMark>& marks) {
  if (marks.size() < 4) return 0;
  // The lines of writing, specks set aside: dust makes no line to bridge.
  const std::vector<MarkLine> lines = writing_lines(marks).lines;
  std::vector<LineCore> cores;
  for (const MarkLine& line : lines) {
    std::vector<std::int64_t> tops, bases;
    LineCore c{0, 0, marks[line[0]].x0, marks[line[0]].x1};
    for (std::uint32_t i : line) {
      tops.push_back(marks[i].y0), bases.push_back(marks[i].y1);
      c.left = std::min<std::int64_t>(c.left, marks[i].x0), c.right = std::max<std::int64_t>(c.right, marks[i].x1);
    }
    c.top = upper_median(std::move(tops));
    c.base = upper_median(std::move(bases));
    cores.push_back(c);
  }
  // For each line the line just below it that shares columns with it.
  std::vector<std::optional<std::size_t>> below(lines.size());
  for (std::size_t a = 0; a < lines.size(); ++a)
    for (std::size_t b = 0; b < lines.size(); ++b) {
      const LineCore &A = cores[a], &B = cores[b];
      if (b == a || B.top < A.base || B.left >= A.right || A.left >= B.right) continue;
      if (!below[a] || B.top < cores[*below[a]].top) below[a] = b;
    }
  struct Bridge {
    std::uint32_t mark;
    std::size_t upper, lower;
  };
  std::vector<Bridge> bridges;
  std::vector<bool> is_bridge(marks.size(), false);
  std::vector<std::vector<std::size_t>> above(lines.size());
  for (std::size_t a = 0; a < lines.size(); ++a)
    if (below[a]) above[*below[a]].push_back(a);
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (std::uint32_t i : lines[l]) {
      const InkMark& m = marks[i];
      // The mark against its own line and the line below, or the lines above
      // and its own.
      std::vector<std::size_t> uppers = above[l];
      if (below[l]) uppers.insert(uppers.begin(), l);
      for (std::size_t a : uppers) {
        const LineCore &A = cores[a], &B = cores[*below[a]];
        const std::int64_t ha = std::max<std::int64_t>(A.base - A.top, 1), hb = std::max<std::int64_t>(B.base - B.top, 1);
        if (2 * std::int64_t(m.y0) < 2 * A.base - ha && 4 * std::int64_t(m.y1) > 4 * B.top + hb &&
            std::int64_t(m.x0) < B.right && B.left < std::int64_t(m.x1)) {
          bridges.push_back({i, a, *below[a]});
          is_bridge[i] = true;
          break;
        }
      }
    }
  if (bridges.empty()) return 0;
  // The gap between the bands, from the marks that bridge nothing.
  std::vector<std::int64_t> deepest(lines.size(), -1), highest(lines.size(), -1);
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (std::uint32_t i : lines[l]) {
      if (is_bridge[i]) continue;
      if (std::int64_t(marks[i].y1) > cores[l].base) deepest[l] = std::max<std::int64_t>(deepest[l], marks[i].y1);
      if (highest[l] < 0 || std::int64_t(marks[i].y0) < highest[l]) highest[l] = marks[i].y0;
    }
  std::vector<std::vector<InkMark>> parts(marks.size());
  std::size_t cut = 0;
  for (const Bridge& b : bridges) {
    const InkMark& m = marks[b.mark];
    const LineCore &A = cores[b.upper], &B = cores[b.lower];
    const std::int64_t ha = std::max<std::int64_t>(A.base - A.top, 1);
    const std::int64_t descender = deepest[b.upper] >= 0 ? deepest[b.upper] : A.base + (2 * ha) / 5;
    const std::int64_t top = highest[b.lower] >= 0 ? std::min(highest[b.lower], B.top) : B.top;
    const std::int64_t lo = std::max<std::int64_t>(std::min(descender, top) - 2, std::int64_t(m.y0) + 1);
    const std::int64_t hi = std::min<std::int64_t>(std::max(descender, top) + 2, std::int64_t(m.y1) - 1);
    if (lo > hi) continue;
    const std::uint32_t w = m.width();
    std::int64_t best_row = -1, best_ink = 0;
    const std::int64_t middle2 = descender + top;
    for (std::int64_t y = lo; y <= hi; ++y) {
      std::int64_t ink = 0;
      const std::size_t row = std::size_t(y - m.y0) * w;
      for (std::uint32_t j = 0; j < w; ++j) ink += m.mask[row + j] == 1;
      const bool nearer = best_row >= 0 && ink == best_ink && std::abs(2 * y - middle2) < std::abs(2 * best_row - middle2);
      if (best_row < 0 || ink < best_ink || nearer) best_row = y, best_ink = ink;
    }
    // A thick join is no touch of two signs: the bridge stays whole (and
    // the reader flags the sign it makes).
    if (double(best_ink) > 2 * mark_stroke_width(m) + 1) continue;
    const std::uint32_t at = std::uint32_t(best_row - m.y0);
    std::vector<InkMark> upper = pieces_in_rows(m, 0, at), lower = pieces_in_rows(m, at, m.height());
    const bool upper_inked = std::any_of(upper.begin(), upper.end(), [&](const InkMark& p) {
      return 2 * std::int64_t(p.y0) < 2 * A.base - ha;
    });
    if (!upper_inked || lower.empty()) continue;
    for (InkMark& p : upper) parts[b.mark].push_back(std::move(p));
    for (InkMark& p : lower) parts[b.mark].push_back(std::move(p));
    ++cut;
  }
  if (cut == 0) return 0;
  std::vector<InkMark> out;
  out.reserve(marks.size() + 2 * cut);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (parts[i].empty()) out.push_back(std::move(marks[i]));
    else
      for (InkMark& p : parts[i]) out.push_back(std::move(p));
  }
  marks = std::move(out);
  return cut;
}

}  // namespace quillora
