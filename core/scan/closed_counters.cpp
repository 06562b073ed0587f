#include "core/scan/closed_counters.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/thread_pool.h"

namespace quillora {

namespace {

// One mark's box grown by a pixel on each side (clipped to the scan): per
// pixel its lightness (0 ink-black to 255 paper-white, whatever the ink's
// colour) and whether it is the mark's ink.
struct MarkWindow {
  std::int64_t x0 = 0, y0 = 0;
  std::uint32_t w = 0, h = 0;
  std::vector<std::uint8_t> light, ink;
};

MarkWindow window_of(const GreyScan& scan, const InkMark& m) {
  MarkWindow win;
  win.x0 = std::max<std::int64_t>(std::int64_t(m.x0) - 1, 0);
  win.y0 = std::max<std::int64_t>(std::int64_t(m.y0) - 1, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(m.x1) + 1, scan.width);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(m.y1) + 1, scan.height);
  if (x1 <= win.x0 || y1 <= win.y0) return win;
  win.w = std::uint32_t(x1 - win.x0), win.h = std::uint32_t(y1 - win.y0);
  win.light.resize(std::size_t(win.w) * win.h);
  win.ink.assign(win.light.size(), 0);
  const std::uint8_t* mask = m.mask.data();
  // The window's columns that lie in the mark's box.
  const std::int64_t ink_from = std::max<std::int64_t>(std::int64_t(m.x0) - win.x0, 0);
  const std::int64_t ink_to = std::min<std::int64_t>(std::int64_t(m.x0) + m.width() - win.x0, win.w);
  for (std::uint32_t y = 0; y < win.h; ++y) {
    const std::uint8_t* grey = scan.pixels.data() + std::size_t(win.y0 + y) * scan.width + std::size_t(win.x0);
    std::uint8_t* light = win.light.data() + std::size_t(y) * win.w;
    if (scan.light_ink) std::transform(grey, grey + win.w, light, [](std::uint8_t g) { return std::uint8_t(255 - g); });
    else std::copy(grey, grey + win.w, light);
    const std::int64_t my = win.y0 + y - m.y0;
    if (my < 0 || my >= std::int64_t(m.height())) continue;
    std::uint8_t* ink = win.ink.data() + std::size_t(y) * win.w;
    for (std::int64_t x = ink_from; x < ink_to; ++x) {
      const std::size_t i = std::size_t(my) * m.width() + std::size_t(win.x0 + x - m.x0);
      ink[x] = i < m.mask.size() && mask[i] ? 1 : 0;
    }
  }
  return win;
}

// The 4-neighbours of pixel p of a w × h window, called with each.
template <class F>
void each_neighbour(std::size_t p, std::uint32_t w, std::uint32_t h, F&& f) {
  const std::size_t x = p % w, y = p / w;
  if (x > 0) f(p - 1);
  if (x + 1 < w) f(p + 1);
  if (y > 0) f(p - w);
  if (y + 1 < h) f(p + w);
}

// Whether each pixel lets the light out: the paper round the mark and its
// holes of two pixels or more, which the tracer keeps as counters. A paper
// pixel alone in the ink is not: it is judged with the ink around it. A
// piece of paper is alone only where all four neighbours of its one pixel
// are ink, so each pixel is judged by its neighbours: paper on the border,
// or paper beside paper, is open.
std::vector<std::uint8_t> open_paper(const MarkWindow& win) {
  std::vector<std::uint8_t> open(win.ink.size(), 0);
  for (std::size_t p = 0; p < win.ink.size(); ++p) {
    if (win.ink[p]) continue;
    const std::size_t x = p % win.w, y = p / win.w;
    if (x == 0 || y == 0 || x + 1 == win.w || y + 1 == win.h) open[p] = 1;
    else open[p] = !win.ink[p - 1] || !win.ink[p + 1] || !win.ink[p - win.w] || !win.ink[p + win.w];
  }
  return open;
}

// For each pixel the lightest level at which light reaches it from the open
// paper: the highest, over the 4-connected paths from the open paper, of the
// darkest pixel on the path, the pixel itself included. Flooded from the
// lightest level down with one bucket per grey level; a pixel enters a
// bucket once, when it is first reached, so the buckets are lists threaded
// through one array of pixel indices.
std::vector<std::int16_t> pass_levels(const MarkWindow& win, const std::vector<std::uint8_t>& open) {
  std::vector<std::int16_t> pass(win.light.size(), -1);
  constexpr std::uint32_t kEnd = std::uint32_t(-1);
  std::array<std::uint32_t, 256> head;
  head.fill(kEnd);
  std::vector<std::uint32_t> next(win.light.size());
  auto push = [&](std::size_t p, int level) {
    next[p] = head[std::size_t(level)];
    head[std::size_t(level)] = std::uint32_t(p);
  };
  for (std::size_t p = 0; p < open.size(); ++p)
    if (open[p]) pass[p] = win.light[p], push(p, win.light[p]);
  for (int level = 255; level >= 0; --level) {
    std::uint32_t& here = head[std::size_t(level)];
    while (here != kEnd) {
      const std::size_t p = here;
      here = next[p];
      each_neighbour(p, win.w, win.h, [&](std::size_t q) {
        if (pass[q] >= 0) return;
        pass[q] = std::int16_t(std::min<int>(level, win.light[q]));
        push(q, pass[q]);
      });
    }
  }
  return pass;
}

// The grey of the mark's ink: the lightness a quarter of its pixels are at or under.
int ink_level(const MarkWindow& win) {
  std::array<std::uint64_t, 256> histogram{};
  std::uint64_t n = 0;
  for (std::size_t p = 0; p < win.ink.size(); ++p)
    if (win.ink[p]) ++histogram[win.light[p]], ++n;
  std::uint64_t seen = 0;
  for (int v = 0; v < 256; ++v)
    if ((seen += histogram[std::size_t(v)]) * 4 >= n) return v;
  return 0;
}

// The grey of the paper round the mark: the median lightness of the
// window's pixels over the threshold; white when there are none.
int paper_level(const MarkWindow& win, int threshold_light) {
  std::array<std::uint64_t, 256> histogram{};
  std::uint64_t n = 0;
  for (std::size_t p = 0; p < win.ink.size(); ++p)
    if (!win.ink[p] && win.light[p] > threshold_light) ++histogram[win.light[p]], ++n;
  std::uint64_t seen = 0;
  for (int v = 0; v < 256; ++v)
    if (n > 0 && (seen += histogram[std::size_t(v)]) * 2 >= n) return v;
  return 255;
}

// Opens the closed counters of one mark; the number of pixels turned to paper.
std::uint32_t open_mark_domes(const GreyScan& scan, int threshold_light, InkMark& mark) {
  const MarkWindow win = window_of(scan, mark);
  if (win.w < 3 || win.h < 3) return 0;
  const std::vector<std::uint8_t> open = open_paper(win);
  const std::vector<std::int16_t> pass = pass_levels(win, open);
  const int ink = ink_level(win), paper = paper_level(win, threshold_light);
  // A counter is more paper than ink: lighter than halfway from the ink's
  // grey to the paper's, as a pixel half covered by ink is. Its wall is more
  // ink than paper. And it rises over the pass by an eighth of the contrast,
  // more than the grain of a scan or a photo does.
  const int half = (ink + paper) / 2, least_rise = std::max(paper - ink, 8) / 8;
  auto rise = [&](std::size_t p) { return pass[p] < 0 ? 0 : int(win.light[p]) - pass[p]; };
  std::vector<std::uint8_t> seen(win.ink.size(), 0), taken;
  std::vector<std::size_t> stack, opened;
  std::uint32_t turned = 0;
  for (std::size_t start = 0; start < win.ink.size(); ++start) {
    if (seen[start] || open[start] || rise(start) <= 0) continue;
    // The dome: the 4-connected pixels lighter than the pass out of them.
    seen[start] = 1;
    stack.assign(1, start);
    std::size_t peak = start;
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      if (rise(p) > rise(peak)) peak = p;
      each_neighbour(p, win.w, win.h, [&](std::size_t q) {
        if (!seen[q] && !open[q] && rise(q) > 0) seen[q] = 1, stack.push_back(q);
      });
    }
    if (!(win.light[peak] > half && pass[peak] < half && rise(peak) >= least_rise)) continue;
    // The counter: the dome's pixels over the half, grown from its peak.
    if (taken.empty()) taken.assign(win.ink.size(), 0);
    opened.assign(1, peak);
    taken[peak] = 1;
    for (std::size_t k = 0; k < opened.size(); ++k)
      each_neighbour(opened[k], win.w, win.h, [&](std::size_t q) {
        if (!taken[q] && !open[q] && rise(q) > 0 && win.light[q] > half) taken[q] = 1, opened.push_back(q);
      });
    // A counter of one pixel walled in by hairlines (grey at this size: the
    // pass out of it over halfway from the ink to the half) is a loop drawn
    // smaller than the pixels; it takes the lightest ink pixel beside it
    // that touches no open paper, so that the tracer keeps it and the wall
    // round it stays whole. One pixel in solid ink (a pocket behind a speck
    // of dust, the tip of a crotch) is left as the paper shows it, a speck
    // that the tracer drops.
    const bool speck = 2 * pass[peak] <= ink + half;
    if (opened.size() == 1 && !speck) {
      std::size_t best = win.ink.size();
      each_neighbour(peak, win.w, win.h, [&](std::size_t q) {
        if (taken[q] || !win.ink[q]) return;
        bool walled = true;
        each_neighbour(q, win.w, win.h, [&](std::size_t r) { walled = walled && !open[r]; });
        if (walled && (best == win.ink.size() || win.light[q] > win.light[best])) best = q;
      });
      if (best != win.ink.size()) taken[best] = 1, opened.push_back(best);
    }
    for (std::size_t p : opened) {
      if (!win.ink[p]) continue;
      const std::int64_t mx = win.x0 + std::int64_t(p % win.w) - mark.x0;
      const std::int64_t my = win.y0 + std::int64_t(p / win.w) - mark.y0;
      mark.mask[std::size_t(my) * mark.width() + std::size_t(mx)] = 0;
      ++turned;
    }
  }
  return turned;
}

}  // namespace

void open_closed_counters(const GreyScan& scan, std::uint8_t threshold, std::vector<InkMark>& marks) {
  if (scan.pixels.size() < std::size_t(scan.width) * scan.height) return;
  // The threshold as a lightness: ink at or under it.
  const int threshold_light = scan.light_ink ? 254 - threshold : threshold;
  // Each mark is opened on its own: the marks are shared out among the
  // helper threads.
  for_each_index(marks.size(), 8, [&](std::size_t i) {
    InkMark& mark = marks[i];
    const std::uint32_t turned = open_mark_domes(scan, threshold_light, mark);
    mark.area = mark.area > turned ? mark.area - turned : 0;
  });
}

void join_pinched_corners(const GreyScan& scan, std::uint8_t threshold, std::vector<InkMark>& marks) {
  if (scan.pixels.size() < std::size_t(scan.width) * scan.height) return;
  const int threshold_light = scan.light_ink ? 254 - threshold : threshold;
  // Each mark is joined on its own, on the helper threads.
  for_each_index(marks.size(), 8, [&](std::size_t i) {
    InkMark& mark = marks[i];
    const std::uint32_t w = mark.width(), h = mark.height();
    if (w < 2 || h < 2 || mark.mask.size() < std::size_t(w) * h || mark.x1 > scan.width || mark.y1 > scan.height) return;
    auto light = [&](std::uint32_t x, std::uint32_t y) {
      const std::uint8_t v = scan.pixels[std::size_t(mark.y0 + y) * scan.width + mark.x0 + x];
      return scan.light_ink ? 255 - int(v) : int(v);
    };
    // The paper's lightness in the mark's box, and the level under which a
    // pixel outside the ink is grey enough to carry a hairline.
    // The mask is read through its shared bytes and only made the mark's
    // own once a pixel is filled.
    const std::uint8_t* bits = std::as_const(mark.mask).data();
    std::vector<int> paper;
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        if (bits[std::size_t(y) * w + x] != 1) paper.push_back(light(x, y));
    if (paper.empty()) return;
    std::nth_element(paper.begin(), paper.begin() + std::ptrdiff_t(paper.size() * 9 / 10), paper.end());
    const int paper_light = paper[paper.size() * 9 / 10];
    if (paper_light <= threshold_light) return;
    const int level = threshold_light + (paper_light - threshold_light) * 7 / 8;
    auto at = [&](std::uint32_t x, std::uint32_t y) { return bits[std::size_t(y) * w + x]; };
    // A filled pixel may leave a corner of its own with the pixels before
    // it: the passes go on while they fill any.
    for (int pass = 0; pass < 4; ++pass) {
      bool filled = false;
      for (std::uint32_t y = 0; y + 1 < h; ++y)
        for (std::uint32_t x = 0; x + 1 < w; ++x) {
          const bool a = at(x, y) == 1, b = at(x + 1, y) == 1, c = at(x, y + 1) == 1, d = at(x + 1, y + 1) == 1;
          std::pair<std::uint32_t, std::uint32_t> p, q, u, v;
          if (a && d && !b && !c) p = {x + 1, y}, q = {x, y + 1}, u = {x, y}, v = {x + 1, y + 1};
          else if (b && c && !a && !d) p = {x, y}, q = {x + 1, y + 1}, u = {x + 1, y}, v = {x, y + 1};
          else continue;
          // Only where a hairline runs through the corner: both of its ink
          // pixels thin, with two ink neighbours at most. The notches of a
          // thick stroke's ragged edge are left as they are.
          auto neighbours = [&](std::pair<std::uint32_t, std::uint32_t> o) {
            int n = 0;
            if (o.first > 0) n += at(o.first - 1, o.second) == 1;
            if (o.first + 1 < w) n += at(o.first + 1, o.second) == 1;
            if (o.second > 0) n += at(o.first, o.second - 1) == 1;
            if (o.second + 1 < h) n += at(o.first, o.second + 1) == 1;
            return n;
          };
          if (neighbours(u) > 2 || neighbours(v) > 2) continue;
          const auto [fx, fy] = light(p.first, p.second) <= light(q.first, q.second) ? p : q;
          // A pixel as dark as the ink is paper on purpose (a counter
          // opened from the grey) and stays so.
          const int l = light(fx, fy);
          if (l > threshold_light && l < level) {
            std::uint8_t* own = mark.mask.data();
            own[std::size_t(fy) * w + fx] = 1;
            bits = own;
            ++mark.area, filled = true;
          }
        }
      if (!filled) break;
    }
  });
}

}  // namespace quillora
