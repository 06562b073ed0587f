#include "core/scan/mark_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/outline/pencil.h"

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
  // Every pixel corner starts at most two boundary edges (two when ink
  // pixels touch only diagonally there). Each corner keeps the directions of
  // its edges in the order the raster walk records them; corners are keyed
  // x · (H + 1) + y, so loops start at the corners in the order of x, then y.
  // Directions: 0 +x, 1 +y, 2 −x, 3 −y (y down); the right turn of d is d + 1.
  const std::uint64_t w = mark.width, h = mark.height, rows = h + 1;
  std::vector<TracedPolygon> loops;
  if (w == 0 || h == 0 || mark.bytes.size() < w * h) return loops;
  const std::uint64_t corner_count = (w + 1) * rows;
  std::vector<std::uint8_t> count(corner_count, 0);
  std::vector<std::uint8_t> dirs(2 * corner_count, 0);
  auto add = [&](std::uint64_t x, std::uint64_t y, std::uint8_t dir) {
    const std::uint64_t k = x * rows + y;
    dirs[2 * k + count[k]++] = dir;
  };
  for (std::uint64_t j = 0; j < h; ++j) {
    const std::uint8_t* row = mark.bytes.data() + j * w;
    const std::uint8_t* up = j > 0 ? row - w : nullptr;
    const std::uint8_t* down = j + 1 < h ? row + w : nullptr;
    for (std::uint64_t i = 0; i < w; ++i) {
      if (!row[i]) continue;
      if (!up || !up[i]) add(i, j, 0);
      if (i + 1 == w || !row[i + 1]) add(i + 1, j, 1);
      if (!down || !down[i]) add(i + 1, j + 1, 2);
      if (i == 0 || !row[i - 1]) add(i, j + 1, 3);
    }
  }
  const std::int64_t step[4] = {std::int64_t(rows), 1, -std::int64_t(rows), -1};
  // Takes the edge in `slot` of corner k: the corner's last edge moves into its place.
  auto take = [&](std::uint64_t k, std::uint8_t slot) {
    const std::uint8_t dir = dirs[2 * k + slot];
    dirs[2 * k + slot] = dirs[2 * k + count[k] - 1];
    --count[k];
    return dir;
  };
  auto point_of = [&](std::uint64_t k) { return Point{double(k / rows), double(k % rows)}; };
  for (std::uint64_t start = 0; start < corner_count; ++start) {
    while (count[start] > 0) {
      TracedPolygon loop;
      loop.push_back(point_of(start));
      std::uint8_t dir = take(start, 0);
      std::uint64_t at = std::uint64_t(std::int64_t(start) + step[dir]);
      bool closed = true;
      while (at != start) {
        loop.push_back(point_of(at));
        if (count[at] == 0) {
          closed = false;  // cannot happen on a pixel boundary
          break;
        }
        std::uint8_t slot = 0;
        if (count[at] > 1 && dirs[2 * at + 1] == std::uint8_t((dir + 1) % 4)) slot = 1;
        dir = take(at, slot);
        at = std::uint64_t(std::int64_t(at) + step[dir]);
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
