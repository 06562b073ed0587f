/*
 * Fills the mask by scanline: the path is flattened once into directed edges, then each row sorts
 * its crossings by x and sets the pixels of spans whose running winding is not zero. Rows are
 * independent, so row_y may be unevenly spaced or in any order.
 */
#include "core/stroke/path_mask.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/outline/path.h"

namespace quillora {

std::vector<std::uint8_t> rasterise_path_mask(const Path& path, double x0, double s,
                                              std::size_t columns, const std::vector<double>& row_y) {
  std::vector<std::uint8_t> mask(columns * row_y.size(), 0);
  if (!(s > 0) || columns == 0) return mask;
  struct Edge {
    Point a, b;
    int dir;
  };
  std::vector<Edge> edges;
  for (const geom::Polyline& line : geom::flatten_path(path, 0.2 / s)) {
    const auto& p = line.points;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const Point a = p[i], b = p[(i + 1) % p.size()];
      if (a.y != b.y) edges.push_back({a, b, b.y > a.y ? 1 : -1});
    }
  }
  std::vector<std::pair<double, int>> crossings;
  for (std::size_t j = 0; j < row_y.size(); ++j) {
    const double y = row_y[j];
    crossings.clear();
    for (const Edge& e : edges) {
      const double lo = std::min(e.a.y, e.b.y), hi = std::max(e.a.y, e.b.y);
      // A row takes an edge's lower end but not its upper one, so a vertex shared by two rising
      // edges counts once.
      if (y < lo || y >= hi) continue;
      crossings.push_back({e.a.x + (y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y), e.dir});
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (std::size_t c = 0; c + 1 < crossings.size(); ++c) {
      winding += crossings[c].second;
      if (winding == 0) continue;
      // Pixel centres strictly between this crossing and the next are inside.
      const double from = (crossings[c].first - x0) * s - 0.5, to = (crossings[c + 1].first - x0) * s - 0.5;
      // With from = 2 and to = 5, columns 2 to 4 are set: a centre on the right-hand crossing is
      // left out.
      long k0 = long(std::ceil(from)), k1 = long(std::ceil(to)) - 1;
      k0 = std::max(k0, 0L);
      k1 = std::min(k1, long(columns) - 1);
      for (long k = k0; k <= k1; ++k) mask[j * columns + std::size_t(k)] = 1;
    }
  }
  return mask;
}

}  // namespace quillora
