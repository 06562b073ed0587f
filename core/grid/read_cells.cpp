#include "core/grid/read_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/model/outline.h"
#include "core/outline/overlap.h"
#include "core/scan/ink_segment.h"
#include "core/scan/vectorise.h"
#include "core/stroke/fit_stroke.h"
#include "core/stroke/path_mask.h"
#include "core/stroke/skeleton_graph.h"
#include "core/stroke/skeletonize.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// One written cell between the two passes.
struct WrittenCell {
  ReadCell cell;
  InkMark ink;  // the union of the kept marks
  std::vector<Point> mark_cores;  // the deepest ink pixel of each kept mark, in the box
  double baseline = 0;
  std::vector<PixelLine> strokes;
};

std::string one_decimal(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// The stroke width of the marks in pixels: twice their area over their
// outline (the ink pixels with a blank side), as a stroke of width w and
// length L has area wL and about 2L outline pixels.
double marks_stroke_width(const std::vector<InkMark>& marks) {
  std::uint64_t area = 0, outline = 0;
  for (const InkMark& m : marks) {
    const std::uint32_t w = m.width(), h = m.height();
    auto ink = [&](std::int64_t x, std::int64_t y) {
      return x >= 0 && y >= 0 && x < std::int64_t(w) && y < std::int64_t(h) && m.mask[size_t(y) * w + size_t(x)] != 0;
    };
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        if (!ink(x, y)) continue;
        ++area;
        outline += !ink(x - 1, y) || !ink(x + 1, y) || !ink(x, y - 1) || !ink(x, y + 1);
      }
  }
  return outline ? 2.0 * double(area) / double(outline) : 0.0;
}

// The least ink (pixels) of a written cell: the set least, or less for a
// sheet whose pen is thin: a period, a quote or a hyphen holds little ink, so
// a cell counts as written from half the square of the median stroke width
// of the cells that hold the set least (three at least; a round dot as wide
// as the pen holds π/4 of the square), never under a speck's size.
double least_written_ink(const std::vector<std::vector<InkMark>>& cell_marks, const std::vector<std::uint64_t>& totals,
                         double min_cell, double min_mark) {
  std::vector<double> widths;
  for (size_t i = 0; i < cell_marks.size(); ++i)
    if (!cell_marks[i].empty() && double(totals[i]) >= min_cell) widths.push_back(marks_stroke_width(cell_marks[i]));
  if (widths.size() < 3) return min_cell;
  std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
  const double w = widths[widths.size() / 2];
  return std::min(min_cell, std::max(min_mark, 0.5 * w * w));
}


// The ink pieces of a writing box: 8-connected pixels at or below the
// threshold, each with its own mask, in the order of their first pixel.
// Nothing is dropped here: what is a speck is judged against the cell's pen.
std::vector<InkMark> box_marks(const GreyScan& box, std::uint8_t t) {
  const std::uint32_t w = box.width, h = box.height;
  std::vector<std::uint32_t> label(size_t(w) * h, UINT32_MAX);
  std::vector<InkMark> marks;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack, piece;
  for (std::uint32_t y0 = 0; y0 < h; ++y0)
    for (std::uint32_t x0 = 0; x0 < w; ++x0) {
      if (box.pixels[size_t(y0) * w + x0] > t || label[size_t(y0) * w + x0] != UINT32_MAX) continue;
      const auto id = std::uint32_t(marks.size());
      InkMark m;
      m.x0 = m.x1 = x0;
      m.y0 = m.y1 = y0;
      piece.clear();
      stack.assign(1, {x0, y0});
      label[size_t(y0) * w + x0] = id;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        piece.push_back({x, y});
        m.x0 = std::min(m.x0, x), m.x1 = std::max(m.x1, x), m.y0 = std::min(m.y0, y), m.y1 = std::max(m.y1, y);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const std::int64_t u = std::int64_t(x) + dx, v = std::int64_t(y) + dy;
            if (u < 0 || v < 0 || u >= std::int64_t(w) || v >= std::int64_t(h)) continue;
            const size_t at = size_t(v) * w + size_t(u);
            if (box.pixels[at] > t || label[at] != UINT32_MAX) continue;
            label[at] = id;
            stack.push_back({std::uint32_t(u), std::uint32_t(v)});
          }
      }
      ++m.x1, ++m.y1;
      std::vector<std::uint8_t> mask(size_t(m.width()) * m.height(), 0);
      for (const auto& [x, y] : piece) mask[size_t(y - m.y0) * m.width() + (x - m.x0)] = 1;
      m.mask = MaskBytes(std::move(mask));
      m.area = std::uint32_t(piece.size());
      marks.push_back(std::move(m));
    }
  return marks;
}

// How far from p, along the unit direction d, the grey of the box first
// rises above the threshold: walked by quarter pixels and interpolated
// between the last two samples; `limit` when the ink reaches that far.
double ink_reach(const GreyScan& box, Point p, Point d, double t, double limit) {
  double before = sample_grey_centred(box, p.x, p.y);
  for (double s = 0.25; s <= limit; s += 0.25) {
    const double g = sample_grey_centred(box, p.x + d.x * s, p.y + d.y * s);
    if (g > t) return s - 0.25 + 0.25 * std::clamp((t - before) / std::max(g - before, 1e-9), 0.0, 1.0);
    before = g;
  }
  return limit;
}

// A traced line moved from the pixels of its ink window into the plane of
// the box's grey picture (pixel centres at half units), and measured there
// to a fraction of a pixel: the width across the line at every point, the
// point moved to the middle of that width, and each free end moved to where
// the ink ends less its radius. The thinned mask alone measures the distance
// from a centre pixel to the nearest blank one, which holds half a pixel
// short on a stroke an even number of pixels wide and rounds every edge to a
// pixel; the grey, resampled from the scan, holds the edges between pixels.
// A width across the line that runs far past the mask's (along a stroke that
// crosses at a junction) keeps the mask's, unless `recentre` asks for the
// middle of the ink across a line that was not drawn down the middle.
void measure_on_grey(PixelLine& line, const GreyScan& box, double t, bool recentre = false) {
  auto& pts = line.points;
  auto& radii = line.radii;
  const size_t n = pts.size();
  if (radii.size() != n || n == 0) return;
  auto inside = [&](Point p) { return sample_grey_centred(box, p.x, p.y) <= t; };
  if (line.blob) {
    Point c{0, 0};
    for (const Point& p : pts) c = {c.x + p.x / double(n), c.y + p.y / double(n)};
    if (!inside(c)) return;
    const double limit = 4 * radii[0] + 4;
    const double l = ink_reach(box, c, {-1, 0}, t, limit), r = ink_reach(box, c, {1, 0}, t, limit);
    const double u = ink_reach(box, c, {0, -1}, t, limit), d = ink_reach(box, c, {0, 1}, t, limit);
    const Point m{c.x + (r - l) / 2, c.y + (d - u) / 2};
    const double radius = std::max((l + r + u + d) / 4, 0.5);
    for (size_t k = 0; k < n; ++k) {
      pts[k] = {m.x + (k ? 0.5 : 0.0), m.y};
      radii[k] = radius;
    }
    return;
  }
  if (n < 3) return;
  auto at = [&](long k) { return point_at_index(pts, k, line.closed); };
  std::vector<Point> moved = pts;
  for (size_t k = 0; k < n; ++k) {
    const Point a = at(long(k) - 2), b = at(long(k) + 2);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len < 1e-9 || !inside(pts[k])) continue;
    const Point normal{-(b.y - a.y) / len, (b.x - a.x) / len};
    const double limit = recentre ? 4 * radii[k] + 8 : 2 * radii[k] + 4;
    const double left = ink_reach(box, pts[k], normal, t, limit);
    const double right = ink_reach(box, pts[k], {-normal.x, -normal.y}, t, limit);
    const double across = left + right;
    if (recentre ? std::max(left, right) >= limit : across > 2 * radii[k] + 2.5 || std::abs(left - right) > 2) continue;
    radii[k] = std::max(across / 2, 0.5);
    moved[k] = {pts[k].x + normal.x * (left - right) / 2, pts[k].y + normal.y * (left - right) / 2};
  }
  pts = std::move(moved);
  if (line.closed) {
    pts.back() = pts.front();
    return;
  }
  for (int end = 0; end < 2; ++end) {
    const size_t e = end ? n - 1 : 0, f = end ? n - 1 - std::min<size_t>(3, n - 1) : std::min<size_t>(3, n - 1);
    const double dx = pts[e].x - pts[f].x, dy = pts[e].y - pts[f].y, len = std::hypot(dx, dy);
    if (len < 1e-9 || !inside(pts[e])) continue;
    const Point out{dx / len, dy / len};
    const double shift = ink_reach(box, pts[e], out, t, radii[e] + 4) - radii[e];
    if (std::abs(shift) <= 1.5) pts[e] = {pts[e].x + out.x * shift, pts[e].y + out.y * shift};
  }
}

// How far the ink lies outside the drawn strokes: per ink pixel of the
// mark's window, the least distance from its centre to a stroke's centre
// line less the stroke's radius there, measured out to 3 pixels and 0.6
// radii past a stroke (1e9 farther out, and on blank pixels).
std::vector<double> stroke_clearance(const std::vector<PixelLine>& lines, const InkMark& ink) {
  const std::uint32_t w = ink.width(), h = ink.height();
  std::vector<double> clear(size_t(w) * h, 1e9);
  auto stamp = [&](Point a, Point b, double ra, double rb) {
    const double reach = 1.6 * std::max(ra, rb) + 3;
    const auto lo_x = std::int64_t(std::floor(std::min(a.x, b.x) - reach)) - std::int64_t(ink.x0);
    const auto hi_x = std::int64_t(std::ceil(std::max(a.x, b.x) + reach)) - std::int64_t(ink.x0);
    const auto lo_y = std::int64_t(std::floor(std::min(a.y, b.y) - reach)) - std::int64_t(ink.y0);
    const auto hi_y = std::int64_t(std::ceil(std::max(a.y, b.y) + reach)) - std::int64_t(ink.y0);
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    for (std::int64_t y = std::max<std::int64_t>(0, lo_y); y < std::min<std::int64_t>(h, hi_y); ++y)
      for (std::int64_t x = std::max<std::int64_t>(0, lo_x); x < std::min<std::int64_t>(w, hi_x); ++x) {
        if (!ink.mask[size_t(y) * w + size_t(x)]) continue;
        const double px = double(x + ink.x0) + 0.5, py = double(y + ink.y0) + 0.5;
        const double f = len2 > 1e-12 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(px - a.x - f * dx, py - a.y - f * dy) - (ra + f * (rb - ra));
        double& c = clear[size_t(y) * w + size_t(x)];
        c = std::min(c, d);
      }
  };
  for (const PixelLine& line : lines)
    for (size_t k = 0; k < line.points.size(); ++k) {
      const size_t j = k + 1 < line.points.size() ? k + 1 : k;
      stamp(line.points[k], line.points[j], line.radii[k], line.radii[j]);
    }
  return clear;
}

// The distance from p to the nearest blank of the box, looked for in eight
// directions, to a fraction of a pixel.
double ink_depth(const GreyScan& box, Point p, double t, double limit) {
  double depth = limit;
  for (int k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4;
    depth = std::min(depth, ink_reach(box, p, {std::cos(a), std::sin(a)}, t, limit));
  }
  return depth;
}

// Ink the traced strokes leave out, drawn as strokes of their own. The
// thinning loses parts of a glyph: a short spur is pruned as noise where it
// leaves a junction, so the point of a brace, the foot of a stem past a
// bowl or the end of a hook that ends in a fork are cut back to the stroke
// they leave. A piece of ink that sticks out of the drawn strokes by more
// than a pixel and a half and more than half the radius of the stroke it
// leaves (the corners of square ends a round brush does not fill stick out
// less) gets a stroke from the nearest centre line through its ink to its
// farthest pixel.
void restore_uncovered_ink(std::vector<PixelLine>& lines, const InkMark& ink, const GreyScan& box, double t) {
  if (lines.empty()) return;
  const std::uint32_t w = ink.width(), h = ink.height();
  const std::vector<double> clear = stroke_clearance(lines, ink);
  std::vector<std::uint8_t> seen(clear.size(), 0);
  std::vector<std::uint32_t> piece, stack;
  std::vector<std::uint32_t> from(clear.size(), UINT32_MAX);
  std::vector<PixelLine> added;
  for (std::uint32_t start = 0; start < clear.size() && added.size() < 8; ++start) {
    if (seen[start] || !ink.mask[start] || clear[start] <= 0.75) continue;
    // The piece of uncovered ink, walked from its first pixel.
    piece.clear();
    stack.assign(1, start);
    seen[start] = 1;
    while (!stack.empty()) {
      const std::uint32_t i = stack.back();
      stack.pop_back();
      piece.push_back(i);
      const std::int64_t x = i % w, y = i / w;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const std::int64_t u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= std::int64_t(w) || v >= std::int64_t(h)) continue;
          const auto j = std::uint32_t(v * w + u);
          if (seen[j] || !ink.mask[j] || clear[j] <= 0.75) continue;
          seen[j] = 1;
          stack.push_back(j);
        }
    }
    auto centre = [&](std::uint32_t i) { return Point{double(i % w + ink.x0) + 0.5, double(i / w + ink.y0) + 0.5}; };
    const std::uint32_t root = *std::min_element(piece.begin(), piece.end(), [&](auto a, auto b) { return clear[a] < clear[b]; });
    // The stroke point nearest the root, and its radius.
    Point anchor{0, 0};
    double anchor_r = 0, best = 1e18;
    for (const PixelLine& line : lines)
      for (size_t k = 0; k < line.points.size(); ++k) {
        const double d = std::hypot(line.points[k].x - centre(root).x, line.points[k].y - centre(root).y) - line.radii[k];
        if (d < best) best = d, anchor = line.points[k], anchor_r = line.radii[k];
      }
    // The tip: the pixel of the piece that sticks out farthest, the one
    // farthest from the root along the ink among those out of every stroke's
    // reach; the new stroke follows the ink there, round a hook or a curve.
    for (std::uint32_t i : piece) from[i] = UINT32_MAX - 1;
    std::vector<std::uint32_t> queue{root};
    from[root] = root;
    for (size_t q = 0; q < queue.size(); ++q) {
      const std::int64_t x = queue[q] % w, y = queue[q] / w;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const std::int64_t u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= std::int64_t(w) || v >= std::int64_t(h)) continue;
          const auto j = std::uint32_t(v * w + u);
          if (from[j] != UINT32_MAX - 1) continue;
          from[j] = queue[q];
          queue.push_back(j);
        }
    }
    std::uint32_t tip = root;
    for (std::uint32_t i : queue)
      if (clear[i] >= std::min(clear[tip], 1e8)) tip = i;
    if (clear[tip] < std::max(1.5, 0.5 * anchor_r)) {
      for (std::uint32_t i : piece) from[i] = UINT32_MAX;
      continue;
    }
    PixelLine line;
    for (std::uint32_t i = tip;; i = from[i]) {
      line.points.push_back(centre(i));
      if (i == root) break;
    }
    line.points.push_back(anchor);
    std::reverse(line.points.begin(), line.points.end());
    for (std::uint32_t i : piece) from[i] = UINT32_MAX;
    // Smoothed like the traced lines, the anchor and the tip held.
    const std::vector<Point> raw = line.points;
    for (size_t k = 1; k + 1 < raw.size(); ++k) {
      Point sum{0, 0};
      const size_t lo = k - 1, hi = k + 1;
      for (size_t j = lo; j <= hi; ++j) sum = {sum.x + raw[j].x, sum.y + raw[j].y};
      line.points[k] = {sum.x / 3, sum.y / 3};
    }
    for (size_t k = 0; k < line.points.size(); ++k)
      line.radii.push_back(k == 0 ? anchor_r : std::max(ink_depth(box, line.points[k], t, anchor_r + 4), 0.5));
    measure_on_grey(line, box, t, true);
    measure_on_grey(line, box, t);
    line.points.front() = anchor;
    line.radii.front() = std::min(anchor_r, line.radii.size() > 1 ? std::max(line.radii[1], 0.5) : anchor_r);
    added.push_back(std::move(line));
  }
  for (PixelLine& line : added) lines.push_back(std::move(line));
}

// The ink pixel of a mark farthest from its paper (4-connected steps), in
// the plane of the box: the point a drawn glyph reaches first wherever it
// holds the mark at all.
Point deepest_ink(const InkMark& m) {
  const std::uint32_t w = m.width(), h = m.height();
  std::vector<std::uint32_t> depth(size_t(w) * h, 0);
  auto at = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
    return x < 0 || y < 0 || x >= std::int64_t(w) || y >= std::int64_t(h) ? 0 : depth[size_t(y) * w + size_t(x)];
  };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (m.mask[size_t(y) * w + x]) depth[size_t(y) * w + x] = 1 + std::min(at(x - 1, y), at(x, std::int64_t(y) - 1));
  size_t best = 0;
  for (std::uint32_t y = h; y-- > 0;)
    for (std::uint32_t x = w; x-- > 0;) {
      size_t i = size_t(y) * w + x;
      if (!m.mask[i]) continue;
      depth[i] = std::min(depth[i], 1 + std::min(at(x + 1, y), at(x, std::int64_t(y) + 1)));
      if (depth[i] > depth[best] || !m.mask[best]) best = i;
    }
  return {double(m.x0 + best % w) + 0.5, double(m.y0 + best / w) + 0.5};
}

// Whether the point (font units) lies inside the outline.
bool outline_holds(const Path& outline, Point p) {
  return rasterise_path_mask(outline, p.x - 0.5, 1.0, 1, {p.y}).front() != 0;
}

}  // namespace

double grid_read_resolution(const GridMarkers& markers) {
  const double r = markers.px_per_mm;
  return std::isfinite(r) ? std::clamp(r, 4.0, 12.0) : 4.0;
}

std::vector<ReadCell> read_grid_cells(const Font& font, std::string_view master_id, const GreyScan& image,
                                      const GridMarkers& markers, const WritingGridSheet& sheet,
                                      const GridReadSettings& settings) {
  if (sheet.cells.empty()) return {};
  const double r = grid_read_resolution(markers);
  const GridCell& first = sheet.cells[0];
  const double u = (sheet.ascender - sheet.descender) / (first.bottom - first.top) / r;
  const double sb = std::round(0.06 * sheet.upm);
  const std::uint8_t t = settings.manual_threshold ? settings.threshold : markers.threshold;
  const double min_mark = (0.3 * r) * (0.3 * r);
  const double min_cell = settings.min_ink * r * r;
  const bool trace = std::getenv("SKEL_TRACE") != nullptr;
  // The sheet already carries the master's metrics; the identifier only names the layer's master.
  static_cast<void>(master_id);

  // Every cell's writing box resampled and cut into marks, specks dropped.
  std::vector<GreyScan> boxes(sheet.cells.size());
  std::vector<std::vector<InkMark>> cell_marks(sheet.cells.size());
  std::vector<std::uint64_t> totals(sheet.cells.size(), 0);
  for (size_t index = 0; index < sheet.cells.size(); ++index) {
    const GridCell& c = sheet.cells[index];
    const auto bw = std::uint32_t(std::max(1.0, std::round((c.ix1 - c.ix0) * r)));
    const auto bh = std::uint32_t(std::max(1.0, std::round((c.iy1 - c.iy0) * r)));
    GreyScan& box = boxes[index];
    box.width = bw;
    box.height = bh;
    box.pixels.resize(size_t(bw) * bh);
    for (std::uint32_t i = 0; i < bh; ++i)
      for (std::uint32_t j = 0; j < bw; ++j) {
        const auto p = map_sheet_point(markers.h, c.ix0 + (j + 0.5) / r, c.iy0 + (i + 0.5) / r);
        box.pixels[size_t(i) * bw + j] = std::uint8_t(std::clamp(std::round(sample_grey_centred(image, p[0], p[1])), 0.0, 255.0));
      }
    // A mark under a speck's size stays when it holds about the ink of a dot
    // of the cell's own pen (the dot of a thin i, the accent of a fine pen):
    // half the square of the stroke width of the cell's largest mark.
    cell_marks[index] = box_marks(box, t);
    const auto largest = std::max_element(cell_marks[index].begin(), cell_marks[index].end(),
                                          [](const InkMark& a, const InkMark& b) { return a.area < b.area; });
    const double pen = largest == cell_marks[index].end() ? 0 : marks_stroke_width({*largest});
    const double least_mark = std::clamp(0.5 * pen * pen, 2.0, min_mark);
    std::erase_if(cell_marks[index], [&](const InkMark& m) { return double(m.area) < least_mark; });
    for (const InkMark& m : cell_marks[index]) totals[index] += m.area;
  }
  const double least_ink = least_written_ink(cell_marks, totals, min_cell, min_mark);

  std::vector<WrittenCell> written;
  for (size_t index = 0; index < sheet.cells.size(); ++index) {
    const GridCell& c = sheet.cells[index];
    const std::uint32_t bw = boxes[index].width, bh = boxes[index].height;
    const std::vector<InkMark>& marks = cell_marks[index];
    const std::uint64_t total = totals[index];
    if (marks.empty() || double(total) < least_ink) continue;

    WrittenCell w;
    InkMark& ink = w.ink;
    ink.x0 = ink.y0 = UINT32_MAX;
    for (const InkMark& m : marks) {
      ink.x0 = std::min(ink.x0, m.x0);
      ink.y0 = std::min(ink.y0, m.y0);
      ink.x1 = std::max(ink.x1, m.x1);
      ink.y1 = std::max(ink.y1, m.y1);
    }
    ink.mask.assign(size_t(ink.width()) * ink.height(), 0);
    for (const InkMark& m : marks)
      for (std::uint32_t y = 0; y < m.height(); ++y)
        for (std::uint32_t x = 0; x < m.width(); ++x)
          if (m.mask[size_t(y) * m.width() + x])
            ink.mask[size_t(y + m.y0 - ink.y0) * ink.width() + (x + m.x0 - ink.x0)] = 1;
    ink.area = std::uint32_t(total);
    for (const InkMark& m : marks) w.mark_cores.push_back(deepest_ink(m));
    w.cell.index = index;
    w.cell.ch = c.ch;
    w.cell.ink = double(total) / (double(bw) * bh);
    w.cell.name = grid_cell_glyph_name(font, c.ch);
    w.baseline = (c.base - c.iy0) * r;

    // The picture of the cell, cropped around its ink.
    const std::uint32_t margin = std::max<std::uint32_t>(3, ink.height() / 6);
    const std::uint32_t cx0 = ink.x0 > margin ? ink.x0 - margin : 0, cy0 = ink.y0 > margin ? ink.y0 - margin : 0;
    const std::uint32_t cx1 = std::min(bw, ink.x1 + margin), cy1 = std::min(bh, ink.y1 + margin);
    GreyImage crop;
    crop.width = cx1 - cx0;
    crop.height = cy1 - cy0;
    for (std::uint32_t y = cy0; y < cy1; ++y)
      crop.pixels.insert(crop.pixels.end(), boxes[index].pixels.begin() + std::ptrdiff_t(size_t(y) * bw + cx0),
                         boxes[index].pixels.begin() + std::ptrdiff_t(size_t(y) * bw + cx1));
    if (auto png = encode_grey_png(crop)) {
      ScanImage picture;
      picture.w = crop.width;
      picture.h = crop.height;
      picture.png = std::move(*png);
      picture.scale = u;
      picture.x = sb - double(ink.x0 - cx0) * u;
      picture.y = (w.baseline - double(cy0)) * u;
      w.cell.image = std::move(picture);
    }
    w.cell.layer.width = std::round(double(ink.width()) * u + 2 * sb);

    MaskWindow window;
    window.bytes = ink.mask;
    window.x1 = ink.width();
    window.y1 = ink.height();
    if (settings.skeletons) {
      w.strokes = trace_skeleton(window, settings.skel);
      for (PixelLine& line : w.strokes) {
        for (Point& p : line.points) p = {p.x + ink.x0 + 0.5, p.y + ink.y0 + 0.5};
        measure_on_grey(line, boxes[index], t);
      }
      restore_uncovered_ink(w.strokes, ink, boxes[index], t);
    }
    if (trace) {
      std::string ch, strokes;
      unicode::append_utf8(ch, c.ch);
      for (const PixelLine& line : w.strokes) {
        if (!strokes.empty()) strokes += " ; ";
        strokes += std::to_string(line.points.size()) + " pts r " + one_decimal(mean_of(line.radii));
      }
      std::fprintf(stderr, "case %zu %s : %zu tache(s), boîte %u×%u px, %zu trait(s) : %s\n", index, ch.c_str(),
                   marks.size(), ink.width(), ink.height(), w.strokes.size(), strokes.c_str());
    }
    written.push_back(std::move(w));
  }

  // The sheet brush spans the widths measured over every written cell.
  Brush brush;
  brush.name = "Scan";
  brush.nib = Nib::Round;
  brush.gamma = 1;
  brush.taper = brush.angle = brush.edge = brush.smoothing = brush.melt = 0;
  brush.soft_pressure = false;
  brush.min = 1;
  brush.max = 2;
  if (settings.skeletons) {
    std::vector<double> widths;
    for (const WrittenCell& w : written)
      for (const PixelLine& line : w.strokes)
        for (double radius : line.radii) widths.push_back(2 * radius * u);
    std::sort(widths.begin(), widths.end());
    if (!widths.empty()) {
      auto at = [&](double q) { return widths[size_t(std::round(q * double(widths.size() - 1)))]; };
      brush.min = std::round(std::max(at(0.01), 1.0));
      brush.max = std::round(std::max(at(0.995), at(0.01) + 2));
    }
  }
  const double range = brush.max - brush.min;
  const double a = std::clamp(settings.skel.carried_b * brush.min, 1.0, 8.0);

  std::vector<ReadCell> out;
  out.reserve(written.size());
  // After one optimised fit runs out of time the rest of the sheet is fitted by
  // subdivision, so that a hard sheet costs one budget and not one per stroke.
  bool try_optimised = true;
  for (WrittenCell& w : written) {
    Layer& layer = w.cell.layer;
    const double ink_left = w.ink.x0, ink_top = w.ink.y0, baseline = w.baseline;
    // Outlines come in the pixel plane of the ink window, strokes in that of the box.
    auto place = [&](double qx, double qy) { return Point{sb + qx * u, (baseline - (ink_top + qy)) * u}; };
    auto place_in_box = [&](Point q) { return Point{sb + (q.x - ink_left) * u, (baseline - q.y) * u}; };
    // A stroke never comes out shorter than half a pixel of the box (a dot
    // is drawn as a stroke that short), nor than two units, which a brush
    // inks as nothing: a dot is kept whatever the sheet's units per em.
    const double least_stroke = std::max(0.5 * u, 2.0);
    auto straight_stroke = [&](const std::vector<StrokeSample>& samples) {
      const StrokeSample& first = samples.front();
      const StrokeSample* far = &first;
      for (const StrokeSample& s : samples)
        if (std::hypot(s.x - first.x, s.y - first.y) > std::hypot(far->x - first.x, far->y - first.y)) far = &s;
      double dx = far->x - first.x, dy = far->y - first.y;
      const double len = std::hypot(dx, dy);
      if (len < 1e-9) dx = 1, dy = 0;
      else dx /= len, dy /= len;
      const double reach = std::round(std::max(len, least_stroke));
      Contour straight;
      Node start, end;
      start.kind = NodeKind::Move;
      start.x = std::round(first.x);
      start.y = std::round(first.y);
      start.set_w(first.pressure);
      end.kind = NodeKind::Line;
      end.x = std::round(first.x + dx * reach);
      end.y = std::round(first.y + dy * reach);
      if (std::hypot(end.x - start.x, end.y - start.y) < 2) end.x = start.x + (dx < 0 ? -2 : 2);
      end.set_w(far->pressure);
      straight.nodes = {start, end};
      return straight;
    };
    if (settings.skeletons) {
      for (const PixelLine& line : w.strokes) {
        if (line.points.empty()) continue;
        std::vector<StrokeSample> samples;
        std::vector<Point> points;
        std::vector<double> widths;
        for (size_t k = 0; k < line.points.size(); ++k) {
          const Point p = place_in_box(line.points[k]);
          const double width = 2 * (k < line.radii.size() ? line.radii[k] : 0.5) * u;
          StrokeSample s;
          s.x = p.x;
          s.y = p.y;
          s.pressure = range < 1e-9 ? 1 : std::clamp((width - brush.min) / range, 0.0, 1.0);
          samples.push_back(s);
          points.push_back(p);
          widths.push_back(width);
        }
        double extent = 0;
        for (const StrokeSample& s : samples)
          extent = std::max(extent, std::hypot(s.x - samples.front().x, s.y - samples.front().y));
        // A line shorter than the fitting's spacing is a dot or a tick: drawn
        // straight from end to end, as the fitting would collapse it.
        std::optional<Contour> fitted;
        if (!line.blob && extent >= 2 * a) {
          SilhouetteFit fit = fit_silhouette(brush, samples, 2 * a, a, try_optimised);
          if (fit.optimised_timed_out) try_optimised = false;
          fitted = std::move(fit.contour);
        }
        if (fitted && !fitted->nodes.empty()) {
          if (line.closed) {
            for (auto n = fitted->nodes.rbegin(); n != fitted->nodes.rend(); ++n)
              if (n->kind != NodeKind::Off) {
                n->x = fitted->nodes.front().x;
                n->y = fitted->nodes.front().y;
                break;
              }
          }
          refine_stroke_widths(*fitted, points, widths, brush, std::max(settings.skel.width_tolerance * range, 1.0),
                               settings.skel.max_inserted_nodes);
          layer.contours.push_back(std::move(*fitted));
        } else {
          layer.contours.push_back(straight_stroke(samples));
        }
      }
      if (!layer.contours.empty()) layer.ink = brush;
    } else {
      const MarkPlacement placement = [&](Point q) { return place(q.x, q.y); };
      layer.contours = vectorise_marks(w.ink, settings.vec, placement, u);
      correct_contour_direction(layer);
    }
    round_layer_coordinates(layer);
    // Every mark the cell holds is looked for in the glyph as drawn: a glyph
    // drawn of nothing is left untraced, one that lost a mark says how many.
    const Path drawn = layer_outline_path(layer);
    if (drawn.empty()) layer.contours.clear();
    else
      for (const Point& core : w.mark_cores)
        w.cell.dropped_marks += !outline_holds(drawn, place_in_box(core));
    out.push_back(std::move(w.cell));
  }
  return out;
}

}  // namespace quillora
