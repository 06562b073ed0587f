#include "core/scan/deskew.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/scan/ink_segment.h"
#include "platform/thread_pool.h"

namespace quillora {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

struct InkSample {
  float x, y;
};

// The ink pixels on a grid of `step` pixels, centred on the page.
std::vector<InkSample> ink_samples(const GreyScan& scan, std::uint32_t step) {
  const std::uint8_t t = otsu_threshold(scan);
  const double cx = scan.width / 2.0, cy = scan.height / 2.0;
  std::vector<InkSample> out;
  for (std::uint32_t y = 0; y < scan.height; y += step) {
    const std::uint8_t* row = scan.pixels.data() + std::size_t(y) * scan.width;
    for (std::uint32_t x = 0; x < scan.width; x += step) {
      const bool ink = scan.light_ink ? row[x] > t : row[x] <= t;
      if (ink) out.push_back({float((x - cx) / step), float((y - cy) / step)});
    }
  }
  return out;
}

// How sharply the rows turned by `degrees` gather the ink: the sum of the
// squared counts of ink samples per row.
double profile_sharpness(const std::vector<InkSample>& ink, double degrees, std::vector<std::uint32_t>& bins,
                         double offset) {
  const double a = degrees * kDegree, c = std::cos(a), s = std::sin(a);
  std::fill(bins.begin(), bins.end(), 0u);
  for (const InkSample& p : ink) {
    // The row of the point once the page is turned back by `degrees`.
    const double r = c * p.y - s * p.x + offset;
    const auto k = std::int64_t(std::floor(r));
    if (k >= 0 && std::size_t(k) < bins.size()) ++bins[std::size_t(k)];
  }
  double sum = 0;
  for (std::uint32_t b : bins) sum += double(b) * double(b);
  return sum;
}

}  // namespace

double estimate_skew_degrees(const GreyScan& scan) {
  if (scan.width < 16 || scan.height < 16 || scan.pixels.size() < std::size_t(scan.width) * scan.height) return 0;
  // About 1000 samples across the longer side: fine enough for a tenth of a
  // degree over a page's width, cheap enough for a large scan.
  const std::uint32_t step = std::max<std::uint32_t>(1, std::max(scan.width, scan.height) / 1000);
  const std::vector<InkSample> ink = ink_samples(scan, step);
  if (ink.empty()) return 0;
  const double half = std::hypot(double(scan.width), double(scan.height)) / (2.0 * step) + 2;
  const std::size_t bin_count = std::size_t(2 * half) + 1;
  std::vector<std::uint32_t> bins(bin_count);
  double best = 0, best_score = profile_sharpness(ink, 0, bins, half);
  // The angles of a sweep are scored at once on the helper threads, each
  // with rows of its own, and then weighed in order.
  auto search = [&](double from, double to, double by) {
    std::vector<double> angles;
    for (double d = from; d <= to + 1e-9; d += by) angles.push_back(d);
    std::vector<double> scores(angles.size());
    for_each_index(angles.size(), 4, [&](std::size_t i) {
      std::vector<std::uint32_t> rows(bin_count);
      scores[i] = profile_sharpness(ink, angles[i], rows, half);
    });
    for (std::size_t i = 0; i < angles.size(); ++i) {
      const double d = angles[i], score = scores[i];
      // Ties keep the angle nearer to straight.
      if (score > best_score || (score == best_score && std::abs(d) < std::abs(best))) best_score = score, best = d;
    }
  };
  search(-kMaxSkewDegrees, kMaxSkewDegrees, 0.25);
  const double coarse = best;
  search(std::max(-kMaxSkewDegrees, coarse - 0.25), std::min(kMaxSkewDegrees, coarse + 0.25), 0.05);
  return best;
}

GreyScan rotate_scan(const GreyScan& scan, double degrees) {
  GreyScan out{std::vector<std::uint8_t>(scan.pixels.size(), scan.light_ink ? 0 : 255), scan.width, scan.height,
               scan.light_ink};
  if (scan.pixels.size() < std::size_t(scan.width) * scan.height) return scan;
  const double a = degrees * kDegree, c = std::cos(a), s = std::sin(a);
  const double cx = scan.width / 2.0, cy = scan.height / 2.0;
  const std::uint8_t paper = scan.light_ink ? 0 : 255;
  auto at = [&](std::int64_t x, std::int64_t y) -> std::uint8_t {
    if (x < 0 || y < 0 || x >= std::int64_t(scan.width) || y >= std::int64_t(scan.height)) return paper;
    return scan.pixels[std::size_t(y) * scan.width + std::size_t(x)];
  };
  // Rows on the helper threads, each writing its own.
  for_each_index(scan.height, 64, [&](std::size_t row) {
    const auto y = std::uint32_t(row);
    for (std::uint32_t x = 0; x < scan.width; ++x) {
      // The source of each output pixel: the output turned back by `degrees`.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double sx = c * dx + s * dy + cx - 0.5, sy = -s * dx + c * dy + cy - 0.5;
      // The nearest source pixel: interpolating would soften the ink's edges
      // and run thin gaps (touching serifs) together.
      out.pixels[std::size_t(y) * scan.width + x] = at(std::llround(sx), std::llround(sy));
    }
  });
  return out;
}

GreyScan deskew_scan(GreyScan scan, double* skew) {
  const double angle = estimate_skew_degrees(scan);
  if (skew) *skew = angle;
  // Under ¾° the lines of writing are found as they lie; turning the page
  // would only resample every pixel for nothing.
  if (std::abs(angle) < kLeastDeskewDegrees) return scan;
  return rotate_scan(scan, -angle);
}

}  // namespace quillora
