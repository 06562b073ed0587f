/*
 * Turns strokes of round nodes into outlines that flow together: strokes become capsules, capsules
 * a signed field on a grid (negative inside), and the field's zero line closed cubic contours.
 * liquid_outline runs this chain on one LiquidGrid, which it sizes, has filled by liquid_field and
 * hands to trace_liquid_contours. Closed base contours enter twice, as distances blended into the
 * field and as shapes united with the trace. A glyph's base has to be captured before its outline
 * is written, since writing replaces the contours that the capture reads.
 */
#include "core/stroke/liquid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/model/outline.h"
#include "core/outline/decompose.h"
#include "core/outline/handles.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"
#include "core/outline/tidy.h"
#include "core/stroke/skeleton_graph.h"

namespace quillora {
namespace {

constexpr double kBig = std::numeric_limits<double>::max();

// A capsule with what its distance needs at every node worked out once; the
// distance is computed with the same operations in the same order as from
// the capsule itself, so the values are the same to the last bit.
struct PreparedCapsule {
  double x0, y0, dx, dy, dd, r0, dr;
};

PreparedCapsule prepared(const LiquidCapsule& c) {
  const double dx = c.x1 - c.x0, dy = c.y1 - c.y0;
  return {c.x0, c.y0, dx, dy, dx * dx + dy * dy, c.r0, c.r1 - c.r0};
}

inline double capsule_distance(const PreparedCapsule& c, double m, double x, double y) {
  // Beyond either end the quotient would be held to that end: no division.
  const double along = (x - c.x0) * c.dx + (y - c.y0) * c.dy;
  // A squared length under 1e-12 means a dot: it is measured from its first end, and nothing is
  // divided by that length.
  const double t = c.dd < 1e-12 || along <= 0 ? 0 : along >= c.dd ? 1 : along / c.dd;
  const double ex = x - (c.x0 + t * c.dx), ey = y - (c.y0 + t * c.dy);
  // The radius is the one at the nearest point of the axis. Halfway between radii 10 and 20 with
  // mass 1 it is 15, so a node 25 from the axis gets 10.
  return std::sqrt(ex * ex + ey * ey) - m * (c.r0 + t * c.dr);
}

// liquid_smin, inlined into the field's loops. Two values more than twice
// the width apart blend to the smaller one whatever the rounding: the
// division is skipped for them.
inline double smooth_min(double v, double e, double k) {
  // A width of zero means a plain minimum and must not reach the division below.
  if (k <= 1e-9) return std::min(v, e);
  const double gap = e - v;
  if (gap > 2 * k) return v;
  if (gap < -2 * k) return e;
  const double q = std::clamp(0.5 + 0.5 * gap / k, 0.0, 1.0);
  if (q == 1) return v;
  if (q == 0) return e;
  // The blend dips below both values, by k / 4 at most, when they are equal: 10 and 10 with k = 4
  // give 9. This dip is what fills the junction between two capsules.
  return e + (v - e) * q - k * q * (1 - q);
}

// What follows the capsule union at one node: wobble, tension and the base.
double finish_value(double v, double x, double y, const LiquidFieldParams& p, const std::vector<double>* base,
                    const LiquidGrid& g, std::size_t c, std::size_t j) {
  // The noise cell is at least two base steps wide and grows with the mean radius, so the waves
  // keep in proportion to the strokes.
  if (p.wobble > 0) v += p.wobble * liquid_noise(x, y, std::max(2 * p.base_step, 1.4 * p.mean_radius));
  v += p.tension;
  if (base) {
    const double k = std::max(p.melt, 0.0);
    // Up to k from the liquid the base keeps its true distance; over the next two grid steps it is
    // pushed inwards by up to base_offset. With k = 10, h = 4 and an offset of 4, v = 14 adds 2
    // and v = 18 or more adds 4. Away from the strokes the traced base thus lies inside the real
    // one.
    const double b = (*base)[g.index(c, j)] + std::clamp((v - k) / (2 * g.h), 0.0, 1.0) * p.base_offset;
    v = liquid_smin(v, b, k);
    // A base may run past the grid, which would leave the zero line open at the border. Border
    // nodes are held outside so that each loop closes; liquid_outline then unites the trace with
    // the full base.
    if (j == 0 || j == g.ny || c == 0 || c == g.nx) v = std::max(v, g.h);
  }
  return v;
}

// The share of the way from a to b at which the value crosses zero: -1 and 3 give 0.25. Nearly
// equal values would divide by almost nothing, so they give the middle.
double lerp_t(double a, double b) { return std::fabs(a - b) < 1e-12 ? 0.5 : std::clamp(a / (a - b), 0.0, 1.0); }

Point unit_or(Point v, Point fallback, double eps) {
  const double len = std::hypot(v.x, v.y);
  return len < eps ? fallback : Point{v.x / len, v.y / len};
}

Point bezier(const CubicPoints& b, double u) {
  const double v = 1 - u, b0 = v * v * v, b1 = 3 * u * v * v, b2 = 3 * u * u * v, b3 = u * u * u;
  return {b0 * b[0].x + b1 * b[1].x + b2 * b[2].x + b3 * b[3].x, b0 * b[0].y + b1 * b[1].y + b2 * b[2].y + b3 * b[3].y};
}

}  // namespace

double liquid_radius(const LiquidStyle& s, std::optional<double> pressure) {
  // A missing or non-finite pressure counts as full pressure, which gives the full radius.
  const double p = pressure && std::isfinite(*pressure) ? *pressure : 1.0;
  const double b = std::clamp(s.pressure_min, 0.02, 1.0);
  // Pressure is held to at least 0.2 before the curve, so the factor stays above pressure_min
  // unless that is 1. Radius 40, minimum 0.5, curve 1 and pressure 0.6 give 40 * (0.5 + 0.6 * 0.5)
  // = 32.
  const double e = std::pow(std::clamp(p, 0.2, 1.0), std::clamp(s.pressure_curve, 0.2, 5.0));
  return s.radius * (b + e * (1 - b));
}

// Beyond the blend the formula is one side exactly; saying so keeps a
// skipped far capsule bit-identical to a computed one.
double liquid_smin(double v, double e, double k) { return smooth_min(v, e, k); }

double liquid_noise(double x, double y, double cell) {
  auto lattice = [](std::int64_t a, std::int64_t b) {
    // Each lattice corner gets a fixed value from -1 to 1 by hashing its integer coordinates, so
    // the same place always has the same noise and no table is kept. The unsigned products may
    // wrap, which is well defined.
    std::uint64_t z = (std::uint64_t(a) * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(b) * 0xC2B2AE3D27D4EB4Full);
    z = (z ^ (z >> 31)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 29);
    return double(z & 0xFFFFFFull) / 16777215.0 * 2 - 1;
  };
  // Floor, not truncation, keeps the fraction within 0 to 1 left of the origin too: x = -5 with a
  // cell of 20 falls in cell -1 at 0.75.
  const std::int64_t gx = std::int64_t(std::floor(x / cell)), gy = std::int64_t(std::floor(y / cell));
  const double fx = x / cell - double(gx), fy = y / cell - double(gy);
  // These weights have zero slope at both ends, so neighbouring cells join without a crease.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double l00 = lattice(gx, gy), l10 = lattice(gx + 1, gy), l01 = lattice(gx, gy + 1), l11 = lattice(gx + 1, gy + 1);
  return l00 + sx * (l10 - l00) + sy * (l01 - l00) + sx * sy * (l00 - l10 - l01 + l11);
}

std::vector<std::vector<Point>> liquid_base_polygons(const std::vector<Contour>& contours) {
  Path path;
  for (const Contour& c : contours)
    if (c.closed) append_contour_path(c, path);
  std::vector<std::vector<Point>> out;
  for (geom::Polyline& line : geom::flatten_path(path, 0.5)) {
    // A closed polyline may repeat its start at the end.
    auto& p = line.points;
    if (p.size() >= 2 && p.front() == p.back()) p.pop_back();
    // Fewer than three points enclose no area and are dropped. The closing edge is implied, so the
    // repeated start removed above would only add an edge of no length.
    if (p.size() >= 3) out.push_back(std::move(p));
  }
  return out;
}

// Signed distances from the grid nodes to the polygons, negative inside and cut off at F. Edges
// are filed in square buckets of side B and each node searches its own bucket and the eight around
// it, so B must be at least F or a nearer edge could be missed.
std::vector<double> liquid_base_distances(const std::vector<std::vector<Point>>& polygons, const LiquidGrid& g,
                                          double F, double B) {
  const auto edges = cyclic_edges(polygons);
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> buckets;
  auto key = [](std::int64_t bx, std::int64_t by) { return (std::uint64_t(bx) << 32) ^ std::uint64_t(std::uint32_t(by)); };
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const Point a = edges[e].first, b = edges[e].second;
    const auto bx0 = std::int64_t(std::floor((std::min(a.x, b.x) - g.x0) / B)),
               bx1 = std::int64_t(std::floor((std::max(a.x, b.x) - g.x0) / B));
    const auto by0 = std::int64_t(std::floor((std::min(a.y, b.y) - g.y0) / B)),
               by1 = std::int64_t(std::floor((std::max(a.y, b.y) - g.y0) / B));
    // An edge is filed under each bucket its box touches, so a long one is found from anywhere
    // along it.
    for (auto bx = bx0; bx <= bx1; ++bx)
      for (auto by = by0; by <= by1; ++by) buckets[key(bx, by)].push_back(e);
  }
  std::vector<double> out((g.nx + 1) * (g.ny + 1));
  std::vector<std::pair<double, int>> crossings;
  for (std::size_t j = 0; j <= g.ny; ++j) {
    const double y = g.y0 + double(j) * g.h;
    crossings.clear();
    for (const auto& e : edges) {
      const Point a = e.first, b = e.second;
      // The half-open test counts a vertex lying exactly on the row once, and skips level edges,
      // so the division below never meets a zero height.
      if ((a.y <= y) == (b.y <= y)) continue;
      crossings.push_back({a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), b.y > a.y ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const auto& p, const auto& q) { return p.first < q.first; });
    std::size_t next = 0;
    int winding = 0;
    // x only grows along the row, so the sorted crossings are consumed once and the winding
    // carries over from node to node.
    for (std::size_t c = 0; c <= g.nx; ++c) {
      const double x = g.x0 + double(c) * g.h;
      while (next < crossings.size() && crossings[next].first < x) winding += crossings[next++].second;
      double d = F;
      const auto bx = std::int64_t(std::floor((x - g.x0) / B)), by = std::int64_t(std::floor((y - g.y0) / B));
      for (int i = -1; i <= 1; ++i)
        for (int k = -1; k <= 1; ++k) {
          const auto it = buckets.find(key(bx + i, by + k));
          if (it == buckets.end()) continue;
          for (std::size_t e : it->second) {
            const Point a = edges[e].first, D{edges[e].second.x - a.x, edges[e].second.y - a.y};
            const double dd = D.x * D.x + D.y * D.y;
            const double t = dd < 1e-12 ? 0 : std::clamp(((x - a.x) * D.x + (y - a.y) * D.y) / dd, 0.0, 1.0);
            d = std::min(d, std::hypot(x - (a.x + t * D.x), y - (a.y + t * D.y)));
          }
        }
      // Any non-zero winding is inside: overlapping polygons of one direction stay filled, while a
      // hole needs the opposite direction.
      out[g.index(c, j)] = winding != 0 ? -d : d;
    }
  }
  return out;
}

// The direct form of the field, each node against each capsule. The smooth minimum depends on the
// order of its operands, so liquid_field has to visit the capsules in this same order to give the
// same values.
void liquid_field_plain(const std::vector<LiquidCapsule>& capsules, const LiquidFieldParams& p,
                        const std::vector<double>* base, LiquidGrid& g) {
  g.values.assign((g.nx + 1) * (g.ny + 1), 0);
  const double k = std::max(p.melt, 0.0);
  std::vector<PreparedCapsule> caps;
  for (const LiquidCapsule& c : capsules) caps.push_back(prepared(c));
  for (std::size_t j = 0; j <= g.ny; ++j)
    for (std::size_t c = 0; c <= g.nx; ++c) {
      const double x = g.x0 + double(c) * g.h, y = g.y0 + double(j) * g.h;
      double v = kBig;
      for (const PreparedCapsule& cap : caps) v = liquid_smin(v, capsule_distance(cap, p.mass, x, y), k);
      g.values[g.index(c, j)] = finish_value(v, x, y, p, base, g, c, j);
    }
}

void liquid_field(const std::vector<LiquidCapsule>& capsules, const LiquidFieldParams& p,
                  const std::vector<double>* base, LiquidGrid& g) {
  g.values.assign((g.nx + 1) * (g.ny + 1), kBig);
  const double k = std::max(p.melt, 0.0);
  // Each capsule's box and its larger radius: outside the box the capsule's
  // distance is at least the distance to the box less that radius.
  struct Box {
    double x0, y0, x1, y1, r;
  };
  std::vector<Box> boxes;
  std::vector<PreparedCapsule> caps;
  for (const LiquidCapsule& c : capsules) {
    // The radius is already scaled by the mass, as in capsule_distance; without that the bounds
    // below could skip a capsule that matters.
    boxes.push_back({std::min(c.x0, c.x1), std::min(c.y0, c.y1), std::max(c.x0, c.x1), std::max(c.y0, c.y1),
                     p.mass * std::max(c.r0, c.r1)});
    caps.push_back(prepared(c));
  }
  // The nodes' coordinates, as the plain loop computes them.
  std::vector<double> xs(g.nx + 1), ys(g.ny + 1);
  for (std::size_t c = 0; c <= g.nx; ++c) xs[c] = g.x0 + double(c) * g.h;
  for (std::size_t j = 0; j <= g.ny; ++j) ys[j] = g.y0 + double(j) * g.h;
  // A rectangle of grid nodes with the largest value its nodes hold so far.
  struct Area {
    std::size_t c0, j0, c1, j1;  // nodes c0 ≤ c < c1, j0 ≤ j < j1
    double x0, y0, x1, y1, cx, cy, half_diag;
    double vmax = kBig;
  };
  const auto area = [&](std::size_t c0, std::size_t j0, std::size_t c1, std::size_t j1) {
    // The rectangle ends at its last node, c1 - 1, not at c1: nodes 4 to 7 span three steps.
    Area a{c0, j0, c1, j1, g.x0 + double(c0) * g.h, g.y0 + double(j0) * g.h, g.x0 + double(c1 - 1) * g.h,
           g.y0 + double(j1 - 1) * g.h, 0, 0, 0};
    a.cx = (a.x0 + a.x1) / 2;
    a.cy = (a.y0 + a.y1) / 2;
    // The small surplus keeps rounding from making the half diagonal too short, which could rule
    // out a capsule wrongly.
    a.half_diag = std::sqrt((a.x1 - a.x0) * (a.x1 - a.x0) + (a.y1 - a.y0) * (a.y1 - a.y0)) / 2 + 1e-9;
    return a;
  };
  // smin(v, e) is exactly v once e ≥ v + k: a capsule whose distance over
  // the area is bounded below by vmax + k changes none of its nodes. Two
  // lower bounds, each compared squared: the distance to the capsule's box
  // less its radius, then (tighter for slanted capsules) the distance from
  // the area's centre to the segment less the half diagonal and the radius.
  const auto unchanged = [&](const Area& a, std::size_t i) {
    // No capsule has reached this area yet and there is no bound to compare with, so the first one
    // is always computed.
    if (!(a.vmax < kBig)) return false;
    const Box& b = boxes[i];
    const double box_reach = a.vmax + k + b.r;
    // No distance is below minus the radius, so here the capsule is already ruled out. This must
    // be settled before squaring, which would lose the sign.
    if (box_reach <= 0) return true;
    const double dx = std::max({b.x0 - a.x1, 0.0, a.x0 - b.x1}), dy = std::max({b.y0 - a.y1, 0.0, a.y0 - b.y1});
    if (dx * dx + dy * dy >= box_reach * box_reach) return true;
    const PreparedCapsule& cap = caps[i];
    const double tc =
        cap.dd < 1e-12 ? 0 : std::clamp(((a.cx - cap.x0) * cap.dx + (a.cy - cap.y0) * cap.dy) / cap.dd, 0.0, 1.0);
    const double qx = a.cx - (cap.x0 + tc * cap.dx), qy = a.cy - (cap.y0 + tc * cap.dy);
    // The distance from the centre can exceed that of the nearest node by up to the half diagonal,
    // so the reach grows by as much.
    const double reach = box_reach + a.half_diag;
    return qx * qx + qy * qy >= reach * reach;
  };
  // Blocks of 4 × 4 nodes grouped 4 × 4 into super blocks. Every node still
  // meets the capsules in their order; a super block whose bound rules a
  // capsule out spares its blocks their own tests.
  constexpr std::size_t kBlock = 4, kSuper = 4 * kBlock;
  std::vector<Area> blocks;
  // The last blocks are cut at the grid's edge: with 38 nodes in a row, super blocks start at 0,
  // 16 and 32, and the last has blocks of 4 and 2 nodes.
  for (std::size_t sj = 0; sj <= g.ny; sj += kSuper)
    for (std::size_t sc = 0; sc <= g.nx; sc += kSuper) {
      const std::size_t sj1 = std::min(sj + kSuper, g.ny + 1), sc1 = std::min(sc + kSuper, g.nx + 1);
      Area super = area(sc, sj, sc1, sj1);
      blocks.clear();
      for (std::size_t bj = sj; bj < sj1; bj += kBlock)
        for (std::size_t bc = sc; bc < sc1; bc += kBlock)
          blocks.push_back(area(bc, bj, std::min(bc + kBlock, sc1), std::min(bj + kBlock, sj1)));
      for (std::size_t i = 0; i < capsules.size(); ++i) {
        if (unchanged(super, i)) continue;
        // The old bound has served its test; the new one is rebuilt from all the blocks, including
        // those the capsule leaves alone, which is why the maximum is taken outside their test.
        super.vmax = -kBig;
        for (Area& b : blocks) {
          if (!unchanged(b, i)) {
            const PreparedCapsule& cap = caps[i];
            double vmax = -kBig;
            for (std::size_t j = b.j0; j < b.j1; ++j) {
              double* row = &g.values[g.index(0, j)];
              const double y = ys[j];
              for (std::size_t c = b.c0; c < b.c1; ++c) {
                row[c] = smooth_min(row[c], capsule_distance(cap, p.mass, xs[c], y), k);
                vmax = std::max(vmax, row[c]);
              }
            }
            b.vmax = vmax;
          }
          super.vmax = std::max(super.vmax, b.vmax);
        }
      }
      // Wobble, tension and base come only after the last capsule, because the skipping bounds
      // hold for the bare capsule union.
      for (std::size_t j = sj; j < sj1; ++j)
        for (std::size_t c = sc; c < sc1; ++c) {
          double& v = g.values[g.index(c, j)];
          v = finish_value(v, g.x0 + double(c) * g.h, g.y0 + double(j) * g.h, p, base, g, c, j);
        }
    }
}

// Fits cubics to the points from i0 to i1, walking forward and wrapping past the end of the loop.
// The end tangents are fixed, and both halves of a split use the same tangent at the shared point,
// so the joins stay smooth. Equal ends give nothing, not the whole loop.
void fit_loop_span(const std::vector<Point>& pts, const std::vector<Point>& tan, std::size_t i0, std::size_t i1,
                   double tol, std::vector<CubicPoints>& out) {
  if (i0 == i1) return;
  const std::size_t n = pts.size();
  std::vector<std::size_t> idx;
  for (std::size_t i = i0;; i = (i + 1) % n) {
    idx.push_back(i);
    if (i == i1) break;
  }
  const std::size_t c = idx.size();
  const Point P0 = pts[i0], P3 = pts[i1], t0 = tan[i0], t1 = tan[i1];
  const double d = std::hypot(P3.x - P0.x, P3.y - P0.y);
  if (c == 2) {
    // Two points leave nothing to fit: the handles take a third of the chord along each tangent.
    out.push_back({P0, {P0.x + t0.x * d / 3, P0.y + t0.y * d / 3}, {P3.x - t1.x * d / 3, P3.y - t1.y * d / 3}, P3});
    return;
  }
  std::vector<double> u(c, 0);
  for (std::size_t k = 1; k < c; ++k)
    u[k] = u[k - 1] + std::hypot(pts[idx[k]].x - pts[idx[k - 1]].x, pts[idx[k]].y - pts[idx[k - 1]].y);
  const double total = std::max(u[c - 1], 1e-9);
  // Each point's parameter is its share of the length walked, from 0 to 1; the floor on the total
  // avoids dividing by zero when all points coincide.
  for (double& v : u) v /= total;
  CubicPoints best{};
  double best_err = std::numeric_limits<double>::infinity();
  std::size_t best_worst = c / 2;
  for (int iter = 0; iter < 5; ++iter) {
    double C00 = 0, C01 = 0, C11 = 0, X0 = 0, X1 = 0;
    for (std::size_t k = 0; k < c; ++k) {
      const double uk = u[k], v = 1 - uk;
      const double B0 = v * v * v, B1 = 3 * uk * v * v, B2 = 3 * uk * uk * v, B3 = uk * uk * uk;
      // Only the two handle lengths are unknown, which leaves a 2 by 2 least-squares system. The
      // second term is negative because that handle runs back from P3 against its tangent.
      const Point A1{B1 * t0.x, B1 * t0.y}, A2{-B2 * t1.x, -B2 * t1.y};
      const Point Q = pts[idx[k]];
      const Point E{Q.x - (B0 + B1) * P0.x - (B2 + B3) * P3.x, Q.y - (B0 + B1) * P0.y - (B2 + B3) * P3.y};
      C00 += A1.x * A1.x + A1.y * A1.y;
      C01 += A1.x * A2.x + A1.y * A2.y;
      C11 += A2.x * A2.x + A2.y * A2.y;
      X0 += A1.x * E.x + A1.y * E.y;
      X1 += A2.x * E.x + A2.y * E.y;
    }
    const double det = C00 * C11 - C01 * C01;
    double al = 0, ar = 0;
    if (std::fabs(det) > 1e-12) {
      al = (C11 * X0 - C01 * X1) / det;
      ar = (C00 * X1 - C01 * X0) / det;
    }
    // Handles that are tiny, reversed or longer than twice the chord would make cusps or loops, so
    // both fall back to a third of the chord. A singular system ends here too, through its zero
    // lengths, when the chord is not zero.
    if (al < 1e-6 * d || ar < 1e-6 * d || al > 2 * d || ar > 2 * d) al = ar = d / 3;
    const CubicPoints curve{P0, {P0.x + al * t0.x, P0.y + al * t0.y}, {P3.x - ar * t1.x, P3.y - ar * t1.y}, P3};
    double err = 0;
    std::size_t worst = c / 2;
    bool any = false;
    for (std::size_t k = 0; k < c; ++k) {
      const Point b = bezier(curve, u[k]);
      const double e = std::hypot(b.x - pts[idx[k]].x, b.y - pts[idx[k]].y);
      if (e > err) err = e, worst = k, any = true;
    }
    if (!any) worst = c / 2;
    // New parameters can worsen the fit, so the best curve is kept with its own worst point, where
    // a split would go.
    if (iter == 0 || err < best_err) best = curve, best_err = err, best_worst = worst;
    // Good enough, or too far off for better parameters to help: with a tolerance of 2, an error
    // above 8 leaves the loop at once.
    if (err <= tol || err > 4 * tol) break;
    for (std::size_t k = 1; k + 1 < c; ++k) {
      const double uk = u[k], v = 1 - uk;
      const Point b = bezier(curve, uk), Q = pts[idx[k]];
      const Point q{b.x - Q.x, b.y - Q.y};
      const Point d1{3 * (v * v * (curve[1].x - curve[0].x) + 2 * v * uk * (curve[2].x - curve[1].x) + uk * uk * (curve[3].x - curve[2].x)),
                     3 * (v * v * (curve[1].y - curve[0].y) + 2 * v * uk * (curve[2].y - curve[1].y) + uk * uk * (curve[3].y - curve[2].y))};
      const Point d2{6 * (v * (curve[2].x - 2 * curve[1].x + curve[0].x) + uk * (curve[3].x - 2 * curve[2].x + curve[1].x)),
                     6 * (v * (curve[2].y - 2 * curve[1].y + curve[0].y) + uk * (curve[3].y - 2 * curve[2].y + curve[1].y))};
      const double den = d1.x * d1.x + d1.y * d1.y + q.x * d2.x + q.y * d2.y;
      // One Newton step moves each inner parameter towards the curve's nearest point. The two ends
      // keep 0 and 1, as the curve starts and stops on them.
      if (std::fabs(den) > 1e-12) u[k] = std::clamp(uk - (q.x * d1.x + q.y * d1.y) / den, 0.0, 1.0);
    }
  }
  // Three points are accepted even above the tolerance, so the splitting stops there.
  if (c < 4 || best_err <= tol) {
    out.push_back(best);
    return;
  }
  // The split stays off both ends, so each half has fewer points than the whole and the recursion
  // ends.
  const std::size_t s = std::clamp<std::size_t>(best_worst, 1, c - 2);
  const std::size_t g = idx[s];
  fit_loop_span(pts, tan, i0, g, tol, out);
  fit_loop_span(pts, tan, g, i1, tol, out);
}

// Marching squares: each cell whose corners differ in sign gives one or two segments, which are
// then chained into loops. A loop does not repeat its first point, and readers treat it as closed,
// so the zero line must not run off the grid.
std::vector<std::vector<Point>> liquid_zero_loops(const LiquidGrid& g) {
  std::map<std::uint64_t, Point> points;
  std::map<std::uint64_t, std::vector<std::uint64_t>> links;
  auto x_at = [&](std::size_t c) { return g.x0 + double(c) * g.h; };
  auto y_at = [&](std::size_t j) { return g.y0 + double(j) * g.h; };
  for (std::size_t j = 0; j < g.ny; ++j)
    for (std::size_t c = 0; c < g.nx; ++c) {
      const double BL = g.values[g.index(c, j)], BR = g.values[g.index(c + 1, j)],
                   TR = g.values[g.index(c + 1, j + 1)], TL = g.values[g.index(c, j + 1)];
      // One bit per inside corner, counter-clockwise from the bottom left. A value of exactly zero
      // counts as outside.
      const int kind = (BL < 0 ? 1 : 0) | (BR < 0 ? 2 : 0) | (TR < 0 ? 4 : 0) | (TL < 0 ? 8 : 0);
      if (kind == 0 || kind == 15) continue;
      // A crossing is named by its grid edge: twice the node's index for the edge to its right,
      // plus one for the edge above it. Node 7 owns 14 and 15. Neighbouring cells thus give a
      // shared edge the same name, and their segments link without comparing coordinates.
      const std::uint64_t id[4] = {2 * std::uint64_t(g.index(c, j)), 2 * std::uint64_t(g.index(c + 1, j)) + 1,
                                   2 * std::uint64_t(g.index(c, j + 1)), 2 * std::uint64_t(g.index(c, j)) + 1};
      const Point pt[4] = {{x_at(c) + lerp_t(BL, BR) * g.h, y_at(j)},
                           {x_at(c + 1), y_at(j) + lerp_t(BR, TR) * g.h},
                           {x_at(c) + lerp_t(TL, TR) * g.h, y_at(j + 1)},
                           {x_at(c), y_at(j) + lerp_t(BL, TL) * g.h}};
      // With two opposite corners inside, the segments could pair either way. The sign of the
      // corners' sum decides: an inside centre joins the two corners, an outside one keeps them
      // apart.
      const bool centre_inside = BL + BR + TR + TL < 0;
      std::vector<std::pair<int, int>> segs;
      switch (kind) {
        case 1: case 14: segs = {{3, 0}}; break;
        case 2: case 13: segs = {{0, 1}}; break;
        case 3: case 12: segs = {{3, 1}}; break;
        case 4: case 11: segs = {{1, 2}}; break;
        case 6: case 9: segs = {{0, 2}}; break;
        case 7: case 8: segs = {{2, 3}}; break;
        case 5: segs = centre_inside ? std::vector<std::pair<int, int>>{{0, 1}, {2, 3}} : std::vector<std::pair<int, int>>{{3, 0}, {1, 2}}; break;
        case 10: segs = centre_inside ? std::vector<std::pair<int, int>>{{3, 0}, {1, 2}} : std::vector<std::pair<int, int>>{{0, 1}, {2, 3}}; break;
        default: break;
      }
      for (const auto& sg : segs) {
        points.emplace(id[sg.first], pt[sg.first]);
        points.emplace(id[sg.second], pt[sg.second]);
        links[id[sg.first]].push_back(id[sg.second]);
        links[id[sg.second]].push_back(id[sg.first]);
      }
    }
  std::unordered_set<std::uint64_t> visited;
  std::vector<std::vector<Point>> loops;
  // The map is ordered, so loops start from their smallest edge name and come out in the same
  // order on each run.
  for (const auto& entry : links) {
    if (visited.count(entry.first)) continue;
    std::vector<Point> chain;
    std::uint64_t cur = entry.first, prev = std::numeric_limits<std::uint64_t>::max();
    bool has_prev = false;
    for (;;) {
      visited.insert(cur);
      chain.push_back(points.at(cur));
      const auto& nb = links.at(cur);
      std::optional<std::uint64_t> next;
      for (std::uint64_t cand : nb)
        if (!(has_prev && cand == prev) && !visited.count(cand)) {
          next = cand;
          break;
        }
      if (!next) break;
      prev = cur;
      has_prev = true;
      cur = *next;
    }
    // One or two points enclose nothing.
    if (chain.size() > 2) loops.push_back(std::move(chain));
  }
  return loops;
}

std::vector<Contour> trace_liquid_contours(const LiquidGrid& g, int passes, double tol) {
  std::vector<Contour> out;
  for (const std::vector<Point>& P : liquid_zero_loops(g)) {
    const std::size_t m = P.size();
    std::vector<double> cum(m + 1, 0);
    for (std::size_t i = 0; i < m; ++i)
      cum[i + 1] = cum[i] + std::hypot(P[(i + 1) % m].x - P[i].x, P[(i + 1) % m].y - P[i].y);
    const double L = cum[m];
    // Points are laid again at about half a grid step, never fewer than 8, so that each quarter
    // below spans at least two steps. A loop 200 long on a step of 4 gets 100 points.
    long count = std::lround(L / (g.h / 2));
    if (count <= 8) count = 8;
    const std::size_t n = std::size_t(count);
    std::vector<Point> Q(n);
    std::size_t span = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const double at = double(k) * L / double(n);
      while (span + 1 < m && cum[span + 1] <= at) ++span;
      const double len = cum[span + 1] - cum[span];
      const Point a = P[span], b = P[(span + 1) % m];
      const double t = len < 1e-12 ? 0 : std::clamp((at - cum[span]) / len, 0.0, 1.0);
      Q[k] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
    for (int pass = 0; pass < passes; ++pass) {
      // Each pass reads a copy, so a point is averaged with its neighbours' old places and the
      // result does not depend on where the loop starts.
      const std::vector<Point> src = Q;
      for (std::size_t k = 0; k < n; ++k) {
        const Point a = src[(k + n - 1) % n], b = src[k], c = src[(k + 1) % n];
        Q[k] = {(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4};
      }
    }
    std::vector<Point> T(n);
    std::size_t s0 = 0;
    double sharpest = -1;
    for (std::size_t k = 0; k < n; ++k) {
      const Point a0 = Q[(k + n - 1) % n], b0 = Q[k], c0 = Q[(k + 1) % n];
      // The tangent runs from the previous point to the next; where these coincide a fixed
      // direction stands in, so no division by zero occurs.
      T[k] = unit_or({c0.x - a0.x, c0.y - a0.y}, {1, 0}, 1e-9);
      const Point a{b0.x - a0.x, b0.y - a0.y}, b{c0.x - b0.x, c0.y - b0.y};
      const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
      const double turn = la < 1e-9 || lb < 1e-9 ? 0 : std::acos(std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0, 1.0));
      // The fit starts at the sharpest turn, putting it at the joint of two spans where no single
      // cubic has to bend round it. Among equal turns the last one wins.
      if (turn >= sharpest) sharpest = turn, s0 = k;
    }
    // Four quarter spans, since a closed loop has no ends to fit between. With 100 points starting
    // at 10, the joints are 10, 35, 60 and 85.
    const std::size_t s1 = (s0 + n / 4) % n, s2 = (s0 + n / 2) % n, s3 = (s0 + 3 * n / 4) % n;
    std::vector<CubicPoints> segs;
    fit_loop_span(Q, T, s0, s1, tol, segs);
    fit_loop_span(Q, T, s1, s2, tol, segs);
    fit_loop_span(Q, T, s2, s3, tol, segs);
    fit_loop_span(Q, T, s3, s0, tol, segs);
    if (segs.empty()) continue;
    Path path;
    path.move_to(segs.front()[0]);
    for (const CubicPoints& s : segs) path.cubic_to(s[1], s[2], s[3]);
    path.close();
    auto contours = contours_from_path(path);
    if (contours.empty()) continue;
    Contour c = std::move(contours.front());
    c.closed = true;
    for (Node& nd : c.nodes) {
      nd.x = std::round(nd.x);
      nd.y = std::round(nd.y);
    }
    tidy_contours(c, false);
    const auto on = std::count_if(c.nodes.begin(), c.nodes.end(), [](const Node& nd) { return nd.kind != NodeKind::Off; });
    // Counted after rounding and tidying, which may leave a small loop with too few on-curve nodes
    // to be worth keeping.
    if (on > 2) out.push_back(std::move(c));
  }
  return out;
}

std::optional<std::pair<std::vector<Contour>, double>> liquid_outline(const std::vector<LiquidStroke>& strokes,
                                                                      const std::vector<Contour>& base,
                                                                      const LiquidStyle& style, double width) {
  std::vector<LiquidCapsule> caps;
  for (const LiquidStroke& s : strokes) {
    const auto& n = s.nodes;
    // A lone node becomes a capsule with both ends in one place, a dot; otherwise it would leave
    // no ink.
    if (n.size() == 1) caps.push_back({n[0].x, n[0].y, n[0].r, n[0].x, n[0].y, n[0].r});
    for (std::size_t i = 0; i + 1 < n.size(); ++i)
      caps.push_back({n[i].x, n[i].y, n[i].r, n[i + 1].x, n[i + 1].y, n[i + 1].r});
  }
  if (caps.empty()) return std::nullopt;
  const double m = std::max(style.mass, 0.05);
  double minx = kBig, maxx = -kBig, miny = kBig, maxy = -kBig;
  for (const LiquidStroke& s : strokes)
    for (const LiquidNode& nd : s.nodes) {
      minx = std::min(minx, nd.x - m * nd.r);
      maxx = std::max(maxx, nd.x + m * nd.r);
      miny = std::min(miny, nd.y - m * nd.r);
      maxy = std::max(maxy, nd.y + m * nd.r);
    }
  // Strokes without any horizontal extent, such as zero radii on one vertical line, give no
  // outline.
  if (!(maxx > minx)) return std::nullopt;
  if (style.mirror) {
    // Mirroring maps x to A - x. With a width of 600, x = 100 goes to 500; without a width the
    // strokes are mirrored about their own middle.
    const double A = width > 0 ? width : minx + maxx;
    const std::size_t count = caps.size();
    for (std::size_t i = 0; i < count; ++i) {
      // A copy, because the push_back below may move the vector's storage. The count was taken
      // beforehand so that mirrored capsules are not mirrored again.
      LiquidCapsule c = caps[i];
      c.x0 = A - c.x0;
      c.x1 = A - c.x1;
      caps.push_back(c);
    }
    const double lo = std::min(minx, A - maxx), hi = std::max(maxx, A - minx);
    minx = lo;
    maxx = hi;
  }
  double sum = 0, rmin = kBig;
  for (const LiquidCapsule& c : caps) {
    sum += (c.r0 + c.r1) / 2;
    rmin = std::min({rmin, c.r0, c.r1});
  }
  const double R = m * sum / double(caps.size()), Rmin = m * rmin;
  const auto polygons = liquid_base_polygons(base);
  const bool with_base = !polygons.empty();
  // The step follows the style but stays under 0.6 of the thinnest radius, so thin strokes are not
  // lost between nodes, and never goes below 1. A style step of 10 with Rmin = 10 gives 6.
  double h0 = std::min(std::clamp(style.step, 2.0, 40.0), std::max(0.6 * Rmin, 1.0));
  double s = 0;
  if (with_base) {
    h0 = std::min(h0, 4.0);
    s = h0;
  }
  const double k = std::max(style.melt, 0.0);
  const double W = std::clamp(style.wobble, 0.0, 1.0) * R * 0.35;
  const double T = std::clamp(style.tension, -1.0, 1.0) * R * 0.3;
  const double M0 = std::fabs(T) + k + W + s;
  const double Sx = std::max(maxx - minx + 2 * M0, 1.0), Sy = std::max(maxy - miny + 2 * M0, 1.0);
  // Large drawings get a coarser grid, aiming at about 600000 cells: 3000 by 2000 units need a
  // step of at least 3.16, so an h0 of 2 is raised and one of 4 stays.
  const double h = std::max(h0, std::sqrt(Sx * Sy / 600000));
  // The margin leaves room for tension, melt, wobble and the base offset, plus two steps to keep
  // the zero line off the border.
  const double M = M0 + 2 * h;
  LiquidGrid g;
  g.x0 = minx - M;
  g.y0 = miny - M;
  g.h = h;
  const double nxf = std::max(std::ceil((maxx + M - g.x0) / h), 2.0), nyf = std::max(std::ceil((maxy + M - g.y0) / h), 2.0);
  // Written as a negated comparison so that a size that is not a number is refused too, before
  // anything is allocated.
  if (!(nxf * nyf <= 4'000'000)) return std::nullopt;
  g.nx = std::size_t(nxf);
  g.ny = std::size_t(nyf);
  // The values go in by position, so their order must follow the members of LiquidFieldParams. The
  // step passed is h0, not h, so the wobble keeps its scale when the grid is coarsened.
  LiquidFieldParams p{m, k, W, T, R, h0, s};
  std::vector<double> base_values;
  // The bucket side is never below the cut-off distance, as liquid_base_distances needs.
  if (with_base) base_values = liquid_base_distances(polygons, g, M + k, std::max(h, M + k));
  liquid_field(caps, p, with_base ? &base_values : nullptr, g);
  // From 6 passes at smooth 0 to 22 at smooth 1, with 14 at 0.5.
  const int passes = 6 + 2 * int(std::lround(8 * std::clamp(style.smooth, 0.0, 1.0)));
  // A base calls for a closer fit. Without one the tolerance is at least a grid step: h = 2 and
  // Rmin = 5 give 2.5.
  const double tol = with_base ? std::max(0.4 * h, 1.0) : std::max(h, std::min(std::max(0.5 * Rmin, 1.0), 3.0));
  Layer traced;
  traced.contours = trace_liquid_contours(g, passes, tol);
  // Leaves the same space on the right as on the left: ink from 50 to 450 gives a width of 500.
  const double own_width = std::max(std::round(minx + maxx), 0.0);
  if (with_base) {
    correct_contour_direction(traced);
    add_extremes(traced);
    Layer merged;
    for (const Contour& c : base)
      if (c.closed) merged.contours.push_back(c);
    // Base and trace each get their directions before they are put together, so neither set
    // affects those found for the other.
    correct_contour_direction(merged);
    merged.contours.insert(merged.contours.end(), traced.contours.begin(), traced.contours.end());
    if (!remove_overlap(merged)) return std::nullopt;
    return std::pair{merged.contours, width > 0 ? width : own_width};
  }
  if (traced.contours.empty()) return std::nullopt;
  correct_contour_direction(traced);
  add_extremes(traced);
  // Without a base, a given width is kept only when mirroring, because the shape was placed about
  // its middle; otherwise the ink sets the width.
  return std::pair{traced.contours, style.mirror && width > 0 ? width : own_width};
}

void capture_liquid_base(Font& font, std::size_t glyph_index) {
  OrderedMap<std::vector<Contour>> bases;
  const Glyph& glyph = font.glyphs[glyph_index].get();
  for (const auto& entry : glyph.layers) {
    Layer copy = entry.second;
    // Works on a copy: components become contours for the base while the layer itself keeps them.
    decompose_layer_components(font, copy, entry.first);
    std::vector<Contour> kept;
    for (const Contour& c : copy.contours)
      if (c.closed && c.nodes.size() >= 2) kept.push_back(c);
    if (!kept.empty()) bases[entry.first] = std::move(kept);
  }
  // The whole set is replaced, even by an empty one, so layers that no longer have closed contours
  // lose their old base.
  edit_glyph(font, glyph_index).liquid_base = std::move(bases);
}

bool write_liquid_outline(Font& font, std::size_t glyph_index, std::string_view key) {
  const LiquidStyle style = liquid_style_for_master(font, key);
  const Glyph& glyph = font.glyphs[glyph_index].get();
  const auto layer = glyph.layers.find(key);
  const double width = layer != glyph.layers.end() ? layer->second.width : 0;
  const auto base_it = glyph.liquid_base.find(key);
  const std::vector<Contour> base = base_it != glyph.liquid_base.end() ? base_it->second : std::vector<Contour>{};
  // Everything is computed before the glyph is opened for editing, so a failure leaves it as it
  // was.
  auto result = liquid_outline(glyph.liquid, base, style, width);
  if (!result) return false;
  Layer& target = edit_glyph(font, glyph_index).layers[std::string(key)];
  target.contours = std::move(result->first);
  // The captured base already holds the components' shapes as contours; keeping the components
  // would draw them twice.
  target.components.clear();
  target.width = result->second;
  return true;
}

// Counts only the glyphs whose outline was really written; one that fails is passed over and the
// rest go on.
std::size_t write_liquid_glyphs(Font& font, std::string_view key) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i)
    if (!font.glyphs[i]->liquid.empty() && write_liquid_outline(font, i, key)) ++written;
  return written;
}

}  // namespace quillora
