// Rough and zigzag edges: the outline resampled at even steps and each sample
// pushed along its normal, by smooth noise (fitted back into curves) or
// alternately out and in (kept as a toothed polygon).
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/effects/effect_kinds.h"
#include "core/model/outline.h"
#include "core/outline/bezier_boolean.h"
#include "core/outline/kernels.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"
#include "core/outline/tidy.h"

namespace quillora {

using namespace point_ops;
namespace {

// The contour flattened within 0.2 unit and closed on its first point.
// Flattening by arc length keeps the samples evenly spaced along the curves.
std::vector<Point> closed_polyline(const Contour& contour) {
  std::vector<geom::Polyline> lines = geom::flatten_path(contour_path(contour), 0.2);
  if (lines.empty()) return {};
  std::vector<Point> pts = std::move(lines.front().points);
  if (!pts.empty() && distance(pts.back(), pts.front()) > 1e-6) pts.push_back(pts.front());
  return pts;
}

// n points spaced by `spacing` along the polyline, from its start.
std::vector<Point> resample(const std::vector<Point>& pts, std::size_t n, double spacing) {
  std::vector<Point> out;
  out.reserve(n);
  std::size_t seg = 0;
  double start = 0;  // arc length at the start of segment seg
  for (std::size_t k = 0; k < n; ++k) {
    const double target = double(k) * spacing;
    while (seg + 2 < pts.size() && start + distance(pts[seg], pts[seg + 1]) < target) {
      start += distance(pts[seg], pts[seg + 1]);
      ++seg;
    }
    const double len = distance(pts[seg], pts[seg + 1]);
    const double t = std::clamp((target - start) / std::max(len, 1e-9), 0.0, 1.0);
    out.push_back(lerp(pts[seg], pts[seg + 1], t));
  }
  return out;
}

double chord_distance(Point p, Point a, Point b) {
  const Point d = b - a;
  const double len = length(d);
  if (len < 1e-9) return distance(p, a);
  return std::abs(cross(d, p - a)) / len;
}

// Marks the points to keep so that spans stay at most 5 samples long and no
// dropped point lies more than 1 unit from its chord; index m stands for 0.
void mark_splits(const std::vector<Point>& q, std::vector<bool>& keep, std::size_t s0, std::size_t e0) {
  const std::size_t m = q.size();
  std::vector<std::pair<std::size_t, std::size_t>> todo = {{s0, e0}};
  while (!todo.empty()) {
    auto [s, e] = todo.back();
    todo.pop_back();
    while (s + 1 < e) {
      std::size_t best = (s + e) / 2;
      double far = -1;
      for (std::size_t i = s + 1; i < e; ++i) {
        const double d = chord_distance(q[i], q[s], q[e % m]);
        if (d > far) {
          far = d;
          best = i;
        }
      }
      if (e - s <= 5 && far <= 1.0) break;
      const std::size_t split = far > 1.0 ? best : (s + e) / 2;
      keep[split] = true;
      todo.push_back({s, split});
      s = split;
    }
  }
}

Node rounded_node(Point p, NodeKind kind, bool smooth) {
  Node n{std::round(p.x), std::round(p.y), kind};
  n.smooth = smooth;
  return n;
}

// A closed centripetal Catmull-Rom spline through the points, as cubics.
Contour catmull_rom_contour(const std::vector<Point>& pts) {
  const std::size_t r = pts.size();
  Contour c;
  c.closed = true;
  for (std::size_t i = 0; i < r; ++i) {
    const Point a = pts[(i + r - 1) % r], b = pts[i], cc = pts[(i + 1) % r], d = pts[(i + 2) % r];
    const double d1 = std::max(std::sqrt(distance(a, b)), 1e-6);
    const double d2 = std::max(std::sqrt(distance(b, cc)), 1e-6);
    const double d3 = std::max(std::sqrt(distance(cc, d)), 1e-6);
    const Point h1 = (d1 * d1 * cc - d2 * d2 * a + (2 * d1 * d1 + 3 * d1 * d2 + d2 * d2) * b) /
                     (3 * d1 * (d1 + d2));
    const Point h2 = (d3 * d3 * b - d2 * d2 * d + (2 * d3 * d3 + 3 * d3 * d2 + d2 * d2) * cc) /
                     (3 * d3 * (d3 + d2));
    c.nodes.push_back(rounded_node(h1, NodeKind::Off, false));
    c.nodes.push_back(rounded_node(h2, NodeKind::Off, false));
    c.nodes.push_back(rounded_node(cc, NodeKind::Curve, true));
  }
  // Begin on the first on-curve node.
  std::rotate(c.nodes.begin(), c.nodes.begin() + 2, c.nodes.end());
  return c;
}

std::size_t on_curve_count(const Contour& c) {
  return std::size_t(std::count_if(c.nodes.begin(), c.nodes.end(), [](const Node& n) { return is_on_curve(n.kind); }));
}

// The smooth trembling edge through the displaced points, or their polygon
// when too few points survive the simplification or the fit.
Contour smoothed_edge(const std::vector<Point>& q) {
  const std::size_t m = q.size();
  std::vector<bool> keep(m, false);
  keep[0] = keep[m / 2] = true;
  mark_splits(q, keep, 0, m / 2);
  mark_splits(q, keep, m / 2, m);
  std::vector<Point> kept;
  for (std::size_t k = 0; k < m; ++k)
    if (keep[k] && (kept.empty() || distance(q[k], kept.back()) >= 1e-6)) kept.push_back(q[k]);
  if (kept.size() < 3) return polygon_contour(q);
  Contour c = catmull_rom_contour(kept);
  tidy_contours(c, true);
  if (on_curve_count(c) > 2) return c;
  return polygon_contour(q);
}

enum class Edge { Rough, Zigzag };

std::vector<Contour> displaced_edges(const EffectFrame& f, const EffectParams& p, Edge edge) {
  const double a = edge == Edge::Rough ? f.pitch / 5 : f.pitch / 2;
  const double step = std::max(a, 2.0);
  const double amplitude = p.p4;
  std::vector<Contour> outputs;
  for (std::size_t ci = 0; ci < f.outline.size(); ++ci) {
    const Contour& contour = f.outline[ci];
    const std::vector<Point> pts = closed_polyline(contour);
    double total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) total += distance(pts[i - 1], pts[i]);
    if (pts.size() < 2 || !(total >= 3 * step)) {
      outputs.push_back(contour);
      continue;
    }
    const std::size_t n = std::max<std::size_t>(std::size_t(std::round(total / step)), 3);
    const std::vector<Point> samples = resample(pts, n, total / double(n));
    const std::size_t m = samples.size();
    if (m <= 3) {
      outputs.push_back(contour);
      continue;
    }
    const std::vector<Point> normals = polygon_normals(samples, 0, m);
    // The noise period makes the end of the contour join its start.
    const double periods = std::max(std::round(double(m) * a / f.pitch), 1.0);
    std::vector<Point> q(m);
    for (std::size_t k = 0; k < m; ++k) {
      const double offset =
          edge == Edge::Zigzag
              ? (k % 2 == 0 ? amplitude : -amplitude)
              : amplitude * effect_value_noise(p.seed, ci, periods * double(k) / double(m),
                                               std::int64_t(periods));
      q[k] = samples[k] + offset * normals[k];
    }
    outputs.push_back(edge == Edge::Zigzag ? polygon_contour(q) : smoothed_edge(q));
  }
  return effect_boolean(outputs, {}, geom::kBooleanUnion);
}

}  // namespace

std::vector<Contour> rough_effect(const EffectFrame& f, const EffectParams& p) {
  return displaced_edges(f, p, Edge::Rough);
}

std::vector<Contour> zigzag_effect(const EffectFrame& f, const EffectParams& p) {
  return displaced_edges(f, p, Edge::Zigzag);
}

}  // namespace quillora
