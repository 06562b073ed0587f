/*
 * Turns a set of master locations into an ordered model, then turns values given per master into
 * deltas over it. The model depends on locations alone, so model_parts runs once and
 * VariationModel::deltas can be called for many sets of values. A weight refers only to an earlier
 * model position, which lets deltas work in one forward pass, with the deltas it needs already
 * rounded. Input indices and model positions are different numberings, and order is the map from
 * the second to the first.
 */
#include "compiler/variable/variation_model.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>

#include "compiler/ttf/byte_writer.h"
#include "compiler/wording.h"

namespace quillora::compiler::var {

// Multiplies one tent-shaped factor per axis: 1 at the peak, falling linearly to 0 at both bounds.
// For a region axis (0, 0.5, 1) and coordinate 0.75, the factor is (0.75 - 1) / (0.5 - 1) = 0.5.
// Axes beyond the end of the location read as 0.
double support_scalar(const Location& location, const Region& region) {
  double scalar = 1.0;
  for (size_t a = 0; a < region.size(); ++a) {
    const auto [lower, peak, upper] = region[a];
    if (peak == 0.0) continue;
    // An axis whose bounds are out of order, or lie on both sides of zero, is passed over and
    // leaves the scalar unchanged; it does not make it 0.
    if (lower > peak || peak > upper) continue;
    if (lower < 0.0 && upper > 0.0) continue;
    const double v = a < location.size() ? location[a] : 0.0;
    // Must come before the bounds test: an outermost master has its peak on its bound, as in (0,
    // 1, 1), and coordinate 1 would otherwise give 0. Past both tests, neither divisor below can
    // be 0.
    if (v == peak) continue;
    if (v <= lower || upper <= v) return 0.0;
    if (v < peak) scalar *= (v - lower) / (peak - lower);
    else scalar *= (v - upper) / (peak - upper);
  }
  return scalar;
}

namespace {

// The sort key of a master: fewer axes first, then masters on the axes' own
// points, then by axis order, direction and distance.
struct SortKey {
  size_t rank;
  // Minus the number of coordinates found among the axis points, so that more matches sort
  // earlier.
  long on_point;
  // Positions in the sort order, not axis indices.
  std::vector<size_t> axes;
  std::vector<int> signs;
  std::vector<double> magnitudes;
  bool operator<(const SortKey& o) const {
    return std::tie(rank, on_point, axes, signs, magnitudes) <
           std::tie(o.rank, o.on_point, o.axes, o.signs, o.magnitudes);
  }
};

}  // namespace

// Sorts the masters, gives each a region, then computes the weights. Locations may differ in
// length; missing coordinates count as 0.
ModelParts model_parts(const std::vector<Location>& locations, const std::vector<size_t>& sort_axes) {
  ModelParts parts;
  std::vector<size_t>& order = parts.order;
  std::vector<Region>& supports = parts.regions;
  const size_t n = locations.size();
  size_t axis_count = 0;
  for (const auto& l : locations) axis_count = std::max(axis_count, l.size());
  auto at = [&](size_t m, size_t a) { return a < locations[m].size() ? locations[m][a] : 0.0; };
  std::vector<size_t> sort_order = sort_axes;
  if (sort_order.empty())
    for (size_t a = 0; a < axis_count; ++a) sort_order.push_back(a);
  // The values each axis takes on masters that lie on that axis alone.
  std::vector<std::set<double>> axis_points(axis_count, std::set<double>{0.0});
  std::vector<bool> axis_has_points(axis_count, false);
  for (size_t m = 0; m < n; ++m) {
    size_t nonzero = 0, which = 0;
    for (size_t a = 0; a < axis_count; ++a)
      if (at(m, a) != 0.0) ++nonzero, which = a;
    if (nonzero != 1) continue;
    axis_points[which].insert(at(m, which));
    axis_has_points[which] = true;
  }
  std::vector<std::pair<SortKey, size_t>> keys;
  for (size_t m = 0; m < n; ++m) {
    SortKey k{};
    for (size_t rank = 0; rank < sort_order.size(); ++rank) {
      const size_t a = sort_order[rank];
      const double v = at(m, a);
      if (v == 0.0) continue;
      ++k.rank;
      // With masters at 1 alone on both axes, (1, 1) gets -2 and (0.5, 1) gets -1, so the corner
      // comes first.
      if (axis_has_points[a] && axis_points[a].count(v)) --k.on_point;
      k.axes.push_back(rank);
      k.signs.push_back(v > 0 ? 1 : -1);
      k.magnitudes.push_back(std::abs(v));
    }
    keys.emplace_back(std::move(k), m);
  }
  // The origin has rank 0 and so leads. Stability keeps masters at equal locations in input order.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [k, m] : keys) order.push_back(m);

  // Each master's region reaches from the origin to the farthest master on
  // each side, then is cut back by the masters before it.
  std::vector<double> lo(axis_count, 0.0), hi(axis_count, 0.0);
  for (size_t m = 0; m < n; ++m)
    for (size_t a = 0; a < axis_count; ++a) {
      const double v = at(m, a);
      if (v == 0.0) continue;
      lo[a] = std::min(lo[a], v);
      hi[a] = std::max(hi[a], v);
    }
  std::vector<Region> regions;
  for (size_t m : order) {
    Region r(axis_count, {0.0, 0.0, 0.0});
    for (size_t a = 0; a < axis_count; ++a) {
      const double v = at(m, a);
      if (v > 0) r[a] = {0.0, v, hi[a]};
      else if (v < 0) r[a] = {lo[a], v, 0.0};
    }
    regions.push_back(std::move(r));
  }
  auto in_region = [](const std::array<double, 3>& t) { return t[1] != 0.0; };
  for (size_t i = 0; i < regions.size(); ++i) {
    Region& region = regions[i];
    for (size_t j = 0; j < i; ++j) {
      // This region may already have been cut, but only its peaks are read, and cuts never move a
      // peak.
      const Region& prev_orig = regions[j];
      // Only a master on the same axes cuts this one.
      bool same_axes = true;
      for (size_t a = 0; a < axis_count; ++a)
        if (in_region(prev_orig[a]) != in_region(region[a])) same_axes = false;
      if (!same_axes) continue;
      bool relevant = true;
      for (size_t a = 0; a < axis_count && relevant; ++a) {
        if (!in_region(prev_orig[a])) continue;
        const auto [lower, peak, upper] = region[a];
        const double p = prev_orig[a][1];
        // Tested against the region as cut so far. An earlier peak on a bound, or on the other
        // side of zero, cuts nothing.
        if (!(p == peak || (lower < p && p < upper))) relevant = false;
      }
      if (!relevant) continue;
      // Cut along the axes where the earlier master lies relatively farthest.
      std::vector<std::pair<size_t, std::array<double, 3>>> best;
      double best_ratio = -1;
      for (size_t a = 0; a < axis_count; ++a) {
        if (!in_region(prev_orig[a])) continue;
        const double val = prev_orig[a][1];
        auto [lower, loc, upper] = region[a];
        double new_lower = lower, new_upper = upper, ratio;
        // The ratio is the distance to the earlier peak as a share of the distance to the bound.
        // For masters at 0.5 and 1, the second starts as (0, 1, 1), has ratio 0.5 and becomes
        // (0.5, 1, 1).
        if (val < loc) {
          new_lower = val;
          ratio = (val - loc) / (lower - loc);
        } else if (loc < val) {
          new_upper = val;
          ratio = (val - loc) / (upper - loc);
        } else {
          continue;
        }
        if (ratio > best_ratio) {
          best.clear();
          best_ratio = ratio;
        }
        // Axes that tie are all cut: (0.5, 0.5) before (1, 1) narrows both.
        if (ratio == best_ratio) best.push_back({a, {new_lower, loc, new_upper}});
      }
      for (const auto& [a, t] : best) region[a] = t;
    }
    supports.push_back(region);
  }
  // Each master's value less what the regions before it already give there.
  for (size_t i = 0; i < order.size(); ++i) {
    std::vector<std::pair<size_t, double>> w;
    for (size_t j = 0; j < i; ++j) {
      // A corner (1, 1) after the origin, (1, 0) and (0, 1) gets weight 1 from each. Values 100,
      // 120, 110 and 150 then give deltas 100, 20, 10 and 20.
      const double s = support_scalar(locations[order[i]], supports[j]);
      if (s != 0.0) w.emplace_back(j, s);
    }
    parts.weights.push_back(std::move(w));
  }
  return parts;
}

VariationModel::VariationModel(const std::vector<Location>& locations, Lang lang) {
  bool has_origin = false;
  // A location with no coordinates also counts as the origin.
  for (const Location& l : locations)
    has_origin |= std::all_of(l.begin(), l.end(), [](double v) { return v == 0.0; });
  if (!has_origin) throw std::invalid_argument(said(lang, {"aucun maître à l'origine", "no master at the origin"}));
  ModelParts parts = model_parts(locations);
  order_ = std::move(parts.order);
  supports_ = std::move(parts.regions);
  weights_ = std::move(parts.weights);
}

// Each vector in values needs the same number of entries, because the subtraction indexes earlier
// deltas by the length of the current one.
std::vector<std::vector<double>> VariationModel::deltas(const std::vector<const std::vector<double>*>& values) const {
  std::vector<std::vector<double>> out;
  out.reserve(order_.size());
  for (size_t i = 0; i < order_.size(); ++i) {
    std::vector<double> d = *values[order_[i]];
    for (const auto& [j, w] : weights_[i]) {
      const std::vector<double>& prev = out[j];
      if (w == 1.0)
        for (size_t k = 0; k < d.size(); ++k) d[k] -= prev[k];
      else
        for (size_t k = 0; k < d.size(); ++k) d[k] -= prev[k] * w;
    }
    // With 100.4 at the origin and 110.6 at the next master, the deltas are 100 and 11, which add
    // up to 111; rounding 10.2 instead would give 110.
    for (double& v : d) v = static_cast<double>(ot_round(v));
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<double> VariationModel::scalar_deltas(const std::vector<double>& values) const {
  std::vector<std::vector<double>> single;
  single.reserve(values.size());
  for (double v : values) single.push_back({v});
  std::vector<const std::vector<double>*> ptrs;
  // Pointers are taken only once single is complete, so no growth can move what they point to.
  for (const auto& v : single) ptrs.push_back(&v);
  const auto d = deltas(ptrs);
  std::vector<double> row;
  // Position 0 holds the origin's own value, not a difference, and is left out.
  for (size_t t = 1; t < d.size(); ++t) row.push_back(d[t][0]);
  return row;
}

}  // namespace quillora::compiler::var
