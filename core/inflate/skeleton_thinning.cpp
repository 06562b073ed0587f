/*
 * Reduces a mask to lines about one pixel wide and turns them into a graph of pixel chains.
 * Thinning comes first, then the removal of staircase corners, then the graph, which relies on
 * each pixel's count of set neighbours: two means the middle of a line, any other count a node.
 * Corners left in place would raise that count and create false junctions. The first two steps
 * edit the mask in place; the graph only reads it.
 */
#include "core/inflate/skeleton_thinning.h"

#include <array>

namespace quillora {

namespace {

// P2 … P9: N, NE, E, SE, S, SW, W, NW.
std::array<std::uint8_t, 8> ring_of(const PixelMask& m, std::size_t p, std::size_t w) {
  // Reads all eight neighbours without a bounds check, so p must not lie on the grid's border.
  return {std::uint8_t(m[p - w] != 0),     std::uint8_t(m[p - w + 1] != 0), std::uint8_t(m[p + 1] != 0),
          std::uint8_t(m[p + w + 1] != 0), std::uint8_t(m[p + w] != 0),     std::uint8_t(m[p + w - 1] != 0),
          std::uint8_t(m[p - 1] != 0),     std::uint8_t(m[p - w - 1] != 0)};
}

// Neighbour order of the graph: NW, N, NE, W, E, SW, S, SE.
std::array<std::int64_t, 8> neighbours(std::int64_t p, std::int64_t w) {
  return {p - w - 1, p - w, p - w + 1, p - 1, p + 1, p + w - 1, p + w, p + w + 1};
}

}  // namespace

void thin_to_skeleton(std::size_t width, std::size_t height, PixelMask& mask) {
  if (width < 3 || height < 3) return;
  const std::size_t w = width;
  std::vector<std::size_t> marked;
  auto sub_iteration = [&](bool first) {
    marked.clear();
    for (std::size_t y = 1; y + 1 < height; ++y)
      for (std::size_t x = 1; x + 1 < width; ++x) {
        const std::size_t p = y * w + x;
        if (!mask[p]) continue;
        const auto P = ring_of(mask, p, w);  // P[0] = P2 … P[7] = P9
        // b counts the set neighbours, a the empty-to-set changes round the ring. A line's end has
        // b = 1 and the middle of a straight line a = 2, so both stay; a = 1 means that removal
        // cannot split the neighbourhood.
        int b = 0, a = 0;
        for (int i = 0; i < 8; ++i) {
          b += P[i];
          if (!P[i] && P[(i + 1) % 8]) ++a;
        }
        if (b < 2 || b > 6 || a != 1) continue;
        const int p2 = P[0], p4 = P[2], p6 = P[4], p8 = P[6];
        // The first pass peels pixels open to the east or south, or to both north and west; the
        // second peels the opposite sides, which keeps the line near the middle.
        const bool ok = first ? (p2 * p4 * p6 == 0 && p4 * p6 * p8 == 0) : (p2 * p4 * p8 == 0 && p2 * p6 * p8 == 0);
        if (ok) marked.push_back(p);
      }
    // Deleting only after the scan lets every pixel be judged on the same image.
    for (std::size_t p : marked) mask[p] = 0;
    return !marked.empty();
  };
  for (;;) {
    const bool a = sub_iteration(true);
    const bool b = sub_iteration(false);
    if (!a && !b) break;
  }
}

void clear_skeleton_corners(std::size_t width, std::size_t height, PixelMask& mask) {
  const std::size_t w = width;
  for (std::size_t y = 1; y + 1 < height; ++y)
    for (std::size_t x = 1; x + 1 < width; ++x) {
      const std::size_t p = y * w + x;
      if (!mask[p]) continue;
      const bool n = mask[p - w], e = mask[p + 1], s = mask[p + w], wst = mask[p - 1];
      const bool ne = mask[p - w + 1], se = mask[p + w + 1], sw = mask[p + w - 1], nw = mask[p - w - 1];
      // With north and east set, those two already touch diagonally, so the pixel between them is
      // spare. A set south-west pixel might hang on it alone, hence the last test. Deletions take
      // effect at once, so later pixels are judged on what remains.
      if ((n && e && !s && !wst && !sw) || (e && s && !n && !wst && !nw) || (s && wst && !n && !e && !ne) ||
          (wst && n && !e && !s && !se))
        mask[p] = 0;
    }
}

SkeletonGraph skeleton_graph(std::size_t width, std::size_t height, const PixelMask& skeleton) {
  const std::int64_t w = std::int64_t(width);
  const std::size_t n = width * height;
  SkeletonGraph g;
  g.degree.assign(n, 0);
  for (std::size_t y = 1; y + 1 < height; ++y)
    for (std::size_t x = 1; x + 1 < width; ++x) {
      const std::size_t p = y * width + x;
      if (!skeleton[p]) continue;
      int d = 0;
      for (std::int64_t q : neighbours(std::int64_t(p), w)) d += skeleton[std::size_t(q)] != 0;
      g.degree[p] = std::uint8_t(d);
    }
  auto set = [&](std::int64_t p) { return skeleton[std::size_t(p)] != 0; };
  auto is_node = [&](std::int64_t p) { return set(p) && g.degree[std::size_t(p)] != 2; };
  PixelMask visited(n, 0);

  // Follows a line from node p through its degree-2 neighbour q. Free ends join the chain,
  // junctions appear only in `ends`: a row a b c d gives the chain a, b, c, d with ends (a, d).
  auto walk = [&](std::int64_t p, std::int64_t q) {
    std::vector<std::int64_t> chain;
    if (g.degree[std::size_t(p)] == 1) chain.push_back(p);
    std::int64_t from = p, at = q, last = -1;
    for (;;) {
      visited[std::size_t(at)] = 1;
      chain.push_back(at);
      std::int64_t node = -1, fresh = -1;
      for (std::int64_t r : neighbours(at, w)) {
        if (r == from || !set(r)) continue;
        // A node takes priority over an unvisited pixel, so the walk stops at the first node it
        // touches.
        if (is_node(r)) {
          node = r;
          break;
        }
        if (fresh < 0 && !visited[std::size_t(r)]) fresh = r;
      }
      if (node >= 0) {
        if (g.degree[std::size_t(node)] == 1) chain.push_back(node);
        last = node;
        break;
      }
      if (fresh < 0) break;
      from = at;
      at = fresh;
    }
    g.chains.push_back(std::move(chain));
    g.ends.emplace_back(p, last);
  };

  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t p = std::int64_t(i);
    if (!is_node(p)) continue;
    if (g.degree[i] == 0) {
      g.chains.push_back({p});
      g.ends.emplace_back(-1, -1);
      continue;
    }
    for (std::int64_t q : neighbours(p, w)) {
      if (!set(q)) continue;
      if (is_node(q)) {
        // A one-pixel spur has no middle to walk, so it is recorded from its free end; touching
        // junctions give no chain.
        if (g.degree[i] == 1 && g.degree[std::size_t(q)] >= 3) {
          g.chains.push_back({p});
          g.ends.emplace_back(p, q);
        }
      } else if (!visited[std::size_t(q)]) {
        walk(p, q);
      }
    }
  }
  // Must follow the node pass: what is still unvisited belongs to closed loops without nodes. The
  // first pixel is not repeated at the end.
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t p = std::int64_t(i);
    if (!set(p) || g.degree[i] != 2 || visited[i]) continue;
    std::vector<std::int64_t> chain;
    std::int64_t from = -1, at = p;
    for (;;) {
      visited[std::size_t(at)] = 1;
      chain.push_back(at);
      std::int64_t next = -1;
      for (std::int64_t r : neighbours(at, w))
        if (r != from && set(r) && !visited[std::size_t(r)]) {
          next = r;
          break;
        }
      if (next < 0) break;
      from = at;
      at = next;
    }
    g.chains.push_back(std::move(chain));
    g.ends.emplace_back(-1, -1);
  }
  return g;
}

}  // namespace quillora
