#include "core/outline/precise_fit.h"
#include "core/outline/point_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <type_traits>

namespace quillora {

namespace {

using namespace point_ops;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Nearest integer, halves away from zero, saturating to the 64-bit range; not
// a number becomes 0.
double round_saturating(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kLimit = 9223372036854775807.0;
  return std::clamp(std::round(v), -kLimit, kLimit);
}

Point mid(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

Point at(const PreciseBoundary& b, std::size_t k) { return b.points[k % b.points.size()]; }

// Position k of the boundary walked twice (k < 2n) as a point index, without a division.
std::size_t once(std::size_t k, std::size_t n) { return k >= n ? k - n : k; }


struct RangeSums {
  double count = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;
};

// The sums over the points at positions i … j, read from the doubled prefix
// sums starting at i mod n.
RangeSums range_sums(const PreciseBoundary& b, std::size_t i, std::size_t j) {
  const std::size_t n = b.points.size();
  const std::size_t i0 = i % n;
  const std::size_t j0 = j - (i - i0);
  auto diff = [&](const std::vector<double>& s) { return s[j0 + 1] - s[i0]; };
  return {double(j - i + 1), diff(b.sum_x), diff(b.sum_y), diff(b.sum_xx), diff(b.sum_xy), diff(b.sum_yy)};
}

// Points of whole coordinates within ±2^24: there every product of the
// boundary walk is exact in doubles, so the walk in integers gives the same
// reach, faster.
struct GridPoint {
  std::int64_t x = 0, y = 0;
};
constexpr double kGridLimit = 16777216.0;

template <class P>
auto cross_of(P a, P b) {
  return a.x * b.y - a.y * b.x;
}

// The corners of the square d ± (1, 1) lying most clockwise and most
// counter-clockwise as seen from the origin, which lies outside it; of
// corners in line with the origin the first in the order below.
template <class P>
void square_extremes(P d, P& lower, P& upper) {
  // Off both axes by 2 or more the two corners are single and known: those
  // of the first quadrant, turned with the quadrant (whole coordinates only,
  // where no rounding can tell otherwise).
  if (std::is_integral_v<decltype(d.x)> && std::abs(d.x) >= 2 && std::abs(d.y) >= 2) {
    const bool right = d.x > 0, below = d.y > 0;
    const P c0{d.x - 1, d.y - 1}, c1{d.x + 1, d.y - 1}, c2{d.x + 1, d.y + 1}, c3{d.x - 1, d.y + 1};
    lower = right ? (below ? c1 : c0) : (below ? c2 : c3);
    upper = right ? (below ? c3 : c2) : (below ? c0 : c1);
    return;
  }
  const P c1{d.x + 1, d.y - 1}, c2{d.x + 1, d.y + 1}, c3{d.x - 1, d.y + 1};
  lower = upper = P{d.x - 1, d.y - 1};
  if (cross_of(lower, c1) < 0) lower = c1;
  if (cross_of(upper, c1) > 0) upper = c1;
  if (cross_of(lower, c2) < 0) lower = c2;
  if (cross_of(upper, c2) > 0) upper = c2;
  if (cross_of(lower, c3) < 0) lower = c3;
  if (cross_of(upper, c3) > 0) upper = c3;
}

// straight_reach from point k of the n points `p` (k < n), one point at a
// time; a constraint counts as broken beyond `slack` (whole coordinates:
// beyond 0).
template <class P>
std::size_t reach_walk(const P* p, std::size_t n, std::size_t k, double slack) {
  bool seen[4] = {false, false, false, false};
  bool bounded = false;
  P lower, upper;
  const P origin = p[k];
  P previous = origin;
  std::size_t accepted = 0;
  for (std::size_t q = 1; q + 2 <= n; ++q) {
    const P here = p[k + q >= n ? k + q - n : k + q];
    const P step{here.x - previous.x, here.y - previous.y};
    const int flag = step.x == 1 && step.y == 0    ? 0
                     : step.x == 0 && step.y == 1  ? 1
                     : step.x == -1 && step.y == 0 ? 2
                                                   : 3;
    seen[flag] = true;
    if (seen[0] && seen[1] && seen[2] && seen[3]) return q - 1;
    const P d{here.x - origin.x, here.y - origin.y};
    if (bounded) {
      if constexpr (std::is_integral_v<decltype(d.x)>) {
        if (cross_of(lower, d) < 0 || cross_of(upper, d) > 0) return q - 1;
      } else {
        if (cross_of(lower, d) < -slack || cross_of(upper, d) > slack) return q - 1;
      }
    }
    if (std::max(std::abs(d.x), std::abs(d.y)) > 1) {
      P lo, hi;
      square_extremes(d, lo, hi);
      if (bounded) {
        if (cross_of(lower, lo) > 0) lower = lo;
        if (cross_of(upper, hi) < 0) upper = hi;
      } else {
        lower = lo;
        upper = hi;
        bounded = true;
      }
      if (cross_of(lower, upper) < 0) return q;
    }
    accepted = q;
    previous = here;
  }
  return accepted;
}

// The boundary on the grid, prepared for its reach walks: for each point the
// flag of the step into it (0 right, 1 down, 2 left, 3 anything else) and
// how many steps from it on repeat the step from it to the next point (at
// most n).
struct GridWalk {
  std::vector<GridPoint> points;
  std::vector<std::uint8_t> flag_into;
  std::vector<std::uint32_t> same;
};

GridWalk grid_walk(std::vector<GridPoint> points) {
  GridWalk w{std::move(points), {}, {}};
  const std::size_t n = w.points.size();
  auto step = [&](std::size_t i) {  // from point i to the next
    const GridPoint& a = w.points[i];
    const GridPoint& b = w.points[i + 1 == n ? 0 : i + 1];
    return GridPoint{b.x - a.x, b.y - a.y};
  };
  w.flag_into.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const GridPoint s = step(i == 0 ? n - 1 : i - 1);
    w.flag_into[i] = s.x == 1 && s.y == 0 ? 0 : s.x == 0 && s.y == 1 ? 1 : s.x == -1 && s.y == 0 ? 2 : 3;
  }
  w.same.assign(n, std::uint32_t(n));
  auto equal = [](GridPoint a, GridPoint b) { return a.x == b.x && a.y == b.y; };
  // A point whose step differs from the next one's ends a run; from there the
  // counts go backwards round the walk.
  std::size_t end = n;
  for (std::size_t i = 0; i < n && end == n; ++i)
    if (!equal(step(i), step(i + 1 == n ? 0 : i + 1))) end = i;
  if (end == n) return w;
  w.same[end] = 1;
  for (std::size_t c = 1, i = end; c < n; ++c) {
    const std::size_t before = i == 0 ? n - 1 : i - 1;
    w.same[before] = equal(step(before), step(i)) ? w.same[i] + 1 : 1;
    i = before;
  }
  return w;
}

// The cone of directions from the walk's start that every square so far
// allows: from `lower` round to `upper`.
struct GridCone {
  std::int64_t lx = 0, ly = 0, ux = 0, uy = 0;

  // The extreme corners of the square d ± (1, 1), as square_extremes gives them.
  static void corners(std::int64_t dx, std::int64_t dy, GridPoint& lo, GridPoint& hi) {
    if ((dx >= 2 || dx <= -2) && (dy >= 2 || dy <= -2)) {
      // The corners square_extremes takes by quadrant, as sums.
      const std::int64_t below = dy > 0 ? 1 : -1, right = dx > 0 ? 1 : -1;
      lo = {dx + below, dy - right};
      hi = {dx - below, dy + right};
      return;
    }
    // Near an axis: the corners compared in turn, as square_extremes compares them.
    lo = hi = GridPoint{dx - 1, dy - 1};
    auto consider = [&](std::int64_t cx, std::int64_t cy) {
      const bool more_clockwise = lo.x * cy - lo.y * cx < 0, more_counter = hi.x * cy - hi.y * cx > 0;
      lo.x = more_clockwise ? cx : lo.x;
      lo.y = more_clockwise ? cy : lo.y;
      hi.x = more_counter ? cx : hi.x;
      hi.y = more_counter ? cy : hi.y;
    };
    consider(dx + 1, dy - 1);
    consider(dx + 1, dy + 1);
    consider(dx - 1, dy + 1);
  }
  bool allows(std::int64_t dx, std::int64_t dy) const {
    return !((lx * dy - ly * dx < 0) | (ux * dy - uy * dx > 0));
  }
  void start(const GridPoint& lo, const GridPoint& hi) { lx = lo.x, ly = lo.y, ux = hi.x, uy = hi.y; }
  // Narrowed to the square's corners; whether anything is left.
  bool narrow(const GridPoint& lo, const GridPoint& hi) {
    const bool take_lo = lx * lo.y - ly * lo.x > 0, take_hi = ux * hi.y - uy * hi.x < 0;
    lx = take_lo ? lo.x : lx;
    ly = take_lo ? lo.y : ly;
    ux = take_hi ? hi.x : ux;
    uy = take_hi ? hi.y : uy;
    return !(lx * uy - ly * ux < 0);
  }
};

// Whether every point d + t·e, 1 ≤ t ≤ m, of an axis step e lies off the
// square ±(1, 1).
bool off_unit_square(std::int64_t dx, std::int64_t dy, GridPoint e, std::int64_t m) {
  const bool along_x = e.y == 0;
  const std::int64_t across = along_x ? dy : dx;
  if (across > 1 || across < -1) return true;
  const std::int64_t a = along_x ? dx : dy, s = along_x ? e.x : e.y;
  const std::int64_t first = a + s, last = a + m * s;
  return (first > 1 && last > 1) || (first < -1 && last < -1);
}

// straight_reach from point k (k < n) of a boundary on the grid, where every
// product is exact: the same walk, taking runs of equal steps at once. Past
// a point whose square narrowed the cone, the squares of the run's points lie
// between that square and the point's own along the run's line, and a ray
// through one point of the run that meets the first square meets every
// square between. So each point of the run is tested against the cone as it
// stood at the run's start, and the cone narrowed by the run's first t
// squares is the cone narrowed by the t-th alone, shrinking as t grows: the
// first point outside follows from two linear bounds and the first emptying
// by bisection, and the walk returns what it would have point by point.
std::size_t grid_reach_walk(const GridWalk& w, std::size_t k) {
  constexpr std::size_t kShortestRun = 4;
  const std::size_t n = w.points.size();
  const GridPoint* p = w.points.data();
  unsigned seen = 0;
  bool bounded = false;
  GridCone cone;
  const std::int64_t ox = p[k].x, oy = p[k].y;
  std::size_t accepted = 0;
  std::size_t at = k;
  for (std::size_t q = 1; q + 2 <= n; ++q) {
    at = at + 1 == n ? 0 : at + 1;
    seen |= 1u << w.flag_into[at];
    if (seen == 15) return q - 1;
    const std::int64_t dx = p[at].x - ox, dy = p[at].y - oy;
    if (bounded && !cone.allows(dx, dy)) return q - 1;
    if (std::max(std::abs(dx), std::abs(dy)) <= 1) {
      accepted = q;
      continue;
    }
    GridPoint lo, hi;
    GridCone::corners(dx, dy, lo, hi);
    if (!bounded) {
      cone.start(lo, hi);
      bounded = true;
      if (!cone.narrow(lo, hi)) return q;
    } else if (!cone.narrow(lo, hi)) {
      return q;
    }
    accepted = q;
    // The run of equal steps from here.
    const std::size_t m = std::min<std::size_t>(w.same[at], n - 2 - q);
    if (m < kShortestRun) continue;
    const std::size_t next = at + 1 == n ? 0 : at + 1;
    const GridPoint e{p[next].x - p[at].x, p[next].y - p[at].y};
    const bool axis_step = w.flag_into[next] != 3 || (e.x == 0 && e.y == -1);
    if (!axis_step || !(seen >> w.flag_into[next] & 1u) || !off_unit_square(dx, dy, e, std::int64_t(m))) continue;
    // The last point of the run inside the cone: a + t·sa ≥ 0 and b + t·sb ≤ 0.
    const std::int64_t a = cone.lx * dy - cone.ly * dx, sa = cone.lx * e.y - cone.ly * e.x;
    const std::int64_t b = cone.ux * dy - cone.uy * dx, sb = cone.ux * e.y - cone.uy * e.x;
    if (a < 0 || b > 0) continue;  // not reached: the point lies in the cone its square narrowed
    std::int64_t inside = std::int64_t(m);
    if (sa < 0) inside = std::min(inside, a / -sa);
    if (sb > 0) inside = std::min(inside, -b / sb);
    auto empties = [&](std::int64_t t) {
      GridPoint tlo, thi;
      GridCone::corners(dx + t * e.x, dy + t * e.y, tlo, thi);
      GridCone c = cone;
      return !c.narrow(tlo, thi);
    };
    if (inside >= 1 && empties(inside)) {
      // The first of points 1 … inside whose square empties the cone.
      std::int64_t lo_t = 1, hi_t = inside;
      while (lo_t < hi_t) {
        const std::int64_t mid = lo_t + (hi_t - lo_t) / 2;
        if (empties(mid))
          hi_t = mid;
        else
          lo_t = mid + 1;
      }
      return q + std::size_t(lo_t);
    }
    if (inside < std::int64_t(m)) return q + std::size_t(inside);
    GridPoint mlo, mhi;
    GridCone::corners(dx + std::int64_t(m) * e.x, dy + std::int64_t(m) * e.y, mlo, mhi);
    cone.narrow(mlo, mhi);
    q += m;
    accepted = q;
    at = k + q >= n ? k + q - n : k + q;
  }
  return accepted;
}

double energy(Point p, Point w, const EdgeLine& a, const EdgeLine& b) {
  const double da = a.nx * p.x + a.ny * p.y - a.c;
  const double db = b.nx * p.x + b.ny * p.y - b.c;
  const double dx = p.x - w.x, dy = p.y - w.y;
  return da * da + db * db + 0.001 * (dx * dx + dy * dy);
}

double turning_angle(Point prev, Point v, Point next) {
  const Point a = (v - prev), b = (next - v);
  return std::abs(std::atan2(cross(a, b), a.x * b.x + a.y * b.y));
}

// std::hypot of a chord; for the short chords of whole coordinates that most
// edges have, read from a table of its own values (it depends on the sizes of
// the two components only).
double chord_length(Point chord) {
  constexpr int kSide = 128;
  static const std::vector<double> table = [] {
    std::vector<double> t(std::size_t(kSide) * kSide);
    for (int x = 0; x < kSide; ++x)
      for (int y = 0; y < kSide; ++y) t[std::size_t(x) * kSide + std::size_t(y)] = std::hypot(double(x), double(y));
    return t;
  }();
  const double ax = std::abs(chord.x), ay = std::abs(chord.y);
  if (ax < kSide && ay < kSide) {
    const int x = int(ax), y = int(ay);
    if (x == ax && y == ay) return table[std::size_t(x) * kSide + std::size_t(y)];
  }
  return std::hypot(chord.x, chord.y);
}

// The sum of squared distances of the boundary points on the edge from point k
// (k < n) over `steps` positions (less than n) to its chord.
double penalty_of(const PreciseBoundary& b, std::size_t k, std::size_t steps) {
  const std::size_t n = b.points.size();
  const Point pi = b.points[k], pj = b.points[once(k + steps, n)];
  const Point chord = (pj - pi);
  const double length = chord_length(chord);
  if (length < 1e-9) return 0;
  const double ax = -chord.y / length, ay = chord.x / length;
  // The sums over positions k … k + steps of the doubled prefix sums.
  auto diff = [&](const std::vector<double>& s) { return s[k + steps + 1] - s[k]; };
  const double count = double(steps + 1);
  const double x = diff(b.sum_x), y = diff(b.sum_y), xx = diff(b.sum_xx), xy = diff(b.sum_xy), yy = diff(b.sum_yy);
  // Σ (a·(P − Pi))², expanded about Pi.
  const double sxx = xx - 2 * pi.x * x + count * pi.x * pi.x;
  const double sxy = xy - pi.x * y - pi.y * x + count * pi.x * pi.y;
  const double syy = yy - 2 * pi.y * y + count * pi.y * pi.y;
  return std::max(0.0, ax * ax * sxx + 2 * ax * ay * sxy + ay * ay * syy);
}

}  // namespace

// The penalties of the edges the polygon searches of one boundary take,
// each worked out on its first use and kept for the searches from the other
// starts: the edge from point k over l steps (1 ≤ l ≤ reach[k]) at
// start[k] + l − 1, not a number until worked out. None for a boundary whose
// edges would take too much memory (more than 2^22 of them).
struct EdgePenalties {
  std::vector<std::size_t> start;
  std::vector<double> value;

  explicit EdgePenalties(const PreciseBoundary& b) {
    std::size_t edges = 0;
    for (std::size_t r : b.reach) edges += r;
    if (edges > (std::size_t(1) << 22)) return;
    start.resize(b.reach.size());
    for (std::size_t k = 0, at = 0; k < b.reach.size(); at += b.reach[k++]) start[k] = at;
    value.assign(edges, std::numeric_limits<double>::quiet_NaN());
  }
  // The penalties of the edges from point k, entry l − 1 for l steps, worked
  // out for `from` … `to` steps (within the reach); none without the table.
  const double* edges_from(const PreciseBoundary& b, std::size_t k, std::size_t from, std::size_t to) {
    if (start.empty()) return nullptr;
    double* row = value.data() + start[k];
    for (std::size_t l = from; l <= to; ++l)
      if (std::isnan(row[l - 1])) row[l - 1] = penalty_of(b, k, l);
    return row;
  }
};

PreciseBoundary prepare_precise_boundary(std::span<const Point> points) {
  PreciseBoundary b;
  const std::size_t n = points.size();
  b.points.reserve(n);
  for (const Point& p : points) b.points.push_back({round_saturating(p.x), round_saturating(p.y)});
  for (auto* s : {&b.sum_x, &b.sum_y, &b.sum_xx, &b.sum_xy, &b.sum_yy}) s->assign(2 * n + 2, 0.0);
  if (n == 0) return b;
  for (std::size_t k = 0; k <= 2 * n; ++k) {
    const Point p = at(b, k);
    b.sum_x[k + 1] = b.sum_x[k] + p.x;
    b.sum_y[k + 1] = b.sum_y[k] + p.y;
    b.sum_xx[k + 1] = b.sum_xx[k] + p.x * p.x;
    b.sum_xy[k + 1] = b.sum_xy[k] + p.x * p.y;
    b.sum_yy[k + 1] = b.sum_yy[k] + p.y * p.y;
  }
  b.reach.resize(n);
  std::vector<GridPoint> grid;
  grid.reserve(n);
  for (const Point& p : b.points)
    if (std::abs(p.x) <= kGridLimit && std::abs(p.y) <= kGridLimit) grid.push_back({std::int64_t(p.x), std::int64_t(p.y)});
  if (grid.size() == n) {
    const GridWalk walk = grid_walk(std::move(grid));
    for (std::size_t k = 0; k < n; ++k) b.reach[k] = grid_reach_walk(walk, k);
  }
  else
    for (std::size_t k = 0; k < n; ++k) b.reach[k] = straight_reach(b, k);
  return b;
}

std::size_t straight_reach(const PreciseBoundary& b, std::size_t k) {
  const std::size_t n = b.points.size();
  return reach_walk(b.points.data(), n, k % n, 1e-12);
}


namespace {

// The polygon with the fewest edges, then the smallest penalty, whose edges
// all start at `s`'s walk and stay within the straight reach of their first
// point, with the edge penalties kept across searches when given. None when
// the walk cannot be closed.
std::optional<PrecisePolygon> polygon_search(const PreciseBoundary& b, std::size_t s, EdgePenalties* kept) {
  const std::size_t n = b.points.size();
  if (n == 0 || s >= n) return std::nullopt;
  constexpr std::size_t kUnreached = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> count(n + 1, kUnreached), pred(n + 1, 0);
  std::vector<double> penalty(n + 1, kInfinity);
  count[0] = 0;
  penalty[0] = 0;
  // Each reached position hands its edges on, in increasing order. Of the
  // edges ending at j the one with the fewest edges before it, then the
  // smallest penalty, wins, and of equal ones the last handed on: the one
  // from the nearest start.
  //
  // Positions come in stretches of equal counts, each after those of fewer
  // edges: when position i hands its edges on, every position with no more
  // edges than i's lies up to `layer_end`, where no edge from i can win.
  std::size_t layer = 0, layer_end = 0, next_end = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (count[i] == kUnreached) continue;
    if (count[i] != layer) {
      layer = count[i];
      layer_end = next_end;
    }
    const std::size_t k = once(s + i, n);
    const std::size_t c = count[i] + 1;
    // No edge runs from the start all the way round to it.
    const std::size_t last = std::min(i == 0 ? n - 1 : n, i + b.reach[k]);
    next_end = std::max(next_end, last);
    const std::size_t first = std::max(i, layer_end) + 1;
    if (first > last) continue;
    const double* edges = kept ? kept->edges_from(b, k, first - i, last - i) : nullptr;
    for (std::size_t j = first; j <= last; ++j) {
      const double p = penalty[i] + (edges ? edges[j - i - 1] : penalty_of(b, k, j - i));
      const bool wins = (c < count[j]) | (p <= penalty[j]);
      count[j] = wins ? c : count[j];
      penalty[j] = wins ? p : penalty[j];
      pred[j] = wins ? i : pred[j];
    }
  }
  if (count[n] == kUnreached) return std::nullopt;
  PrecisePolygon polygon{s, {}, penalty[n]};
  for (std::size_t t = pred[n];; t = pred[t]) {
    polygon.vertices.push_back(s + t);
    if (t == 0) break;
  }
  std::reverse(polygon.vertices.begin(), polygon.vertices.end());
  return polygon;
}

}  // namespace

std::optional<PrecisePolygon> choose_precise_polygon(const PreciseBoundary& b) {
  if (b.points.empty()) return std::nullopt;
  const std::size_t s0 = std::size_t(std::min_element(b.reach.begin(), b.reach.end()) - b.reach.begin());
  EdgePenalties kept(b);
  auto best = polygon_search(b, s0, &kept);
  if (!best) return std::nullopt;
  const auto& v = best->vertices;
  const std::size_t m = v.size();
  std::vector<double> angle(m);
  for (std::size_t i = 0; i < m; ++i)
    angle[i] = turning_angle(at(b, v[(i + m - 1) % m]), at(b, v[i]), at(b, v[(i + 1) % m]));
  std::vector<std::size_t> ranked(m);
  std::iota(ranked.begin(), ranked.end(), 0);
  std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t x, std::size_t y) { return angle[x] > angle[y]; });
  std::vector<std::size_t> starts;
  for (std::size_t r = 0; r < std::min<std::size_t>(4, m); ++r) starts.push_back(v[ranked[r]] % b.points.size());
  for (std::size_t start : starts) {
    if (start == s0) continue;  // the same search again
    auto other = polygon_search(b, start, &kept);
    if (!other) continue;
    if (other->vertices.size() < best->vertices.size() ||
        (other->vertices.size() == best->vertices.size() && other->penalty < best->penalty))
      best = std::move(other);
  }
  return best;
}

EdgeLine fit_edge_line(const PreciseBoundary& b, std::size_t first, std::size_t last) {
  const RangeSums s = range_sums(b, first, last);
  const double mx = s.x / s.count, my = s.y / s.count;
  const double cxx = s.xx / s.count - mx * mx;
  const double cxy = s.xy / s.count - mx * my;
  const double cyy = s.yy / s.count - my * my;
  const double theta = std::atan2(2 * cxy, cxx - cyy) / 2;
  const double sn = std::sin(theta), cs = std::cos(theta);
  return {-sn, cs, my * cs - mx * sn};
}

Point place_vertex(Point w, const EdgeLine& a, const EdgeLine& b) {
  constexpr double kPull = 0.001;
  const double m00 = a.nx * a.nx + b.nx * b.nx + kPull;
  const double m01 = a.nx * a.ny + b.nx * b.ny;
  const double m11 = a.ny * a.ny + b.ny * b.ny + kPull;
  const double r0 = a.c * a.nx + b.c * b.nx + kPull * w.x;
  const double r1 = a.c * a.ny + b.c * b.ny + kPull * w.y;
  const double det = m00 * m11 - m01 * m01;
  if (std::abs(det) > 1e-12) {
    const Point p{(r0 * m11 - r1 * m01) / det, (m00 * r1 - m01 * r0) / det};
    if (std::abs(p.x - w.x) <= 0.5 && std::abs(p.y - w.y) <= 0.5) return p;
  }
  // The minimum lies on the square's border: search each side.
  auto on_side = [&](bool vertical, double fixed) {
    auto point = [&](double t) { return vertical ? Point{fixed, w.y + t} : Point{w.x + t, fixed}; };
    double lo = -0.5, hi = 0.5;
    for (int it = 0; it < 40; ++it) {
      const double t1 = lo + (hi - lo) / 3, t2 = hi - (hi - lo) / 3;
      if (energy(point(t1), w, a, b) <= energy(point(t2), w, a, b))
        hi = t2;
      else
        lo = t1;
    }
    return point((lo + hi) / 2);
  };
  const Point candidates[5] = {w, on_side(true, w.x - 0.5), on_side(true, w.x + 0.5), on_side(false, w.y - 0.5),
                               on_side(false, w.y + 0.5)};
  Point best = candidates[0];
  double best_energy = energy(best, w, a, b);
  for (const Point& c : candidates) {
    const double e = energy(c, w, a, b);
    if (e < best_energy) {
      best = c;
      best_energy = e;
    }
  }
  return best;
}

std::optional<Path> precise_fit_driver(std::span<const Point> points, double alpha_max, double corner_turn) {
  if (points.size() <= 3) return std::nullopt;
  const PreciseBoundary b = prepare_precise_boundary(points);
  const auto polygon = choose_precise_polygon(b);
  if (!polygon || polygon->vertices.size() < 3) return std::nullopt;
  const auto& pos = polygon->vertices;
  const std::size_t m = pos.size();
  std::vector<EdgeLine> lines(m);
  for (std::size_t i = 0; i < m; ++i)
    lines[i] = fit_edge_line(b, pos[i], i + 1 < m ? pos[i + 1] : pos[0] + b.points.size());
  std::vector<Point> v(m);
  for (std::size_t i = 0; i < m; ++i) v[i] = place_vertex(at(b, pos[i]), lines[(i + m - 1) % m], lines[i]);

  Path path;
  path.move_to(mid(v[m - 1], v[0]));
  for (std::size_t i = 0; i < m; ++i) {
    const Point vi = v[i];
    const Point z = mid(v[(i + m - 1) % m], vi);
    const Point y = mid(vi, v[(i + 1) % m]);
    const Point chord = (y - z);
    const double length = std::hypot(chord.x, chord.y);
    double alpha = kInfinity;
    if (length >= 1e-9) {
      const Point normal{-chord.y / length, chord.x / length};
      const Point off = (vi - z);
      const double delta = std::abs(off.x * normal.x + off.y * normal.y);
      const double u = (std::abs(normal.x) + std::abs(normal.y)) / 2;
      alpha = u >= delta ? 0 : (1 - u / delta) / 0.75;
    }
    const Point in = vi - v[(i + m - 1) % m], out = v[(i + 1) % m] - vi;
    const double turn = std::abs(std::atan2(in.x * out.y - in.y * out.x, in.x * out.x + in.y * out.y));
    const double side = std::max(std::hypot(in.x, in.y), std::hypot(out.x, out.y));
    if (alpha > alpha_max || (turn > corner_turn && alpha > 0.4 * alpha_max && side * turn >= 12)) {
      path.line_to(vi);
      path.line_to(y);
    } else {
      const double a = std::clamp(alpha, 0.55, 1.0);
      path.cubic_to({z.x + a * (vi.x - z.x), z.y + a * (vi.y - z.y)}, {y.x + a * (vi.x - y.x), y.y + a * (vi.y - y.y)},
                    y);
    }
  }
  path.close();
  return path;
}

}  // namespace quillora
