#include "core/outline/handles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "core/model/outline.h"
#include "core/outline/curve_measures.h"
#include "core/outline/node_edit.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

Node new_node(Point p, NodeKind kind, bool smooth) {
  Node n;
  set_pos(n, p);
  n.kind = kind;
  n.smooth = smooth;
  return n;
}

geom::PathSegment cubic_piece(const Segment& s) {
  return path_segment_of({s.start, s.p1, s.p2, s.p3});
}

// Splits the segment at every parameter (sorted descending), splitting at the
// largest first so that the part before it keeps the segment's index.
void split_at_descending(Contour& contour, std::size_t segment, const std::vector<double>& ts) {
  double previous = 1;
  for (double t : ts) {
    split_segment(contour, segment, t / previous);
    previous = t;
  }
}

// Visits the cubic segments of every contour from the last to the first,
// listing the segments afresh before each visit; the visitor returns the
// parameters at which to split, in descending order.
void split_cubics(Layer& layer, const std::function<std::vector<double>(const Segment&)>& at) {
  for (Contour& contour : layer.contours) {
    std::size_t count = contour_segments(contour).size();
    for (std::size_t i = count; i-- > 0;) {
      const std::vector<Segment> segments = contour_segments(contour);
      if (i >= segments.size() || segments[i].kind != SegmentKind::Cubic) continue;
      const std::vector<double> ts = at(segments[i]);
      if (!ts.empty()) split_at_descending(contour, i, ts);
    }
  }
}

}  // namespace

std::uint64_t fit_curves(Layer& layer, const NodeSelection& selection, double fraction) {
  std::uint64_t total = 0;
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    Contour& contour = layer.contours[ci];
    std::vector<EditPoint> points = contour_points(contour);
    const std::size_t n = points.size();
    if (n < 2) continue;
    const std::vector<bool> selected = selected_point_flags(contour, ci, selection);
    std::uint64_t changed = 0;
    const std::size_t segments = contour.closed ? n : n - 1;
    for (std::size_t j = 0; j < segments; ++j) {
      const std::size_t k = (j + 1) % n;
      if (!selected[j] && !selected[k]) continue;
      if (!points[j].out_handle || !points[k].in_handle) continue;
      const Point a = pos(points[j].node), b = pos(points[k].node);
      Point u = *points[j].out_handle - a, v = *points[k].in_handle - b;
      if (length(u) < 1e-6 || length(v) < 1e-6) continue;
      u = u / length(u);
      v = v / length(v);
      const double d = cross(u, v);
      if (std::fabs(d) < 1e-9) continue;
      const Point D = b - a;
      const double s = cross(D, v) / d, r = cross(D, u) / d;
      if (!(s > 0) || !(r > 0)) continue;
      points[j].out_handle = a + u * (fraction * s);
      points[k].in_handle = b + v * (fraction * r);
      ++changed;
    }
    if (changed == 0) continue;
    contour = rebuilt_rounded(points, contour);
    total += changed;
  }
  return total;
}

std::optional<std::size_t> split_segment(Contour& contour, std::size_t segment, double t) {
  const std::vector<Segment> segments = contour_segments(contour);
  if (segment >= segments.size()) return std::nullopt;
  const Segment& s = segments[segment];
  t = std::clamp(t, 0.02, 0.98);
  auto& nodes = contour.nodes;
  switch (s.kind) {
    case SegmentKind::Line: {
      const std::size_t at = s.start_index + 1;
      nodes.insert(nodes.begin() + std::ptrdiff_t(at),
                   new_node(lerp(s.start, s.p1, t), NodeKind::Line, false));
      return at;
    }
    case SegmentKind::Quad:
      return std::nullopt;
    case SegmentKind::Cubic: {
      const geom::PathSegment whole = cubic_piece(s);
      const geom::PathSegment q = geom::segment_portion(whole, 0, t);
      const geom::PathSegment r = geom::segment_portion(whole, t, 1);
      const std::size_t h1 = s.handles.front(), h2 = s.handles.back();
      set_pos(nodes[h1], q.p[1]);
      set_pos(nodes[h2], r.p[2]);
      const Node added[] = {new_node(q.p[2], NodeKind::Off, false),
                            new_node(q.p[3], NodeKind::Curve, true),
                            new_node(r.p[1], NodeKind::Off, false)};
      nodes.insert(nodes.begin() + std::ptrdiff_t(h1 + 1), std::begin(added), std::end(added));
      return h1 + 2;
    }
  }
  return std::nullopt;
}

void add_extremes(Layer& layer) {
  split_cubics(layer, [](const Segment& s) {
    std::vector<double> ts;
    for (double t : geom::segment_extrema(cubic_piece(s)))
      if (t > 0.02 && t < 0.98) ts.push_back(t);
    std::sort(ts.rbegin(), ts.rend());
    return ts;
  });
}

void add_tangent_nodes(Layer& layer, const std::vector<double>& directions) {
  split_cubics(layer, [&](const Segment& s) {
    std::vector<double> roots;
    Point t0 = s.p1 - s.start, t1 = s.p3 - s.p2;
    if (length(t0) <= 1e-6) t0 = s.p2 - s.p1;
    if (length(t1) <= 1e-6) t1 = s.p2 - s.p1;
    if (length(t0) < 1e-6 || length(t1) < 1e-6) return roots;
    if (std::fabs(std::atan2(cross(t0, t1), dot(t0, t1))) * 180 / std::numbers::pi < 15)
      return roots;
    const Point d0 = s.p1 - s.start, d1 = s.p2 - s.p1, d2 = s.p3 - s.p2;
    for (double deg : directions) {
      const double rad = deg * std::numbers::pi / 180;
      const double c = std::cos(rad), sn = std::sin(rad);
      auto k = [&](Point d) { return d.x * sn - d.y * c; };
      const double a = k(d0) - 2 * k(d1) + k(d2), b = 2 * (k(d1) - k(d0)), c0 = k(d0);
      if (std::fabs(a) < 1e-9) {
        if (std::fabs(b) > 1e-9) roots.push_back(-c0 / b);
      } else {
        const double disc = b * b - 4 * a * c0;
        if (disc >= 0) {
          roots.push_back((-b + std::sqrt(disc)) / (2 * a));
          roots.push_back((-b - std::sqrt(disc)) / (2 * a));
        }
      }
    }
    std::vector<double> inside;
    for (double t : roots)
      if (t > 0.1 && t < 0.9) inside.push_back(t);
    std::sort(inside.rbegin(), inside.rend());
    std::vector<double> kept;
    for (double t : inside)
      if (kept.empty() || kept.back() - t >= 0.1) kept.push_back(t);
    return kept;
  });
}

bool extend_short_handles(Contour& contour) {
  std::vector<EditPoint> points = contour_points(contour);
  const std::size_t n = points.size();
  if (n < 2) return false;
  bool changed = false;
  const std::size_t segments = contour.closed ? n : n - 1;
  for (std::size_t j = 0; j < segments; ++j) {
    const std::size_t k = (j + 1) % n;
    if (!points[j].out_handle && !points[k].in_handle) continue;
    const Point a = pos(points[j].node), b = pos(points[k].node);
    if (distance(a, b) < 1e-9) continue;
    const Point l_out = points[j].out_handle.value_or(a), l_in = points[k].in_handle.value_or(b);
    const double lo = distance(l_out, a), li = distance(l_in, b);
    if (lo < 1) {
      const Point target = li < 1 ? b : l_in;
      points[j].out_handle = a + (target - a) / 3;
      changed = true;
    }
    if (li < 1) {
      const Point target = lo < 1 ? a : l_out;
      points[k].in_handle = b + (target - b) / 3;
      changed = true;
    }
  }
  if (!changed) return false;
  Contour rebuilt = contour_from_points(points, contour.closed);
  rebuilt.ink = contour.ink;
  contour = std::move(rebuilt);
  return true;
}

std::size_t retract_handles(Layer& layer, const NodeSelection& selection) {
  std::map<std::size_t, std::vector<std::size_t>> by_contour;
  for (NodeRef ref : selection) by_contour[ref.contour].push_back(ref.node);
  std::size_t count = 0;
  for (const auto& [ci, selected] : by_contour) {
    if (ci >= layer.contours.size()) continue;
    Contour& contour = layer.contours[ci];
    const std::vector<std::size_t> on = on_curve_indices(contour, 0, contour.nodes.size());
    if (on.empty()) continue;
    std::vector<EditPoint> points = contour_points(contour);
    const std::size_t n = points.size();
    for (std::size_t node : selected) {
      const auto it = std::lower_bound(on.begin(), on.end(), node);
      if (it == on.end() || *it != node) continue;
      const std::size_t k = std::size_t(it - on.begin());
      points[k].in_handle.reset();
      points[k].out_handle.reset();
      points[k].node.smooth = false;
      if (k > 0 || contour.closed) points[(k + n - 1) % n].out_handle.reset();
      if (k + 1 < n || contour.closed) points[(k + 1) % n].in_handle.reset();
      ++count;
    }
    Contour rebuilt = contour_from_points(points, contour.closed);
    contour.nodes = std::move(rebuilt.nodes);
  }
  return count;
}

}  // namespace quillora
