#include "core/scan/photo_page.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/scan/deskew.h"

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
  for (int k = 0; k < kEdgeSamples; ++k) {
    const double t = 0.15 + 0.7 * k / (kEdgeSamples - 1);
    const auto x = std::clamp<std::uint32_t>(std::uint32_t(t * w), 1, w - 2);
    const auto y = std::clamp<std::uint32_t>(std::uint32_t(t * h), 1, h - 2);
    keep(0, x, scan_line([&](std::uint32_t i) { return column(x, i); }, h / 3), 0, 1);
    keep(1, x, scan_line([&](std::uint32_t i) { return column(x, h - 1 - i); }, h / 3), h - 1, -1);
    keep(2, y, scan_line([&](std::uint32_t i) { return row(i, y); }, w / 3), 0, 1);
    keep(3, y, scan_line([&](std::uint32_t i) { return row(w - 1 - i, y); }, w / 3), w - 1, -1);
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
  for (std::uint32_t by = 0; by < gy; ++by)
    for (std::uint32_t bx = 0; bx < gx; ++bx) {
      std::uint32_t counts[256] = {};
      std::uint32_t n = 0;
      for (std::uint32_t y = by * block; y < std::min(h, (by + 1) * block); ++y)
        for (std::uint32_t x = bx * block; x < std::min(w, (bx + 1) * block); ++x, ++n)
          ++counts[scan.pixels[std::size_t(y) * w + x]];
      // The block's paper: the grey that 85 % of its pixels are at or under;
      // ink seldom covers more than half of a block.
      std::uint32_t seen = 0;
      int v = 0;
      while (v < 255 && (seen += counts[v]) < n * 85 / 100) ++v;
      level[std::size_t(by) * gx + bx] = v;
    }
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
  // and each pixel divided by it.
  std::vector<double> line(w);
  for (std::uint32_t y = 0; y < h; ++y) {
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
  return grey_scan_from_pixels(std::move(scan.pixels), w, h);
}

namespace {

// Corners within a pixel of an upright rectangle: a page scanned flat and
// straight, which unwarping would only crop.
bool upright_corners(const PageCorners& c) {
  return std::abs(c[0][1] - c[1][1]) <= 1 && std::abs(c[2][1] - c[3][1]) <= 1 && std::abs(c[0][0] - c[2][0]) <= 1 &&
         std::abs(c[1][0] - c[3][0]) <= 1;
}

}  // namespace

GreyScan straighten_page(GreyScan scan, double* skew, PageStraightening* done) {
  PageStraightening did;
  if (!scan.light_ink) {
    const auto outline = find_page_outline(scan);
    did.outline_found = outline.has_value();
    if (outline && !upright_corners(outline->corners)) scan = unwarp_page(scan, *outline);
    scan = even_paper_light(std::move(scan), &did.light_evened);
  }
  if (done) *done = did;
  return deskew_scan(std::move(scan), skew);
}

}  // namespace quillora
