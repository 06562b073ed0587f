#include "scan/mark_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "outline/pencil.h"

namespace quillora {

namespace {

// ceil of a non-negative radius as a count; 0 for negative or undefined values.
std::uint32_t ceil_count(double v) {
  if (!(v > 0)) return 0;
  const double c = std::ceil(v);
  return c >= double(std::numeric_limits<std::uint32_t>::max()) ? std::numeric_limits<std::uint32_t>::max()
                                                                  : std::uint32_t(c);
}

// Regions of equal value, 4-connected: per pixel its region, per region its
// count, value and whether it touches the border.
struct Regions {
  std::vector<std::uint32_t> of_pixel;
  std::vector<std::uint64_t> count;
  std::vector<std::uint8_t> value;
  std::vector<bool> touches_border;
};

Regions equal_value_regions(const std::vector<std::uint8_t>& bytes, std::uint32_t w, std::uint32_t h) {
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  Regions r;
  r.of_pixel.assign(bytes.size(), kNone);
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < bytes.size(); ++start) {
    if (r.of_pixel[start] != kNone) continue;
    const auto id = std::uint32_t(r.count.size());
    const std::uint8_t v = bytes[start];
    std::uint64_t n = 0;
    bool border = false;
    r.of_pixel[start] = id;
    stack.assign(1, start);
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      ++n;
      const std::size_t x = p % w, y = p / w;
      if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) border = true;
      auto visit = [&](std::size_t q) {
        if (r.of_pixel[q] == kNone && bytes[q] == v) {
          r.of_pixel[q] = id;
          stack.push_back(q);
        }
      };
      if (x > 0) visit(p - 1);
      if (x + 1 < w) visit(p + 1);
      if (y > 0) visit(p - w);
      if (y + 1 < h) visit(p + w);
    }
    r.count.push_back(n);
    r.value.push_back(v);
    r.touches_border.push_back(border);
  }
  return r;
}

void remove_specks(std::vector<std::uint8_t>& bytes, std::uint32_t w, std::uint32_t h, double limit_area) {
  const Regions r = equal_value_regions(bytes, w, h);
  std::size_t main = r.count.size();
  for (std::size_t i = 0; i < r.count.size(); ++i)
    if (r.value[i] && (main == r.count.size() || r.count[i] >= r.count[main])) main = i;
  if (main == r.count.size()) return;  // no ink
  const double a = std::max(limit_area, 1.0);
  const std::uint64_t limit = a >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : std::uint64_t(a);
  std::vector<std::uint8_t> flip(r.count.size(), 0);
  for (std::size_t i = 0; i < r.count.size(); ++i) {
    if (r.count[i] >= limit) continue;
    if (r.value[i] ? i != main : !r.touches_border[i]) flip[i] = 1;
  }
  for (std::size_t p = 0; p < bytes.size(); ++p)
    if (flip[r.of_pixel[p]]) bytes[p] = bytes[p] ? 0 : 1;
}

}  // namespace

std::vector<std::uint8_t> dilate_bitmap(const std::vector<std::uint8_t>& bytes, std::uint32_t width,
                                        std::uint32_t height, double radius) {
  const long c = long(ceil_count(radius));
  std::vector<std::pair<long, long>> disc;
  for (long dy = -c; dy <= c; ++dy)
    for (long dx = -c; dx <= c; ++dx)
      if (std::sqrt(double(dx * dx + dy * dy)) <= radius + 1e-9) disc.emplace_back(dx, dy);
  std::vector<std::uint8_t> out(bytes.size(), 0);
  const long w = long(width), h = long(height);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      if (!bytes[std::size_t(y * w + x)]) continue;
      for (const auto& [dx, dy] : disc) {
        const long nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < w && ny < h) out[std::size_t(ny * w + nx)] = 1;
      }
    }
  return out;
}

std::vector<std::uint8_t> erode_bitmap(const std::vector<std::uint8_t>& bytes, std::uint32_t width,
                                       std::uint32_t height, double radius) {
  std::vector<std::uint8_t> inverse(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) inverse[i] = bytes[i] ? 0 : 1;
  std::vector<std::uint8_t> grown = dilate_bitmap(inverse, width, height, radius);
  for (auto& b : grown) b = b ? 0 : 1;
  return grown;
}

PreparedMark prepare_mark_bitmap(const InkMark& mark, const VecParams& params) {
  PreparedMark out;
  const std::uint32_t m = ceil_count(std::abs(params.ink) + params.close);
  out.pad = m + 1;
  out.width = mark.width() + 2 * m + 2;
  out.height = mark.height() + 2 * m + 2;
  out.bytes.assign(std::size_t(out.width) * out.height, 0);
  const std::uint32_t mw = mark.width();
  for (std::uint32_t y = 0; y < mark.height(); ++y)
    for (std::uint32_t x = 0; x < mw; ++x) {
      const std::size_t src = std::size_t(y) * mw + x;
      if (src < mark.mask.size() && mark.mask[src])
        out.bytes[std::size_t(y + out.pad) * out.width + x + out.pad] = 1;
    }
  if (params.close > 0) {
    out.bytes = dilate_bitmap(out.bytes, out.width, out.height, params.close);
    out.bytes = erode_bitmap(out.bytes, out.width, out.height, params.close);
  }
  if (params.ink > 0) out.bytes = dilate_bitmap(out.bytes, out.width, out.height, params.ink);
  if (params.ink < 0) out.bytes = erode_bitmap(out.bytes, out.width, out.height, -params.ink);
  if (params.speckle > 0) {
    const double side = params.speckle * double(mark.height());
    remove_specks(out.bytes, out.width, out.height, side * side);
  }
  out.ink_count = std::uint64_t(std::count_if(out.bytes.begin(), out.bytes.end(), [](std::uint8_t b) { return b != 0; }));
  out.line = mark.line;
  return out;
}

std::vector<TracedPolygon> trace_outlines(const PreparedMark& mark) {
  // Corners are keyed x · (H + 1) + y, so sorting the keys orders the start
  // corners by x, then y. Every corner of a pixel boundary starts at most two
  // edges; the edges of one corner stay in the order they were recorded.
  const std::uint64_t w = mark.width, h = mark.height, rows = h + 1;
  struct Edge {
    std::uint64_t from, to;
  };
  std::vector<Edge> edges;
  auto ink = [&](std::uint64_t x, std::uint64_t y) { return mark.bytes[y * w + x] != 0; };
  auto key = [&](std::uint64_t x, std::uint64_t y) { return x * rows + y; };
  for (std::uint64_t j = 0; j < h; ++j)
    for (std::uint64_t i = 0; i < w; ++i) {
      if (!ink(i, j)) continue;
      if (j == 0 || !ink(i, j - 1)) edges.push_back({key(i, j), key(i + 1, j)});
      if (i + 1 == w || !ink(i + 1, j)) edges.push_back({key(i + 1, j), key(i + 1, j + 1)});
      if (j + 1 == h || !ink(i, j + 1)) edges.push_back({key(i + 1, j + 1), key(i, j + 1)});
      if (i == 0 || !ink(i - 1, j)) edges.push_back({key(i, j + 1), key(i, j)});
    }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.from < b.from; });
  // Per start corner: its first edge in `edges` and how many of its edges are left.
  std::vector<std::uint64_t> corners;
  std::vector<std::size_t> first, left;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    if (corners.empty() || corners.back() != edges[e].from) {
      corners.push_back(edges[e].from);
      first.push_back(e);
      left.push_back(0);
    }
    ++left.back();
  }
  auto corner_of = [&](std::uint64_t k) {
    return std::size_t(std::lower_bound(corners.begin(), corners.end(), k) - corners.begin());
  };
  auto take = [&](std::size_t c, std::size_t slot) {
    const std::uint64_t to = edges[first[c] + slot].to;
    edges[first[c] + slot] = edges[first[c] + left[c] - 1];
    --left[c];
    return to;
  };
  auto point_of = [&](std::uint64_t k) { return Point{double(k / rows), double(k % rows)}; };

  std::vector<TracedPolygon> loops;
  for (std::size_t s = 0; s < corners.size(); ++s) {
    while (left[s] > 0) {
      TracedPolygon loop;
      const std::uint64_t start = corners[s];
      loop.push_back(point_of(start));
      std::uint64_t prev = start;
      std::uint64_t at = take(s, 0);
      bool closed = true;
      while (at != start) {
        loop.push_back(point_of(at));
        const std::size_t c = corner_of(at);
        if (c == corners.size() || corners[c] != at || left[c] == 0) {
          closed = false;  // cannot happen on a pixel boundary
          break;
        }
        std::size_t slot = 0;
        if (left[c] > 1) {
          const Point a = point_of(prev), b = point_of(at);
          const double dx = b.x - a.x, dy = b.y - a.y;
          const double rx = b.x - dy, ry = b.y + dx;
          for (std::size_t k = 0; k < left[c]; ++k) {
            const Point t = point_of(edges[first[c] + k].to);
            if (t.x == rx && t.y == ry) {
              slot = k;
              break;
            }
          }
        }
        prev = at;
        at = take(c, slot);
      }
      if (closed && loop.size() > 3) loops.push_back(std::move(loop));
    }
  }
  return loops;
}

std::vector<std::vector<Point>> simplify_and_place_polygons(const std::vector<TracedPolygon>& polygons,
                                                            const VecParams& params,
                                                            const MarkPlacement& place, std::uint32_t pad) {
  std::vector<std::vector<Point>> out;
  const double tolerance = std::max(params.smooth, 0.2);
  for (const TracedPolygon& poly : polygons) {
    std::vector<Point> s = simplify_closed_polygon(poly, tolerance);
    for (Point& p : s) p = place({p.x - pad, p.y - pad});
    if (s.size() > 2) out.push_back(std::move(s));
  }
  return out;
}

}  // namespace quillora
