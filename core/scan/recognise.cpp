/*
 * Turns ink marks into text by scoring each one against every drawn reference letter and keeping
 * the best. The templates and their profiles are prepared once per call, and the line heights come
 * from all marks together, because whether a mark is tall depends on its whole line. Each mark
 * then passes through mark_grid and grid_profiles to score_of. Marks and templates must share the
 * same grid side and blur setting, since score_of walks both by the mark's sizes and compares cell
 * with cell.
 */
#include "core/scan/recognise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/glyphdata/proposals.h"
#include "core/model/path.h"
#include "core/outline/path.h"

namespace quillora {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kAscenders = "bdfhklt";
// Letters that stay within the x-height. The i is not among them: its dot
// makes nearly every i as tall as the line's capitals.
constexpr std::string_view kXHeightLetters = "acemnorsuvwxz";

// The grid of an outline sampled at four points a cell with the non-zero
// rule. The outline is flattened once, finely (a fiftieth of a cell), and each
// row of sample points is tested against the crossings of that row.
std::vector<float> sample_outline(const Path& outline, const Rect& box, std::uint32_t n) {
  const double w = box.x_max - box.x_min, h = box.y_max - box.y_min;
  // The longer side of the box fills the grid and the shorter one is centred. A box 300 wide and
  // 600 high with n = 32 is drawn 16 cells wide, with ox = 8 empty cells on either side.
  const double s = n / std::max(w, h);
  const double ox = (n - w * s) * 0.5, oy = (n - h * s) * 0.5;
  std::vector<geom::Polyline> lines = geom::flatten_path(outline, 0.02 / s);
  std::vector<float> grid(std::size_t(n) * n, 0);
  struct Crossing {
    double x;
    int direction;
  };
  std::vector<Crossing> crossings;
  for (std::uint32_t r = 0; r < n; ++r)
    for (double dy : {0.25, 0.75}) {
      // Outline y grows upwards while rows count downwards, so row 0 lies at y_max.
      const double py = box.y_max - (r + dy - oy) / s;
      crossings.clear();
      for (const geom::Polyline& line : lines) {
        const std::size_t count = line.points.size();
        for (std::size_t i = 0; i < count; ++i) {
          const Point a = line.points[i], b = line.points[(i + 1) % count];
          if (!(a.y != b.y)) continue;
          // The range is half open, so a vertex where the contour passes on through the sample row
          // counts once, and a peak or valley counts twice or not at all. Closed at both ends, it
          // would upset the winding number.
          if (!(py >= std::min(a.y, b.y) && py < std::max(a.y, b.y))) continue;
          const double x = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
          crossings.push_back({x, b.y > a.y ? 1 : -1});
        }
      }
      std::sort(crossings.begin(), crossings.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
      // Winding around (px, py): the crossings to its right.
      int right = 0;
      // Left of all crossings everything lies to the right. As px only grows along the row, each
      // crossing is subtracted once when passed, and `next` never goes back.
      for (const Crossing& c : crossings) right += c.direction;
      std::size_t next = 0;
      for (std::uint32_t k = 0; k < n; ++k)
        for (double dx : {0.25, 0.75}) {
          const double px = box.x_min + (k + dx - ox) / s;
          while (next < crossings.size() && !(crossings[next].x > px)) right -= crossings[next++].direction;
          if (right != 0) grid[std::size_t(r) * n + k] += 0.25f;
        }
    }
  return grid;
}

std::vector<float> mark_grid(const InkMark& mark, std::uint32_t n, bool blur) {
  std::vector<float> grid(std::size_t(n) * n, 0);
  const std::uint32_t w = mark.width(), h = mark.height();
  if (w == 0 || h == 0) return grid;
  const double s = double(n) / std::max(w, h);
  const double ox = (n - s * w) * 0.5, oy = (n - s * h) * 0.5;
  // The area of one mark pixel measured in cells. A mark 64 pixels high on a grid of 32 has s =
  // 0.5, so each pixel adds 0.25 and four fill a cell.
  const float add = float(s * s);
  // Clamping keeps a position that rounds onto or past the border inside the grid.
  auto cell = [&](double v) { return std::size_t(std::clamp(std::floor(v), 0.0, double(n - 1))); };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      // Only the mask value 1 counts as ink, and pixels beyond the end of a short mask count as
      // blank.
      if (i < mark.mask.size() && mark.mask[i] == 1) grid[cell((y + 0.5) * s + oy) * n + cell((x + 0.5) * s + ox)] += add;
    }
  // Pixels do not divide evenly among cells: at 48 pixels on 32 cells each adds 0.44, and a cell
  // that receives four would reach 1.78.
  for (float& v : grid) v = std::min(v, 1.0f);
  return blur ? blur_grid(grid, n) : grid;
}

// Per line value, the height a tall mark is measured against: the tallest
// mark that stands on the line's baseline (the upper median of the bottoms),
// not reaching below it by more than a tenth of its own height. A J, Q or j
// reaching below the line would otherwise make every capital and every
// ascender of its line short. A line whose marks all reach below it takes its
// tallest mark.
std::vector<std::uint32_t> line_heights(std::span<const InkMark> marks) {
  std::vector<std::vector<std::uint32_t>> bottoms;
  for (const InkMark& m : marks) {
    if (m.line >= bottoms.size()) bottoms.resize(std::size_t(m.line) + 1);
    bottoms[m.line].push_back(m.y1);
  }
  std::vector<std::uint32_t> baseline(bottoms.size(), 0);
  for (std::size_t l = 0; l < bottoms.size(); ++l) {
    if (bottoms[l].empty()) continue;
    std::sort(bottoms[l].begin(), bottoms[l].end());
    // For sorted bottoms 100, 100, 101 and 130 this takes index 2, so the baseline is 101 and the
    // one deep mark does not shift it.
    baseline[l] = bottoms[l][bottoms[l].size() / 2];
  }
  std::vector<std::uint32_t> standing(bottoms.size(), 0), any(bottoms.size(), 0);
  for (const InkMark& m : marks) {
    any[m.line] = std::max(any[m.line], m.height());
    // Taken in double, so a mark ending above the baseline gives a negative value and counts as
    // standing. With the baseline at 100, a mark 40 high may end at 103 but not at 105.
    const double below = double(m.y1) - double(baseline[m.line]);
    if (below <= 0.1 * m.height()) standing[m.line] = std::max(standing[m.line], m.height());
  }
  for (std::size_t l = 0; l < standing.size(); ++l)
    if (!standing[l]) standing[l] = any[l];
  return standing;
}

// Likeness of a mark to one template, higher being better. The overlap is the sum of cell minima
// over the sum of cell maxima, an intersection over union for partly filled cells.
double score_of(const std::vector<float>& m, const std::vector<double>& mp, double mark_aspect,
                const LetterTemplate& t, const std::vector<double>& tp, const RecognitionOptions& options) {
  double lo = 0, hi = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    lo += std::min(m[i], t.grid[i]);
    hi += std::max(m[i], t.grid[i]);
  }
  const double overlap = hi > 0 ? lo / hi : 0;
  double distance = 0;
  for (std::size_t i = 0; i < mp.size(); ++i) distance += std::abs(mp[i] - tp[i]);
  // Row and column profiles each sum to 1 for a grid with ink, so the differences add up to 4 at
  // most and the halved distance to 2. That is why 1 - distance is held at 0 below.
  distance *= 0.5;
  // The logarithm charges twice as wide and half as wide alike: at the default weight of 0.3
  // either costs about 0.21, against a perfect score of 1.
  const double proportion = std::abs(std::log(mark_aspect / t.aspect));
  return options.profile_weight * std::max(1 - distance, 0.0) + (1 - options.profile_weight) * overlap -
         options.aspect_weight * proportion;
}

}  // namespace

std::vector<float> blur_grid(const std::vector<float>& values, std::uint32_t side) {
  std::vector<float> out(values.size(), 0);
  // Signed, so that the neighbour before the first row or column is -1 and gets skipped instead of
  // wrapping round.
  const std::int64_t n = side;
  for (std::int64_t r = 0; r < n; ++r)
    for (std::int64_t k = 0; k < n; ++k) {
      double sum = 0;
      int count = 0;
      for (std::int64_t dr = -1; dr <= 1; ++dr)
        for (std::int64_t dk = -1; dk <= 1; ++dk) {
          const std::int64_t rr = r + dr, kk = k + dk;
          if (rr < 0 || kk < 0 || rr >= n || kk >= n) continue;
          sum += values[std::size_t(rr * n + kk)];
          ++count;
        }
      out[std::size_t(r * n + k)] = float(sum / count);
    }
  return out;
}

std::vector<double> grid_profiles(const std::vector<float>& values, std::uint32_t side) {
  std::vector<double> out(2 * std::size_t(side), 0);
  double rows = 0, columns = 0;
  for (std::uint32_t r = 0; r < side; ++r)
    for (std::uint32_t k = 0; k < side; ++k) {
      const double v = values[std::size_t(r) * side + k];
      out[r] += v;
      out[side + k] += v;
    }
  for (std::uint32_t i = 0; i < side; ++i) rows += out[i], columns += out[side + i];
  // The floor gives a blank grid an all-zero profile instead of a division by zero. NaN is tested
  // separately because std::max would hand it back.
  rows = std::isnan(rows) ? 1e-6 : std::max(rows, 1e-6);
  columns = std::isnan(columns) ? 1e-6 : std::max(columns, 1e-6);
  for (std::uint32_t i = 0; i < side; ++i) out[i] /= rows, out[side + i] /= columns;
  return out;
}

std::vector<LetterTemplate> build_letter_templates(const LoadedFont& font, const RecognitionOptions& options) {
  std::vector<LetterTemplate> templates;
  const std::uint32_t n = std::max<std::uint32_t>(options.grid, 1);
  for (char c : kAlphabet) {
    std::vector<float> used;
    for (float weight : options.weights) {
      // A repeated weight would only draw the same template again.
      if (std::find(used.begin(), used.end(), weight) != used.end()) continue;
      used.push_back(weight);
      auto outline = reference_glyph_outline(font, char32_t(c), weight);
      if (!outline) continue;
      const std::optional<Rect> box = path_bounds(outline->first);
      if (!box) continue;
      const double w = box->x_max - box->x_min, h = box->y_max - box->y_min;
      // Written as a negation so that a NaN size is refused too. It also keeps w / h below finite
      // and above zero, as the logarithm in score_of needs.
      if (!(w >= 1e-6 && h >= 1e-6)) continue;
      std::vector<float> grid = sample_outline(outline->first, *box, n);
      if (options.blur) grid = blur_grid(grid, n);
      templates.push_back({std::move(grid), c, w / h});
    }
  }
  return templates;
}

std::optional<std::string> recognise_marks(std::span<const InkMark> marks, const LoadedFont& font,
                                           const RecognitionOptions& options, const RecognitionProgress& progress) {
  const std::vector<LetterTemplate> templates = build_letter_templates(font, options);
  if (marks.empty() || templates.empty()) return std::string();
  // The same lower bound as in build_letter_templates; the two must agree or the grids differ in
  // size.
  const std::uint32_t n = std::max<std::uint32_t>(options.grid, 1);
  std::vector<std::vector<double>> template_profiles;
  template_profiles.reserve(templates.size());
  for (const LetterTemplate& t : templates) template_profiles.push_back(grid_profiles(t.grid, n));

  const std::vector<std::uint32_t> tallest = line_heights(marks);
  std::string text;
  std::uint32_t previous_line = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (i > 0 && progress && !progress(i)) return std::nullopt;
    const InkMark& mark = marks[i];
    if (mark.line != previous_line) text += '\n';
    previous_line = mark.line;
    const std::vector<float> grid = mark_grid(mark, n, options.blur);
    const std::vector<double> profile = grid_profiles(grid, n);
    const double aspect = double(mark.width()) / double(mark.height());
    // With a tallest mark of 50, a mark 42 high is tall and one 40 high is not.
    const bool tall = double(mark.height()) >= 0.82 * double(tallest[mark.line]);
    double best = std::numeric_limits<double>::lowest();
    // Stays when no score beats the lowest double, as for a mark without width or height under the
    // default options, whose proportion term is infinite or NaN.
    char chosen = '?';
    for (std::size_t t = 0; t < templates.size(); ++t) {
      const char c = templates[t].ch;
      double score = score_of(grid, profile, aspect, templates[t], template_profiles[t], options);
      const bool upper_or_digit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      // A penalty, not an exclusion, so a much better shape can still win. The letters g, i, j, p,
      // q and y are in neither class and are never penalised.
      if (!tall && (upper_or_digit || kAscenders.find(c) != std::string_view::npos)) score -= options.class_penalty;
      if (tall && kXHeightLetters.find(c) != std::string_view::npos) score -= options.class_penalty;
      // Strictly greater, so on a tie the earlier template stays: capitals before small letters,
      // and those before digits.
      if (score > best) {
        best = score;
        chosen = c;
      }
    }
    text += chosen;
  }
  return text;
}

}  // namespace quillora
