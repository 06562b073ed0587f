#include "core/inflate/raster_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillora {

namespace {

// The field over a grid seen as `lines` lines of `len` pixels: pixel (c, r),
// c the line and r the place along it, has index c·sc + r·sr. The first pass
// runs along each line, the second across the lines; ties go to the nearer
// line first, then to the smaller place. With sc = 1 and sr = W the lines are
// the columns; with sc = W and sr = 1 they are the rows.
DistanceField envelope_field(std::size_t lines, std::size_t len, std::size_t sc, std::size_t sr,
                             const PixelMask& mask, bool invert, bool with_nearest, GridDoubles storage) {
  const std::size_t n = lines * len;
  // No feature on a line: a squared distance past any grid's.
  constexpr std::int64_t kNone = std::int64_t(1) << 40;
  auto set = [&](std::size_t p) { return (mask[p] != 0) != invert; };
  DistanceField out;
  out.dist = std::move(storage);  // memory already touched is cheaper to reuse
  // The first pass leaves the squared distance g along the line in `dist`
  // (exact in a double below 2^53) and, when nearest indices are asked, the
  // place of the feature in `nearest`; the second pass reads one cross line
  // of each at a time before overwriting it.
  out.dist.assign(n, double(kNone));
  if (with_nearest) out.nearest.assign(n, 0);
  auto settle = [&](std::size_t p, std::int64_t at, std::int64_t feature, bool down) {
    const std::int64_t d = at - feature;
    if (down || double(d * d) < out.dist[p]) {
      out.dist[p] = double(d * d);
      if (with_nearest) out.nearest[p] = std::int32_t(feature);
    }
  };
  if (sc == 1) {
    // Lines side by side in memory: walk all of them together, place by place.
    std::vector<std::int64_t> last(lines, -1);
    for (std::size_t r = 0; r < len; ++r)
      for (std::size_t c = 0; c < lines; ++c) {
        const std::size_t p = c + r * sr;
        if (set(p)) last[c] = std::int64_t(r);
        if (last[c] >= 0) settle(p, std::int64_t(r), last[c], true);
      }
    std::fill(last.begin(), last.end(), -1);
    for (std::size_t r = len; r-- > 0;)
      for (std::size_t c = 0; c < lines; ++c) {
        const std::size_t p = c + r * sr;
        if (set(p)) last[c] = std::int64_t(r);
        if (last[c] >= 0) settle(p, std::int64_t(r), last[c], false);
      }
  } else {
    for (std::size_t c = 0; c < lines; ++c) {
      std::int64_t o = -1;
      for (std::size_t r = 0; r < len; ++r) {
        const std::size_t p = c * sc + r * sr;
        if (set(p)) o = std::int64_t(r);
        if (o >= 0) settle(p, std::int64_t(r), o, true);
      }
      o = -1;
      for (std::size_t r = len; r-- > 0;) {
        const std::size_t p = c * sc + r * sr;
        if (set(p)) o = std::int64_t(r);
        if (o >= 0) settle(p, std::int64_t(r), o, false);
      }
    }
  }
  // The second pass takes kBlock neighbouring places at once, so that each
  // cross line is gathered and written back a cache line at a time whatever
  // the orientation.
  constexpr std::size_t kBlock = 8;
  std::vector<double> g(lines * kBlock);
  std::vector<std::int32_t> feature(with_nearest ? lines * kBlock : 0);
  std::vector<double> res(lines * kBlock);
  std::vector<std::int32_t> res_nearest(with_nearest ? lines * kBlock : 0);
  std::vector<std::size_t> v(lines);
  std::vector<double> z(lines + 1);
  const double inf = std::numeric_limits<double>::infinity();
  for (std::size_t r0 = 0; r0 < len; r0 += kBlock) {
    const std::size_t block = std::min(kBlock, len - r0);
    for (std::size_t c = 0; c < lines; ++c)
      for (std::size_t b = 0; b < block; ++b) {
        const std::size_t p = c * sc + (r0 + b) * sr;
        g[b * lines + c] = out.dist[p];
        if (with_nearest) feature[b * lines + c] = out.nearest[p];
      }
    for (std::size_t b = 0; b < block; ++b) {
      double* gl = g.data() + b * lines;
      std::size_t k = 0;
      bool any = false;
      for (std::size_t q = 0; q < lines; ++q) {
        if (!(gl[q] < double(kNone))) continue;
        if (!any) {
          any = true;
          v[0] = q;
          z[0] = -inf;
          z[1] = inf;
          continue;
        }
        auto meet = [&](std::size_t a) {
          const double fa = gl[a] + double(a) * double(a), fq = gl[q] + double(q) * double(q);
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
      const std::int32_t* fl = with_nearest ? feature.data() + b * lines : nullptr;
      double* od = res.data() + b * lines;
      std::int32_t* on = with_nearest ? res_nearest.data() + b * lines : nullptr;
      if (!any) {
        for (std::size_t c = 0; c < lines; ++c) od[c] = inf;
        if (on) std::fill(on, on + lines, 0);
        continue;
      }
      k = 0;
      for (std::size_t c = 0; c < lines; ++c) {
        while (double(c) > z[k + 1]) ++k;
        const double dc = double(c) - double(v[k]);
        od[c] = std::sqrt(gl[v[k]] + dc * dc);
        if (on) on[c] = std::int32_t(std::size_t(fl[v[k]]) * sr + v[k] * sc);
      }
    }
    for (std::size_t c = 0; c < lines; ++c)
      for (std::size_t b = 0; b < block; ++b) {
        const std::size_t p = c * sc + (r0 + b) * sr;
        out.dist[p] = res[b * lines + c];
        if (with_nearest) out.nearest[p] = res_nearest[b * lines + c];
      }
  }
  return out;
}

}  // namespace

DistanceField distance_field(std::size_t width, std::size_t height, const PixelMask& mask, bool with_nearest,
                             GridDoubles storage) {
  return envelope_field(width, height, 1, width, mask, false, with_nearest, std::move(storage));
}

GridDoubles distance_to_empty(std::size_t width, std::size_t height, const PixelMask& mask,
                                      GridDoubles storage) {
  return envelope_field(width, height, 1, width, mask, true, false, std::move(storage)).dist;
}

DistanceField distance_field_by_index(std::size_t width, std::size_t height, const PixelMask& mask,
                                      GridDoubles storage) {
  return envelope_field(height, width, width, 1, mask, false, true, std::move(storage));
}

BackgroundLabels label_background(std::size_t width, std::size_t height, const PixelMask& mask) {
  // Runs of empty pixels, row by row, joined with the overlapping runs of the
  // row above (union–find); a region's number is given when its first run is
  // met in index order, which is where its first pixel lies.
  struct Run {
    std::size_t row, x0, x1;  // x1 excluded
  };
  std::vector<Run> runs;
  std::vector<std::uint32_t> parent;
  auto root = [&](std::uint32_t a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  std::size_t above_first = 0, above_end = 0;
  for (std::size_t y = 0; y < height; ++y) {
    const std::size_t row_first = runs.size();
    const std::uint8_t* m = mask.data() + y * width;
    std::size_t k = above_first;
    for (std::size_t x = 0; x < width;) {
      if (m[x]) {
        ++x;
        continue;
      }
      std::size_t e = x;
      while (e < width && !m[e]) ++e;
      const auto id = std::uint32_t(runs.size());
      runs.push_back({y, x, e});
      parent.push_back(id);
      while (k < above_end && runs[k].x1 <= x) ++k;
      for (std::size_t j = k; j < above_end && runs[j].x0 < e; ++j) {
        const std::uint32_t a = root(std::uint32_t(j)), b = root(id);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
      }
      x = e;
    }
    above_first = row_first;
    above_end = runs.size();
  }
  BackgroundLabels out;
  out.labels.assign(width * height, 0);
  std::vector<std::uint32_t> number(runs.size(), 0);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::uint32_t r = root(std::uint32_t(i));
    if (!number[r]) number[r] = ++out.count;
    const Run& run = runs[i];
    std::fill(out.labels.begin() + std::ptrdiff_t(run.row * width + run.x0),
              out.labels.begin() + std::ptrdiff_t(run.row * width + run.x1), number[r]);
  }
  return out;
}

std::vector<double> smooth_point_values(std::size_t width, std::size_t height, const std::vector<GridPoint>& points,
                                        const std::vector<double>& values, std::size_t radius) {
  // The points sorted by row, then column, with where each row starts: a
  // window visits only the points of its rows, so the cost follows the
  // points, not the grid, and each window sum is taken directly.
  std::vector<std::uint32_t> order(points.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return points[a].y != points[b].y ? points[a].y < points[b].y : points[a].x < points[b].x;
  });
  std::vector<std::size_t> row_start(height + 1, 0);
  for (const GridPoint& p : points)
    if (p.y < height) ++row_start[std::size_t(p.y) + 1];
  for (std::size_t y = 0; y < height; ++y) row_start[y + 1] += row_start[y];
  std::vector<double> out(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t x = points[i].x, y = points[i].y;
    const std::size_t x0 = x > radius ? x - radius : 0, x1 = std::min(width, x + radius + 1);
    const std::size_t y0 = y > radius ? y - radius : 0, y1 = std::min(height, y + radius + 1);
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t row = y0; row < y1; ++row) {
      auto first = order.begin() + std::ptrdiff_t(row_start[row]);
      const auto last = order.begin() + std::ptrdiff_t(row_start[row + 1]);
      first = std::lower_bound(first, last, x0, [&](std::uint32_t k, std::size_t v) { return points[k].x < v; });
      for (; first != last && points[*first].x < x1; ++first) {
        sum += values[*first];
        ++count;
      }
    }
    out[i] = sum / double(std::max<std::size_t>(1, count));
  }
  return out;
}

}  // namespace quillora
