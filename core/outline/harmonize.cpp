#include "core/outline/harmonize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

bool is_off(const Contour& c, std::optional<std::size_t> i) {
  return i && c.nodes[*i].kind == NodeKind::Off;
}

struct Candidate {
  std::size_t node;
  double la0;
  double lb0;
  int status = 2;  // 2 untouched, 0 harmonized, 1 held back
  std::optional<double> start;  // Nodes mode: the start share along the handle line
};

}  // namespace

std::optional<SmoothNodeNeighbourhood> smooth_node_neighbourhood(const Contour& contour,
                                                                 std::size_t i) {
  if (i >= contour.nodes.size() || !is_on_curve(contour.nodes[i].kind)) return std::nullopt;
  const auto in = node_offset(contour, i, -1), out = node_offset(contour, i, 1);
  const auto pf = node_offset(contour, i, -2), nf = node_offset(contour, i, 2);
  if (!is_off(contour, in) || !is_off(contour, out) || !pf || !nf) return std::nullopt;
  return SmoothNodeNeighbourhood{*in, *out, *pf, *nf, is_off(contour, pf) ? 2.0 / 3 : 0.5,
                                 is_off(contour, nf) ? 2.0 / 3 : 0.5};
}

HarmonizeCounts harmonize_contour(Contour& contour, std::uint64_t contour_index,
                                  const NodeSelection& selection, HarmonizeMode mode,
                                  double fidelity) {
  auto& nodes = contour.nodes;
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!is_on_curve(nodes[i].kind)) continue;
    if (!selection.empty() && !selection.contains({contour_index, i})) continue;
    const auto hood = smooth_node_neighbourhood(contour, i);
    if (!hood) continue;
    const Point p = pos(nodes[i]), a = pos(nodes[hood->in_handle]), b = pos(nodes[hood->out_handle]);
    const double la = distance(p, a), lb = distance(b, p);
    if (la < 1e-6 || lb < 1e-6) continue;
    const Point u = (p - a) / la, v = (b - p) / lb;
    const double d = dot(u, v), cr = std::fabs(cross(u, v));
    if (d <= 0 || cr >= 0.035) {
      if (!(d >= 0.9 && nodes[i].smooth)) continue;
      const Point bis = unit_or_zero(u + v, 0);
      set_pos(nodes[hood->in_handle], p - la * bis);
      set_pos(nodes[hood->out_handle], p + lb * bis);
    }
    if (!nodes[i].star) candidates.push_back({i, la, lb});
  }
  HarmonizeCounts counts;
  if (candidates.empty()) return counts;

  const double w = 0.45 + (0.04 - 0.45) * fidelity;
  const double r = 4.0 + (1.15 - 4.0) * fidelity;
  for (int pass = 0; pass < 24; ++pass) {
    double maxmove = 0;
    for (Candidate& cand : candidates) {
      const std::size_t i = cand.node;
      const auto in = node_offset(contour, i, -1), out = node_offset(contour, i, 1);
      const auto f1 = node_offset(contour, i, -2), f2 = node_offset(contour, i, 2);
      if (!is_off(contour, in) || !is_off(contour, out) || !f1 || !f2) continue;
      if (mode == HarmonizeMode::Handles && (!is_off(contour, f1) || !is_off(contour, f2)))
        continue;
      const Point h1 = pos(nodes[*in]), h2 = pos(nodes[*out]);
      const double L = distance(h2, h1);
      if (L < 1e-6) continue;
      const Point t = (h2 - h1) / L;
      const double ha = cross(t, pos(nodes[*f1]) - h1), hb = cross(t, pos(nodes[*f2]) - h2);
      if (std::fabs(ha) < 1e-6 || std::fabs(hb) < 1e-6 || (ha > 0) != (hb > 0)) continue;
      const double ka = is_off(contour, f1) ? 2.0 / 3 : 0.5;
      const double kb = is_off(contour, f2) ? 2.0 / 3 : 0.5;
      const double sa = std::sqrt(std::fabs(ha) * ka), sb = std::sqrt(std::fabs(hb) * kb);
      const double lambda = sa / (sb + sa);
      const Point p0 = pos(nodes[i]);
      if (mode == HarmonizeMode::Nodes) {
        if (!cand.start) cand.start = dot(p0 - h1, t) / L;
        const double lc = std::clamp(lambda, 0.05, 0.95);
        double lp = std::max(lc, *cand.start - w);
        lp = std::min(lp, *cand.start + w);
        const Point np = h1 + lp * L * t;
        const double moved = distance(np, p0);
        const bool short_of_target = std::fabs(lc - lp) > 1e-9;
        if (moved > 1e-6) {
          set_pos(nodes[i], np);
          cand.status = short_of_target ? 1 : 0;
          maxmove = std::max(maxmove, moved);
        } else if (!short_of_target) {
          if (cand.status == 1) cand.status = 0;
        } else {
          cand.status = 1;
        }
      } else {
        const double D = distance(h2, p0) + distance(p0, h1);
        const double at = lambda * D, bt = (1 - lambda) * D;
        const double a = std::min(std::max(at, cand.la0 / r), cand.la0 * r);
        const double b = std::min(std::max(bt, cand.lb0 / r), cand.lb0 * r);
        const Point n1 = p0 - a * t, n2 = p0 + b * t;
        const double moved = std::max(distance(n1, h1), distance(n2, h2));
        const bool held = at < cand.la0 / r - 1e-9 || at > cand.la0 * r + 1e-9 ||
                          bt < cand.lb0 / r - 1e-9 || bt > cand.lb0 * r + 1e-9;
        if (moved > 1e-6) {
          set_pos(nodes[*in], n1);
          set_pos(nodes[*out], n2);
          cand.status = held ? 1 : 0;
          maxmove = std::max(maxmove, moved);
        } else if (held) {
          cand.status = 1;
        }
      }
    }
    if (maxmove < 1e-4) break;
  }
  for (const Candidate& cand : candidates) {
    if (cand.status == 0) ++counts.harmonized;
    if (cand.status == 1) ++counts.held_back;
  }
  return counts;
}

HarmonizeCounts harmonize_layer(Layer& layer, const NodeSelection& selection,
                                HarmonizeMode mode, double fidelity) {
  fidelity = std::clamp(fidelity, 0.0, 1.0);
  HarmonizeCounts total;
  for (std::size_t c = 0; c < layer.contours.size(); ++c) {
    const HarmonizeCounts part =
        harmonize_contour(layer.contours[c], c, selection, mode, fidelity);
    total.harmonized += part.harmonized;
    total.held_back += part.held_back;
  }
  return total;
}

std::size_t apply_star_nodes(Contour& contour) {
  auto& nodes = contour.nodes;
  std::size_t count = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!is_on_curve(nodes[i].kind) || !nodes[i].star) continue;
    if (!contour.closed && (i == 0 || i + 1 >= nodes.size())) continue;
    const auto in = node_offset(contour, i, -1), out = node_offset(contour, i, 1);
    const auto f1 = node_offset(contour, i, -2), f2 = node_offset(contour, i, 2);
    if (!is_off(contour, in) || !is_off(contour, out) || !is_off(contour, f1) ||
        !is_off(contour, f2))
      continue;
    const Point a = pos(nodes[*in]), b = pos(nodes[*out]), p = pos(nodes[i]);
    const double ab = distance(b, a);
    if (ab < 1e-6) continue;
    const Point d = (b - a) / ab;
    const double ha = cross(d, pos(nodes[*f1]) - p), hb = cross(d, pos(nodes[*f2]) - p);
    if (std::fabs(ha) < 1e-6 || std::fabs(hb) < 1e-6 || (ha > 0) != (hb > 0)) continue;
    const double q = std::clamp(std::sqrt(std::fabs(hb) / std::fabs(ha)), 0.2, 5.0);
    const double s = distance(b, p) + distance(p, a);
    const Point na = p - (s / (1 + q)) * d, nb = p + (q * s / (1 + q)) * d;
    if (distance(na, a) < 1e-4 && distance(nb, b) < 1e-4) continue;
    set_pos(nodes[*in], na);
    set_pos(nodes[*out], nb);
    ++count;
  }
  return count;
}

}  // namespace quillora
