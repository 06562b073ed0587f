/*
 * Rebuilds the handles, and with two pieces the middle node, of a bridge between two fixed ends.
 * solve_bridge finds the bridge's nodes by walking the contour, reads tangent and curvature from
 * the segments on both sides, and hashes these inputs so that an unchanged bridge can be skipped.
 * Hobby's handle lengths are the base shape; for curvature continuity, Newton's method (one piece)
 * or damped least squares (two pieces) replaces them when the fit passes its checks. The inputs
 * must be read before any node is written, because the two-piece fit also starts from the present
 * handles.
 */
#include "core/seam/bridge.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/outline/curve_measures.h"
#include "core/outline/edit_point.h"
#include "core/outline/harmonize.h"
#include "core/outline/point_ops.h"
#include "core/seam/fingerprint.h"
#include "core/seam/segment_walk.h"

namespace quillora {

using namespace point_ops;

namespace {

// The nodes of a bridge counted from its start node S.
struct BridgeNodes {
  // Indices into the contour's node list, which may wrap past its end. With one piece m, h3 and h4
  // stay 0 and must not be used.
  std::size_t s = 0, h1 = 0, h2 = 0, m = 0, h3 = 0, h4 = 0, e = 0;
  bool two = false;
};

// Wraps from the last node to the first on a closed contour. An open contour ends there, and a
// lone node has no next one.
std::optional<std::size_t> next_node(const Contour& c, std::size_t i) {
  const std::size_t n = c.nodes.size();
  if (i + 1 < n) return i + 1;
  if (c.closed && n >= 2) return 0;
  return std::nullopt;
}

bool is_off(const Contour& c, std::size_t i) { return c.nodes[i].kind == NodeKind::Off; }

// Accepts off, off, on after S for one piece and off, off, on, off, off, on for two; any `parts`
// other than 2 counts as one. S itself is only checked to exist, so the caller must pass an
// on-curve node.
std::optional<BridgeNodes> locate_bridge(const Contour& c, std::size_t s, std::uint8_t parts) {
  if (s >= c.nodes.size()) return std::nullopt;
  BridgeNodes b;
  b.s = s;
  b.two = parts == 2;
  const std::size_t count = b.two ? 6 : 3;
  std::array<std::size_t, 6> at{};
  std::size_t i = s;
  for (std::size_t k = 0; k < count; ++k) {
    const auto next = next_node(c, i);
    if (!next) return std::nullopt;
    at[k] = i = *next;
  }
  b.h1 = at[0];
  b.h2 = at[1];
  if (!is_off(c, b.h1) || !is_off(c, b.h2)) return std::nullopt;
  if (b.two) {
    b.m = at[2];
    b.h3 = at[3];
    b.h4 = at[4];
    b.e = at[5];
    if (is_off(c, b.m) || !is_off(c, b.h3) || !is_off(c, b.h4)) return std::nullopt;
  } else {
    b.e = at[2];
  }
  // The ends must be two different nodes. On a closed contour of six nodes a two-piece walk from
  // node 0 visits 1 to 5 and returns to 0, so it is refused here.
  if (b.e == b.s || is_off(c, b.e)) return std::nullopt;
  return b;
}

// The problem of a located bridge: its ends, and the tangents and
// curvatures of the segments arriving at S and leaving E.
struct Surroundings {
  BridgeProblem problem;
  bool has_in = false;
  bool has_out = false;
};

// An end without a neighbouring segment keeps the chord direction and curvature 0, with its has_
// flag false. The same goes for a contour made of the bridge and a single segment from E back to
// S: that segment counts for neither end.
Surroundings surroundings(const Contour& c, const BridgeNodes& b) {
  Surroundings out;
  BridgeProblem& p = out.problem;
  p.p0 = pos(c.nodes[b.s]);
  p.p3 = pos(c.nodes[b.e]);
  const Point d = p.p3 - p.p0;
  const double f = length(d);
  // Coincident ends have no direction, so a fixed unit vector avoids the division by zero.
  const Point chord = f > 0 ? d / f : Point{1, 0};
  p.t0 = p.t1 = chord;
  const auto in = seam_walk::segment_ending_at(c, b.s);
  if (in && in->start != b.e) {
    const TangentAndCurvature m = segment_tangent_and_curvature_at(seam_walk::segment_geometry(c, *in), 1);
    p.t0 = m.tangent;
    p.k0 = m.curvature;
    out.has_in = true;
  }
  const auto leaving = seam_walk::segment_starting_at(c, b.e);
  if (leaving && leaving->end != b.s) {
    const TangentAndCurvature m = segment_tangent_and_curvature_at(seam_walk::segment_geometry(c, *leaving), 0);
    p.t1 = m.tangent;
    p.k1 = m.curvature;
    out.has_out = true;
  }
  return out;
}

// Values are rounded to multiples of 1e-9, so smaller noise rarely changes the hash. The bridge's
// own handles are left out: moving one by hand does not change the fingerprint. Anything new that
// influences the solve must be added here, or stale results will be returned as current.
std::uint64_t fingerprint_of(const BridgeProblem& p, const SeamParams& params, std::uint8_t parts,
                             std::size_t end) {
  SipHash13 h;
  for (double v : {p.p0.x, p.p0.y, p.p3.x, p.p3.y, p.t0.x, p.t0.y, p.t1.x, p.t1.y, p.k0, p.k1, params.tension,
                   params.ease})
    write_fingerprint_value(h, v, 1e9);
  h.write_u8(static_cast<std::uint8_t>(params.continuity));
  h.write_u8(params.live ? 1 : 0);
  h.write_u8(parts);
  h.write_u64(end);
  return h.finish();
}

double cubic_curvature(const Cubic& c, double t) { return segment_curvature_at(segment_of(c), t); }

// Signed angle from a to b.
double turn_angle(Point a, Point b) { return std::atan2(cross(a, b), dot(a, b)); }

// Samples 17 evenly spaced parameters, both ends included. A curvature that is not finite, as
// where the derivative vanishes, counts as out of bounds.
bool curvature_bounded(const Cubic& c, double bound) {
  for (int j = 0; j <= 16; ++j) {
    const double k = cubic_curvature(c, j / 16.0);
    if (!std::isfinite(k) || std::fabs(k) > bound) return false;
  }
  return true;
}

// Solves the n × n system in place by Gaussian elimination with partial
// pivoting (the later row among equal pivots); false when a pivot's
// magnitude falls below `tiny`.
template <std::size_t N, class Rhs>
bool gauss_solve(std::array<std::array<double, N>, N>& a, std::array<Rhs, N>& b, double tiny,
                 std::array<Rhs, N>& x) {
  // Both a and b are overwritten by the elimination, so a caller that may retry has to pass
  // copies.
  for (std::size_t col = 0; col < N; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col; r < N; ++r)
      if (std::fabs(a[r][col]) >= std::fabs(a[pivot][col])) pivot = r;
    if (std::fabs(a[pivot][col]) < tiny) return false;
    std::swap(a[pivot], a[col]);
    std::swap(b[pivot], b[col]);
    for (std::size_t r = col + 1; r < N; ++r) {
      const double f = a[r][col] / a[col][col];
      if (f == 0) continue;
      for (std::size_t k = col; k < N; ++k) a[r][k] -= f * a[col][k];
      b[r] = b[r] - f * b[col];
    }
  }
  for (std::size_t r = N; r-- > 0;) {
    Rhs s = b[r];
    for (std::size_t k = r + 1; k < N; ++k) s = s - a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  return true;
}

// ---- two-piece fit ----

using Params7 = std::array<double, 7>;
using Residuals = std::array<double, 27>;

struct TwoPieces {
  Cubic a;
  Cubic b;
};

// The seven unknowns are the middle point, the angle of its tangent and the logarithms of the four
// handle lengths. Through exp the lengths stay positive whatever step the fit takes, and both
// inner handles lie on one line through m, so the joint is smooth by construction.
TwoPieces pieces_of(const BridgeProblem& pr, const Params7& p) {
  const Point m{p[0], p[1]};
  const Point u{std::cos(p[2]), std::sin(p[2])};
  const double l1 = std::exp(p[3]), l2 = std::exp(p[4]), l3 = std::exp(p[5]), l4 = std::exp(p[6]);
  return {{pr.p0, pr.p0 + l1 * pr.t0, m - l2 * u, m}, {m, m + l3 * u, pr.p3 - l4 * pr.t1, pr.p3}};
}

// Curvatures are multiplied by the chord f, which makes the terms independent of the bridge's
// size. The 27 terms are 3 strict conditions, 17 differences between neighbouring curvature
// samples (8 in each piece and 1 across the middle) and 7 weak pulls towards the start p0.
Residuals two_piece_residuals(const BridgeProblem& pr, double f, const Params7& p, const Params7& p0) {
  const TwoPieces t = pieces_of(pr, p);
  std::array<double, 9> ka{}, kb{};
  for (int j = 0; j <= 8; ++j) {
    ka[j] = cubic_curvature(t.a, j / 8.0);
    kb[j] = cubic_curvature(t.b, j / 8.0);
  }
  Residuals r{};
  // Weight 40 makes the two end curvatures and the equality at the middle dominate.
  // fit_two_piece_bridge divides by the same 40 when it tests them, so the two must change
  // together.
  r[0] = 40 * f * (ka[0] - pr.k0);
  r[1] = 40 * f * (kb[8] - pr.k1);
  r[2] = 40 * f * (ka[8] - kb[0]);
  for (int j = 1; j <= 8; ++j) r[2 + j] = f * (ka[j] - ka[j - 1]);
  r[11] = f * (kb[0] - ka[8]);
  for (int j = 1; j <= 8; ++j) r[11 + j] = f * (kb[j] - kb[j - 1]);
  // The pulls hold unknowns that the curvature terms barely determine. Only the position needs
  // dividing by f; the angle and the logarithms have no length unit.
  r[20] = 0.02 * (p[0] - p0[0]) / f;
  r[21] = 0.02 * (p[1] - p0[1]) / f;
  r[22] = 0.02 * (p[2] - p0[2]);
  for (int i = 0; i < 4; ++i) r[23 + i] = 0.02 * (p[3 + i] - p0[3 + i]);
  return r;
}

double cost_of(const Residuals& r) {
  double s = 0;
  for (double v : r) s += v * v;
  return s;
}

}  // namespace

// The chord d must not be zero, since it is normalised here. theta turns from the chord to t0 and
// phi from t1 to the chord, so a symmetric arch has equal angles. With both tangents along the
// chord rho and sigma are 1: tension 0 gives handles of l / 1.8, about 0.56 l, and tension 1 gives
// l / 4.5, about 0.22 l.
std::pair<double, double> hobby_handle_lengths(Point t0, Point t1, Point d, double tension) {
  const double l = length(d);
  const Point u = d / l;
  const double theta = std::atan2(u.x * t0.y - u.y * t0.x, dot(u, t0));
  const double phi = std::atan2(t1.x * u.y - t1.y * u.x, dot(u, t1));
  const double st = std::sin(theta), sp = std::sin(phi), ct = std::cos(theta), cp = std::cos(phi);
  const double alpha = std::sqrt(2.0) * (st - sp / 16) * (sp - st / 16);
  const double c1 = (std::sqrt(5.0) - 1) / 2, c2 = (3 - std::sqrt(5.0)) / 2;
  const double rho = (2 + alpha * (ct - cp)) / (1 + c1 * ct + c2 * cp);
  const double sigma = (2 + alpha * (cp - ct)) / (1 + c1 * cp + c2 * ct);
  // std::clamp would pass NaN through, so it is turned into 0 first.
  const double tau = std::isnan(tension) ? 0 : std::clamp(tension, 0.0, 1.0);
  const double t = 0.6 + 0.9 * tau;
  const double a0 = std::clamp(l * rho / (3 * t), 0.05 * l, 1.5 * l);
  const double a1 = std::clamp(l * sigma / (3 * t), 0.05 * l, 1.5 * l);
  return {a0, a1};
}

// The end curvature of a cubic is two thirds of the cross product of its tangent and the vector to
// the far handle, over the squared near handle length. Each end therefore depends on both lengths,
// and the two equations are solved together.
std::optional<std::pair<double, double>> fit_bridge_curvature(const BridgeProblem& pr, double a0, double a1) {
  const double f = distance(pr.p3, pr.p0);
  const auto residual = [&](double x0, double x1) {
    const Point h1 = pr.p0 + x0 * pr.t0, h2 = pr.p3 - x1 * pr.t1;
    const double k0 = (2.0 / 3.0) * cross(pr.t0, h2 - pr.p0) / (x0 * x0);
    const double k1 = (2.0 / 3.0) * cross(pr.t1, h1 - pr.p3) / (x1 * x1);
    return Point{f * (k0 - pr.k0), f * (k1 - pr.k1)};
  };
  const double lo = 0.02 * f, hi = 2 * f;
  Point r = residual(a0, a1);
  for (int iter = 0; iter < 60; ++iter) {
    if (length(r) < 1e-6) break;
    // The derivatives are finite differences with a step proportional to the chord, and the 2 × 2
    // system is solved by Cramer's rule. A nearly singular one gives no fit.
    const double h = 1e-4 * f;
    const Point c0 = (residual(a0 + h, a1) - r) / h, c1 = (residual(a0, a1 + h) - r) / h;
    const double det = c0.x * c1.y - c1.x * c0.y;
    if (std::fabs(det) < 1e-14) return std::nullopt;
    const double d0 = (c1.y * r.x - c1.x * r.y) / det, d1 = (-c0.y * r.x + c0.x * r.y) / det;
    // The step is halved until the residual shrinks, at most 12 times tried. When no try helps,
    // the loop ends and the tests below judge the point reached so far.
    double lambda = 1;
    bool accepted = false;
    for (int tries = 0; tries < 12; ++tries) {
      const double n0 = std::clamp(a0 - lambda * d0, lo, hi), n1 = std::clamp(a1 - lambda * d1, lo, hi);
      const Point rn = residual(n0, n1);
      if (length(rn) < length(r)) {
        a0 = n0;
        a1 = n1;
        r = rn;
        accepted = true;
        break;
      }
      lambda /= 2;
    }
    if (!accepted) break;
  }
  // Written as a negation so that NaN fails too. The residual is curvature times chord: for a
  // chord of 100 the curvature error must be below 0.00001.
  if (!(length(r) < 0.001)) return std::nullopt;
  // A length resting on a clamp limit is no real solution. For a chord of 100 the limits are 2 and
  // 200, and only lengths between 2.02 and 198 pass.
  const auto inside = [&](double a) { return a > 1.01 * lo && a < 0.99 * hi; };
  if (!inside(a0) || !inside(a1)) return std::nullopt;
  return std::pair{a0, a1};
}

bool curvature_within_bound(const BridgeProblem& pr, double a0, double a1) {
  const double f = distance(pr.p3, pr.p0);
  const double turn = turn_angle(pr.t0, pr.t1);
  // The 0.05 / f term leaves some room when the ends are straight and parallel. With straight
  // ends, a quarter turn and a chord of 100 the bound is 4 × 1.571 / 100, about 0.063.
  const double bound = 4 * std::max({0.05 / f, std::fabs(pr.k0), std::fabs(pr.k1), std::fabs(turn) / f});
  return curvature_bounded({pr.p0, pr.p0 + a0 * pr.t0, pr.p3 - a1 * pr.t1, pr.p3}, bound);
}

// Levenberg–Marquardt over the parameters of pieces_of. The start's lengths must be above 0
// because their logarithms are taken; only the angle of its direction matters.
std::optional<TwoPieceFit> fit_two_piece_bridge(const BridgeProblem& pr, const TwoPieceCandidate& start) {
  const double f = distance(pr.p3, pr.p0);
  const Params7 p0{start.middle.x, start.middle.y, std::atan2(start.direction.y, start.direction.x),
                   std::log(start.l1), std::log(start.l2), std::log(start.l3), std::log(start.l4)};
  Params7 p = p0;
  Residuals r = two_piece_residuals(pr, f, p, p0);
  double cost = cost_of(r);
  double lambda = 0.001;
  bool done = false;
  for (int step = 0; step < 80 && !done; ++step) {
    std::array<std::array<double, 27>, 7> jac{};
    for (int j = 0; j < 7; ++j) {
      // Position steps follow the chord's size, while the angle and the logarithms take a fixed
      // step.
      const double h = j < 2 ? 1e-5 * f : 1e-6;
      Params7 q = p;
      q[j] += h;
      const Residuals rq = two_piece_residuals(pr, f, q, p0);
      for (int i = 0; i < 27; ++i) jac[j][i] = (rq[i] - r[i]) / h;
    }
    std::array<std::array<double, 7>, 7> n{};
    std::array<double, 7> g{};
    for (int a = 0; a < 7; ++a) {
      for (int b = 0; b < 7; ++b) {
        double s = 0;
        for (int i = 0; i < 27; ++i) s += jac[a][i] * jac[b][i];
        n[a][b] = s;
      }
      double s = 0;
      for (int i = 0; i < 27; ++i) s += jac[a][i] * r[i];
      g[a] = s;
    }
    bool accepted = false;
    for (int tries = 0; tries < 10; ++tries) {
      auto a = n;
      // Adding 1 to the diagonal keeps the damping effective for an unknown that hardly affects
      // the residuals. Each rejected try raises lambda tenfold, which shortens the step; an
      // accepted one lowers it again below.
      for (int i = 0; i < 7; ++i) a[i][i] += lambda * (n[i][i] + 1);
      auto rhs = g;
      std::array<double, 7> delta{};
      if (!gauss_solve(a, rhs, 1e-18, delta)) {
        done = true;
        break;
      }
      Params7 q;
      for (int i = 0; i < 7; ++i) q[i] = p[i] - delta[i];
      const Residuals rq = two_piece_residuals(pr, f, q, p0);
      const double cq = cost_of(rq);
      if (std::isfinite(cq) && cq < cost) {
        p = q;
        r = rq;
        cost = cq;
        accepted = true;
        break;
      }
      lambda *= 10;
    }
    if (!accepted) break;
    if (cost < 1e-12) break;
    lambda = std::max(0.3 * lambda, 1e-9);
  }
  // Convergence is judged by the three strict conditions alone, because the evenness terms and
  // pulls need not reach zero in a good fit.
  if (!(std::fabs(r[0]) / 40 < 0.002 && std::fabs(r[1]) / 40 < 0.002 && std::fabs(r[2]) / 40 < 0.002))
    return std::nullopt;
  TwoPieceFit fit{{p[0], p[1]}, {std::cos(p[2]), std::sin(p[2])},
                  std::exp(p[3]), std::exp(p[4]), std::exp(p[5]), std::exp(p[6])};
  for (double l : {fit.l1, fit.l2, fit.l3, fit.l4})
    if (!(l > 0.01 * f && l < 1.5 * f)) return std::nullopt;
  const double turn = turn_angle(pr.t0, pr.t1);
  // The factor is 2 here, against 4 for one piece in curvature_within_bound.
  const double bound = 2 * std::max({0.05 / f, std::fabs(pr.k0), std::fabs(pr.k1), std::fabs(turn) / f});
  const TwoPieces t = pieces_of(pr, p);
  if (!curvature_bounded(t.a, bound) || !curvature_bounded(t.b, bound)) return std::nullopt;
  return fit;
}

// Shares its lookup, inputs and hash with solve_bridge; a change to either function's inputs must
// be made in both.
std::optional<std::uint64_t> bridge_fingerprint(const Layer& layer, std::size_t contour, std::size_t start,
                                                const SeamParams& params, std::uint8_t parts) {
  if (contour >= layer.contours.size()) return std::nullopt;
  const Contour& c = layer.contours[contour];
  const auto b = locate_bridge(c, start, parts);
  if (!b) return std::nullopt;
  const Surroundings s = surroundings(c, *b);
  if (distance(s.problem.p3, s.problem.p0) < 1e-6) return 0;
  return fingerprint_of(s.problem, params, parts, b->e);
}

std::optional<SeamSolve> solve_bridge(Layer& layer, std::size_t contour, std::size_t start,
                                      const SeamParams& params, std::uint8_t parts, bool force,
                                      const std::optional<SeamSolve>& last_solve) {
  if (contour >= layer.contours.size()) return std::nullopt;
  Contour& c = layer.contours[contour];
  const auto located = locate_bridge(c, start, parts);
  if (!located) return std::nullopt;
  const BridgeNodes& b = *located;
  const Surroundings sur = surroundings(c, b);
  const BridgeProblem& pr = sur.problem;
  const Point d = pr.p3 - pr.p0;
  const double f = length(d);
  // So short a chord gives no usable direction or scale, so the nodes stay as they are and the
  // bridge counts as matched.
  if (f < 1e-6) return SeamSolve{0, true};
  const std::uint64_t fingerprint = fingerprint_of(pr, params, parts, b.e);
  if (!force && last_solve && last_solve->fingerprint == fingerprint) return *last_solve;
  auto& nodes = c.nodes;
  // Handles go on the chord at even spacing, which draws a straight line. With two pieces and a
  // chord of 60 the five nodes sit at 10, 20, 30, 40 and 50, and both ends become corners.
  if (params.continuity == Continuity::Angle) {
    if (b.two) {
      set_pos(nodes[b.h1], pr.p0 + d / 6);
      set_pos(nodes[b.h2], pr.p0 + d / 3);
      set_pos(nodes[b.m], pr.p0 + d / 2);
      set_pos(nodes[b.h3], pr.p0 + 2 * d / 3);
      set_pos(nodes[b.h4], pr.p0 + 5 * d / 6);
    } else {
      set_pos(nodes[b.h1], pr.p0 + d / 3);
      set_pos(nodes[b.h2], pr.p0 + 2 * d / 3);
    }
    nodes[b.s].smooth = false;
    nodes[b.e].smooth = false;
    return SeamSolve{fingerprint, true};
  }
  const bool curvature = params.continuity == Continuity::Curvature;
  auto [a0, a1] = hobby_handle_lengths(pr.t0, pr.t1, d, params.tension);
  bool fitted = false;
  if (!b.two) {
    if (curvature) {
      const auto fit = fit_bridge_curvature(pr, a0, a1);
      // A fit that bends too sharply is dropped, and the Hobby lengths stay in use.
      if (fit && curvature_within_bound(pr, fit->first, fit->second)) {
        a0 = fit->first;
        a1 = fit->second;
        fitted = true;
      }
    }
    set_pos(nodes[b.h1], pr.p0 + a0 * pr.t0);
    set_pos(nodes[b.h2], pr.p3 - a1 * pr.t1);
  } else {
    // The one-piece Hobby cubic split in the middle is the guess.
    const Point q1 = pr.p0 + a0 * pr.t0, q2 = pr.p3 - a1 * pr.t1;
    // Repeated midpoints split the cubic at one half; mg is the point there and mg - a2 gives its
    // tangent direction.
    const Point ab = lerp(pr.p0, q1, 0.5), bc = lerp(q1, q2, 0.5), cd = lerp(q2, pr.p3, 0.5);
    const Point a2 = lerp(ab, bc, 0.5), b1 = lerp(bc, cd, 0.5), mg = lerp(a2, b1, 0.5);
    TwoPieceFit chosen{mg, mg - a2, length(ab - pr.p0), length(mg - a2), length(b1 - mg), length(pr.p3 - cd)};
    if (curvature) {
      const Point m = pos(nodes[b.m]), h1 = pos(nodes[b.h1]), h2 = pos(nodes[b.h2]), h3 = pos(nodes[b.h3]),
                  h4 = pos(nodes[b.h4]);
      std::optional<TwoPieceFit> fit;
      const TwoPieceCandidate current{m, h3 - h2, length(h1 - pr.p0), length(m - h2), length(h3 - m),
                                      length(pr.p3 - h4)};
      // The first try starts from the nodes as they stand, and the pulls keep its result near the
      // present shape. It needs a direction and handles clear of zero; if it is skipped or fails,
      // the Hobby split is tried.
      if (length(h3 - h2) > 1e-6 && std::min({current.l1, current.l2, current.l3, current.l4}) > 0.001 * f)
        fit = fit_two_piece_bridge(pr, current);
      if (!fit)
        fit = fit_two_piece_bridge(pr, {chosen.middle, chosen.direction, chosen.l1, chosen.l2, chosen.l3, chosen.l4});
      if (fit) {
        chosen = *fit;
        fitted = true;
      }
    }
    Point u = unit_or_zero(chosen.direction);
    // Coinciding split points leave no direction, so the chord supplies one.
    if (u == Point{}) u = d / f;
    set_pos(nodes[b.h1], pr.p0 + chosen.l1 * pr.t0);
    set_pos(nodes[b.h2], chosen.middle - chosen.l2 * u);
    set_pos(nodes[b.m], chosen.middle);
    set_pos(nodes[b.h3], chosen.middle + chosen.l3 * u);
    set_pos(nodes[b.h4], pr.p3 - chosen.l4 * pr.t1);
    nodes[b.m].smooth = true;
  }
  // False only when curvature was asked for and no fit passed; the Hobby shape has then been
  // written.
  const bool matched = !(curvature && !fitted);
  nodes[b.s].smooth = sur.has_in;
  nodes[b.e].smooth = sur.has_out;
  // An ease of 0.25 passes 0.75 to harmonize_layer, and 1 or more passes 0. Returning fingerprint
  // 0 instead of the computed one keeps a later unforced call from taking this result as up to
  // date.
  if (force && params.ease > 0 && !matched) {
    const NodeSelection ends{{contour, b.s}, {contour, b.e}};
    harmonize_layer(layer, ends, HarmonizeMode::Handles, 1 - std::min(1.0, params.ease));
    return SeamSolve{0, false};
  }
  return SeamSolve{fingerprint, matched};
}

}  // namespace quillora
