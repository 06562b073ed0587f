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

// Whether every point strictly between i and j (indices into a list that may
// be walked from i = -1, the last point) interpolates from them within tolerance.
bool can_interpolate_between(const std::vector<Delta>& deltas, const std::vector<Delta>& coords, long i, long j,
                             double tolerance) {
  const long n = static_cast<long>(deltas.size());
  const auto& ci = coords[(i + n) % n];
  const auto& di = deltas[(i + n) % n];
  const auto& cj = coords[j];
  const auto& dj = deltas[j];
  for (long k = i + 1; k < j; ++k) {
    const double x = interpolate(coords[k].x, ci.x, cj.x, di.x, dj.x);
    const double y = interpolate(coords[k].y, ci.y, cj.y, di.y, dj.y);
    if (std::hypot(deltas[k].x - x, deltas[k].y - y) > tolerance) return false;
  }
  return true;
}

std::vector<std::optional<Delta>> optimize_contour(const std::vector<Delta>& deltas, const std::vector<Delta>& coords,
                                                   double tolerance) {
  const size_t n = deltas.size();
  std::vector<std::optional<Delta>> out(n);
  if (std::all_of(deltas.begin(), deltas.end(), [&](const Delta& d) { return std::hypot(d.x, d.y) <= tolerance; }))
    return out;
  if (n == 1) {
    out[0] = deltas[0];
    return out;
  }
  if (std::all_of(deltas.begin(), deltas.end(), [&](const Delta& d) { return d.x == deltas[0].x && d.y == deltas[0].y; })) {
    out[0] = deltas[0];
    return out;
  }
  // The cheapest chain of stored points over the contour taken twice; a
  // stretch of n points of it closes into a solution of the cyclic problem.
  std::vector<Delta> d2(deltas), c2(coords);
  d2.insert(d2.end(), deltas.begin(), deltas.end());
  c2.insert(c2.end(), coords.begin(), coords.end());
  const long m = static_cast<long>(d2.size());
  const long lookback = std::min<long>(static_cast<long>(n), kMaxLookback);
  std::vector<long> cost(m + 1), chain(m + 1);  // index k + 1 holds point k; slot 0 is point -1
  cost[0] = 0;
  chain[0] = -2;
  for (long i = 0; i < m; ++i) {
    long best = cost[i] + 1;
    cost[i + 1] = best;
    chain[i + 1] = i - 1;
    for (long j = i - 2; j > std::max<long>(i - lookback, -2); --j) {
      const long c = cost[j + 1] + 1;
      if (c < best && can_interpolate_between(d2, c2, j, i, tolerance)) {
        cost[i + 1] = best = c;
        chain[i + 1] = j;
      }
    }
  }
  std::vector<bool> best_solution;
  long best_cost = static_cast<long>(n) + 1;
  for (long start = static_cast<long>(n) - 1; start < m - 1; ++start) {
    std::vector<bool> solution(n, false);
    long i = start;
    while (i > start - static_cast<long>(n)) {
      solution[static_cast<size_t>(i % static_cast<long>(n))] = true;
      i = chain[i + 1];
    }
    if (i == start - static_cast<long>(n)) {
      const long c = cost[start + 1] - cost[start - static_cast<long>(n) + 1];
      if (c <= best_cost) {
        best_solution = std::move(solution);
        best_cost = c;
      }
    }
  }
  if (best_solution.empty()) best_solution.assign(n, true);
  for (size_t k = 0; k < n; ++k)
    if (best_solution[k]) out[k] = deltas[k];
  return out;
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
    std::vector<Delta> d(deltas.begin() + static_cast<long>(start), deltas.begin() + static_cast<long>(end) + 1);
    std::vector<Delta> c(coords.begin() + static_cast<long>(start), coords.begin() + static_cast<long>(end) + 1);
    for (auto& v : optimize_contour(d, c, tolerance)) out.push_back(v);
    start = end + 1;
  }
  return out;
}

}  // namespace quillora::compiler::var
