/*
 * Turns a grey scan into ink marks sorted by line and left edge. segment floods touching ink into
 * pieces, drops specks, hangs small pieces on larger ones and builds a mark per result. assign
 * then numbers the lines, which come from lines, group and by_overlap: group cuts at blank bands
 * until none is left, and by_overlap sorts what remains into rows. Last, segment joins close small
 * marks within each line, so the line numbers must be set before that step. No state outlives a
 * call; what passes between stages is the mark list and its line field.
 */
#pragma once
// The segmentation of a scan into marks and lines written the plain way:
// every component against every kept one, the pair scan of a line restarted
// after each join, every line visited for every mark. The scan readers index
// their boxes instead; both must give the same marks in the same order.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/scan/ink_mark.h"
#include "core/scan/mark_lines.h"
#include "core/scan/scan_image.h"

namespace quillora::literal {

// The box is half-open and in page pixels, as are the pixel coordinates. Signed 64-bit edges let
// the gap and overlap sums below go negative.
struct Piece {
  std::int64_t x0, y0, x1, y1;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pixels;
  std::int64_t w() const { return x1 - x0; }
  std::int64_t h() const { return y1 - y0; }
};

// Takes its own copy because it sorts. An even count gives the higher middle value, so {2, 4, 6,
// 8} gives 6. The list must not be empty; callers check that first.
inline std::uint32_t upper_median(std::vector<std::uint32_t> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline std::vector<MarkLine> by_overlap(const std::vector<InkMark>& marks, std::vector<std::uint32_t> idx) {
  std::stable_sort(idx.begin(), idx.end(), [&](auto a, auto b) {
    return marks[a].y0 != marks[b].y0 ? marks[a].y0 < marks[b].y0 : marks[a].x0 < marks[b].x0;
  });
  // heights stays sorted, so its middle element is the upper median without a sort per mark.
  struct L {
    std::vector<std::uint32_t> heights;
    std::int64_t top, bottom;
    MarkLine members;
  };
  std::vector<L> lines;
  for (auto i : idx) {
    const std::int64_t t = marks[i].y0, b = marks[i].y1, h = b - t;
    int best = -1;
    std::int64_t best_o = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      std::int64_t med = lines[l].heights[lines[l].heights.size() / 2];
      if (med == 0) med = 1;
      // Marks of very different size do not share a line. With a median of 30, heights 3 to 300
      // may join; 2 and 301 may not.
      if (h > 10 * med || med > 10 * std::max<std::int64_t>(h, 1)) continue;
      const std::int64_t o = std::min(lines[l].bottom, b) - std::max(lines[l].top, t);
      // The shared rows must reach half of the shorter extent, rounded up: a mark 7 high needs 4
      // rows in a taller line. On equal overlap the line opened first wins, as the test is strict.
      const std::int64_t half = (std::min(lines[l].bottom - lines[l].top, h) + 1) / 2;
      if (o >= 1 && o >= half && (best < 0 || o > best_o)) best = int(l), best_o = o;
    }
    if (best < 0) {
      lines.push_back({{std::uint32_t(h)}, t, b, {i}});
      continue;
    }
    L& line = lines[std::size_t(best)];
    line.top = std::min(line.top, t), line.bottom = std::max(line.bottom, b);
    line.heights.insert(std::lower_bound(line.heights.begin(), line.heights.end(), std::uint32_t(h)), std::uint32_t(h));
    line.members.push_back(i);
  }
  // Ranks a line by the median of top plus bottom, twice the centre, so no halving is needed and
  // one tall or stray member hardly moves the line.
  auto key = [&](const L& l) {
    std::vector<std::uint32_t> c;
    for (auto i : l.members) c.push_back(marks[i].y0 + marks[i].y1);
    return upper_median(c);
  };
  std::stable_sort(lines.begin(), lines.end(), [&](const L& a, const L& b) { return key(a) < key(b); });
  std::vector<MarkLine> out;
  for (L& l : lines) {
    std::stable_sort(l.members.begin(), l.members.end(), [&](auto a, auto b) { return marks[a].x0 < marks[b].x0; });
    out.push_back(l.members);
  }
  return out;
}

// Appends its lines to out in reading order, parts from top to bottom or left to right. The depth
// limit bounds the recursion; at 65 the set goes to by_overlap uncut.
inline void group(const std::vector<InkMark>& marks, const std::vector<std::uint32_t>& idx, std::vector<MarkLine>& out,
                  int depth) {
  auto block = [&] {
    for (auto& l : by_overlap(marks, idx)) out.push_back(l);
  };
  if (idx.size() < 2 || depth >= 65) return block();
  std::vector<std::uint32_t> hs;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows, cols;
  for (auto i : idx) {
    hs.push_back(marks[i].y1 - marks[i].y0);
    rows.push_back({marks[i].y0, marks[i].y1});
    cols.push_back({marks[i].x0, marks[i].x1});
  }
  // The height half of the box area lies in marks no taller than.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> weighted;
  std::uint64_t total = 0;
  for (auto i : idx) {
    const std::uint64_t a = std::uint64_t(marks[i].x1 - marks[i].x0) * (marks[i].y1 - marks[i].y0);
    weighted.push_back({marks[i].y1 - marks[i].y0, a});
    total += a;
  }
  std::sort(weighted.begin(), weighted.end());
  // Weighting by box area keeps many specks from setting the scale. Nine 20 by 30 letters (5400)
  // and thirty 2 by 2 specks (120) have a plain median height of 2, yet half the area is passed
  // only at height 30. If all boxes have no area, the plain median stands.
  std::uint64_t m = upper_median(hs), below = 0;
  if (total > 0)
    for (auto [h, a] : weighted)
      if (2 * (below += a) > total) {
        m = h;
        break;
      }
  if (m == 0) m = 1;
  auto rg = interval_gaps(rows);
  auto cg = interval_gaps(cols);
  // A column gutter must be at least two and a half letter heights wide, 75 for m = 30; narrower
  // gaps count as word spaces or lost letters.
  std::erase_if(cg, [&](auto g) { return 2 * std::uint64_t(g.second) < 5 * m; });
  std::uint32_t R = 0, C = 0;
  for (auto g : rg) R = std::max(R, g.second);
  for (auto g : cg) C = std::max(C, g.second);
  bool vertical;
  // Columns win only when their widest gap beats the widest row gap; a tie cuts into rows.
  if (!cg.empty() && C > R) vertical = true;
  else if (!rg.empty()) vertical = false;
  else return block();
  const auto& cuts = vertical ? cg : rg;
  std::vector<std::vector<std::uint32_t>> parts(cuts.size() + 1);
  for (auto i : idx) {
    const std::uint32_t k = vertical ? marks[i].x0 : marks[i].y0;
    std::size_t n = 0;
    // Counting the cuts at or before the mark's leading edge gives its part number, whatever order
    // the cuts come in.
    for (auto g : cuts) n += g.first <= k;
    parts[n].push_back(i);
  }
  for (auto& p : parts)
    if (!p.empty()) group(marks, p, out, depth + 1);
}

inline std::vector<MarkLine> lines(const std::vector<InkMark>& marks) {
  std::vector<MarkLine> out;
  if (marks.empty()) return out;
  std::vector<std::uint32_t> all(marks.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  group(marks, all, out, 0);
  return out;
}

// Overlapping ink is counted once, since the area is taken from the united mask. The result keeps
// a's line, so both marks should come from the same line.
inline InkMark merge(const InkMark& a, const InkMark& b) {
  InkMark m;
  m.x0 = std::min(a.x0, b.x0), m.y0 = std::min(a.y0, b.y0), m.x1 = std::max(a.x1, b.x1), m.y1 = std::max(a.y1, b.y1);
  m.line = a.line;
  m.mask.assign(std::size_t(m.width()) * m.height(), 0);
  for (const InkMark* s : {&a, &b})
    for (std::uint32_t y = 0; y < s->height(); ++y)
      for (std::uint32_t x = 0; x < s->width(); ++x)
        if (s->mask[y * s->width() + x]) m.mask[(y + s->y0 - m.y0) * m.width() + x + s->x0 - m.x0] = 1;
  m.area = std::uint32_t(std::count(m.mask.begin(), m.mask.end(), 1));
  return m;
}

// Reorders marks, so indices taken before the call no longer fit. The numbers are written before
// the sort for the same reason.
inline void assign(std::vector<InkMark>& marks) {
  auto ls = lines(marks);
  for (std::size_t l = 0; l < ls.size(); ++l)
    for (auto i : ls[l]) marks[i].line = std::uint32_t(l);
  std::stable_sort(marks.begin(), marks.end(),
                   [](const InkMark& a, const InkMark& b) { return a.line != b.line ? a.line < b.line : a.x0 < b.x0; });
}

inline std::vector<InkMark> segment(const GreyScan& s, std::uint8_t threshold) {
  const std::int64_t W = s.width, H = s.height;
  // A pixel equal to the threshold is ink on a dark-ink scan and background on a light-ink one.
  auto ink = [&](std::int64_t i) { return s.light_ink ? s.pixels[i] > threshold : s.pixels[i] <= threshold; };
  std::vector<std::uint32_t> label(s.pixels.size(), 0);
  std::vector<Piece> comps;
  for (std::int64_t start = 0; start < W * H; ++start) {
    if (label[start] || !ink(start)) continue;
    label[start] = std::uint32_t(comps.size() + 1);
    Piece c{start % W, start / W, start % W + 1, start / W + 1, {}};
    std::vector<std::int64_t> q = {start};
    for (std::size_t head = 0; head < q.size(); ++head) {
      const std::int64_t x = q[head] % W, y = q[head] / W;
      c.pixels.push_back({std::uint32_t(x), std::uint32_t(y)});
      c.x0 = std::min(c.x0, x), c.y0 = std::min(c.y0, y), c.x1 = std::max(c.x1, x + 1), c.y1 = std::max(c.y1, y + 1);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const std::int64_t nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
          if (label[ny * W + nx] || !ink(ny * W + nx)) continue;
          // Labelled when queued, not when visited, so a pixel enters one piece once. That lets
          // the mark's area later be a plain pixel count.
          label[ny * W + nx] = label[start];
          q.push_back(ny * W + nx);
        }
    }
    comps.push_back(std::move(c));
  }
  if (comps.empty()) return {};
  std::vector<std::uint32_t> hs;
  for (auto& c : comps) hs.push_back(std::uint32_t(c.h()));
  const std::int64_t m = std::max<std::int64_t>(upper_median(hs), 1);
  // Both sides must be under an eighth of the median height: at 40, a 4 by 4 piece goes, while a
  // long thin dash stays.
  std::erase_if(comps, [&](const Piece& c) { return c.h() * 8 < m && c.w() * 8 < m; });
  // Largest box first, because a piece can only hang on one already kept.
  std::stable_sort(comps.begin(), comps.end(), [](const Piece& a, const Piece& b) { return a.w() * a.h() > b.w() * b.h(); });
  // kept holds the grown unions that become marks. It runs parallel to bodies and joined_parts,
  // which must gain an entry together with it.
  std::vector<Piece> kept;
  // Per kept piece: its own box and pixels, and the pieces joined to it.
  std::vector<Piece> bodies;
  std::vector<std::vector<Piece>> joined_parts;
  for (Piece& c : comps) {
    const std::int64_t h = c.h(), w = c.w();
    const double centre = (double(c.x0) + double(c.x1)) / 2;
    int best = -1;
    std::int64_t best_gap = 0;
    double best_d = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const Piece& b = bodies[k];
      const std::int64_t sh = b.h(), sw = b.w();
      bool any = false;
      std::int64_t gap = 0;
      // The body and each joined part are measured apart; the union box would count the blank
      // between a stem and its dot as ink.
      std::vector<const Piece*> parts = {&b};
      for (const Piece& j : joined_parts[k]) parts.push_back(&j);
      for (const Piece* s2 : parts) {
        const std::int64_t overlap = std::min(c.x1, s2->x1) - std::max(c.x0, s2->x0);
        const std::int64_t g = c.y0 >= s2->y1 ? c.y0 - s2->y1 : s2->y0 >= c.y1 ? s2->y0 - c.y1 : 0;
        // For a body 60 high, an accent is 9 to 29 high, no wider than the body, with 70 % of its
        // width over the part.
        bool accent = 100 * h < 50 * sh && 100 * h >= 15 * sh && w <= sw && 10 * overlap >= 7 * w;
        if (!accent && s2 == &b && 100 * h < 50 * sh && 100 * h >= 15 * sh && w <= sw) {
          // Over the ink of b's facing rows, widened by the gap.
          const std::int64_t e = std::max<std::int64_t>(sh / 8, 1);
          const bool above = c.y0 + c.y1 < b.y0 + b.y1;
          const std::int64_t r0 = above ? b.y0 : b.y1 - e, r1 = above ? b.y0 + e : b.y1;
          const std::int64_t apart = above ? b.y0 - c.y1 : c.y0 - b.y1;
          std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
          for (auto [x, y] : b.pixels)
            if (std::int64_t(y) >= r0 && std::int64_t(y) < r1) lo = std::min(lo, std::int64_t(x)), hi = std::max(hi, std::int64_t(x) + 1);
          // Lets a slanted stem claim its dot. Ink at columns 6 to 16 with a gap of 4 reaches 2 to
          // 20, so a dot at 13 to 18 is covered whole, though the box covers just 3 of its 5
          // columns.
          if (lo <= hi && apart >= 0) accent = 10 * (std::min(c.x1, hi + apart) - std::max(c.x0, lo - apart)) >= 7 * w;
        }
        accent = accent && 10 * (std::min(c.y1, s2->y1) - std::max(c.y0, s2->y0)) < 3 * h;
        bool cand;
        if (100 * h < 55 * m)
          cand = 10 * overlap >= 3 * w && (100 * g <= 35 * m || (accent && 100 * g <= 80 * h && 100 * g <= 35 * sh));
        else
          cand = accent && 100 * g <= 80 * h && 100 * g <= 35 * sh;
        // A small piece within the part's rows is ranked by its gap to the
        // part's nearest ink.
        std::int64_t ranked = g;
        if (cand && 100 * h < 55 * m && g == 0) {
          // One more than the largest gap a candidate may have, so a piece with no ink in reach
          // ranks behind all real gaps. For m = 40 and h = 10, gaps end at 14 and reach is 15.
          const std::int64_t reach = std::max(35 * m, 80 * h) / 100 + 1;
          ranked = reach + 1;
          for (auto [x, y] : s2->pixels) {
            const std::int64_t px = x, py = y;
            const std::int64_t down = py < c.y0 ? c.y0 - 1 - py : py >= c.y1 ? py - c.y1 : 0;
            if (down < reach) ranked = std::min(ranked, std::max<std::int64_t>({px - c.x1, c.x0 - px - 1, down, 0}));
          }
        }
        if (cand && (!any || ranked < gap)) any = true, gap = ranked;
      }
      if (!any) continue;
      // The distance from c's centre to b's own ink on its rows facing c.
      const std::int64_t e = std::max<std::int64_t>(b.h() / 8, 1);
      const bool above = c.y0 + c.y1 < b.y0 + b.y1;
      const std::int64_t r0 = above ? b.y0 : b.y1 - e, r1 = above ? b.y0 + e : b.y1;
      double lo = 1e18, hi = -1e18;
      for (auto [x, y] : b.pixels)
        if (std::int64_t(y) >= r0 && std::int64_t(y) < r1) lo = std::min(lo, double(x)), hi = std::max(hi, double(x) + 1);
      const double d = lo > hi ? 1e300 : centre < lo ? lo - centre : centre > hi ? centre - hi : 0.0;
      // The smallest gap wins, then the nearest facing ink; a full tie stays with the earlier,
      // larger piece.
      if (best < 0 || gap < best_gap || (gap == best_gap && d < best_d)) best = int(k), best_gap = gap, best_d = d;
    }
    if (best < 0) {
      bodies.push_back(c);
      joined_parts.emplace_back();
      kept.push_back(std::move(c));
      continue;
    }
    // Only kept grows. bodies stays as it was, so joined pieces never change the size limits for
    // later ones.
    joined_parts[std::size_t(best)].push_back({c.x0, c.y0, c.x1, c.y1, c.pixels});
    Piece& s2 = kept[std::size_t(best)];
    s2.x0 = std::min(s2.x0, c.x0), s2.y0 = std::min(s2.y0, c.y0), s2.x1 = std::max(s2.x1, c.x1), s2.y1 = std::max(s2.y1, c.y1);
    s2.pixels.insert(s2.pixels.end(), c.pixels.begin(), c.pixels.end());
  }
  std::vector<InkMark> marks;
  for (const Piece& c : kept) {
    InkMark mk;
    mk.x0 = std::uint32_t(c.x0), mk.y0 = std::uint32_t(c.y0), mk.x1 = std::uint32_t(c.x1), mk.y1 = std::uint32_t(c.y1);
    mk.mask.assign(std::size_t(mk.width()) * mk.height(), 0);
    for (auto [x, y] : c.pixels) mk.mask[(y - mk.y0) * mk.width() + x - mk.x0] = 1;
    mk.area = std::uint32_t(c.pixels.size());
    marks.push_back(std::move(mk));
  }
  assign(marks);
  std::vector<InkMark> joined;
  for (std::size_t start = 0; start < marks.size();) {
    std::size_t end = start;
    while (end < marks.size() && marks[end].line == marks[start].line) ++end;
    std::vector<InkMark> line(marks.begin() + std::ptrdiff_t(start), marks.begin() + std::ptrdiff_t(end));
    start = end;
    std::vector<std::uint32_t> lh;
    for (auto& k : line) lh.push_back(k.height());
    std::sort(lh.begin(), lh.end());
    // The height nine tenths up the sorted list, so a few oversized marks do not set the scale: of
    // 11 marks, the second tallest.
    const double Hh = std::max<std::uint32_t>(lh[9 * (lh.size() - 1) / 10], 1);
    const double small = 0.6 * Hh, fit = 0.75 * Hh, tiny = 0.3 * Hh;
    auto uh = [](const InkMark& a, const InkMark& b) { return double(std::max(a.y1, b.y1) - std::min(a.y0, b.y0)); };
    auto uw = [](const InkMark& a, const InkMark& b) { return double(std::max(a.x1, b.x1) - std::min(a.x0, b.x0)); };
    for (bool again = true; again;) {
      again = false;
      for (std::size_t i = 0; i < line.size() && !again; ++i)
        for (std::size_t j = i + 1; j < line.size() && !again; ++j) {
          const InkMark &a = line[i], &b = line[j];
          if (!(a.height() < small && b.height() < small && uh(a, b) < fit && uw(a, b) < fit)) continue;
          const std::int64_t v = std::int64_t(std::max(a.y0, b.y0)) - std::min(a.y1, b.y1);
          const std::int64_t hz = std::int64_t(std::max(a.x0, b.x0)) - std::min(a.x1, b.x1);
          // Negative values mean overlap, positive ones blank pixels. Two tiny marks may lie up to
          // 2 apart each way; larger ones need boxes that overlap both ways.
          const bool q = a.height() < tiny && b.height() < tiny ? v <= 2 && hz < 3 : v < 0 && hz < 0;
          if (!q) continue;
          line[i] = merge(a, b);
          line.erase(line.begin() + std::ptrdiff_t(j));
          // A grown box may now reach a pair already refused, so the scan restarts. Each join
          // removes a mark, which ends the loop.
          again = true;
        }
    }
    // A merge can move a left edge, and the next pass pairs only neighbours.
    std::stable_sort(line.begin(), line.end(), [](const InkMark& a, const InkMark& b) { return a.x0 < b.x0; });
    std::size_t k = 0;
    for (; k + 1 < line.size(); ++k) {
      const InkMark &a = line[k], &b = line[k + 1];
      const double ha = a.height(), hb = b.height(), wa = a.width(), wb = b.width();
      const double mh = std::min(ha, hb), mw = std::min(wa, wb);
      const InkMark& top = b.y0 < a.y0 ? b : a;
      const double g = double(std::max(a.y0, b.y0)) - double(std::min(a.y1, b.y1));
      // A takes two small marks stacked with a gap, the upper one roughly square; B and C together
      // take two upright marks of like size side by side.
      const bool A = ha < small && hb < small && uh(a, b) < fit && uw(a, b) < fit && top.height() <= 1.5 * top.width() &&
                     top.width() <= 1.5 * top.height() && g >= 0 && g <= 1.2 * mh &&
                     double(std::min(a.x1, b.x1)) - double(std::max(a.x0, b.x0)) >= 0.7 * mw;
      const bool B = std::max(ha, hb) / mh <= 1.35 && ha < small && hb < small && std::max(wa, wb) / mw <= 1.6 &&
                     uh(a, b) < fit && uw(a, b) < fit;
      const double gap = double(b.x0) - double(a.x1);
      const bool C = double(std::min(a.y1, b.y1)) - double(std::max(a.y0, b.y0)) >= 0.7 * mh && gap >= 0 &&
                     gap <= 0.6 * mw && ha >= 1.25 * wa && hb >= 1.25 * wb;
      if (A || (B && C)) {
        joined.push_back(merge(a, b));
        ++k;
      } else {
        joined.push_back(a);
      }
    }
    // Holds only if the last mark was not used up by a pair: with three marks and the first two
    // joined, k is 2 and the third is added here.
    if (k < line.size()) joined.push_back(line[k]);
  }
  // Each joined mark stays in the line of its pieces.
  return joined;
}

}  // namespace quillora::literal
