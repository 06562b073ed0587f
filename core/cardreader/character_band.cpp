#include "core/cardreader/character_band.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/cardreader/card_text.h"
#include "core/scan/closed_counters.h"
#include "core/scan/grey_rows.h"
#include "core/scan/ink_segment.h"
#include "core/scan/mark_lines.h"
#include "core/scan/mark_split.h"
#include "core/scan/small_marks.h"
#include "platform/thread_pool.h"

namespace quillora {

namespace {

std::uint8_t mask_at(const InkMark& m, std::int64_t col, std::int64_t row) {
  if (col < 0 || row < 0 || col >= std::int64_t(m.width()) || row >= std::int64_t(m.height())) return 0;
  const std::size_t i = std::size_t(row) * m.width() + std::size_t(col);
  return i < m.mask.size() ? m.mask[i] : 0;
}

// Whether `inner` lies inside `outer`'s box (2 pixels of tolerance), is at most
// half its area and has `outer`'s ink on all four sides of its centre.
bool enclosed_by(const InkMark& inner, const InkMark& outer) {
  if (!(inner.y1 <= outer.y1 + 2 && outer.x0 <= inner.x0 + 2 && inner.x1 <= outer.x1 + 2 && outer.y0 <= inner.y0 + 2))
    return false;
  if (std::uint64_t(outer.area) < 2 * std::uint64_t(inner.area)) return false;
  const std::uint32_t cx = (inner.x0 + inner.x1) / 2, cy = (inner.y0 + inner.y1) / 2;
  if (cx < outer.x0 || cx >= outer.x1 || cy < outer.y0 || cy >= outer.y1) return false;
  const std::int64_t col = cx - outer.x0, row = cy - outer.y0;
  bool left = false, right = false, above = false, below = false;
  for (std::int64_t j = 0; j < col && !left; ++j) left = mask_at(outer, j, row) == 1;
  for (std::int64_t j = col + 1; j < std::int64_t(outer.width()) && !right; ++j) right = mask_at(outer, j, row) == 1;
  for (std::int64_t k = 0; k < row && !above; ++k) above = mask_at(outer, col, k) == 1;
  for (std::int64_t k = row + 1; k < std::int64_t(outer.height()) && !below; ++k) below = mask_at(outer, col, k) == 1;
  return left && right && above && below;
}

// The distance from P's centre to the ink span of S's edge band facing P when
// P may be a dot or accent of S; nothing when S does not accept it.
std::optional<double> accent_distance(const InkMark& p, const InkMark& s) {
  const std::int64_t ph = p.height(), sh = s.height();
  const std::int64_t overlap =
      std::max<std::int64_t>(0, std::int64_t(std::min(p.y1, s.y1)) - std::int64_t(std::max(p.y0, s.y0)));
  if (!(double(overlap) < 0.3 * double(std::min(ph, sh)))) return std::nullopt;
  std::int64_t gap = 0;
  if (p.y1 <= s.y0) gap = std::int64_t(s.y0) - p.y1;
  else if (p.y0 >= s.y1) gap = std::int64_t(p.y0) - s.y1;
  const std::int64_t e = std::max<std::int64_t>(sh / 8, 1);
  std::int64_t row0 = 0, row1 = std::min(e, sh);
  if (std::int64_t(s.y0) + e < std::int64_t(p.y1)) row0 = std::max<std::int64_t>(sh - e, 0), row1 = sh;
  std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = -1;
  for (std::int64_t k = row0; k < row1; ++k)
    for (std::int64_t j = 0; j < std::int64_t(s.width()); ++j)
      if (mask_at(s, j, k) == 1) lo = std::min(lo, j), hi = std::max(hi, j);
  if (hi < 0) return std::nullopt;
  const double cp = (double(p.x0) + double(p.x1)) / 2;
  const double span0 = double(s.x0) + double(lo), span1 = double(s.x0) + double(hi);
  const double d = cp < span0 ? span0 - cp : (cp > span1 ? cp - span1 : 0.0);
  const double cs = (double(s.x0) + double(s.x1)) / 2;
  const bool centred = (cp >= s.x0 && cp <= s.x1) || (cs >= p.x0 && cs <= p.x1);
  if (centred || (d <= 1.5 * double(p.width()) && double(gap) <= 2.0 * double(ph) && double(sh) >= 2.5 * double(ph)))
    return d;
  return std::nullopt;
}

// The strokes of a run of quotes: a mark made of pieces (8-connected)
// that are all small (under `small` pixels high) and slender strokes, and
// that stand side by side, each pair overlapping by 70 % of the lower one's
// height and two pixels apart or more on every row they share. The marks'
// joining of small pieces takes such strokes together where their boxes
// overlap (an italic's, slanted) or stand close (a bold's), across the
// units: an italic's “” ‘ " come out as three marks for four signs. Set
// apart, they are read stroke by stroke. The chevrons of a guillemet, which
// turn back, stay together. Nothing when the mark is not such a run.
std::vector<InkMark> quote_strokes(const InkMark& m, double small) {
  const std::uint32_t w = m.width(), h = m.height();
  if (h >= small || w < 3 || m.mask.size() < std::size_t(w) * h) return {};
  std::vector<std::uint32_t> label(std::size_t(w) * h, 0);
  struct Piece {
    std::uint32_t x0, y0, x1, y1;
  };
  std::vector<Piece> pieces;
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < label.size(); ++start) {
    if (!m.mask[start] || label[start]) continue;
    pieces.push_back({w, h, 0, 0});
    const auto id = std::uint32_t(pieces.size());
    label[start] = id;
    stack.assign(1, start);
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      const std::uint32_t x = std::uint32_t(p % w), y = std::uint32_t(p / w);
      Piece& pc = pieces.back();
      pc.x0 = std::min(pc.x0, x), pc.y0 = std::min(pc.y0, y), pc.x1 = std::max(pc.x1, x + 1), pc.y1 = std::max(pc.y1, y + 1);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const std::int64_t u = std::int64_t(x) + dx, v = std::int64_t(y) + dy;
          if (u < 0 || v < 0 || u >= std::int64_t(w) || v >= std::int64_t(h)) continue;
          const std::size_t q = std::size_t(v) * w + std::size_t(u);
          if (m.mask[q] && !label[q]) label[q] = id, stack.push_back(q);
        }
    }
    if (pieces.size() > 8) return {};
  }
  if (pieces.size() < 2) return {};
  // Each piece's ink on each of its rows: its leftmost and rightmost pixel
  // and the middle of its pixels.
  struct Row {
    std::uint32_t left = std::numeric_limits<std::uint32_t>::max(), right = 0;
    double sum = 0, count = 0;
  };
  std::vector<std::vector<Row>> rows(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) rows[i].resize(pieces[i].y1 - pieces[i].y0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (const std::uint32_t id = label[std::size_t(y) * w + x]) {
        Row& r = rows[id - 1][y - pieces[id - 1].y0];
        r.left = std::min(r.left, x), r.right = std::max(r.right, x), r.sum += x, ++r.count;
      }
  // Each piece a stroke: slender (its box taller than wide, or its ink on
  // each row half its height across at most: an italic's wedge slants across
  // a box about as wide as it is tall), and running one way from its top to
  // its bottom (the middle of its ink on each row moves to one side only,
  // the curl of a comma-like head aside), where a chevron turns back.
  for (std::uint32_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    double across = 0;
    std::vector<double> middle;
    for (const Row& r : rows[i])
      if (r.count > 0) middle.push_back(r.sum / r.count), across += double(r.right) - double(r.left) + 1;
    const bool thin = !middle.empty() && 2 * across <= double(p.y1 - p.y0) * double(middle.size());
    if (4 * (p.y1 - p.y0) < 5 * (p.x1 - p.x0) && !thin) return {};
    double travel = 0;
    for (std::size_t k = 1; k < middle.size(); ++k) travel += std::fabs(middle[k] - middle[k - 1]);
    if (middle.empty() || travel > std::fabs(middle.back() - middle.front()) + std::max(2.0, 0.15 * (p.y1 - p.y0)))
      return {};
  }
  std::vector<std::uint32_t> order(pieces.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return pieces[a].x0 < pieces[b].x0; });
  for (std::size_t k = 0; k + 1 < order.size(); ++k) {
    const std::uint32_t ia = order[k], ib = order[k + 1];
    const Piece &a = pieces[ia], &b = pieces[ib];
    const std::uint32_t top = std::max(a.y0, b.y0), bottom = std::min(a.y1, b.y1);
    if (bottom <= top || 10 * (bottom - top) < 7 * std::min(a.y1 - a.y0, b.y1 - b.y0)) return {};
    for (std::uint32_t y = top; y < bottom; ++y) {
      const Row &ra = rows[ia][y - a.y0], &rb = rows[ib][y - b.y0];
      if (ra.count > 0 && rb.count > 0 && std::int64_t(rb.left) - std::int64_t(ra.right) - 1 < 2) return {};
    }
  }
  std::vector<InkMark> out;
  for (std::uint32_t i : order) {
    const Piece& p = pieces[i];
    InkMark part;
    part.x0 = m.x0 + p.x0, part.y0 = m.y0 + p.y0, part.x1 = m.x0 + p.x1, part.y1 = m.y0 + p.y1;
    part.line = m.line;
    part.mask = MaskBytes::zeros(std::size_t(part.width()) * part.height());
    for (std::uint32_t y = p.y0; y < p.y1; ++y)
      for (std::uint32_t x = p.x0; x < p.x1; ++x)
        if (label[std::size_t(y) * w + x] == i + 1) part.mask[std::size_t(y - p.y0) * part.width() + (x - p.x0)] = 1, ++part.area;
    out.push_back(std::move(part));
  }
  return out;
}

// How many marks of the lighter reading join pieces of Otsu's as the parts of
// one letter do: pieces over 0.3 of the characters' height, side by side
// with a gap of a tenth of that height or more (the two sides of an o over
// its counter), standing over one another (a stem and the arch above it), or
// joined into a mark under 0.8 of the height wide, one letter's width.
// Letters run together by blur abut within a tenth of the height into a mark
// two letters wide, and are not counted.
std::size_t joins_across_hairlines(const std::vector<InkMark>& otsu, const std::vector<InkMark>& lighter,
                                   double height) {
  const auto first_ink = [](const InkMark& m) -> std::optional<std::pair<std::uint32_t, std::uint32_t>> {
    for (std::uint32_t r = 0; r < m.height(); ++r)
      for (std::uint32_t c = 0; c < m.width(); ++c)
        if (m.mask[std::size_t(r) * m.width() + c]) return std::pair{m.x0 + c, m.y0 + r};
    return std::nullopt;
  };
  std::size_t joins = 0;
  for (const InkMark& whole : lighter) {
    if (whole.height() < 0.3 * height) continue;
    std::vector<const InkMark*> pieces;
    for (const InkMark& p : otsu) {
      if (p.height() < 0.3 * height || p.x0 < whole.x0 || p.x1 > whole.x1 || p.y0 < whole.y0 || p.y1 > whole.y1)
        continue;
      // The lighter threshold holds all of Otsu's ink: a piece lies wholly in
      // the mark that holds one of its pixels.
      if (const auto at = first_ink(p); at && mask_at(whole, at->first - whole.x0, at->second - whole.y0))
        pieces.push_back(&p);
    }
    if (pieces.size() < 2) continue;
    std::sort(pieces.begin(), pieces.end(), [](const InkMark* a, const InkMark* b) { return a->x0 < b->x0; });
    double widest_gap = -std::numeric_limits<double>::infinity();
    std::uint32_t right = pieces[0]->x1;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      widest_gap = std::max(widest_gap, double(pieces[i]->x0) - double(right));
      right = std::max(right, pieces[i]->x1);
    }
    if (widest_gap < 0 || widest_gap >= 0.1 * height || whole.width() < 0.8 * height) ++joins;
  }
  return joins;
}

struct LineStats {
  std::size_t signs = 0;
  std::uint32_t median = 0, top = 0, bottom = 0;
  std::vector<std::uint32_t> heights;
};

}  // namespace

std::vector<SpecimenSign> group_line_signs(std::span<const InkMark> marks, const std::vector<std::uint64_t>& line,
                                           bool by_baseline) {
  std::vector<std::uint64_t> order = line;
  std::stable_sort(order.begin(), order.end(), [&](std::uint64_t a, std::uint64_t b) { return marks[a].x0 < marks[b].x0; });
  std::vector<std::uint32_t> hs;
  for (std::uint64_t i : order) hs.push_back(marks[i].height());
  const double h = upper_median(hs);
  std::vector<std::uint64_t> sequence;
  for (std::uint64_t i : order)
    if (double(marks[i].height()) >= 0.45 * h) sequence.push_back(i);
  const std::size_t tall_count = sequence.size();
  // The line's baseline: the common bottom of its tall marks. Of two marks
  // one over the other, the lower must come down to the baseline for them to
  // be one sign (a letter under its accent, the lower dot of a colon, the dot
  // of an exclamation mark, the comma of a semicolon), and the upper must not
  // be many times wider: a hyphen under a quote, a dot over a dash, or a run
  // of dashes over a comma stay signs of their own.
  std::vector<std::uint32_t> bottoms;
  for (std::size_t q = 0; q < tall_count; ++q) bottoms.push_back(marks[sequence[q]].y1);
  const double baseline = upper_median(bottoms);
  const auto stack_stands = [&](const InkMark& a, const InkMark& b) {
    if (!by_baseline || bottoms.empty()) return true;
    const bool a_lower = std::uint64_t(a.y0) + a.y1 > std::uint64_t(b.y0) + b.y1;
    const InkMark& lower = a_lower ? a : b;
    const InkMark& upper = a_lower ? b : a;
    return double(lower.y1) >= baseline - 0.2 * h &&
           double(upper.width()) <= std::max(4.0 * lower.width(), double(lower.width()) + 0.5 * h);
  };
  for (std::uint64_t i : order)
    if (double(marks[i].height()) < 0.45 * h) sequence.push_back(i);
  std::vector<SpecimenSign> signs;
  for (std::size_t q = 0; q < sequence.size(); ++q) {
    const InkMark& p = marks[sequence[q]];
    const std::size_t n = signs.size();
    const std::size_t first = q < tall_count ? (n < 3 ? 0 : n - 3) : 0;
    std::optional<std::size_t> chosen;
    double best = std::numeric_limits<double>::infinity();
    bool enclosed = false;
    for (std::size_t c = first; c < n && !enclosed; ++c)
      for (std::uint64_t si : signs[c].marks) {
        const InkMark& s = marks[si];
        if (enclosed_by(p, s) || enclosed_by(s, p)) {
          chosen = c;
          enclosed = true;
          break;
        }
        if (!stack_stands(p, s)) continue;
        if (const auto d = accent_distance(p, s); d && *d < best) best = *d, chosen = c;
      }
    if (chosen) {
      SpecimenSign& s = signs[*chosen];
      s.marks.push_back(sequence[q]);
      s.x0 = std::min(s.x0, p.x0), s.y0 = std::min(s.y0, p.y0), s.x1 = std::max(s.x1, p.x1), s.y1 = std::max(s.y1, p.y1);
    } else {
      signs.push_back({{sequence[q]}, p.x0, p.x1, p.y0, p.y1});
    }
  }
  // Of two signs that start at one column (the stroke of a quote beside the
  // foot of an italic slash, found after it as its ink starts lower), the
  // one that ends first is read first.
  std::stable_sort(signs.begin(), signs.end(), [](const SpecimenSign& a, const SpecimenSign& b) {
    return a.x0 != b.x0 ? a.x0 < b.x0 : a.x1 < b.x1;
  });
  return signs;
}

namespace {

// The lines of writing that marks of a line taller than 1.8 times its height
// (that half of its marks' box area lies in marks no taller than, so that
// specks count for little) join: without them, the rest of the line falls
// into two lines or more of at least four marks of half that height,
// standing one over the other, and each is a line of its own. A letter
// taller than its neighbours (an italic f, a bracket) leaves the rest in one
// line, which is kept as it was (nothing is returned).
std::vector<MarkLine> lines_across_bridges(std::span<const MarkBox> boxes, const MarkLine& line) {
  if (line.size() < 8) return {};
  const double h = area_weighted_height(boxes, line);
  MarkLine rest, tall;
  for (std::uint32_t i : line) (double(boxes[i].y1 - boxes[i].y0) > 1.8 * h ? tall : rest).push_back(i);
  if (tall.empty() || rest.size() < 8) return {};
  std::vector<MarkBox> rest_boxes;
  for (std::uint32_t i : rest) rest_boxes.push_back(boxes[i]);
  std::vector<MarkLine> parts = lines_of_boxes(rest_boxes);
  for (MarkLine& part : parts)
    for (std::uint32_t& k : part) k = rest[k];
  std::vector<MarkLine> lines, loose;
  for (MarkLine& part : parts) {
    const auto high = std::count_if(part.begin(), part.end(),
                                    [&](std::uint32_t i) { return boxes[i].y1 - boxes[i].y0 >= 0.5 * h; });
    (high >= 4 ? lines : loose).push_back(std::move(part));
  }
  if (lines.size() < 2) return {};
  // Lines of writing stand one over the other, their middles at least three
  // quarters of the height apart; parts side by side (two words cut at a
  // wide blank) are one line.
  std::vector<std::uint32_t> middles, centres;  // twice the middle row
  for (const MarkLine& l : lines) {
    centres.clear();
    for (std::uint32_t i : l) centres.push_back(boxes[i].y0 + boxes[i].y1);
    middles.push_back(counted_upper_median(centres));
  }
  std::sort(middles.begin(), middles.end());
  for (std::size_t k = 1; k < middles.size(); ++k)
    if (double(middles[k] - middles[k - 1]) < 1.5 * h) return {};
  // The bridges and the loose marks go to the line whose rows they share
  // most (a descender run into the next line's capitals shares more rows
  // with its own letters above).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
  for (const MarkLine& l : lines) {
    std::pair<std::uint32_t, std::uint32_t> r{boxes[l[0]].y0, boxes[l[0]].y1};
    for (std::uint32_t i : l) r.first = std::min(r.first, boxes[i].y0), r.second = std::max(r.second, boxes[i].y1);
    rows.push_back(r);
  }
  auto place = [&](std::uint32_t i) {
    std::size_t best = 0;
    std::int64_t most = std::numeric_limits<std::int64_t>::min();
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const std::int64_t shared =
          std::int64_t(std::min(rows[k].second, boxes[i].y1)) - std::int64_t(std::max(rows[k].first, boxes[i].y0));
      if (shared > most) most = shared, best = k;
    }
    lines[best].push_back(i);
  };
  for (std::uint32_t i : tall) place(i);
  for (const MarkLine& l : loose)
    for (std::uint32_t i : l) place(i);
  for (MarkLine& l : lines)
    std::sort(l.begin(), l.end(), [&](std::uint32_t a, std::uint32_t b) {
      return boxes[a].x0 < boxes[b].x0 || (boxes[a].x0 == boxes[b].x0 && a < b);
    });
  return lines;
}

}  // namespace

void assign_lines_across_bridges(std::vector<InkMark>& marks) {
  assign_mark_lines(marks);
  if (marks.empty()) return;
  std::vector<MarkBox> boxes;
  boxes.reserve(marks.size());
  for (const InkMark& m : marks) boxes.push_back({m.x0, m.y0, m.x1, m.y1});
  // The marks come ordered by line, each line by left edge.
  std::vector<MarkLine> lines;
  for (std::uint32_t i = 0; i < marks.size(); ++i) {
    if (i == 0 || marks[i].line != marks[i - 1].line) lines.emplace_back();
    lines.back().push_back(i);
  }
  std::vector<MarkLine> out;
  bool split = false;
  for (MarkLine& line : lines) {
    std::vector<MarkLine> parts = lines_across_bridges(boxes, line);
    if (parts.empty()) {
      out.push_back(std::move(line));
      continue;
    }
    split = true;
    // Top to bottom by the middle of their rows.
    std::vector<std::uint32_t> centres;
    std::vector<std::pair<std::uint32_t, std::size_t>> order;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      centres.clear();
      for (std::uint32_t i : parts[k]) centres.push_back(boxes[i].y0 + boxes[i].y1);
      order.emplace_back(counted_upper_median(centres), k);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [centre, k] : order) out.push_back(std::move(parts[k]));
  }
  if (!split) return;
  std::vector<InkMark> sorted;
  sorted.reserve(marks.size());
  for (std::uint32_t l = 0; l < out.size(); ++l)
    for (std::uint32_t i : out[l]) {
      sorted.push_back(std::move(marks[i]));
      sorted.back().line = l;
    }
  marks = std::move(sorted);
}

namespace {

// The scan reduced `factor` times on each side, each pixel the darkest of its block.
GreyScan reduced_scan(const GreyScan& scan, std::uint32_t factor) {
  GreyScan out;
  out.width = scan.width / factor;
  out.height = scan.height / factor;
  out.pixels.assign(std::size_t(out.width) * out.height, 255);
  // Rows of blocks on the helper threads, each writing its own row.
  for_each_index(out.height, 32, [&](std::size_t row) {
    const auto y = std::uint32_t(row);
    const std::uint8_t* rows = scan.pixels.data() + std::size_t(factor * y) * scan.width;
    std::uint8_t* dst = out.pixels.data() + std::size_t(y) * out.width;
    if (factor == 4) {
      darkest_of_blocks(rows, scan.width, out.width, dst);
      return;
    }
    for (std::uint32_t x = 0; x < out.width; ++x) {
      std::uint8_t m = 255;
      for (std::uint32_t k = 0; k < factor; ++k)
        for (std::uint32_t j = 0; j < factor; ++j) m = std::min(m, rows[std::size_t(k) * scan.width + factor * x + j]);
      dst[x] = m;
    }
  });
  const std::uint64_t sum = grey_sum(out.pixels.data(), out.pixels.size());
  out.light_ink = !out.pixels.empty() && sum / out.pixels.size() < 110;
  return out;
}

// The lines of large characters found on the reduced scan: their statistics,
// the lines kept (top to bottom) and the large characters' height `u`, in
// reduced pixels; `u` is 0 when no line holds 15 signs.
struct ReducedLines {
  std::vector<LineStats> stats;
  std::vector<std::size_t> kept;
  std::uint32_t u = 0;
  bool matched = false;  // u is the height of two lines of 15 signs or more
};

ReducedLines reduced_lines(const GreyScan& reduced, std::uint32_t factor) {
  std::vector<InkMark> small = segment_marks(reduced, otsu_threshold(reduced));
  // Specks of under 7 pixels at quarter scale, as many full-resolution pixels at any scale.
  const std::uint64_t speck = 7 * 16 / (std::uint64_t(factor) * factor);
  std::erase_if(small, [&](const InkMark& m) { return std::uint64_t(m.area) < speck; });
  assign_lines_across_bridges(small);
  std::size_t line_count = 0;
  for (const InkMark& m : small) line_count = std::max<std::size_t>(line_count, std::size_t(m.line) + 1);
  std::vector<std::vector<std::uint64_t>> members(line_count);
  for (std::size_t i = 0; i < small.size(); ++i) members[small[i].line].push_back(i);
  ReducedLines out;
  out.stats.resize(line_count);
  for (std::size_t l = 0; l < line_count; ++l) {
    const std::vector<SpecimenSign> signs = group_line_signs(small, members[l], false);
    LineStats& st = out.stats[l];
    st.signs = signs.size();
    if (!signs.empty()) st.top = signs[0].y0, st.bottom = signs[0].y1;
    for (const SpecimenSign& s : signs) {
      st.heights.push_back(s.y1 - s.y0);
      st.top = std::min(st.top, s.y0);
      st.bottom = std::max(st.bottom, s.y1);
    }
    st.median = upper_median(st.heights);
  }
  // The large characters' height: the tallest of the lines of 15 signs or
  // more, among those that another such line matches (from three quarters
  // to four thirds of its height: the
  // alphabets and figures of a card or specimen page stand in several lines
  // of one height; a title of 15 letters or more set above them in one line
  // of its own is not they); the tallest of all when no two lines match.
  std::uint32_t tallest = 0, tallest_matched = 0;
  for (std::size_t l = 0; l < line_count; ++l) {
    const LineStats& st = out.stats[l];
    if (st.signs < 15) continue;
    tallest = std::max(tallest, st.median);
    for (std::size_t o = 0; o < line_count; ++o)
      if (o != l && out.stats[o].signs >= 15 && 4 * std::uint64_t(out.stats[o].median) >= 3 * std::uint64_t(st.median) &&
          3 * std::uint64_t(out.stats[o].median) <= 4 * std::uint64_t(st.median)) {
        tallest_matched = std::max(tallest_matched, st.median);
        break;
      }
  }
  out.u = tallest_matched > 0 ? tallest_matched : tallest;
  out.matched = tallest_matched > 0;
  for (std::size_t l = 0; l < line_count; ++l) {
    const LineStats& st = out.stats[l];
    const bool by_median = st.signs > 3 && double(st.median) >= 0.45 * out.u && double(st.median) <= 1.6 * out.u;
    std::size_t fitting = 0;
    for (std::uint32_t h : st.heights) fitting += double(h) >= 0.6 * out.u && double(h) <= 1.6 * out.u;
    if (by_median || fitting > 2) out.kept.push_back(l);
  }
  std::stable_sort(out.kept.begin(), out.kept.end(),
                   [&](std::size_t a, std::size_t b) { return out.stats[a].top < out.stats[b].top; });
  return out;
}

// The lines of 15 signs or more whose median height matches the large
// characters' height (from three quarters to four thirds of it).
std::size_t lines_at_height(const ReducedLines& r) {
  return std::size_t(std::count_if(r.stats.begin(), r.stats.end(), [&](const LineStats& st) {
    return st.signs >= 15 && 4 * std::uint64_t(st.median) >= 3 * std::uint64_t(r.u) &&
           3 * std::uint64_t(st.median) <= 4 * std::uint64_t(r.u);
  }));
}

}  // namespace

std::optional<CharacterBand> find_character_band(const GreyScan& scan) {
  if (scan.width < 16 || scan.height < 16) return std::nullopt;
  // The lines are looked for at quarter scale; at a low resolution the
  // darkest-of-block reduction runs neighbouring letters together (a 16 pt
  // line at 150 dpi is 8 quarter pixels high), so half scale is tried next
  // when none is found.
  // So is a quarter scale on which no two lines of 15 signs match: the
  // tight capitals of a specimen page can run together there, leaving only
  // its one-line title with 15 signs; half scale is kept when it does better.
  // So is a quarter scale whose lines matched at a height under half that
  // of another line of 15 signs: the descenders of a tall face's lower case
  // run into its capitals there, the two alphabets make one line twice
  // their height, and the lines left to match are the card's small print.
  // Half scale is kept when it matches lines taller than those.
  // So, last, is a quarter scale where fewer than three lines of 15 signs
  // stand at the matched height: a card or page prints its capitals, its
  // lowercase and its figures in three lines of one height or more, and
  // where the lines of a small face stand close (an italic's ascenders and
  // descenders at 150 dpi) two of them run together into one line twice as
  // high, which a title of like height then matches. Half scale is kept when
  // more of its lines stand at its matched height.
  std::uint32_t factor = 4;
  ReducedLines found = reduced_lines(reduced_scan(scan, factor), factor);
  const bool run_together =
      found.matched && std::any_of(found.stats.begin(), found.stats.end(),
                                   [&](const LineStats& st) { return st.signs >= 15 && st.median > 2 * found.u; });
  const bool few = found.matched && lines_at_height(found) < 3;
  if (found.kept.empty() || found.u == 0 || !found.matched || run_together || few) {
    ReducedLines half = reduced_lines(reduced_scan(scan, 2), 2);
    const bool taller = half.matched && !half.kept.empty() && 2 * half.u > 4 * found.u;
    const bool more = half.matched && !half.kept.empty() && lines_at_height(half) > lines_at_height(found);
    if (found.kept.empty() || found.u == 0 || (!run_together && !few && half.matched && !half.kept.empty()) ||
        (run_together && taller) || (few && !run_together && more)) {
      factor = 2;
      found = std::move(half);
    }
  }
  const std::vector<LineStats>& stats = found.stats;
  const std::vector<std::size_t>& kept = found.kept;
  const std::uint32_t u = found.u;
  if (kept.empty() || u == 0) return std::nullopt;
  const std::int64_t margin = std::int64_t(0.8 * double(u));
  const std::uint64_t top =
      factor * std::uint64_t(std::max<std::int64_t>(std::int64_t(stats[kept.front()].top) - margin, 0));
  const std::uint64_t bottom =
      std::min<std::uint64_t>(scan.height, factor * (std::uint64_t(stats[kept.back()].bottom) + std::uint64_t(margin)));
  CharacterBand band;
  band.char_height = double(factor) * u;
  band.top = std::uint32_t(std::min<std::uint64_t>(top, scan.height));
  band.bottom = std::uint32_t(std::max<std::uint64_t>(bottom, band.top));
  band.line_count = std::uint32_t(kept.size());
  GreyScan strip;
  strip.width = scan.width;
  strip.height = band.bottom - band.top;
  strip.pixels.assign(scan.pixels.begin() + std::ptrdiff_t(std::size_t(band.top) * scan.width),
                      scan.pixels.begin() + std::ptrdiff_t(std::size_t(band.bottom) * scan.width));
  const std::uint64_t strip_sum = grey_sum(strip.pixels.data(), strip.pixels.size());
  strip.light_ink = !strip.pixels.empty() && strip_sum / strip.pixels.size() < 110;
  // Specks go, but not the smallest printed parts: a period or the dot of an
  // i is about a tenth of the large characters' height across (some 4 pixels
  // at 150 dpi), a speck of dust a pixel or two. A light face's dot is only
  // as wide as its strokes, less than that tenth: the side is held to 0.8
  // of the median stroke of the tall marks.
  const double side = 0.07 * band.char_height;
  auto marks_at = [&](std::uint8_t threshold) {
    std::vector<InkMark> marks = segment_marks(strip, threshold);
    // A descender run into a quote of the line below is cut between the lines.
    split_line_bridges(marks);
    // The stroke widths of the tall marks and each mark's quote strokes are
    // measured mark by mark on the helper threads.
    std::vector<const InkMark*> tall_marks;
    for (const InkMark& m : marks)
      if (m.height() > 0.6 * band.char_height) tall_marks.push_back(&m);
    std::vector<double> strokes(tall_marks.size());
    for_each_index(tall_marks.size(), 8, [&](std::size_t i) { strokes[i] = mark_stroke_width(*tall_marks[i]); });
    std::sort(strokes.begin(), strokes.end());
    const double stroke = strokes.empty() ? side : 0.8 * strokes[strokes.size() / 2];
    const std::uint64_t min_area = std::uint64_t(std::max(std::min(side, stroke) * std::min(side, stroke), 5.0));
    std::erase_if(marks, [&](const InkMark& m) { return m.area <= min_area; });
    std::vector<std::vector<InkMark>> quotes(marks.size());
    for_each_index(marks.size(), 64, [&](std::size_t i) { quotes[i] = quote_strokes(marks[i], 0.6 * band.char_height); });
    std::vector<InkMark> apart;
    for (std::size_t i = 0; i < marks.size(); ++i) {
      if (quotes[i].empty()) apart.push_back(std::move(marks[i]));
      else std::move(quotes[i].begin(), quotes[i].end(), std::back_inserter(apart));
    }
    return apart;
  };
  band.threshold = otsu_threshold(strip);
  // The lighter threshold's marks (see below) are cut on a helper thread
  // while Otsu's are.
  std::optional<std::uint8_t> lighter;
  if (!strip.light_ink) {
    std::vector<std::uint8_t> sample;
    for (std::size_t i = 0; i < strip.pixels.size(); i += 7) sample.push_back(strip.pixels[i]);
    const int paper = upper_median(sample);
    if (paper > band.threshold) lighter = std::uint8_t(band.threshold + (paper - band.threshold) * 55 / 100);
  }
  std::vector<InkMark> held;
  std::optional<BackgroundWork> lighter_cut;
  if (lighter) lighter_cut.emplace(BackgroundWork::start([&] { held = marks_at(*lighter); }));
  band.marks = marks_at(band.threshold);
  if (lighter_cut)
    if (auto failure = lighter_cut->wait()) throw std::runtime_error(*failure);
  // A face of hairlines (a display serif at 150 dpi, or photographed)
  // prints them lighter than the threshold between its stems and the paper,
  // and its letters fall apart into their stems. Read again at a threshold
  // over halfway from that one to the paper, the hairlines hold: where that
  // joins Otsu's pieces into letters often enough, the letters were in
  // pieces, and the lighter threshold is kept (the counters it closes are
  // opened from the grey below). A face without hairlines loses a few marks
  // there, those of neighbours that touch, and keeps its threshold; so does
  // a hairline face at 300 dpi whose hairlines hold but in a letter or two.
  if (lighter && !band.marks.empty()) {
    // The tall marks, over 0.6 of the characters' height: a letter in
    // pieces (the two sides of an o) counts two of them.
    auto tall = [&](const std::vector<InkMark>& ms) {
      return std::size_t(std::count_if(ms.begin(), ms.end(), [&](const InkMark& m) { return m.height() > 0.6 * band.char_height; }));
    };
    // Both a face of hairlines and a blurred face (a phone photo, a turned
    // 150 dpi scan) lose marks at the lighter cut; the hairline face's
    // letters come whole by joining their pieces, one join for ten of
    // Otsu's tall marks or more (a display serif at 150 dpi, whose
    // hairlines fall into specks, joins one for nine), where the blurred
    // face's letters only run into their neighbours (one for twelve at
    // most). Where the lighter cut loses under a tenth of
    // the marks it runs few letters together, and one join for twelve
    // tall marks tells the hairlines (a bold display serif at 300 dpi, an
    // extra-light sans at 150).
    const std::size_t joins = joins_across_hairlines(band.marks, held, band.char_height);
    const bool in_pieces = 10 * held.size() < 9 * band.marks.size() ? 10 * joins >= tall(band.marks)
                                                                     : 12 * joins >= tall(band.marks);
    if (in_pieces) {
      band.threshold = *lighter;
      band.marks = std::move(held);
      band.hairlines = true;
    }
  }
  // Small loops whose hairlines the threshold ran together come back from
  // the grey (the marks still in the strip's rows).
  join_pinched_corners(strip, band.threshold, band.marks);
  open_closed_counters(strip, band.threshold, band.marks);
  for (InkMark& m : band.marks) m.y0 += band.top, m.y1 += band.top;
  assign_lines_across_bridges(band.marks);
  return band;
}

}  // namespace quillora
