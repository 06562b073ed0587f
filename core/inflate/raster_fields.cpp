#include "inflate/raster_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillora {

DistanceField distance_field(std::size_t width, std::size_t height, const PixelMask& mask, bool with_nearest) {
  const std::size_t w = width, h = height, n = w * h;
  // No feature in a column: a squared distance past any grid's.
  constexpr std::int64_t kNone = std::int64_t(1) << 40;
  DistanceField out;
  // The column pass leaves the squared column distance g in `dist` (exact in
  // a double below 2^53) and the feature row in `nearest`; the row pass reads
  // one row of each at a time before overwriting it.
  out.dist.assign(n, double(kNone));
  std::vector<std::int32_t> rows(n, 0);
  for (std::size_t x = 0; x < w; ++x) {
    std::int64_t o = -1;
    for (std::size_t y = 0; y < h; ++y) {
      const std::size_t p = y * w + x;
      if (mask[p]) o = std::int64_t(y);
      if (o >= 0) {
        const std::int64_t d = std::int64_t(y) - o;
        out.dist[p] = double(d * d);
        rows[p] = std::int32_t(o);
      }
    }
    std::int64_t t = -1;
    for (std::size_t y = h; y-- > 0;) {
      const std::size_t p = y * w + x;
      if (mask[p]) t = std::int64_t(y);
      if (t >= 0) {
        const std::int64_t d = t - std::int64_t(y);
        if (double(d * d) < out.dist[p]) {
          out.dist[p] = double(d * d);
          rows[p] = std::int32_t(t);
        }
      }
    }
  }
  if (with_nearest) out.nearest.assign(n, 0);
  std::vector<double> g(w);
  std::vector<std::int32_t> feature_row(w);
  std::vector<std::size_t> v(w);
  std::vector<double> z(w + 1);
  const double inf = std::numeric_limits<double>::infinity();
  for (std::size_t y = 0; y < h; ++y) {
    double* drow = out.dist.data() + y * w;
    std::copy(drow, drow + w, g.begin());
    std::copy(rows.begin() + std::ptrdiff_t(y * w), rows.begin() + std::ptrdiff_t(y * w + w), feature_row.begin());
    std::size_t k = 0;
    bool any = false;
    for (std::size_t q = 0; q < w; ++q) {
      if (!(g[q] < double(kNone))) continue;
      if (!any) {
        any = true;
        v[0] = q;
        z[0] = -inf;
        z[1] = inf;
        continue;
      }
      auto meet = [&](std::size_t a) {
        const double fa = g[a] + double(a) * double(a), fq = g[q] + double(q) * double(q);
        return (fq - fa) / (2.0 * double(q) - 2.0 * double(a));
      };
      double s = meet(v[k]);
      while (s <= z[k] && k > 0) {
        --k;
        s = meet(v[k]);
      }
      if (s <= z[0] && k == 0) {
        v[0] = q;
      } else {
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
      }
    }
    if (!any) {
      std::fill(drow, drow + w, inf);
      continue;
    }
    k = 0;
    for (std::size_t x = 0; x < w; ++x) {
      while (double(x) > z[k + 1]) ++k;
      const double dx = double(x) - double(v[k]);
      drow[x] = std::sqrt(g[v[k]] + dx * dx);
      if (with_nearest) out.nearest[y * w + x] = std::int32_t(std::size_t(feature_row[v[k]]) * w + v[k]);
    }
  }
  return out;
}

BackgroundLabels label_background(std::size_t width, std::size_t height, const PixelMask& mask) {
  const std::size_t w = width, n = width * height;
  BackgroundLabels out;
  out.labels.assign(n, 0);
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < n; ++start) {
    if (mask[start] || out.labels[start]) continue;
    const std::uint32_t label = ++out.count;
    out.labels[start] = label;
    stack.assign(1, start);
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      const std::size_t x = p % w;
      auto visit = [&](std::size_t q) {
        if (!mask[q] && !out.labels[q]) {
          out.labels[q] = label;
          stack.push_back(q);
        }
      };
      if (x > 0) visit(p - 1);
      if (x + 1 < w) visit(p + 1);
      if (p >= w) visit(p - w);
      if (p + w < n) visit(p + w);
    }
  }
  (void)height;
  return out;
}

std::vector<double> smooth_point_values(std::size_t width, std::size_t height, const std::vector<GridPoint>& points,
                                        const std::vector<double>& values, std::size_t radius) {
  const std::size_t w1 = width + 1;
  std::vector<double> sum(w1 * (height + 1), 0.0), count(w1 * (height + 1), 0.0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t k = (std::size_t(points[i].y) + 1) * w1 + points[i].x + 1;
    sum[k] += values[i];
    count[k] += 1;
  }
  for (std::size_t y = 1; y <= height; ++y)
    for (std::size_t x = 1; x <= width; ++x) {
      const std::size_t k = y * w1 + x;
      sum[k] += sum[k - 1] + sum[k - w1] - sum[k - w1 - 1];
      count[k] += count[k - 1] + count[k - w1] - count[k - w1 - 1];
    }
  std::vector<double> out(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t x = points[i].x, y = points[i].y;
    const std::size_t x0 = x > radius ? x - radius : 0, x1 = std::min(width, x + radius + 1);
    const std::size_t y0 = y > radius ? y - radius : 0, y1 = std::min(height, y + radius + 1);
    auto box = [&](const std::vector<double>& t) {
      return t[y1 * w1 + x1] - t[y0 * w1 + x1] - t[y1 * w1 + x0] + t[y0 * w1 + x0];
    };
    out[i] = box(sum) / std::max(1.0, box(count));
  }
  return out;
}

}  // namespace quillora
