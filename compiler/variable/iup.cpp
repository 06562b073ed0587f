#include "compiler/variable/iup.h"

#include <algorithm>
#include <cmath>

namespace quillora::compiler::var {
namespace {

constexpr int kMaxLookback = 8;

double interpolate(double x, double x1, double x2, double d1, double d2) {
  if (x1 == x2) return d1 == d2 ? d1 : 0.0;
  if (x1 > x2) std::swap(x1, x2), std::swap(d1, d2);
  if (x <= x1) return d1;
  if (x >= x2) return d2;
  return d1 + (x - x1) * (d2 - d1) / (x2 - x1);
}

// Whether the vector (x, y) is longer than `tolerance` (hypot(x, y) >
// tolerance): the square of the length settles it unless it lies within
// rounding of the bound, where hypot decides as before.
bool longer_than(double x, double y, double tolerance) {
  const double squared = x * x + y * y, bound = tolerance * tolerance;
  if (squared > bound * (1 + 1e-9)) return true;
  if (squared < bound * (1 - 1e-9)) return false;
  return std::hypot(x, y) > tolerance;
}

// One contour's deltas and coordinates, indexed around the contour: an index
// k in [-1, 2n) stands for point k mod n, so the contour may be walked twice
// over. The points are laid out twice over, after the last one, so that no
// index needs a division.
class Contour {
 public:
  Contour(const Delta* deltas, const Delta* coords, long n) {
    scratch_.resize(static_cast<size_t>(2 * n + 1));
    scratch_[0] = {deltas[n - 1], coords[n - 1]};
    for (long k = 0; k < 2 * n; ++k) scratch_[static_cast<size_t>(k + 1)] = {deltas[k % n], coords[k % n]};
  }
  const Delta& delta(long k) const { return scratch_[static_cast<size_t>(k + 1)].delta; }
  const Delta& coord(long k) const { return scratch_[static_cast<size_t>(k + 1)].coord; }

 private:
  struct Point {
    Delta delta, coord;
  };
  // Kept from contour to contour on each thread (one contour at a time):
  // most contours are small, and the allocator is shared by every thread.
  static thread_local std::vector<Point> scratch_;
};

thread_local std::vector<Contour::Point> Contour::scratch_;

// Whether every point strictly between i and j (i = -1: the last point)
// interpolates from them within tolerance.
bool can_interpolate_between(const Contour& c, long i, long j, double tolerance) {
  const Delta& ci = c.coord(i);
  const Delta& di = c.delta(i);
  const Delta& cj = c.coord(j);
  const Delta& dj = c.delta(j);
  for (long k = i + 1; k < j; ++k) {
    const Delta& ck = c.coord(k);
    const Delta& dk = c.delta(k);
    const double x = interpolate(ck.x, ci.x, cj.x, di.x, dj.x);
    const double y = interpolate(ck.y, ci.y, cj.y, di.y, dj.y);
    if (longer_than(dk.x - x, dk.y - y, tolerance)) return false;
  }
  return true;
}

// Appends the contour's stored deltas (nothing for a point left to interpolation).
void optimize_contour(const Delta* d, const Delta* coords, long n, double tolerance,
                      std::vector<std::optional<Delta>>& out) {
  const size_t first = out.size();
  out.resize(first + static_cast<size_t>(n));
  if (std::all_of(d, d + n, [&](const Delta& v) { return !longer_than(v.x, v.y, tolerance); })) return;
  if (n == 1 || std::all_of(d, d + n, [&](const Delta& v) { return v.x == d[0].x && v.y == d[0].y; })) {
    out[first] = d[0];
    return;
  }
  // The cheapest chain of stored points over the contour taken twice; a
  // stretch of n points of it closes into a solution of the cyclic problem.
  const Contour c(d, coords, n);
  const long m = 2 * n;
  const long lookback = std::min<long>(n, kMaxLookback);
  // Index k + 1 holds point k; slot 0 is point -1. Kept on the thread, as the points are.
  static thread_local std::vector<long> cost, chain;
  cost.assign(static_cast<size_t>(m + 1), 0);
  chain.assign(static_cast<size_t>(m + 1), 0);
  cost[0] = 0;
  chain[0] = -2;
  for (long i = 0; i < m; ++i) {
    long best = cost[i] + 1;
    cost[i + 1] = best;
    chain[i + 1] = i - 1;
    for (long j = i - 2; j > std::max<long>(i - lookback, -2); --j) {
      const long cj = cost[j + 1] + 1;
      if (cj < best && can_interpolate_between(c, j, i, tolerance)) {
        cost[i + 1] = best = cj;
        chain[i + 1] = j;
      }
    }
  }
  // The stretch that closes at the lowest cost; the last of equal ones.
  long best_start = -1, best_cost = n + 1;
  for (long start = n - 1; start < m - 1; ++start) {
    long i = start;
    while (i > start - n) i = chain[i + 1];
    if (i != start - n) continue;
    const long cs = cost[start + 1] - cost[start - n + 1];
    if (cs <= best_cost) best_start = start, best_cost = cs;
  }
  if (best_start < 0) {
    for (long k = 0; k < n; ++k) out[first + static_cast<size_t>(k)] = d[k];
    return;
  }
  for (long i = best_start; i > best_start - n; i = chain[i + 1]) {
    const long k = i % n;
    out[first + static_cast<size_t>(k)] = d[k];
  }
}

}  // namespace

std::vector<std::optional<Delta>> iup_optimize(const std::vector<Delta>& deltas, const std::vector<Delta>& coords,
                                               const std::vector<size_t>& ends, double tolerance) {
  std::vector<size_t> all = ends;
  const size_t n = coords.size();
  for (size_t k = 4; k >= 1; --k) all.push_back(n - k);
  std::vector<std::optional<Delta>> out;
  out.reserve(n);
  size_t start = 0;
  for (size_t end : all) {
    optimize_contour(deltas.data() + start, coords.data() + start, static_cast<long>(end + 1 - start), tolerance, out);
    start = end + 1;
  }
  return out;
}

}  // namespace quillora::compiler::var
