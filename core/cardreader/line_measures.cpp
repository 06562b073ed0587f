#include "core/cardreader/line_measures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/cardreader/card_text.h"
#include "core/scan/small_marks.h"

namespace quillora {

const std::array<double, 26> kLowerLetterWidths = {0.85, 0.95, 0.8, 0.95, 0.85, 0.5, 0.95, 0.9, 0.2,
                                                   0.3,  0.85, 0.2, 1.45, 1.0,  0.95, 0.95, 0.95, 0.55,
                                                   0.7,  0.5,  0.9, 0.9,  1.35, 0.85, 0.9, 0.8};
const std::array<double, 26> kUpperLetterWidths = {1.05, 0.85, 0.95, 0.95, 0.75, 0.7,  1.0, 1.0,  0.25,
                                                   0.55, 0.9,  0.7,  1.2,  1.0,  1.05, 0.8, 1.05, 0.85,
                                                   0.8,  0.85, 0.95, 1.0,  1.45, 1.0,  1.0, 0.85};

RowInk row_ink(const SpecimenSign& sign, std::span<const InkMark> marks) {
  RowInk r;
  r.top = sign.y0;
  r.rows.assign(sign.y1 - sign.y0, {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
  for (std::uint64_t mi : sign.marks) {
    const InkMark& m = marks[mi];
    for (std::uint32_t y = 0; y < m.height(); ++y) {
      const std::uint32_t row = m.y0 + y;
      if (row < sign.y0 || row >= sign.y1) continue;
      auto& [left, right] = r.rows[row - sign.y0];
      for (std::uint32_t x = 0; x < m.width(); ++x)
        if (m.mask[std::size_t(y) * m.width() + x]) {
          left = std::min(left, double(m.x0 + x));
          right = std::max(right, double(m.x0 + x + 1));
        }
    }
  }
  return r;
}

// How deep into a side its open white counts, as a share of the rows
// measured, and how much of it counts: a face's spacing makes up for part of
// the paper a side's shape leaves open, not all of it.
constexpr double kOpenDepth = 0.2, kOpenWeight = 0.7;

std::optional<OpenSide> open_side(const RowInk& r, std::uint32_t y0, std::uint32_t y1, bool right) {
  if (y0 < r.top) y0 = r.top;
  y1 = std::min<std::uint32_t>(y1, r.top + std::uint32_t(r.rows.size()));
  if (y1 <= y0) return std::nullopt;
  double extreme = right ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  for (std::uint32_t y = y0; y < y1; ++y) {
    const auto& [l, rr] = r.rows[y - r.top];
    if (l > rr) continue;
    extreme = right ? std::max(extreme, rr) : std::min(extreme, l);
  }
  if (!std::isfinite(extreme)) return std::nullopt;
  const double rows = double(y1 - y0), depth = kOpenDepth * rows;
  double open = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    const auto& [l, rr] = r.rows[y - r.top];
    open += l > rr ? depth : std::min(right ? extreme - rr : l - extreme, depth);
  }
  return OpenSide{extreme, kOpenWeight * open / rows};
}

AdvanceBoundary advance_boundary(const SpecimenSign& a, const RowInk& ra, const SpecimenSign& b, const RowInk& rb) {
  double right = -std::numeric_limits<double>::infinity(), left = std::numeric_limits<double>::infinity();
  const std::uint32_t y0 = std::max(a.y0, b.y0), y1 = std::min(a.y1, b.y1);
  for (std::uint32_t y = y0; y < y1; ++y) {
    const auto& [al, ar] = ra.rows[y - ra.top];
    const auto& [bl, br] = rb.rows[y - rb.top];
    if (al > ar || bl > br) continue;
    right = std::max(right, ar), left = std::min(left, bl);
  }
  if (!(right <= left)) return {(double(a.x1) + double(b.x0)) / 2, std::nullopt};
  const auto sa = open_side(ra, y0, y1, true), sb = open_side(rb, y0, y1, false);
  if (!sa || !sb) return {(right + left) / 2, std::nullopt};
  // Each side's white, its open part and the blank to the boundary, made
  // equal: x − a's farthest ink + a's open = b's farthest ink − x + b's open.
  const double white = (sb->extreme - sa->extreme + sa->open + sb->open) / 2;
  return {sa->extreme + white - sa->open, white};
}

namespace {

// The straight lattice through signs' centres numbered by their cells, by
// least squares of the centres over the cell numbers: its pitch and the
// centre of cell 0. None where every sign has the same cell.
struct Lattice {
  double pitch = 0, origin = 0;
};
std::optional<Lattice> fit_lattice(const std::vector<double>& centres, const std::vector<double>& cells) {
  const double n = double(centres.size());
  double sn = 0, sc = 0, snn = 0, snc = 0;
  for (std::size_t i = 0; i < centres.size(); ++i)
    sn += cells[i], sc += centres[i], snn += cells[i] * cells[i], snc += cells[i] * centres[i];
  const double var = snn - sn * sn / n;
  if (!(var > 0)) return std::nullopt;
  const double pitch = (snc - sn * sc / n) / var;
  return Lattice{pitch, (sc - pitch * sn) / n};
}

// The steps from each sign's centre to the next.
std::vector<double> centre_steps(const std::vector<std::pair<double, double>>& h_extents) {
  std::vector<double> steps;
  for (std::size_t i = 0; i + 1 < h_extents.size(); ++i)
    steps.push_back((h_extents[i + 1].first + h_extents[i + 1].second - h_extents[i].first - h_extents[i].second) / 2);
  return steps;
}

}  // namespace

bool joined_script_line(const std::vector<std::pair<double, double>>& h_extents) {
  std::size_t overlapping = 0;
  for (std::size_t i = 0; i + 1 < h_extents.size(); ++i) overlapping += h_extents[i + 1].first < h_extents[i].second;
  return overlapping >= 3 && 3 * overlapping >= 2 * (h_extents.size() - 1);
}

bool monospaced_line(const std::vector<std::pair<double, double>>& h_extents) {
  if (h_extents.size() < 8) return false;
  const std::vector<double> steps = centre_steps(h_extents);
  const double pitch = upper_median(steps), tolerance = std::max(0.06 * pitch, 1.5);
  if (!(pitch > 0)) return false;
  std::size_t regular = 0;
  for (double s : steps) regular += std::fabs(s - pitch) <= tolerance;
  if (4 * regular >= 3 * steps.size()) return true;
  // A bold or oblique face's ink sits off its cell's middle by a tenth of
  // the pitch either way (an r to the right, a j to the left), and a step
  // between two such neighbours may miss the median by twice that. The
  // centres numbered by cell (a sign as wide as two cells, touching letters,
  // counting two) lie on one lattice all the same.
  std::vector<double> centres, cells{0};
  for (const auto& [x0, x1] : h_extents) centres.push_back((x0 + x1) / 2);
  for (double s : steps) cells.push_back(cells.back() + std::max(1.0, std::round(s / pitch)));
  const auto lattice = fit_lattice(centres, cells);
  if (!lattice || std::fabs(lattice->pitch - pitch) > 0.06 * pitch) return false;
  std::size_t on_lattice = 0;
  for (std::size_t i = 0; i < cells.size(); ++i)
    on_lattice += std::fabs(centres[i] - lattice->origin - lattice->pitch * cells[i]) <=
                  std::max(0.1 * lattice->pitch, 1.5);
  return 4 * on_lattice >= 3 * cells.size();
}

std::optional<PitchCells> pitch_cells(const std::vector<std::pair<double, double>>& h_extents) {
  if (!monospaced_line(h_extents)) return std::nullopt;
  std::vector<double> centres, steps;
  for (const auto& [x0, x1] : h_extents) centres.push_back((x0 + x1) / 2);
  for (std::size_t i = 0; i + 1 < centres.size(); ++i) steps.push_back(centres[i + 1] - centres[i]);
  const double first = upper_median(steps);
  PitchCells cells;
  cells.cell.push_back(0);
  for (std::size_t i = 1; i < centres.size(); ++i)
    cells.cell.push_back(cells.cell.back() + std::max<std::int64_t>(0, std::llround(steps[i - 1] / first)));
  const auto lattice = fit_lattice(centres, std::vector<double>(cells.cell.begin(), cells.cell.end()));
  if (!lattice) return std::nullopt;
  cells.pitch = lattice->pitch;
  if (!(cells.pitch > 0) || std::fabs(cells.pitch - first) > 0.1 * first) return std::nullopt;
  cells.first_centre = lattice->origin;
  return cells;
}

LineMeasures measure_sign_line(const std::vector<SpecimenSign>& signs, std::span<const InkMark> marks) {
  LineMeasures m;
  const std::size_t n = signs.size();
  if (n == 0) return m;
  std::vector<double> tops, bottoms, strokes(n, 0), heights(n);
  double tallest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const SpecimenSign& s = signs[i];
    m.widths.push_back(double(s.x1) - double(s.x0));
    m.gaps.push_back(i + 1 < n ? std::max(0.0, double(signs[i + 1].x0) - double(s.x1)) : 0.0);
    m.v_extents.emplace_back(s.y0, s.y1);
    m.h_extents.emplace_back(s.x0, s.x1);
    tops.push_back(s.y0);
    bottoms.push_back(s.y1);
    for (std::uint64_t k : s.marks) strokes[i] = std::max(strokes[i], mark_stroke_width(marks[k]));
    heights[i] = double(s.y1) - double(s.y0);
    tallest = std::max(tallest, heights[i]);
  }
  // The line's top is where its short letters end: of a lower-case alphabet
  // with its ligatures, the ascenders and the dotted i and j are about half
  // the signs, so the median top may be theirs and every ascender would then
  // look as if it did not rise. The top nearest the baseline among the
  // highest three quarters of the signs is still an x-height top there, and
  // the common top of a line of capitals or figures all the same.
  std::vector<double> sorted_tops = tops;
  std::sort(sorted_tops.begin(), sorted_tops.end());
  const double top = sorted_tops[(3 * (n - 1)) / 4], bottom = upper_median(bottoms), xh = std::max(bottom - top, 1.0);
  for (std::size_t i = 0; i < n; ++i)
    m.extremes.emplace_back(double(signs[i].y0) < top - 0.3 * xh, double(signs[i].y1) > bottom + 0.25 * xh);
  std::vector<double> big_strokes;
  for (std::size_t i = 0; i < n; ++i)
    if (heights[i] >= 0.5 * tallest) big_strokes.push_back(strokes[i]);
  const double r = upper_median(big_strokes);
  std::vector<bool> thin_stroke(n);
  for (std::size_t i = 0; i < n; ++i)
    thin_stroke[i] = strokes[i] < 0.55 * r && strokes[i] < 0.3 * std::max(heights[i], 1.0);
  std::vector<double> sorted = heights;
  std::sort(sorted.begin(), sorted.end());
  const double p90 = sorted[(9 * n - 9) / 10];
  for (std::size_t i = 0; i < n; ++i) {
    const bool neighbour = (i > 0 && thin_stroke[i - 1]) || (i + 1 < n && thin_stroke[i + 1]);
    std::uint8_t t = 0;
    if (thin_stroke[i] && neighbour) t = 1;
    else if (heights[i] >= 1.05 * p90 && heights[i] > 10 * m.widths[i]) t = 1;
    m.thin.push_back(t);
  }
  for (const SpecimenSign& s : signs) {
    const InkMark* main = nullptr;
    for (std::uint64_t k : s.marks)
      if (k < marks.size() && (!main || marks[k].area > main->area)) main = &marks[k];
    bool dotted = false;
    for (std::uint64_t k : s.marks)
      if (main && k < marks.size() && &marks[k] != main && marks[k].y1 <= main->y0 + 1 &&
          2 * marks[k].height() < main->height())
        dotted = true;
    m.dotted.push_back(dotted);
  }
  return m;
}

std::optional<AlphabetFit> fit_alphabet_widths(const std::vector<double>& widths, const std::vector<double>& gaps,
                                               const std::array<double, 26>& table) {
  const std::size_t n = widths.size();
  if (n == 0) return std::nullopt;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min<std::size_t>(n, 26); ++i) ratios.push_back(widths[i] / table[i]);
  const double m = upper_median(ratios);
  const double t = upper_median(gaps);
  auto gap = [&](std::size_t i) { return i < gaps.size() ? gaps[i] : 0.0; };
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr std::size_t cols = 27;
  std::vector<double> d((n + 1) * cols, inf);
  std::vector<std::int8_t> step((n + 1) * cols, -1);
  d[0] = 0;
  auto relax = [&](std::size_t i, std::size_t j, double cost, std::int8_t s) {
    if (cost < d[i * cols + j]) d[i * cols + j] = cost, step[i * cols + j] = s;
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < 26; ++j) {
      const double p = d[i * cols + j];
      if (!std::isfinite(p)) continue;
      const double a = std::log(widths[i] / (m * table[j]));
      relax(i + 1, j + 1, p + a * a, 0);
      if (j <= 24) {
        const double b = std::log(widths[i] / (m * (table[j] + table[j + 1]) + t));
        relax(i + 1, j + 2, p + b * b + 0.35, 1);
      }
      if (i + 1 < n) {
        const double c = std::log((widths[i] + widths[i + 1] + gap(i)) / (m * table[j]));
        relax(i + 2, j + 1, p + c * c + 0.35, 2);
      }
    }
  if (!std::isfinite(d[n * cols + 26])) return std::nullopt;
  AlphabetFit fit;
  fit.table = &table;
  std::size_t i = n, j = 26;
  while (i > 0 || j > 0) {
    const std::int8_t s = step[i * cols + j];
    if (s < 0) return std::nullopt;
    fit.steps.push_back(std::uint8_t(s));
    if (s == 0) i -= 1, j -= 1;
    else if (s == 1) i -= 1, j -= 2;
    else i -= 2, j -= 1;
  }
  std::reverse(fit.steps.begin(), fit.steps.end());
  return fit;
}

}  // namespace quillora
