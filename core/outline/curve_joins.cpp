/*
 * Reshapes cubics in place: runs of neighbouring nodes are read as cubics, new handle positions
 * are computed from tangents, tensions and arc lengths, and the coordinates go back into the same
 * nodes. Every operation tests the node pattern first and passes over whatever does not match.
 * Slopes, curvatures and the least-squares fit come from the curve measures, arc lengths from the
 * path geometry. An empty selection stands for the whole layer.
 */
#include "core/outline/curve_joins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "core/outline/harmonize.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

Cubic portion(const Cubic& c, double t0, double t1) {
  const geom::PathSegment p = geom::segment_portion(path_segment_of(c), t0, t1);
  return {p.p[0], p.p[1], p.p[2], p.p[3]};
}

}  // namespace

// Where c1 ends at the point c2 starts from, the shared point is kept once, so two adjoining
// cubics give 25 points instead of 26. Only the last kept point is compared, so a run that returns
// to its start keeps both ends.
std::vector<Point> sample_cubic_pair(const Cubic& c1, double ta1, double tb1, const Cubic& c2,
                                     double ta2, double tb2) {
  std::vector<Point> out;
  for (const auto& [c, ta, tb] : {std::tuple{c1, ta1, tb1}, std::tuple{c2, ta2, tb2}})
    for (int k = 0; k <= 12; ++k) {
      const Point p = cubic_point(c, ta + k * (tb - ta) / 12);
      if (out.empty() || distance(out.back(), p) > 1e-9) out.push_back(p);
    }
  return out;
}

std::size_t balance_segments(Layer& layer, const NodeSelection& selection) {
  std::size_t count = 0;
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    Contour& c = layer.contours[ci];
    const std::size_t n = c.nodes.size();
    for (std::size_t a = 0; a < n; ++a) {
      if (!cubic_at_node(c, a)) continue;
      if (!selection.empty()) {
        bool any = false;
        for (std::size_t k = 0; k < 4; ++k) any = any || selection.contains({ci, (a + k) % n});
        if (!any) continue;
      }
      const auto t = segment_tension(c, a);
      // Ratios closer than 0.005 count as balanced, so a second run does not report the same
      // segment again. Ratios of 0.4 and 0.6 both become 0.5.
      if (!t || std::fabs(t->first_ratio - t->second_ratio) < 0.005) continue;
      const double mean = (t->first_ratio + t->second_ratio) / 2;
      if (set_segment_tension(c, a, mean, mean)) ++count;
    }
  }
  return count;
}

JoinCounts smooth_curve_joins(Layer& layer, const NodeSelection& selection) {
  JoinCounts counts;
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    Contour& c = layer.contours[ci];
    auto& nodes = c.nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (!is_on_curve(nodes[i].kind)) continue;
      if (!selection.empty() && !selection.contains({ci, i})) continue;
      const auto prev = node_offset(c, i, -1), next = node_offset(c, i, 1);
      if (!prev || !next) continue;
      // dir points from the straight side into the curve, so one set of offsets serves both
      // orders: e is the line's other end, nn the near handle, f the far handle and q the curve's
      // end.
      long dir = 0;
      if (is_on_curve(nodes[*prev].kind) && nodes[*next].kind == NodeKind::Off)
        dir = 1;
      else if (nodes[*prev].kind == NodeKind::Off && is_on_curve(nodes[*next].kind))
        dir = -1;
      else
        continue;
      const auto e = node_offset(c, i, -dir), nn = node_offset(c, i, dir), f = node_offset(c, i, 2 * dir),
                 q = node_offset(c, i, 3 * dir);
      if (!e || !nn || !f || !q || nodes[*f].kind != NodeKind::Off || !is_on_curve(nodes[*q].kind))
        continue;
      const Point p = pos(nodes[i]), ep = pos(nodes[*e]);
      if (distance(p, ep) < 1e-6) continue;
      const Point g = (p - ep) / distance(p, ep);
      Point np = pos(nodes[*nn]);
      const Point fp = pos(nodes[*f]), qp = pos(nodes[*q]);
      double w = distance(np, p);
      // The near handle must already continue the line to within a sine of 0.035, about 2 degrees;
      // otherwise the node is a corner and stays. A near handle lying on the node has no direction
      // and is let through.
      if (w > 1e-6 && (dot(np - p, g) < 0 || std::fabs(cross(g, (np - p) / w)) > 0.035)) continue;
      if (std::fabs(cross(g, fp - p)) < 0.001) continue;
      // With a collapsed near handle a point one unit along the line stands in, so that the
      // curvature at the node can be measured.
      const Point near = w > 1e-6 ? np : p + g;
      if (std::fabs(segment_curvature_at(segment_of({p, near, fp, qp}), 0)) < 4e-4) continue;
      const Point m = fp - qp;
      const double den = cross(g, m);
      if (std::fabs(den) < 1e-9 || length(m) < 1e-6) {
        ++counts.left;
        continue;
      }
      // P + s·g = Q + u·m.
      const Point d = qp - p;
      // With P (0, 0), g (1, 0), F (100, 50) and Q (100, 100), den is -50, s is 100 and u is 2: F
      // moves to (100, 0), twice as far from Q but in the same direction. The tangent at Q is
      // therefore kept.
      const double s = cross(d, m) / den, u = cross(d, g) / den;
      if (s <= 0.001 || u <= 0 || u > 3) {
        ++counts.left;
        continue;
      }
      set_pos(nodes[*f], p + s * g);
      // The near handle has to stop short of the far one. For s = 100 a length of 120 becomes 60,
      // 3 becomes 40, and 50 stays.
      if (w >= s)
        w = 0.6 * s;
      else if (w < 0.05 * s)
        w = 0.4 * s;
      set_pos(nodes[*nn], p + w * g);
      const std::uint64_t nowhere = std::numeric_limits<std::uint64_t>::max();
      // Moving f changed the curvature at q, so q is harmonized next. The same out-of-range
      // contour index is passed twice, which lets the one-node selection match without the real
      // index.
      harmonize_contour(c, nowhere, {{nowhere, *q}}, HarmonizeMode::Nodes, 0);
      ++counts.smoothed;
    }
  }
  return counts;
}

bool slide_along_curve(Contour& contour, std::size_t a, double x) {
  auto& nodes = contour.nodes;
  if (a >= nodes.size() || x == 0 || nodes[a].kind == NodeKind::Off) return false;
  const auto hood = smooth_node_neighbourhood(contour, a);
  if (!hood || nodes[hood->prev_far].kind != NodeKind::Off ||
      nodes[hood->next_far].kind != NodeKind::Off)
    return false;
  const auto before = node_offset(contour, a, -3), after = node_offset(contour, a, 3);
  if (!before || !after || !is_on_curve(nodes[*before].kind) || !is_on_curve(nodes[*after].kind))
    return false;
  // Two cubics that close on each other share their far end and need six nodes; with fewer, their
  // handles would be the same nodes.
  if (*before == *after && nodes.size() < 6) return false;
  const Cubic c1{pos(nodes[*before]), pos(nodes[hood->prev_far]), pos(nodes[hood->in_handle]),
                 pos(nodes[a])};
  const Cubic c2{pos(nodes[a]), pos(nodes[hood->out_handle]), pos(nodes[hood->next_far]),
                 pos(nodes[*after])};
  const Point t1 = segment_tangent_at(segment_of(c1), 1), t2 = segment_tangent_at(segment_of(c2), 0);
  if (dot(t1, t2) < 0 || std::fabs(cross(t1, t2)) > 0.035) return false;
  const double l1 = geom::segment_length(path_segment_of(c1), 0.001);
  const double l2 = geom::segment_length(path_segment_of(c2), 0.001);
  // Keeps a tenth of the entered segment, so it cannot collapse. With lengths 100 and 50, x = 60
  // becomes 45 and x = -200 becomes -90.
  x = std::clamp(x, -0.9 * l1, 0.9 * l2);
  if (x > 0) {
    const double t = geom::segment_time_at_length(path_segment_of(c2), x, 0.001);
    const Point tt = segment_tangent_at(segment_of(c2), t);
    const Cubic r = portion(c2, t, 1);
    // The rest of c2 is an exact portion, so its shape stays; c1 and the part of c2 passed over
    // are refitted as one cubic. Both are computed from copies before a node is written.
    const Cubic f = fit_cubic_with_tangents(sample_cubic_pair(c1, 0, 1, c2, 0, t),
                                            segment_tangent_at(segment_of(c1), 0), tt);
    set_pos(nodes[hood->prev_far], f.p1);
    set_pos(nodes[hood->in_handle], f.p2);
    set_pos(nodes[a], f.p3);
    set_pos(nodes[hood->out_handle], r.p1);
    set_pos(nodes[hood->next_far], r.p2);
  } else {
    // Lengths run from the start of c1, so a negative x counts back from its end: l1 = 100 and x =
    // -30 split at length 70.
    const double t = geom::segment_time_at_length(path_segment_of(c1), l1 + x, 0.001);
    const Point tt = segment_tangent_at(segment_of(c1), t);
    const Cubic r = portion(c1, 0, t);
    const Cubic f = fit_cubic_with_tangents(sample_cubic_pair(c1, t, 1, c2, 0, 1), tt,
                                            segment_tangent_at(segment_of(c2), 1));
    set_pos(nodes[hood->prev_far], r.p1);
    set_pos(nodes[hood->in_handle], r.p2);
    set_pos(nodes[a], r.p3);
    set_pos(nodes[hood->out_handle], f.p1);
    set_pos(nodes[hood->next_far], f.p2);
  }
  return true;
}

}  // namespace quillora
