#pragma once
// The bridge solver: the handles (and, for two pieces, the middle node) of a
// bridge recomputed from the ends it joins and the paths on both sides.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/model/layer.h"

namespace quillora {

// The values a bridge is solved from.
struct BridgeProblem {
  Point p0;   // start node
  Point p3;   // end node
  Point t0;   // unit tangent arriving at the start
  Point t1;   // unit tangent leaving the end
  double k0 = 0;  // signed curvature arriving at the start
  double k1 = 0;  // signed curvature leaving the end
};

// A starting point of the two-piece fit: the middle point, its direction (any
// length) and the four handle lengths.
struct TwoPieceCandidate {
  Point middle;
  Point direction;
  double l1 = 0, l2 = 0, l3 = 0, l4 = 0;
};

struct TwoPieceFit {
  Point middle;
  Point direction;  // unit
  double l1 = 0, l2 = 0, l3 = 0, l4 = 0;
};

// Hobby's handle lengths (a0 at the start, a1 at the end) of one cubic from
// P0 along t0 to P0 + d arriving along t1; higher tension, shorter handles.
std::pair<double, double> hobby_handle_lengths(Point t0, Point t1, Point d, double tension);

// Handle lengths for which the cubic P0, P0 + a0·t0, P3 − a1·t1, P3 has the
// end curvatures k0 and k1, by Newton's method from (a0, a1); none when it
// does not converge within the length limits.
std::optional<std::pair<double, double>> fit_bridge_curvature(const BridgeProblem& problem, double a0,
                                                              double a1);

// Whether the curvature of the one-piece bridge with these handle lengths
// stays within four times the largest curvature its ends call for.
bool curvature_within_bound(const BridgeProblem& problem, double a0, double a1);

// Two cubic pieces joined smoothly at a free middle node whose curvature
// matches k0, k1 and stays continuous and even across the middle; none when
// the damped least squares end outside the tolerances.
std::optional<TwoPieceFit> fit_two_piece_bridge(const BridgeProblem& problem, const TwoPieceCandidate& start);

// Re-solves the bridge that starts at node `start` of contour `contour`.
// Returns the fingerprint of its inputs and whether the curvature was matched,
// or none when the nodes after the start do not form a bridge of `parts`
// pieces. Without force, a fingerprint equal to the last solve's returns that
// solve and changes nothing.
std::optional<SeamSolve> solve_bridge(Layer& layer, std::size_t contour, std::size_t start,
                                      const SeamParams& params, std::uint8_t parts, bool force,
                                      const std::optional<SeamSolve>& last_solve);

// The fingerprint solve_bridge would compare, from the layer as it stands;
// none when the nodes do not form a bridge, and 0 when the chord is shorter
// than 1e-6 (such a bridge is never touched).
std::optional<std::uint64_t> bridge_fingerprint(const Layer& layer, std::size_t contour, std::size_t start,
                                                const SeamParams& params, std::uint8_t parts);

}  // namespace quillora
