/*
 * Prepares ink grids for tracing and measures how thick the ink is at a pixel. A window is padded,
 * closed to fill small gaps, then thinned to lines one pixel wide. Separately, a distance field
 * stores for each pixel the squared distance to the nearest empty one, and local_radius turns that
 * into a radius, falling back to a direct ring search where the field cannot answer. Padding has
 * to come before closing and thinning, since both treat the grid border specially. skeleton_ascii
 * runs the same preparation and prints the result as text.
 */
#include "core/stroke/skeleton_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quillora {
namespace {

// Offsets in the order N, NE, E, SE, S, SW, W, NW.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Consecutive entries are next to each other around the pixel. The thinning table relies on this,
// both for its bit order and for counting changes around the ring.
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// One pass of a square window along rows (horizontal) or columns: with
// `any`, a pixel is set when any pixel of its 2r + 1 run is ink; otherwise
// only when the whole run lies in the grid and is ink.
void window_pass(PixelGrid& g, std::size_t r, bool horizontal, bool any) {
  const std::size_t lines = horizontal ? g.height : g.width, length = horizontal ? g.width : g.height;
  std::vector<std::uint8_t> out(g.pixels.size(), 0);
  // Running ink counts make the cost independent of r, because a window's count is the difference
  // of two entries. With `any` and r = 1, the row 0 1 0 0 becomes 1 1 1 0.
  std::vector<std::size_t> prefix(length + 1);
  for (std::size_t l = 0; l < lines; ++l) {
    auto at = [&](std::size_t i) { return horizontal ? l * g.width + i : i * g.width + l; };
    prefix[0] = 0;
    for (std::size_t i = 0; i < length; ++i) prefix[i + 1] = prefix[i] + (g.pixels[at(i)] == 1 ? 1 : 0);
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t lo = i >= r ? i - r : 0, hi = std::min(length, i + r + 1);
      const std::size_t count = prefix[hi] - prefix[lo];
      const bool set = any ? count > 0 : (i >= r && i + r < length && count == 2 * r + 1);
      out[at(i)] = set ? 1 : 0;
    }
  }
  g.pixels = std::move(out);
}

int ink_neighbour_count(const PixelGrid& g, long x, long y) {
  int n = 0;
  for (int k = 0; k < 8; ++k) n += g.ink(x + kDx[k], y + kDy[k]) ? 1 : 0;
  return n;
}

}  // namespace

std::array<std::uint8_t, 8> neighbourhood_bytes(const PixelGrid& grid, long x, long y) {
  std::array<std::uint8_t, 8> out{};
  for (int k = 0; k < 8; ++k) out[k] = grid.ink(x + kDx[k], y + kDy[k]) ? 1 : 0;
  return out;
}

PixelGrid pad_mask(const MaskWindow& window, std::size_t m) {
  const std::size_t w = window.columns(), h = window.rows();
  PixelGrid g(w + 2 * m, h + 2 * m);
  // Only bytes equal to 1 are ink; other values are copied as empty.
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      if (window.bytes[y * w + x] == 1) g.pixels[(y + m) * g.width + x + m] = 1;
  return g;
}

void close_mask(PixelGrid& grid, std::size_t r) {
  if (r == 0 || grid.pixels.empty()) return;
  // Growing by rows and then columns equals one square window, and shrinking the same way brings
  // the outline back. Gaps up to 2r pixels wide between solid ink stay filled. Shrinking clears
  // pixels within r of the border, so the ink needs padding.
  window_pass(grid, r, true, true);
  window_pass(grid, r, false, true);
  window_pass(grid, r, true, false);
  window_pass(grid, r, false, false);
}

void zhang_suen_thin(PixelGrid& g) {
  if (g.width < 3 || g.height < 3) return;
  // Only ink pixels with an empty neighbour can go (B ≤ 6), so each
  // sub-iteration tests the border pixels and the neighbours of those just
  // cleared, which gives the same result as testing every pixel.
  const long W = long(g.width), H = long(g.height);
  std::vector<std::size_t> candidates, marked, next;
  // Mirrors membership of the candidate list, so a pixel next to several cleared ones is queued
  // once.
  std::vector<std::uint8_t> queued(g.pixels.size(), 0);
  for (long y = 1; y + 1 < H; ++y)
    for (long x = 1; x + 1 < W; ++x)
      if (g.pixels[std::size_t(y * W + x)] == 1 && ink_neighbour_count(g, x, y) < 8) {
        candidates.push_back(std::size_t(y * W + x));
        queued[std::size_t(y * W + x)] = 1;
      }
  // Whether a pixel with this neighbourhood (bit k = neighbour k in the
  // order N, NE, … NW) goes in sub-iteration 1 or 2.
  static const auto table = [] {
    std::array<std::array<bool, 256>, 2> t{};
    for (int code = 0; code < 256; ++code) {
      int n[8], b = 0, a = 0;
      for (int k = 0; k < 8; ++k) b += n[k] = (code >> k) & 1;
      for (int k = 0; k < 8; ++k) a += (n[k] == 0 && n[(k + 1) % 8] == 1) ? 1 : 0;
      // b counts the ink neighbours and a the changes from empty to ink around the ring. a = 1
      // means they form a single run, so clearing the pixel does not split the line there; b of at
      // least 2 keeps line ends. Inside a vertical line b = 2 but a = 2, so the pixel stays.
      const bool shape = b >= 2 && b <= 6 && a == 1;
      t[0][std::size_t(code)] = shape && n[0] * n[2] * n[4] == 0 && n[2] * n[4] * n[6] == 0;
      t[1][std::size_t(code)] = shape && n[0] * n[2] * n[6] == 0 && n[0] * n[4] * n[6] == 0;
    }
    return t;
  }();
  const std::uint8_t* p = g.pixels.data();
  // The two sub-iterations alternate, and thinning is finished once both in a row clear nothing.
  for (int sub = 0, idle = 0; idle < 2 && !candidates.empty(); sub ^= 1) {
    marked.clear();
    for (std::size_t i : candidates) {
      if (p[i] != 1) continue;
      const std::size_t up = i - std::size_t(W), down = i + std::size_t(W);
      const int code = (p[up] == 1) | (p[up + 1] == 1) << 1 | (p[i + 1] == 1) << 2 | (p[down + 1] == 1) << 3 |
                       (p[down] == 1) << 4 | (p[down - 1] == 1) << 5 | (p[i - 1] == 1) << 6 | (p[up - 1] == 1) << 7;
      if (table[std::size_t(sub)][std::size_t(code)]) marked.push_back(i);
    }
    // Pixels are cleared only after all candidates are tested, so each decision sees the same
    // state and does not depend on the order of the list.
    for (std::size_t i : marked) g.pixels[i] = 0;
    idle = marked.empty() ? idle + 1 : 0;
    next.clear();
    for (std::size_t i : candidates) {
      queued[i] = 0;
      if (g.pixels[i] == 1) {
        queued[i] = 1;
        next.push_back(i);
      }
    }
    for (std::size_t i : marked) {
      const long x = long(i) % W, y = long(i) / W;
      for (int k = 0; k < 8; ++k) {
        const long nx = x + kDx[k], ny = y + kDy[k];
        // The outer ring is never queued, which keeps the unchecked neighbour indices above inside
        // the grid.
        if (nx < 1 || ny < 1 || nx + 1 >= W || ny + 1 >= H) continue;
        const std::size_t j = std::size_t(ny * W + nx);
        if (g.pixels[j] == 1 && !queued[j]) {
          queued[j] = 1;
          next.push_back(j);
        }
      }
    }
    candidates.swap(next);
  }
}

// Clears pixels whose neighbours stay connected without them, such as the inner corner of a
// staircase. Each removal takes effect at once, so two pixels that rely on each other are not both
// cleared on old information; passes repeat until nothing changes.
void remove_redundant_pixels(PixelGrid& g) {
  if (g.width < 3 || g.height < 3) return;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t y = 1; y + 1 < g.height; ++y)
      for (std::size_t x = 1; x + 1 < g.width; ++x) {
        if (g.pixels[y * g.width + x] != 1) continue;
        const auto n = neighbourhood_bytes(g, long(x), long(y));
        int count = 0;
        for (auto v : n) count += v;
        // Line ends and plain path pixels have at most two neighbours and must stay, or lines
        // would shrink from their ends.
        if (count <= 2) continue;
        // Group the ink neighbours by 8-connectivity among themselves.
        int group[8];
        for (int k = 0; k < 8; ++k) group[k] = n[k] ? k : -1;
        // Spreads the smaller label between touching neighbours until it settles. N, E and S end
        // up as one group because E touches both, so the pixel goes; N, SE and SW stay three
        // groups and the pixel holds them together.
        for (bool merged = true; merged;) {
          merged = false;
          for (int p = 0; p < 8; ++p)
            for (int q = 0; q < 8; ++q)
              if (n[p] && n[q] && group[p] != group[q] && std::abs(kDx[p] - kDx[q]) <= 1 &&
                  std::abs(kDy[p] - kDy[q]) <= 1) {
                const int to = std::min(group[p], group[q]);
                group[p] = group[q] = to;
                merged = true;
              }
        }
        int first = -1;
        bool single = true;
        for (int k = 0; k < 8; ++k)
          if (n[k]) {
            if (first < 0) first = group[k];
            else if (group[k] != first) single = false;
          }
        if (single) {
          g.pixels[y * g.width + x] = 0;
          changed = true;
        }
      }
  }
}

void thin_mask(PixelGrid& grid) {
  if (grid.width < 3 || grid.height < 3) return;
  // This must run first. On solid ink the second step would punch holes, because a pixel with all
  // eight neighbours set has them in one group.
  zhang_suen_thin(grid);
  remove_redundant_pixels(grid);
}

// The ink's edge lies half a pixel beyond the centre of its last pixel.
constexpr double kEdgeCorrection = 0.5;

double local_radius(const PixelGrid& grid, long x, long y, double limit) {
  if (!(limit > 0)) return limit;
  double best = std::numeric_limits<double>::infinity();
  // Searches square rings outwards. A hit on a diagonal is not final: an empty pixel at (3, 3) is
  // 4.24 away, so ring 4 is still searched for one straight ahead at distance 4. Ring i holds
  // nothing nearer than i, so the search stops once i reaches best.
  for (long i = 1; double(i) <= limit && double(i) < best; ++i)
    for (long j = -i; j <= i; ++j)
      for (long k = -i; k <= i; ++k) {
        if (std::max(std::labs(j), std::labs(k)) != i) continue;
        if (!grid.ink(x + k, y + j)) best = std::min(best, std::sqrt(double(j * j + k * k)));
      }
  if (std::isfinite(best)) return std::max(best - kEdgeCorrection, 0.5);
  return limit;
}

namespace {

// Exact 1-D squared distance transform (lower envelope of parabolas).
void distance_1d(const std::vector<double>& f, std::vector<double>& d, std::vector<long>& v, std::vector<double>& z) {
  // f gives the length, so callers resize it before each call; v needs at least n entries and z at
  // least n + 1. v lists the positions whose parabolas form the envelope, and z the borders
  // between them.
  const long n = long(f.size());
  constexpr double inf = std::numeric_limits<double>::infinity();
  long k = 0;
  v[0] = 0;
  z[0] = -inf;
  z[1] = inf;
  for (long q = 1; q < n; ++q) {
    if (!std::isfinite(f[std::size_t(q)])) continue;
    // Position 0 was entered without knowing whether it is finite, so the first finite value
    // replaces it.
    if (!std::isfinite(f[std::size_t(v[std::size_t(k)])])) {
      v[std::size_t(k)] = q;
      continue;
    }
    double s;
    for (;;) {
      const long p = v[std::size_t(k)];
      // Where the two parabolas cross: equal values at 0 and 4 meet at 2. If that lies at or
      // before the left border of the last parabola, that one is nowhere lowest and is dropped.
      s = ((f[std::size_t(q)] + double(q * q)) - (f[std::size_t(p)] + double(p * p))) / double(2 * q - 2 * p);
      if (s <= z[std::size_t(k)] && k > 0) --k;
      else break;
    }
    ++k;
    v[std::size_t(k)] = q;
    z[std::size_t(k)] = s;
    z[std::size_t(k) + 1] = inf;
  }
  k = 0;
  for (long q = 0; q < n; ++q) {
    while (z[std::size_t(k) + 1] < double(q)) ++k;
    const long p = v[std::size_t(k)];
    d[std::size_t(q)] = std::isfinite(f[std::size_t(p)]) ? double((q - p) * (q - p)) + f[std::size_t(p)] : inf;
  }
}

}  // namespace

EmptyDistanceField empty_distance_field(const PixelGrid& grid) {
  // Computed on the grid grown by one empty pixel on every side.
  const std::size_t W = grid.width + 2, H = grid.height + 2;
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<double> g(W * H, 0);
  for (std::size_t y = 0; y < grid.height; ++y)
    for (std::size_t x = 0; x < grid.width; ++x)
      g[(y + 1) * W + x + 1] = grid.pixels[y * grid.width + x] == 1 ? inf : 0;
  const std::size_t n = std::max(W, H);
  std::vector<double> f(n), d(n), z(n + 1);
  std::vector<long> v(n);
  // Columns first, then rows over the column results; the two passes together give the exact
  // squared straight-line distance.
  for (std::size_t x = 0; x < W; ++x) {
    f.resize(H), d.resize(H);
    for (std::size_t y = 0; y < H; ++y) f[y] = g[y * W + x];
    distance_1d(f, d, v, z);
    for (std::size_t y = 0; y < H; ++y) g[y * W + x] = d[y];
  }
  f.resize(W), d.resize(W);
  for (std::size_t y = 0; y < H; ++y) {
    for (std::size_t x = 0; x < W; ++x) f[x] = g[y * W + x];
    distance_1d(f, d, v, z);
    for (std::size_t x = 0; x < W; ++x) g[y * W + x] = d[x];
  }
  EmptyDistanceField out;
  out.width = grid.width;
  out.height = grid.height;
  out.squared.resize(grid.width * grid.height);
  for (std::size_t y = 0; y < grid.height; ++y)
    for (std::size_t x = 0; x < grid.width; ++x) out.squared[y * grid.width + x] = g[(y + 1) * W + x + 1];
  return out;
}

double local_radius(const PixelGrid& grid, const EmptyDistanceField& field, long x, long y, double limit) {
  if (!(limit > 0)) return limit;
  if (x < 0 || y < 0 || std::size_t(x) >= field.width || std::size_t(y) >= field.height)
    return local_radius(grid, x, y, limit);
  const double d2 = field.squared[std::size_t(y) * field.width + std::size_t(x)];
  if (d2 == 0) return local_radius(grid, x, y, limit);  // an empty pixel: the ring search decides
  const double d = std::sqrt(d2);
  // Removes the half pixel between the last ink pixel's edge and the empty pixel's centre, with
  // 0.5 as the smallest radius.
  if (d <= limit) return std::max(d - kEdgeCorrection, 0.5);
  // The search limits rings, not distance, so it can still succeed here. With a limit of 2 and the
  // nearest empty pixel at (2, 2), d is 2.83 and the result is 2.33.
  return local_radius(grid, x, y, limit);
}

long grid_coordinate(double v) {
  // Also catches NaN, which fails the comparison. Negative values become 0, and the cap below
  // avoids converting a value that long cannot hold.
  if (!(v > 0)) return 0;
  const double r = std::round(v);
  return r >= double(std::numeric_limits<long>::max()) ? std::numeric_limits<long>::max() : long(r);
}

std::string skeleton_ascii(const MaskWindow& window, const SkeletonParams& params) {
  // The output has the padded size, so its rows and columns are offset from the window by
  // close_radius + 2.
  PixelGrid closed = pad_mask(window, params.close_radius + 2);
  close_mask(closed, params.close_radius);
  PixelGrid skel = closed;
  thin_mask(skel);
  std::string out;
  for (std::size_t y = 0; y < skel.height; ++y) {
    for (std::size_t x = 0; x < skel.width; ++x) {
      if (skel.ink(long(x), long(y))) {
        const int n = ink_neighbour_count(skel, long(x), long(y));
        // Line ends print as o, path pixels as # and the rest as +, which covers both junctions
        // and isolated pixels. Ink removed by thinning shows as a dot.
        out += n == 1 ? 'o' : n == 2 ? '#' : '+';
      } else {
        out += closed.ink(long(x), long(y)) ? '.' : ' ';
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace quillora
