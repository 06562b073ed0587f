#include "core/scan/photo_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/scan/deskew.h"
#include "core/scan/grey_rows.h"
#include "core/scan/ink_segment.h"
#include "core/scan/mark_lines.h"
#include "platform/thread_pool.h"

namespace quillora {

namespace {

// Edge samples taken along each side of the picture.
constexpr int kEdgeSamples = 48;
// Grey levels by which the page must stand out from the ground at an edge.
constexpr double kEdgeContrast = 40;

struct EdgePoint {
  double along = 0, across = 0;  // position along the side, and the edge's depth from it
};

// What one sampled line inward from the picture's border shows, in pixels
// from the border (subpixel): where the ground gives way to paper, and the
// middle of the first thin dark rule on the paper after it.
struct LineFinds {
  std::optional<double> edge, rule;
  double rule_width = 0;
};

// The finds along a line whose grey i pixels in is `grey(i)`. An edge is a
// step of at least the edge contrast from the ground at the border up to the
// paper; a line that starts on paper has none. A rule is a run darker than
// halfway from the paper to the line's darkest grey, at most a 25th of the
// line long, with paper on both sides.
template <typename Grey>
LineFinds scan_line(Grey grey, std::uint32_t length) {
  LineFinds found;
  if (length < 16) return found;
  std::vector<double> p(length);
  for (std::uint32_t i = 0; i < length; ++i) p[i] = grey(i);
  const std::uint32_t border = std::max<std::uint32_t>(3, length / 40);
  double ground = 0;
  for (std::uint32_t i = 0; i < border; ++i) ground += p[i];
  ground /= border;
  std::vector<double> sorted = p;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(length * 9 / 10), sorted.end());
  const double paper = sorted[length * 9 / 10];
  std::uint32_t from = 0;
  if (paper - ground >= kEdgeContrast) {
    const double mid = (ground + paper) / 2;
    for (std::uint32_t i = 1; i + 4 < length; ++i) {
      if (p[i] < mid) continue;
      // Paper that holds for a few pixels: a light speck on the ground is no edge.
      if ((p[i] + p[i + 1] + p[i + 2] + p[i + 3]) / 4 < mid) continue;
      if (i >= border) {
        found.edge = (i - 1) + (mid - p[i - 1]) / std::max(1e-9, p[i] - p[i - 1]);
        from = i + border;
      }
      break;
    }
    if (!found.edge) return found;
  }
  const double darkest = *std::min_element(p.begin() + from, p.end());
  if (paper - darkest < kEdgeContrast) return found;
  const double dark = (paper + darkest) / 2;
  const std::uint32_t widest = std::max<std::uint32_t>(4, length / 25);
  std::uint32_t i = from;
  while (i < length && p[i] < dark) ++i;  // a rule starts on paper
  for (; i < length; ++i) {
    if (p[i] >= dark) continue;
    std::uint32_t end = i;
    while (end < length && p[end] < dark) ++end;
    if (end - i <= widest && end + 2 < length && p[end] >= dark && p[end + 1] >= dark)
      found.rule = (i + end - 1) / 2.0, found.rule_width = end - i;
    return found;
  }
  return found;
}

// A straight edge: across = slope · along + offset.
struct EdgeLine {
  double slope = 0, offset = 0;
};

// The line through the edge points by least squares, points far off it left
// out in turn; none when fewer than half the samples hold to a straight line.
std::optional<EdgeLine> fit_edge(std::vector<EdgePoint> points, double tolerance) {
  EdgeLine line;
  for (int round = 0; round < 4; ++round) {
    if (points.size() < kEdgeSamples / 2) return std::nullopt;
    double sa = 0, sc = 0, saa = 0, sac = 0;
    for (const EdgePoint& p : points) sa += p.along, sc += p.across, saa += p.along * p.along, sac += p.along * p.across;
    const double n = double(points.size()), det = n * saa - sa * sa;
    if (!(std::abs(det) > 1e-9)) return std::nullopt;
    line.slope = (n * sac - sa * sc) / det;
    line.offset = (sc - line.slope * sa) / n;
    std::vector<double> residuals;
    for (const EdgePoint& p : points) residuals.push_back(std::abs(p.across - line.slope * p.along - line.offset));
    std::vector<double> sorted = residuals;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const double limit = std::max(1.5, 4.5 * sorted[sorted.size() / 2]);
    std::vector<EdgePoint> kept;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (residuals[i] <= limit) kept.push_back(points[i]);
    const bool settled = kept.size() == points.size();
    points = std::move(kept);
    if (settled) break;
  }
  if (points.size() < kEdgeSamples / 2) return std::nullopt;
  double square = 0;
  for (const EdgePoint& p : points) square += std::pow(p.across - line.slope * p.along - line.offset, 2);
  if (std::sqrt(square / double(points.size())) > tolerance) return std::nullopt;
  return line;
}

double corner_distance(const std::array<double, 2>& a, const std::array<double, 2>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// The angle at b between the segments to a and to c, in degrees.
double corner_degrees(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
  const double ux = a[0] - b[0], uy = a[1] - b[1], vx = c[0] - b[0], vy = c[1] - b[1];
  return std::atan2(std::abs(ux * vy - uy * vx), ux * vx + uy * vy) * 180 / 3.14159265358979323846;
}

// A horizontal edge y = a x + b meets a vertical one x = c y + d where
// x = c (a x + b) + d.
std::array<double, 2> sides_meet(const EdgeLine& across, const EdgeLine& down) {
  const double x = (down.slope * across.offset + down.offset) / (1 - down.slope * across.slope);
  return {x, across.slope * x + across.offset};
}

// The corners where the four fitted sides meet, when they enclose a
// near-rectangle (right angles within 15°, opposite sides within a quarter
// of each other) of at least a third of the picture, within it but for 2 %.
std::optional<PageCorners> corners_of_sides(const std::array<std::vector<EdgePoint>, 4>& sides, std::uint32_t w,
                                            std::uint32_t h) {
  std::array<EdgeLine, 4> lines;
  for (int s = 0; s < 4; ++s) {
    const auto line = fit_edge(sides[std::size_t(s)], 1.5 + 0.002 * std::max(w, h));
    if (!line) return std::nullopt;
    lines[std::size_t(s)] = *line;
  }
  const PageCorners c = {sides_meet(lines[0], lines[2]), sides_meet(lines[0], lines[3]), sides_meet(lines[1], lines[2]),
                         sides_meet(lines[1], lines[3])};
  for (const auto& p : c)
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || p[0] < -0.02 * w || p[1] < -0.02 * h || p[0] > 1.02 * w ||
        p[1] > 1.02 * h)
      return std::nullopt;
  const double angles[4] = {corner_degrees(c[2], c[0], c[1]), corner_degrees(c[0], c[1], c[3]),
                            corner_degrees(c[3], c[2], c[0]), corner_degrees(c[1], c[3], c[2])};
  for (double a : angles)
    if (std::abs(a - 90) > 15) return std::nullopt;
  const double top = corner_distance(c[0], c[1]), bottom = corner_distance(c[2], c[3]);
  const double left = corner_distance(c[0], c[2]), right = corner_distance(c[1], c[3]);
  if (std::max(top, bottom) > 1.25 * std::min(top, bottom) || std::max(left, right) > 1.25 * std::min(left, right))
    return std::nullopt;
  const double area = std::abs((c[3][0] - c[0][0]) * (c[2][1] - c[1][1]) - (c[2][0] - c[1][0]) * (c[3][1] - c[0][1])) / 2;
  if (area < double(w) * h / 3) return std::nullopt;
  return c;
}

// Whether the four sides between the corners are ruled all along: at least
// nine points in ten along each, spread over its whole length, have ink
// within two pixels across it. The left margin of a column of text lines
// up too, but leaves paper between its lines.
bool ruled_all_round(const GreyScan& scan, const PageCorners& c) {
  const double darkest = *std::min_element(scan.pixels.begin(), scan.pixels.end());
  std::uint64_t sum = 0;
  for (std::uint8_t v : scan.pixels) sum += v;
  const double dark = (darkest + double(sum) / double(scan.pixels.size())) / 2;
  const int sides[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
  for (const auto& side : sides) {
    const auto& a = c[std::size_t(side[0])];
    const auto& b = c[std::size_t(side[1])];
    const double length = corner_distance(a, b);
    const double nx = -(b[1] - a[1]) / length, ny = (b[0] - a[0]) / length;
    int inked = 0;
    constexpr int kPoints = 200;
    for (int k = 0; k < kPoints; ++k) {
      const double t = (k + 0.5) / kPoints;
      const double x = a[0] + t * (b[0] - a[0]), y = a[1] + t * (b[1] - a[1]);
      double least = 255;
      for (double d = -2; d <= 2; d += 0.5) least = std::min(least, sample_grey(scan, x + d * nx, y + d * ny));
      inked += least < dark;
    }
    if (inked * 10 < kPoints * 9) return false;
  }
  return true;
}

}  // namespace

std::optional<PageOutline> find_page_outline(const GreyScan& scan) {
  const std::uint32_t w = scan.width, h = scan.height;
  if (scan.light_ink || w < 64 || h < 64 || scan.pixels.size() < std::size_t(w) * h) return std::nullopt;
  auto px = [&](std::uint32_t x, std::uint32_t y) -> double { return scan.pixels[std::size_t(y) * w + x]; };
  // The grey of three neighbouring lines, so that one noisy pixel moves nothing.
  auto column = [&](std::uint32_t x, std::uint32_t y) { return (px(x - 1, y) + px(x, y) + px(x + 1, y)) / 3; };
  auto row = [&](std::uint32_t x, std::uint32_t y) { return (px(x, y - 1) + px(x, y) + px(x, y + 1)) / 3; };
  // Top, bottom, left, right: the edge and rule points of each side, sampled
  // over the middle 70 % of it so that the corners' rounding and shadow stay out.
  std::array<std::vector<EdgePoint>, 4> edges, rules;
  std::vector<double> rule_widths;
  auto keep = [&](int side, double along, const LineFinds& f, double from, double sign) {
    if (f.edge) edges[std::size_t(side)].push_back({along, from + sign * *f.edge});
    if (f.rule) rules[std::size_t(side)].push_back({along, from + sign * *f.rule}), rule_widths.push_back(f.rule_width);
  };
  // The lines are scanned on the helper threads and their finds kept in order.
  std::vector<std::array<LineFinds, 4>> finds(kEdgeSamples);
  auto place = [&](int k) {
    const double t = 0.15 + 0.7 * k / (kEdgeSamples - 1);
    return std::pair{std::clamp<std::uint32_t>(std::uint32_t(t * w), 1, w - 2),
                     std::clamp<std::uint32_t>(std::uint32_t(t * h), 1, h - 2)};
  };
  for_each_index(std::size_t(kEdgeSamples) * 4, 8, [&](std::size_t job) {
    const int k = int(job / 4), side = int(job % 4);
    const auto [x, y] = place(k);
    LineFinds& f = finds[std::size_t(k)][std::size_t(side)];
    if (side == 0) f = scan_line([&, x = x](std::uint32_t i) { return column(x, i); }, h / 3);
    if (side == 1) f = scan_line([&, x = x](std::uint32_t i) { return column(x, h - 1 - i); }, h / 3);
    if (side == 2) f = scan_line([&, y = y](std::uint32_t i) { return row(i, y); }, w / 3);
    if (side == 3) f = scan_line([&, y = y](std::uint32_t i) { return row(w - 1 - i, y); }, w / 3);
  });
  for (int k = 0; k < kEdgeSamples; ++k) {
    const auto [x, y] = place(k);
    const std::array<LineFinds, 4>& f = finds[std::size_t(k)];
    keep(0, x, f[0], 0, 1);
    keep(1, x, f[1], h - 1, -1);
    keep(2, y, f[2], 0, 1);
    keep(3, y, f[3], w - 1, -1);
  }
  // The printed frame first: it was drawn square on the card, where a cut
  // edge may be a little off.
  if (auto frame = corners_of_sides(rules, w, h); frame && ruled_all_round(scan, *frame)) {
    std::nth_element(rule_widths.begin(), rule_widths.begin() + std::ptrdiff_t(rule_widths.size() / 2), rule_widths.end());
    return PageOutline{*frame, true, rule_widths[rule_widths.size() / 2]};
  }
  if (auto page = corners_of_sides(edges, w, h)) return PageOutline{*page, false};
  return std::nullopt;
}

GreyScan unwarp_page(const GreyScan& scan, const PageOutline& outline) {
  const PageCorners& corners = outline.corners;
  const double width = (corner_distance(corners[0], corners[1]) + corner_distance(corners[2], corners[3])) / 2;
  const double height = (corner_distance(corners[0], corners[2]) + corner_distance(corners[1], corners[3])) / 2;
  // The seam along the outline where the resampling would blend in the
  // ground or the frame's rule is cut off.
  const double seam = std::max(2.0, std::round(0.004 * std::max(width, height))) +
                      (outline.printed_frame ? std::ceil(outline.rule_width / 2) : 0);
  const double out_w = std::round(width) - 2 * seam, out_h = std::round(height) - 2 * seam;
  if (out_w < kMinScanSide || out_h < kMinScanSide) return scan;
  const std::array<std::array<double, 2>, 4> upright = {
      {{0, 0}, {std::round(width) - 1, 0}, {0, std::round(height) - 1}, {std::round(width) - 1, std::round(height) - 1}}};
  const auto h = solve_homography(upright, corners);
  if (!h) return scan;
  const auto w = std::uint32_t(out_w), hh = std::uint32_t(out_h);
  const double right = scan.width - 1.001, bottom = scan.height - 1.001;
  std::vector<std::uint8_t> pixels(std::size_t(w) * hh);
  for (std::uint32_t y = 0; y < hh; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // A corner of a page a little outside the picture takes the grey of
      // the picture's border there, not white.
      const auto p = map_projective(*h, x + seam, y + seam);
      const double sx = std::clamp(p[0], 0.0, right), sy = std::clamp(p[1], 0.0, bottom);
      pixels[std::size_t(y) * w + x] = std::uint8_t(std::clamp(std::lround(sample_grey(scan, sx, sy)), 0L, 255L));
    }
  return grey_scan_from_pixels(std::move(pixels), w, hh);
}

GreyScan even_paper_light(GreyScan scan, bool* evened) {
  if (evened) *evened = false;
  const std::uint32_t w = scan.width, h = scan.height;
  if (scan.light_ink || w < 32 || h < 32 || scan.pixels.size() < std::size_t(w) * h) return scan;
  // Blocks of about a 48th of the longer side: larger than the strokes of
  // the large lines, smaller than the turn of the light.
  const std::uint32_t block = std::max<std::uint32_t>(16, std::max(w, h) / 48);
  const std::uint32_t gx = (w + block - 1) / block, gy = (h + block - 1) / block;
  std::vector<double> level(std::size_t(gx) * gy);
  // Each row of blocks on its own, on the helper threads.
  for_each_index(gy, 2, [&](std::size_t row_of_blocks) {
    const auto by = std::uint32_t(row_of_blocks);
    for (std::uint32_t bx = 0; bx < gx; ++bx) {
      std::uint32_t parts[4][256] = {};
      const std::uint32_t x0 = bx * block, x1 = std::min(w, (bx + 1) * block);
      std::uint32_t n = 0;
      for (std::uint32_t y = by * block; y < std::min(h, (by + 1) * block); ++y, n += x1 - x0)
        add_grey_counts4(scan.pixels.data() + std::size_t(y) * w + x0, x1 - x0, parts);
      // The block's paper: the grey that 85 % of its pixels are at or under;
      // ink seldom covers more than half of a block.
      std::uint32_t seen = 0;
      int v = 0;
      while (v < 255 && (seen += parts[0][v] + parts[1][v] + parts[2][v] + parts[3][v]) < n * 85 / 100) ++v;
      level[std::size_t(by) * gx + bx] = v;
    }
  });
  std::vector<double> sorted = level;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  if (!(median > 0)) return scan;
  // Blocks far under the median hold no paper (a picture, a solid heading):
  // they are left out and take their neighbours' level. The others take the
  // brightest of their neighbourhood, which lifts a block half full of ink to
  // the paper beside it.
  auto at = [&](const std::vector<double>& g, std::int64_t x, std::int64_t y) {
    return g[std::size_t(std::clamp<std::int64_t>(y, 0, gy - 1)) * gx + std::size_t(std::clamp<std::int64_t>(x, 0, gx - 1))];
  };
  std::vector<double> paper(level.size(), -1);
  for (std::uint32_t y = 0; y < gy; ++y)
    for (std::uint32_t x = 0; x < gx; ++x) {
      double best = -1;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const double v = at(level, std::int64_t(x) + dx, std::int64_t(y) + dy);
          if (v >= 0.6 * median) best = std::max(best, v);
        }
      paper[std::size_t(y) * gx + x] = best;
    }
  for (bool open = true; open;) {
    open = false;
    std::vector<double> next = paper;
    for (std::uint32_t y = 0; y < gy; ++y)
      for (std::uint32_t x = 0; x < gx; ++x) {
        if (paper[std::size_t(y) * gx + x] >= 0) continue;
        double sum = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (const double v = at(paper, std::int64_t(x) + dx, std::int64_t(y) + dy); v >= 0) sum += v, ++n;
        if (n) next[std::size_t(y) * gx + x] = sum / n;
        else open = true;
      }
    paper = std::move(next);
  }
  std::vector<double> smooth(paper.size());
  for (std::uint32_t y = 0; y < gy; ++y)
    for (std::uint32_t x = 0; x < gx; ++x) {
      double sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += at(paper, std::int64_t(x) + dx, std::int64_t(y) + dy);
      smooth[std::size_t(y) * gx + x] = sum / 9;
    }
  const auto [lo, hi] = std::minmax_element(smooth.begin(), smooth.end());
  if (*hi - *lo < kEvenLightShare * *hi || !(*lo > 0)) return scan;
  if (evened) *evened = true;
  // The paper's level at each pixel, bilinear between the block centres,
  // and each pixel divided by it; a row of blocks' pixel rows at a time, on
  // the helper threads.
  for_each_index(gy, 2, [&](std::size_t row_of_blocks) {
    std::vector<double> line(w);
    const auto y_end = std::min<std::uint64_t>(h, std::uint64_t(row_of_blocks + 1) * block);
    for (auto y = std::uint32_t(row_of_blocks * block); y < y_end; ++y) {
      const double fy = std::clamp((y + 0.5) / block - 0.5, 0.0, double(gy - 1));
      const auto iy = std::min<std::uint32_t>(std::uint32_t(fy), gy - 1), jy = std::min(iy + 1, gy - 1);
      const double ty = fy - iy;
      for (std::uint32_t x = 0; x < w; ++x) {
        const double fx = std::clamp((x + 0.5) / block - 0.5, 0.0, double(gx - 1));
        const auto ix = std::min<std::uint32_t>(std::uint32_t(fx), gx - 1), jx = std::min(ix + 1, gx - 1);
        const double tx = fx - ix;
        const double top = smooth[std::size_t(iy) * gx + ix] * (1 - tx) + smooth[std::size_t(iy) * gx + jx] * tx;
        const double bottom = smooth[std::size_t(jy) * gx + ix] * (1 - tx) + smooth[std::size_t(jy) * gx + jx] * tx;
        line[x] = top * (1 - ty) + bottom * ty;
      }
      std::uint8_t* row = scan.pixels.data() + std::size_t(y) * w;
      for (std::uint32_t x = 0; x < w; ++x)
        row[x] = std::uint8_t(std::clamp(std::lround(row[x] * 255.0 / line[x]), 0L, 255L));
    }
  });
  return grey_scan_from_pixels(std::move(scan.pixels), w, h);
}

namespace {

// A box of one piece of ink: x0, y0 inclusive, x1, y1 exclusive.
using InkBox = std::array<std::uint32_t, 4>;

// A printed line's baseline through the feet of its pieces of ink:
// y = slope · x + offset, over x0 … x1 (x0 the left end of its first piece).
struct FittedBaseline {
  double slope = 0, offset = 0, x0 = 0, x1 = 0;
  double height = 0;  // the median height of its pieces
  std::size_t feet = 0;
  double rms = 0;      // the feet's spread about it
  double bow = 0;      // how far its feet at the ends stand off the straight fit against the middle, in pixels
};

// A straight fit of `across` on `along` that descenders, dots and accents do
// not pull: the median slope of the pairs more than `spread` apart, the
// median offset, then least squares over the points within `tolerance`.
// `kept` receives how many points held, `rms` their spread about the fit.
std::optional<EdgeLine> robust_fit(const std::vector<std::array<double, 2>>& points, double spread, double tolerance,
                                   std::size_t* kept, double* rms) {
  std::vector<double> slopes;
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j)
      if (const double d = points[j][0] - points[i][0]; std::abs(d) > spread)
        slopes.push_back((points[j][1] - points[i][1]) / d);
  if (slopes.size() < 3) return std::nullopt;
  EdgeLine line{upper_median(slopes), 0};
  std::vector<double> offsets;
  for (const auto& p : points) offsets.push_back(p[1] - line.slope * p[0]);
  line.offset = upper_median(offsets);
  std::size_t n = 0;
  for (int round = 0; round < 2; ++round) {
    double sa = 0, sc = 0, saa = 0, sac = 0;
    n = 0;
    for (const auto& p : points)
      if (std::abs(p[1] - line.slope * p[0] - line.offset) <= tolerance)
        ++n, sa += p[0], sc += p[1], saa += p[0] * p[0], sac += p[0] * p[1];
    const double det = double(n) * saa - sa * sa;
    if (n < 3 || !(std::abs(det) > 1e-9)) return std::nullopt;
    line.slope = (double(n) * sac - sa * sc) / det;
    line.offset = (sc - line.slope * sa) / double(n);
  }
  double square = 0;
  n = 0;
  for (const auto& p : points)
    if (const double r = p[1] - line.slope * p[0] - line.offset; std::abs(r) <= tolerance) ++n, square += r * r;
  if (n < 3) return std::nullopt;
  *kept = n;
  *rms = std::sqrt(square / double(n));
  return line;
}

// The pieces of ink grouped into printed lines: two pieces go together when
// they stand side by side (less than one and a half of the taller one's
// height apart), of sizes within 2.5 times of each other, and share at least
// half of the smaller one's height. Dots, accents and specks join no letter.
std::vector<std::vector<InkBox>> ink_lines(std::vector<InkBox> boxes) {
  std::sort(boxes.begin(), boxes.end(), [](const InkBox& a, const InkBox& b) { return a[0] < b[0]; });
  std::vector<std::size_t> parent(boxes.size());
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const InkBox& a = boxes[i];
    const double ha = a[3] - a[1];
    // A partner is at most 2.5 times as tall, so within 3.75 heights.
    for (std::size_t j = i + 1; j < boxes.size() && boxes[j][0] <= a[2] + 3.75 * ha; ++j) {
      const InkBox& b = boxes[j];
      const double hb = b[3] - b[1], taller = std::max(ha, hb), smaller = std::min(ha, hb);
      if (double(b[0]) > a[2] + 1.5 * taller || taller > 2.5 * smaller) continue;
      const double shared = double(std::min(a[3], b[3])) - double(std::max(a[1], b[1]));
      if (shared >= 0.5 * smaller) parent[root(j)] = root(i);
    }
  }
  std::vector<std::vector<InkBox>> lines(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) lines[root(i)].push_back(boxes[i]);
  std::erase_if(lines, [](const std::vector<InkBox>& l) { return l.empty(); });
  return lines;
}

// The baseline of a printed line of at least eight pieces, when its feet
// hold to a straight line: two in three of them within an eighth of the
// line's height (a pixel and a half at least) of it and spread about it by
// at most a sixteenth of that height (a pixel at least), over a tenth of the
// picture's width and eight times the line's height or more.
std::optional<FittedBaseline> fit_baseline(const std::vector<InkBox>& line, std::uint32_t picture_width) {
  if (line.size() < 8) return std::nullopt;
  std::vector<double> heights;
  std::vector<std::array<double, 2>> feet;
  for (const InkBox& b : line) heights.push_back(b[3] - b[1]), feet.push_back({(b[0] + b[2]) / 2.0, double(b[3])});
  FittedBaseline base;
  base.height = upper_median(heights);
  base.x0 = line.front()[0];
  base.x1 = 0;
  for (const InkBox& b : line) base.x0 = std::min<double>(base.x0, b[0]), base.x1 = std::max<double>(base.x1, b[2]);
  if (base.x1 - base.x0 < std::max(0.1 * picture_width, 8 * base.height)) return std::nullopt;
  double rms = 0;
  const auto fit = robust_fit(feet, base.height, std::max(1.5, base.height / 8), &base.feet, &rms);
  if (!fit || base.feet * 3 < line.size() * 2 || base.feet < 8 || rms > std::max(1.0, base.height / 16))
    return std::nullopt;
  base.slope = fit->slope, base.offset = fit->offset, base.rms = rms;
  // How far the feet bow away from the straight fit at the line's ends
  // against its middle: the square term of the residuals, once the parts that
  // a straight line could take up are taken out of it.
  const double middle = (base.x0 + base.x1) / 2, half = (base.x1 - base.x0) / 2;
  std::vector<std::array<double, 3>> held;  // u, u², residual
  for (const auto& p : feet)
    if (const double r = p[1] - base.slope * p[0] - base.offset; std::abs(r) <= std::max(1.5, base.height / 8)) {
      const double u = (p[0] - middle) / half;
      held.push_back({u, u * u, r});
    }
  double mu = 0, mq = 0;
  for (const auto& h : held) mu += h[0], mq += h[1];
  mu /= double(held.size()), mq /= double(held.size());
  double uu = 0, qu = 0;
  for (const auto& h : held) uu += (h[0] - mu) * (h[0] - mu), qu += (h[1] - mq) * (h[0] - mu);
  double qq = 0, rq = 0;
  for (const auto& h : held) {
    const double q = h[1] - mq - (uu > 0 ? qu / uu : 0) * (h[0] - mu);
    qq += q * q, rq += h[2] * q;
  }
  base.bow = qq > 0 ? rq / qq : 0;
  return base;
}

// Row-major 3 × 3 matrices of projective mappings, and their product.
using Matrix3 = std::array<double, 9>;

Matrix3 times(const Matrix3& a, const Matrix3& b) {
  Matrix3 m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) m[std::size_t(3 * r + c)] += a[std::size_t(3 * r + k)] * b[std::size_t(3 * k + c)];
  return m;
}

}  // namespace

std::optional<Projective> text_lines_straightening(const GreyScan& scan) {
  const std::uint32_t w = scan.width, h = scan.height;
  if (scan.light_ink || w < 64 || h < 64 || scan.pixels.size() < std::size_t(w) * h) return std::nullopt;
  std::vector<InkBox> boxes = ink_component_boxes(scan, otsu_threshold(scan));
  // Specks of noise, and rules and frames (far wider than tall), are no letters.
  std::erase_if(boxes, [](const InkBox& b) {
    const std::uint32_t bw = b[2] - b[0], bh = b[3] - b[1];
    return bh < 4 || bw * bh < 12 || bw > 12 * bh;
  });
  std::vector<FittedBaseline> lines;
  int arched = 0, sagging = 0;  // lines whose middle stands above, or below, their ends
  for (const auto& line : ink_lines(std::move(boxes)))
    if (auto base = fit_baseline(line, w)) {
      // A line whose feet bow by more than a pixel and three quarters (and well
      // beyond their spread) is no straight line: a line of signs whose feet
      // are not on its baseline, or a line on a curled sheet. Two that bow
      // the same way tell a curled sheet, which no perspective straightens.
      if (std::abs(base->bow) > 1.75 && std::abs(base->bow) > 2.25 * base->rms) {
        if (++(base->bow > 0 ? arched : sagging) >= 2) return std::nullopt;
        continue;
      }
      lines.push_back(*base);
    }
  // Every baseline of a flat page photographed in perspective runs through
  // one vanishing point, so that each one's slope changes linearly with its
  // height at the middle of the picture: slope = a + b · (y − cy). Lines that
  // keep off the pencil by more than a pixel at their ends are left out, the
  // worst first.
  const double cx = w / 2.0, cy = h / 2.0;
  double a = 0, b = 0;
  for (;;) {
    if (lines.size() < 4) return std::nullopt;
    double sw = 0, sy = 0, ss = 0, syy = 0, sys = 0;
    for (const FittedBaseline& l : lines) {
      // A slope is known as well as its line is long and many-footed.
      const double weight = double(l.feet) * std::pow(l.x1 - l.x0, 2);
      const double y = l.slope * cx + l.offset - cy;
      sw += weight, sy += weight * y, ss += weight * l.slope, syy += weight * y * y, sys += weight * y * l.slope;
    }
    const double det = sw * syy - sy * sy;
    // The lines must spread over a quarter of the picture's height to tell
    // how their slopes change.
    double top = 1e300, bottom = -1e300;
    for (const FittedBaseline& l : lines) {
      const double y = l.slope * cx + l.offset;
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    if (bottom - top < 0.25 * h || !(det > 0)) return std::nullopt;
    b = (sw * sys - sy * ss) / det;
    a = (ss - b * sy) / sw;
    std::size_t worst = 0;
    double worst_drift = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const FittedBaseline& l = lines[i];
      const double drift = std::abs(l.slope - (a + b * (l.slope * cx + l.offset - cy))) * (l.x1 - l.x0) / 2;
      if (drift > worst_drift) worst_drift = drift, worst = i;
    }
    if (worst_drift <= 1.0) break;
    lines.erase(lines.begin() + std::ptrdiff_t(worst));
  }
  // The left margin: the left ends of the lines that start furthest left,
  // on one straight line x = c · y + d; the picture's vertical when too few
  // lines start there.
  std::vector<std::array<double, 2>> starts;
  double leftmost = 1e300, tall = 0;
  for (const FittedBaseline& l : lines) leftmost = std::min(leftmost, l.x0), tall = std::max(tall, l.height);
  for (const FittedBaseline& l : lines)
    if (l.x0 <= leftmost + 0.08 * w) starts.push_back({l.slope * l.x0 + l.offset, l.x0});
  double lean = 0;
  std::size_t held = 0;
  double spread = 0;
  if (starts.size() >= 4)
    if (const auto margin = robust_fit(starts, 0.1 * h, std::max(2.0, tall / 4), &held, &spread);
        margin && held >= 4 && std::abs(margin->slope) < 0.1) {
      double first = 1e300, last = -1e300;
      for (const auto& p : starts)
        if (std::abs(p[1] - margin->slope * p[0] - margin->offset) <= std::max(2.0, tall / 4))
          first = std::min(first, p[0]), last = std::max(last, p[0]);
      if (last - first >= 0.3 * h) lean = margin->slope;
    }
  // Centred on the picture's middle: the baselines' vanishing point
  // (homogeneous, at infinity when they are parallel) and the margin's
  // direction give the vanishing line, which the mapping sends to infinity;
  // the middle keeps its place and its scale.
  const std::array<double, 3> vanishing = {-1, -a, b};
  const std::array<double, 3> down = {lean, 1, 0};
  const std::array<double, 3> horizon = {vanishing[1] * down[2] - vanishing[2] * down[1],
                                         vanishing[2] * down[0] - vanishing[0] * down[2],
                                         vanishing[0] * down[1] - vanishing[1] * down[0]};
  if (!(std::abs(horizon[2]) > 1e-12)) return std::nullopt;
  const double l1 = horizon[0] / horizon[2], l2 = horizon[1] / horizon[2];
  const Matrix3 to_middle = {1, 0, -cx, 0, 1, -cy, 0, 0, 1}, from_middle = {1, 0, cx, 0, 1, cy, 0, 0, 1};
  const Matrix3 level = {1, 0, 0, 0, 1, 0, l1, l2, 1};
  // Once sent to infinity, the baselines run along the direction of the
  // vanishing point and the margin along `down` (the mapping keeps both at
  // the middle): a shear along the rows sets the margin upright, then a
  // turn the rows level, which keeps the scale.
  const double theta = std::atan(a);
  const double co = std::cos(theta), si = std::sin(theta);
  const Matrix3 turn = {co, si, 0, -si, co, 0, 0, 0, 1};
  // The margin's direction once turned: (lean co + si, −lean si + co).
  const double mx = lean * co + si, my = -lean * si + co;
  const Matrix3 shear = {1, -mx / my, 0, 0, 1, 0, 0, 0, 1};
  const Matrix3 forward = times(from_middle, times(shear, times(turn, times(level, to_middle))));
  Projective out;
  for (std::size_t i = 0; i < 9; ++i) out[i] = forward[i] / forward[8];
  return out;
}

namespace {

// Corners within a pixel of an upright rectangle: a page scanned flat and
// straight, which unwarping would only crop.
bool upright_corners(const PageCorners& c) {
  return std::abs(c[0][1] - c[1][1]) <= 1 && std::abs(c[2][1] - c[3][1]) <= 1 && std::abs(c[0][0] - c[2][0]) <= 1 &&
         std::abs(c[1][0] - c[3][0]) <= 1;
}

}  // namespace

GreyScan warp_picture(const GreyScan& scan, const Projective& forward) {
  const double right = scan.width - 1.0, bottom = scan.height - 1.0;
  const std::array<std::array<double, 2>, 4> corners = {{{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}};
  std::array<std::array<double, 2>, 4> mapped;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, moved = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    mapped[k] = map_projective(forward, corners[k][0], corners[k][1]);
    if (!std::isfinite(mapped[k][0]) || !std::isfinite(mapped[k][1])) return scan;
    moved = std::max(moved, corner_distance(mapped[k], corners[k]));
    x0 = std::min(x0, mapped[k][0]), y0 = std::min(y0, mapped[k][1]);
    x1 = std::max(x1, mapped[k][0]), y1 = std::max(y1, mapped[k][1]);
  }
  if (moved < 1) return scan;
  const double out_w = std::ceil(x1) - std::floor(x0) + 1, out_h = std::ceil(y1) - std::floor(y0) + 1;
  if (out_w > 1.5 * scan.width || out_h > 1.5 * scan.height) return scan;
  for (auto& p : mapped) p[0] -= std::floor(x0), p[1] -= std::floor(y0);
  const auto back = solve_homography(mapped, corners);
  if (!back) return scan;
  const auto w = std::uint32_t(out_w), hh = std::uint32_t(out_h);
  std::vector<std::uint8_t> pixels(std::size_t(w) * hh);
  for (std::uint32_t y = 0; y < hh; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Outside the picture comes in as white paper.
      const auto p = map_projective(*back, x, y);
      pixels[std::size_t(y) * w + x] = std::uint8_t(std::clamp(std::lround(sample_grey(scan, p[0], p[1])), 0L, 255L));
    }
  return grey_scan_from_pixels(std::move(pixels), w, hh);
}

GreyScan straighten_page(GreyScan scan, double* skew, PageStraightening* done) {
  PageStraightening did;
  if (!scan.light_ink) {
    const auto outline = find_page_outline(scan);
    did.outline_found = outline.has_value();
    if (outline && !upright_corners(outline->corners)) scan = unwarp_page(scan, *outline);
    scan = even_paper_light(std::move(scan), &did.light_evened);
    // A photo without a frame or edges to go by: its own printed lines,
    // when they tell clearly how the page lies.
    if (did.light_evened && !did.outline_found)
      if (const auto forward = text_lines_straightening(scan)) {
        did.lines_straightened = true;
        scan = warp_picture(scan, *forward);
      }
  }
  if (done) *done = did;
  return deskew_scan(std::move(scan), skew);
}

}  // namespace quillora
