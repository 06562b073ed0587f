/*
 * Turns an ink mask into centre lines with a radius at each point. trace_skeleton prepares the
 * pixel grids, then runs the Tracer steps in a fixed order: nodes, edges, spur pruning, end
 * pairing and chain assembly, each reading what the one before left in the shared node, visited
 * and link tables. Finished chains then have their open ends adjusted, are shifted back to window
 * coordinates and smoothed. Ink that yields no chain is added as short blobs, and very short lines
 * are dropped at the end. The free functions below the Tracer keep no state.
 */
#include "core/stroke/skeleton_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillora {
namespace {

using Pix = std::pair<long, long>;

// A vector too short to have a direction becomes zero. Its dot product with any direction is 0, so
// it fails the opposite-direction tests in prune_spurs and pair_ends.
Point unit_or_zero_of(Point v) {
  const double len = std::hypot(v.x, v.y);
  return len > 1e-9 ? Point{v.x / len, v.y / len} : Point{0, 0};
}

// An end or a loop's starting point holds one pixel, while a junction holds its whole cluster.
// Both flags stay false for an isolated pixel and for the seed of a plain loop.
struct GraphNode {
  std::vector<Pix> pixels;
  bool end = false, junction = false;
};

// Working state of one trace, all in padded grid coordinates. M is the closed ink used for
// measuring and S its thinned copy used for walking. nodes and edges are referred to by index
// because both vectors grow during tracing.
struct Tracer {
  const SkeletonParams& params;
  PixelGrid M, S;
  EmptyDistanceField F;  // of M
  long W = 0, H = 0;
  // Upper limit for the radius search; trace_skeleton sets it from the grid size before any radius
  // is read.
  double L = 2;
  std::vector<GraphNode> nodes;
  // One entry per pixel: the index into nodes, or -1 for a pixel that belongs to no node.
  std::vector<long> node_of;
  // Marks path pixels already walked. Junction pixels are not marked, so several edges can finish
  // on the same one.
  std::vector<std::uint8_t> visited;
  std::vector<SkeletonBranch> edges;
  std::vector<long> link;  // per edge end (2e start, 2e + 1 end): the linked edge end or −1
  std::vector<bool> chained;
  std::vector<PixelLine> lines;

  explicit Tracer(const SkeletonParams& p) : params(p) {}

  std::size_t at(Pix p) const { return std::size_t(p.second) * std::size_t(W) + std::size_t(p.first); }
  bool skel(long x, long y) const { return S.ink(x, y); }
  // Neighbours come row by row from the top left, and this order decides which pixel a walk takes
  // when several qualify.
  std::vector<Pix> neighbours(Pix p) const {
    std::vector<Pix> out;
    for (long dy = -1; dy <= 1; ++dy)
      for (long dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && skel(p.first + dx, p.second + dy)) out.push_back({p.first + dx, p.second + dy});
    return out;
  }
  long new_node(Pix p, bool end, bool junction) {
    nodes.push_back({{p}, end, junction});
    node_of[at(p)] = long(nodes.size() - 1);
    return long(nodes.size() - 1);
  }

  // A pixel with exactly two neighbours is the inside of a path and gets no node; each other
  // skeleton pixel does, including one with no neighbours.
  void find_nodes() {
    for (long y = 0; y < H; ++y)
      for (long x = 0; x < W; ++x) {
        if (!skel(x, y) || node_of[at({x, y})] >= 0) continue;
        const std::size_t d = neighbours({x, y}).size();
        if (d == 2) continue;
        const long n = new_node({x, y}, d == 1, d > 2);
        if (d <= 2) continue;
        // Flood fill over touching pixels with three or more neighbours, so one crossing becomes
        // one node. Where four arms meet around an empty centre, the four innermost pixels have
        // three neighbours each and touch diagonally; separately they would be four nodes joined
        // by tiny edges.
        std::vector<Pix> stack{{x, y}};
        while (!stack.empty()) {
          const Pix p = stack.back();
          stack.pop_back();
          for (const Pix& q : neighbours(p))
            if (node_of[at(q)] < 0 && neighbours(q).size() >= 3) {
              node_of[at(q)] = n;
              nodes[std::size_t(n)].pixels.push_back(q);
              stack.push_back(q);
            }
        }
      }
  }

  // Two touching nodes can be adjacent through several pixel pairs. This check keeps find_edges
  // from adding a direct edge for each of those pairs.
  bool has_short_edge(long a, long b) const {
    for (const SkeletonBranch& e : edges)
      if (e.pixels.size() == 2 && ((e.start == a && e.end == b) || (e.start == b && e.end == a))) return true;
    return false;
  }

  // Walks from node pixel p through the free pixel q until a node is reached. Pixels are marked as
  // they are taken, so the same path is not traced again from its other end.
  void trace_edge(long a, Pix p, Pix q) {
    SkeletonBranch e;
    e.start = a;
    e.pixels = {p, q};
    visited[at(q)] = 1;
    for (;;) {
      const auto candidates =
          branch_step_candidates(neighbours(e.pixels.back()), e.pixels, node_of, visited, std::size_t(W));
      std::optional<Pix> node_pixel;
      // A node pixel wins over a free one, so the walk stops at the first node it touches and does
      // not run past it.
      for (const Pix& c : candidates)
        if (node_of[at(c)] >= 0 && !(c == p && e.pixels.size() == 2)) {
          node_pixel = c;
          break;
        }
      if (node_pixel) {
        e.pixels.push_back(*node_pixel);
        e.end = node_of[at(*node_pixel)];
        break;
      }
      const auto free = first_free_pixel(candidates, node_of, visited, std::size_t(W));
      if (!free) {
        // With nothing left to step on, the last pixel becomes an end node, so a finished edge has
        // a valid node number at both ends.
        e.end = new_node(e.pixels.back(), true, false);
        break;
      }
      e.pixels.push_back(*free);
      visited[at(*free)] = 1;
    }
    edges.push_back(std::move(e));
  }

  void find_edges() {
    for (std::size_t a = 0; a < nodes.size(); ++a)
      for (std::size_t pi = 0; pi < nodes[a].pixels.size(); ++pi) {
        // Copied, and nodes is indexed afresh on each turn, because trace_edge can append a node
        // and move the vector's storage.
        const Pix p = nodes[a].pixels[pi];
        for (const Pix& q : neighbours(p)) {
          const long b = node_of[at(q)];
          if (b < 0 && !visited[at(q)]) {
            trace_edge(long(a), p, q);
          } else if (b > long(a) && !has_short_edge(long(a), b)) {
            // The two nodes touch with no path pixel between them. The edge is added only from the
            // lower node number, otherwise it would appear once from each side.
            SkeletonBranch e;
            e.pixels = {p, q};
            e.start = long(a);
            e.end = b;
            edges.push_back(std::move(e));
          }
        }
      }
    // Loops without junctions.
    for (long y = 0; y < H; ++y)
      for (long x = 0; x < W; ++x) {
        // After the node edges are traced, a skeleton pixel with no node and no visit lies on a
        // ring that touches no node.
        if (!skel(x, y) || visited[at({x, y})] || node_of[at({x, y})] >= 0) continue;
        // The ring needs a node to start from, so the first pixel found serves. It is neither end
        // nor junction, which keeps the ring from counting as a blob or having its radii capped
        // here.
        const long n = new_node({x, y}, false, false);
        visited[at({x, y})] = 1;
        SkeletonBranch e;
        e.start = e.end = n;
        e.pixels = {{x, y}};
        for (;;) {
          const auto free = first_free_pixel(neighbours(e.pixels.back()), node_of, visited, std::size_t(W));
          if (!free) break;
          visited[at(*free)] = 1;
          e.pixels.push_back(*free);
        }
        // The seed is repeated to close the ring: eight ring pixels give nine entries, the first
        // equal to the last.
        e.pixels.push_back({x, y});
        edges.push_back(std::move(e));
      }
  }

  // Counts live edges at the node. An edge that starts and ends there counts once, not twice.
  std::size_t degree(long n) const {
    std::size_t d = 0;
    for (const SkeletonBranch& e : edges)
      if (e.alive) d += (e.start == n ? 1 : 0) + (e.end == n && e.start != n ? 1 : 0);
    return d;
  }

  // Removes short edges that hang from a junction by one end. A removal lowers the degree at the
  // junction at once and can expose another spur, hence the repeated passes, at most three.
  void prune_spurs() {
    for (int pass = 0; pass < 3; ++pass) {
      bool removed = false;
      for (std::size_t i = 0; i < edges.size(); ++i) {
        SkeletonBranch& e = edges[i];
        if (!e.alive || e.start == e.end) continue;
        const std::size_t ds = degree(e.start), de = degree(e.end);
        long J;
        // J is the end where other edges meet. An edge with two loose ends is a separate stroke
        // and stays, as does one that joins two busy nodes.
        if (ds == 1 && de > 1) J = e.end;
        else if (de == 1 && ds > 1) J = e.start;
        else continue;
        double R = 1;
        for (const Pix& p : nodes[std::size_t(J)].pixels) R = std::max(R, local_radius(M, F, p.first, p.second, L));
        // The limit grows with the stroke width at the junction, since thick ink leaves longer
        // spurs. With R = 4 and a factor of 1.5 it is 7, so edges of up to six pixels are
        // examined.
        if (!(double(e.pixels.size()) < R * params.spur_factor + 1)) continue;
        const Point d = branch_direction_from(e, e.start == J);
        const std::vector<Point> others = branch_directions_at(edges, J, long(i));
        // A short edge survives only if at least two others remain and each points clearly away
        // from it. In an even three-way fork the dot products are -0.5 and the edge stays; a stub
        // square to a straight stroke gives 0 and goes.
        bool keep = others.size() > 1;
        for (const Point& o : others) keep = keep && (o.x * d.x + o.y * d.y < -0.15);
        if (!keep) {
          e.alive = false;
          removed = true;
        }
      }
      if (!removed) break;
    }
  }

  // Decides which edges run on into each other at each node. Links are mutual, and an edge end
  // without a partner keeps -1, which is where chains start and stop.
  void pair_ends() {
    link.assign(edges.size() * 2, -1);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
      std::vector<long> ends;
      std::vector<Point> dirs;
      for (std::size_t e = 0; e < edges.size(); ++e) {
        if (!edges[e].alive) continue;
        // Both ends of a loop edge are collected, so a loop can be linked to itself.
        if (edges[e].start == long(n)) {
          ends.push_back(long(2 * e));
          dirs.push_back(branch_direction_from(edges[e], true));
        }
        if (edges[e].end == long(n)) {
          ends.push_back(long(2 * e + 1));
          dirs.push_back(branch_direction_from(edges[e], false));
        }
      }
      std::vector<bool> paired(ends.size(), false);
      // Takes the most opposite free pair first. At a plain crossing left joins right and up joins
      // down, each with a dot product of -1; at a T the bar is joined and the stem, at 0, stays
      // unlinked.
      for (;;) {
        double best = std::numeric_limits<double>::infinity();
        std::size_t bi = 0, bj = 0;
        for (std::size_t i = 0; i < ends.size(); ++i)
          for (std::size_t j = i + 1; j < ends.size(); ++j) {
            if (paired[i] || paired[j]) continue;
            const double dot = dirs[i].x * dirs[j].x + dirs[i].y * dirs[j].y;
            if (dot < best) {
              best = dot;
              bi = i;
              bj = j;
            }
          }
        // Pairs must turn by more than about 104 degrees apart. The test also ends the loop when
        // no free pair remains, because best is then still infinite.
        if (!(best < -0.25)) break;
        paired[bi] = paired[bj] = true;
        link[std::size_t(ends[bi])] = ends[bj];
        link[std::size_t(ends[bj])] = ends[bi];
      }
    }
  }

  Point node_centroid(long n) const {
    Point c{0, 0};
    for (const Pix& p : nodes[std::size_t(n)].pixels) {
      c.x += double(p.first);
      c.y += double(p.second);
    }
    const double k = double(nodes[std::size_t(n)].pixels.size());
    return {c.x / k, c.y / k};
  }

  // Follows links from one edge to the next and writes the points of a single line. The first edge
  // must be entered at an unlinked end for an open chain; for a loop any edge will do.
  void assemble_chain(std::size_t first, bool forwards, bool loop) {
    PixelLine line;
    std::size_t e = first;
    bool fwd = forwards;
    chained[e] = true;
    const long entry = fwd ? edges[e].start : edges[e].end;
    long exit_node = entry;
    bool first_edge = true;
    for (;;) {
      const auto& px = edges[e].pixels;
      // Later edges skip their first pixel, which lies in the junction, since the node's centroid
      // has just been added in its place.
      for (std::size_t k = first_edge ? 0 : 1; k < px.size(); ++k) {
        const Pix p = fwd ? px[k] : px[px.size() - 1 - k];
        line.points.push_back({double(p.first), double(p.second)});
      }
      first_edge = false;
      exit_node = fwd ? edges[e].end : edges[e].start;
      const long exit_end = long(2 * e + (fwd ? 1 : 0));
      const long next = link[std::size_t(exit_end)];
      // Stops at an unlinked end, or when the link leads back to an edge already used, which is
      // how a loop ends.
      if (next < 0 || chained[std::size_t(next / 2)]) break;
      line.points.push_back(node_centroid(exit_node));
      e = std::size_t(next / 2);
      chained[e] = true;
      // An even number means the next edge is entered at its start. Link 8, for example, is edge 4
      // read forwards, and link 9 is edge 4 read backwards.
      fwd = next % 2 == 0;
    }
    line.radii = ink_radii(line.points, M, F, L);
    cap_junction_radii(line);
    line.closed = loop;
    // An isolated piece shorter than its own mean width is a blob, such as length 8 with mean
    // radius 5. The same piece attached to a junction is not, because both outer nodes must be
    // ends.
    line.blob = !loop && polyline_length(line.points) < 2 * mean_of(line.radii) &&
                nodes[std::size_t(entry)].end && nodes[std::size_t(exit_node)].end;
    lines.push_back(std::move(line));
  }

  // The radius swells where a chain crosses a junction: cut it down to the
  // shoulders on either side of every run of junction points.
  void cap_junction_radii(PixelLine& line) const {
    const std::size_t n = line.points.size();
    std::vector<bool> flag(n, false);
    for (std::size_t i = 0; i < n; ++i) {
      const long x = std::lround(line.points[i].x), y = std::lround(line.points[i].y);
      if (x < 0 || y < 0 || x >= W || y >= H) continue;
      const long node = node_of[at({x, y})];
      flag[i] = node >= 0 && nodes[std::size_t(node)].junction;
    }
    auto& r = line.radii;
    for (std::size_t k = 0; k < n;) {
      if (!flag[k]) {
        ++k;
        continue;
      }
      std::size_t u = k;
      while (u < n && flag[u]) ++u;
      double w = 0;
      for (std::size_t i = k; i < u; ++i) w = std::max(w, r[i]);
      // Limits how far the search for a shoulder may go, in points: a largest radius of 4 in the
      // run allows eight steps.
      const std::size_t reach = std::size_t(std::ceil(1.5 * w)) + 2;
      std::size_t f = k, steps = 0;
      // Walks down the slope of the bulge while the radius keeps dropping by more than 0.01 per
      // point, and stops where it levels off or rises.
      while (steps < reach && f > 0 && r[f] - 0.01 > r[f - 1]) {
        --f;
        ++steps;
      }
      std::size_t b = u - 1;
      steps = 0;
      while (steps < reach && b + 1 < n && r[b] - 0.01 > r[b + 1]) {
        ++b;
        ++steps;
      }
      // A run that touches the start or end of the line has no shoulder on that side, and a run
      // that covers the whole line is left as it is.
      const bool use_back = k != 0, use_front = u != n;
      if (use_back || use_front) {
        double v = 0;
        if (use_back) v = std::max(v, r[f]);
        if (use_front) v = std::max(v, r[b]);
        // Radii are only ever lowered, to the larger shoulder. For 3, 3, 4, 5, 4, 3 with the 5 on
        // a junction, both shoulders are 3 and the whole stretch becomes 3.
        for (std::size_t i = use_back ? f : k; i <= (use_front ? b : u - 1); ++i) r[i] = std::min(r[i], v);
      }
      k = u;
    }
  }

  // Moves the first point so that it sits about one radius inside the edge of the ink. Only the
  // front is handled; trace_skeleton reverses the line to treat the other end. Points and radii
  // change together to stay the same length.
  void extend_end(PixelLine& line) const {
    auto& p = line.points;
    const std::size_t n = p.size(), k = std::min<std::size_t>(n - 1, 5);
    // Outward direction, taken over up to five points so that a single pixel step does not set it.
    const Point diff{p[0].x - p[k].x, p[0].y - p[k].y};
    const double len = std::hypot(diff.x, diff.y);
    if (len < 1e-9) return;
    const Point g{diff.x / len, diff.y / len};
    const double h = line.radii[0];
    double t = 0;
    // Measures in half-pixel steps how far ink continues beyond the first point, with a cap so
    // that a long run of ink cannot carry the end far away.
    for (; t < 4 * h + 8; t += 0.5) {
      const long x = std::lround(p[0].x + g.x * (t + 0.5)), y = std::lround(p[0].y + g.y * (t + 0.5));
      if (!M.ink(x, y)) break;
    }
    // With radius 3 and ink for another 5 pixels the end moves out by 2; with ink for only 1 pixel
    // it is cut back by about 2. Differences of up to 0.75 are ignored.
    const double ext = t - h;
    if (ext > 0.75) {
      const Point q{p[0].x + g.x * ext, p[0].y + g.y * ext};
      p.insert(p.begin(), q);
      line.radii.insert(line.radii.begin(),
                        std::min(h, local_radius(M, F, grid_coordinate(q.x), grid_coordinate(q.y), L)));
    } else if (ext < -0.75) {
      double sum = 0;
      std::size_t drop = 0;
      // Drops whole points until enough length is gone, but leaves at least two so that the line
      // survives.
      while (drop + 2 < p.size() && sum < -ext) {
        sum += std::hypot(p[drop + 1].x - p[drop].x, p[drop + 1].y - p[drop].y);
        ++drop;
      }
      p.erase(p.begin(), p.begin() + long(drop));
      line.radii.erase(line.radii.begin(), line.radii.begin() + long(std::min(drop, line.radii.size())));
    }
  }
};

void reverse_line(PixelLine& line) {
  std::reverse(line.points.begin(), line.points.end());
  std::reverse(line.radii.begin(), line.radii.end());
}

// Moving average over 2h + 1 points. It reads from a copy so that points already smoothed do not
// feed into later ones, and it leaves the radii alone.
void smooth_points(PixelLine& line, std::size_t h) {
  const auto src = line.points;
  const long n = long(src.size());
  if (line.closed) {
    for (long i = 0; i < n; ++i) {
      Point s{0, 0};
      for (long j = i - long(h); j <= i + long(h); ++j) {
        const Point q = point_at_index(src, j, true);
        s.x += q.x;
        s.y += q.y;
      }
      line.points[std::size_t(i)] = {s.x / double(2 * h + 1), s.y / double(2 * h + 1)};
    }
    // Restores the rule that a closed line ends on its first point, which averaging alone does not
    // guarantee.
    line.points.back() = line.points.front();
    return;
  }
  for (long i = 1; i + 1 < n; ++i) {
    Point s{0, 0};
    // The window is cut off near the ends: with h = 2, point 1 of a longer line averages points 0
    // to 3. The first and last points do not move, so the line keeps its reach.
    const long lo = std::max(0L, i - long(h)), hi = std::min(n - 1, i + long(h));
    for (long j = lo; j <= hi; ++j) {
      s.x += src[std::size_t(j)].x;
      s.y += src[std::size_t(j)].y;
    }
    line.points[std::size_t(i)] = {s.x / double(hi - lo + 1), s.y / double(hi - lo + 1)};
  }
}

}  // namespace

std::vector<std::pair<long, long>> branch_step_candidates(const std::vector<std::pair<long, long>>& candidates,
                                                          const std::vector<std::pair<long, long>>& branch,
                                                          const std::vector<long>& node_grid,
                                                          const std::vector<std::uint8_t>& visited,
                                                          std::size_t columns) {
  std::vector<Pix> out;
  for (const Pix& c : candidates) {
    if (branch.size() >= 2 && c == branch[branch.size() - 2]) continue;
    const std::size_t i = std::size_t(c.second) * columns + std::size_t(c.first);
    // A node pixel passes even when visited, because a walk may finish on a node that another edge
    // has already reached.
    if (node_grid[i] != -1 || visited[i] == 0) out.push_back(c);
  }
  return out;
}

std::optional<std::pair<long, long>> first_free_pixel(const std::vector<std::pair<long, long>>& candidates,
                                                      const std::vector<long>& node_grid,
                                                      const std::vector<std::uint8_t>& visited,
                                                      std::size_t columns) {
  for (const Pix& c : candidates) {
    const std::size_t i = std::size_t(c.second) * columns + std::size_t(c.first);
    if (visited[i] == 0 && node_grid[i] == -1) return c;
  }
  return std::nullopt;
}

Point branch_direction_from(const SkeletonBranch& b, bool from_start) {
  const std::size_t count = b.pixels.size();
  if (count == 0) return {0, 0};
  // Longer branches are measured over their first six pixels only, so a later bend does not
  // matter. From the far end of ten pixels this compares entry 9 with entry 4; a single pixel
  // gives the zero vector.
  const std::size_t m = std::min<std::size_t>(6, count);
  const Pix a = from_start ? b.pixels[0] : b.pixels[count - 1];
  const Pix c = from_start ? b.pixels[m - 1] : b.pixels[count - m];
  return unit_or_zero_of({double(c.first - a.first), double(c.second - a.second)});
}

std::vector<Point> branch_directions_at(const std::vector<SkeletonBranch>& branches, long node, long left_out) {
  std::vector<Point> out;
  for (std::size_t i = 0; i < branches.size(); ++i) {
    if (long(i) == left_out || !branches[i].alive) continue;
    // A loop edge at the node contributes only its starting direction.
    if (branches[i].start == node) out.push_back(branch_direction_from(branches[i], true));
    else if (branches[i].end == node) out.push_back(branch_direction_from(branches[i], false));
  }
  return out;
}

double polyline_length(const std::vector<Point>& p) {
  double len = 0;
  for (std::size_t i = 1; i < p.size(); ++i) len += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  return len;
}

double mean_of(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  // An empty list gives 0 instead of a division by zero.
  return s / double(std::max<std::size_t>(v.size(), 1));
}

std::vector<bool> short_line_flags(const std::vector<PixelLine>& lines) {
  std::vector<bool> out;
  for (const PixelLine& l : lines) out.push_back(!l.blob && polyline_length(l.points) < 1.5 * mean_of(l.radii));
  return out;
}

std::vector<double> ink_radii(const std::vector<Point>& points, const PixelGrid& mask,
                              const EmptyDistanceField& field, double limit) {
  std::vector<double> out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back(local_radius(mask, field, grid_coordinate(p.x), grid_coordinate(p.y), limit));
  return out;
}

Point point_at_index(const std::vector<Point>& points, long index, bool closed) {
  const long n = long(points.size());
  // The second modulo handles negative indices: with five points, -1 becomes 4. The list must not
  // be empty on either path.
  if (closed) return points[std::size_t(((index % n) + n) % n)];
  return points[std::size_t(std::clamp(index, 0L, n - 1))];
}

std::vector<std::size_t> kept_indices(const std::vector<std::uint8_t>& flags) {
  std::vector<std::size_t> out;
  // Only the value 1 counts as kept; other nonzero flags are skipped.
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i] == 1) out.push_back(i);
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> consecutive_pairs(const std::vector<std::size_t>& idx, bool closed) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t j = 0; j + 1 < idx.size(); ++j) out.push_back({idx[j], idx[j + 1]});
  // Indices 2, 5, 9 on a closed line give (2,5), (5,9) and (9,2). A single index is paired with
  // itself.
  if (closed && !idx.empty()) out.push_back({idx.back(), idx.front()});
  return out;
}

std::vector<std::pair<Point, Point>> cyclic_edges(const std::vector<std::vector<Point>>& polygons) {
  std::vector<std::pair<Point, Point>> out;
  for (const auto& poly : polygons)
    for (std::size_t i = 0; i < poly.size(); ++i) out.push_back({poly[i], poly[(i + 1) % poly.size()]});
  return out;
}

std::vector<PixelLine> trace_skeleton(const MaskWindow& window, const SkeletonParams& params) {
  Tracer t(params);
  // Closing grows the ink by close_radius, so this margin leaves two empty pixels at the border
  // and neighbour lookups around ink stay inside the grid.
  const std::size_t pad = params.close_radius + 2;
  t.M = pad_mask(window, pad);
  close_mask(t.M, params.close_radius);
  t.F = empty_distance_field(t.M);
  t.S = t.M;
  thin_mask(t.S);
  t.W = long(t.M.width);
  t.H = long(t.M.height);
  t.L = double(std::max<long>(std::max(t.W, t.H) / 2, 2));
  t.node_of.assign(t.M.pixels.size(), -1);
  t.visited.assign(t.M.pixels.size(), 0);
  t.find_nodes();
  t.find_edges();
  // An isolated pixel has a node but no edge, so no chain will contain it; it is remembered here
  // and added later as a blob.
  std::vector<Pix> dots;
  for (long y = 0; y < t.H; ++y)
    for (long x = 0; x < t.W; ++x)
      if (t.skel(x, y) && t.neighbours({x, y}).empty()) dots.push_back({x, y});
  // Spurs must go before pairing, or a spur could take the partner that a real stroke needs.
  t.prune_spurs();
  t.pair_ends();
  t.chained.assign(t.edges.size(), false);
  // Open chains come first, each starting at an edge end without a link. Edges still unused
  // afterwards have links at both ends and are assembled as loops.
  for (std::size_t e = 0; e < t.edges.size(); ++e) {
    if (!t.edges[e].alive || t.chained[e]) continue;
    if (t.link[2 * e] < 0) t.assemble_chain(e, true, false);
    else if (t.link[2 * e + 1] < 0) t.assemble_chain(e, false, false);
  }
  for (std::size_t e = 0; e < t.edges.size(); ++e)
    if (t.edges[e].alive && !t.chained[e]) t.assemble_chain(e, true, true);

  for (PixelLine& line : t.lines) {
    if (line.closed || line.blob || line.points.size() <= 2) continue;
    t.extend_end(line);
    reverse_line(line);
    t.extend_end(line);
    reverse_line(line);
  }
  // The padding is removed only now, because extend_end reads the ink grid in padded coordinates.
  const double shift = double(pad);
  for (PixelLine& line : t.lines)
    for (Point& p : line.points) p = {p.x - shift, p.y - shift};
  if (params.smooth_window > 0)
    for (PixelLine& line : t.lines)
      if (line.points.size() > 2 && !line.blob) smooth_points(line, params.smooth_window);

  for (const Pix& d : dots) {
    const double r = local_radius(t.M, t.F, d.first, d.second, t.L);
    const Point p{double(d.first) - shift, double(d.second) - shift};
    // Two points half a pixel apart make the dot a line, so it passes the two-point filter below,
    // and the blob flag protects it from the short-line filter.
    t.lines.push_back({{p, {p.x + 0.5, p.y}}, {r, r}, false, true});
  }
  // Ink pieces with no skeleton pixel left.
  std::vector<long> label(t.M.pixels.size(), -1);
  for (long y = 0; y < t.H; ++y)
    for (long x = 0; x < t.W; ++x) {
      if (!t.M.ink(x, y) || label[t.at({x, y})] >= 0) continue;
      std::vector<Pix> stack{{x, y}}, piece;
      label[t.at({x, y})] = 1;
      bool has_skeleton = false;
      while (!stack.empty()) {
        const Pix p = stack.back();
        stack.pop_back();
        piece.push_back(p);
        has_skeleton = has_skeleton || t.skel(p.first, p.second);
        // Pieces are joined through the four sides only, so ink that touches just at a corner
        // counts as a separate piece.
        const Pix next[4] = {{p.first + 1, p.second}, {p.first - 1, p.second}, {p.first, p.second + 1}, {p.first, p.second - 1}};
        for (const Pix& q : next)
          if (t.M.ink(q.first, q.second) && label[t.at(q)] < 0) {
            label[t.at(q)] = 1;
            stack.push_back(q);
          }
      }
      if (has_skeleton) continue;
      Point c{0, 0};
      for (const Pix& p : piece) {
        c.x += double(p.first);
        c.y += double(p.second);
      }
      c = {c.x / double(piece.size()) - shift, c.y / double(piece.size()) - shift};
      // Radius of a disc with the same area as the piece: 12 pixels give about 1.95.
      const double r = std::max(std::sqrt(double(piece.size()) / M_PI), 0.5);
      t.lines.push_back({{c, {c.x + 0.5, c.y}}, {r, r}, false, true});
    }

  std::vector<PixelLine> lines;
  for (PixelLine& l : t.lines)
    if (l.points.size() >= 2) lines.push_back(std::move(l));
  if (lines.size() > 1) {
    const std::vector<bool> stub = short_line_flags(lines);
    // Short lines are dropped only when something else remains, so a drawing made only of short
    // lines is returned whole. Blobs are never flagged and count as something that remains.
    if (std::find(stub.begin(), stub.end(), false) != stub.end()) {
      std::vector<PixelLine> kept;
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (!stub[i]) kept.push_back(std::move(lines[i]));
      lines = std::move(kept);
    }
  }
  return lines;
}

}  // namespace quillora
