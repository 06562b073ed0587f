/*
 * Matches two closed contours node for node and splits their segments until both have the same
 * number. A start node is fixed on A, each start on B is tried with an alignment table, and the
 * segments between neighbouring matched nodes are then aligned run by run. The result is scored
 * for how badly its blends fold over themselves, and a match by arc length replaces it when that
 * is clearly better. Finally both chains get the same line flags and are turned back into
 * contours.
 */
#include "core/interpolation/contour_match.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/outline.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"

namespace quillora {
namespace {

// Leaving out one node on each side costs 0.06, so a pair dearer than that loses to skipping both
// of its nodes.
constexpr double kSkipCost = 0.03;

Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }

// Positions are relative to each layer's rectangle, so sizes do not matter. Two nodes with equal
// unit directions, 0.1 apart in x, only one of them a corner, cost 0.01 + 0.01 = 0.02.
double node_cost(const NodeSignature& a, const NodeSignature& b) {
  const Point d = minus(a.position, b.position);
  return 0.05 * ((1 - dot(a.incoming, b.incoming)) + (1 - dot(a.outgoing, b.outgoing))) +
         dot(d, d) + (a.corner != b.corner ? 0.01 : 0);
}

Point mix(Point a, Point b, double t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

// The perimeter of a path to half a unit.
double perimeter(const Path& path) { return geom::path_length(path, 0.5); }

// Moves the start of a cyclic list: {0, 1, 2, 3} from 1 becomes {1, 2, 3, 0}. The start must not
// exceed the size.
template <class T>
std::vector<T> rotated(const std::vector<T>& items, std::size_t start) {
  std::vector<T> out(items.begin() + static_cast<std::ptrdiff_t>(start), items.end());
  out.insert(out.end(), items.begin(), items.begin() + static_cast<std::ptrdiff_t>(start));
  return out;
}

// A node that coincides with a source node keeps that node's flag. One found nowhere in the source
// was inserted by splitting a segment, and counts as smooth.
bool smooth_at(const std::vector<EditPoint>& source, Point p) {
  for (const EditPoint& e : source)
    if (std::hypot(e.node.x - p.x, e.node.y - p.y) <= 1e-6) return e.node.smooth;
  return true;
}

// The best start of B for A (already rotated to its own start) and the node
// pairs of that start, (0, 0) first.
struct StartMatch {
  std::size_t start = 0;
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
};

// For each start of B, cell (i, k) holds the cheapest way to align A's nodes up to i with B's
// nodes up to k. The starts are pinned to each other, so the alignment never wraps past them.
StartMatch best_start_of_b(const std::vector<NodeSignature>& sa,
                           const std::vector<NodeSignature>& sb) {
  const std::size_t na = sa.size(), nb = sb.size();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> cost(na * nb);
  std::vector<AlignMove> move(na * nb), best_move;
  double best_total = inf;
  StartMatch best;
  for (std::size_t b0 = 0; b0 < nb; ++b0) {
    auto sig_b = [&](std::size_t k) -> const NodeSignature& { return sb[(k + b0) % nb]; };
    const double first = node_cost(sa[0], sig_b(0));
    // The cost of the pinned pair stays outside the table and is added to the total, so the first
    // row contains only skipped nodes of B.
    cost[0] = 0;
    move[0] = AlignMove::None;
    for (std::size_t k = 1; k < nb; ++k) {
      cost[k] = cost[k - 1] + kSkipCost;
      move[k] = AlignMove::SkipB;
    }
    // Costs never fall along a path through the table, so once every cell of
    // a row already exceeds the best total this start cannot win.
    bool hopeless = first > best_total;
    for (std::size_t i = 1; i < na && !hopeless; ++i) {
      double row_min = inf;
      for (std::size_t k = 0; k < nb; ++k) {
        // The three choices are pairing both nodes, skipping A's node and skipping B's node. In
        // column 0 only the second is possible, because B's first node is already taken by the
        // pinned pair.
        const AlignCell cell = cheapest_move(
            k >= 1 ? cost[(i - 1) * nb + k - 1] + node_cost(sa[i], sig_b(k)) : inf,
            cost[(i - 1) * nb + k] + kSkipCost,
            k >= 1 ? std::optional<double>(cost[i * nb + k - 1] + kSkipCost) : std::nullopt);
        cost[i * nb + k] = cell.cost;
        move[i * nb + k] = cell.move;
        row_min = std::min(row_min, cell.cost);
      }
      if (first + row_min > best_total) hopeless = true;
    }
    if (hopeless) continue;
    const double total = first + cost[(na - 1) * nb + nb - 1];
    // A strict comparison lets the earliest start win a tie. The moves are copied because the next
    // start overwrites the table.
    if (total < best_total) {
      best_total = total;
      best.start = b0;
      best_move = move;
    }
  }
  if (best_move.empty()) best_move = move;  // only when every total is infinite
  best.pairs = matched_cells(best_move, nb, na - 1, nb - 1);
  // The first cell is marked None rather than as a pairing, so the pinned pair is put in front by
  // hand.
  best.pairs.insert(best.pairs.begin(), {0, 0});
  return best;
}

}  // namespace

// Only the first p0 is read; each later segment starts where the one before ended. At t = 0 the
// path is A, at t = 1 it is B.
Path mix_segments(const SegmentChain& a, const SegmentChain& b, double t) {
  Path path;
  const std::size_t n = std::min(a.size(), b.size());
  if (n == 0) return path;
  path.move_to(mix(a[0].p0, b[0].p0, t));
  for (std::size_t k = 0; k < n; ++k)
    path.cubic_to(mix(a[k].p1, b[k].p1, t), mix(a[k].p2, b[k].p2, t), mix(a[k].p3, b[k].p3, t));
  path.close();
  return path;
}

// Samples the blend at three places. Perimeter beyond the straight interpolation and area that
// changes when overlaps are removed both raise the score; a blend with neither scores 0.
double twist_score(const SegmentChain& a, const SegmentChain& b) {
  const double l0 = perimeter(mix_segments(a, b, 0));
  const double l1 = perimeter(mix_segments(a, b, 1));
  double score = 0;
  for (double t : {0.25, 0.5, 0.75}) {
    const Path p = mix_segments(a, b, t);
    const double f = std::abs(path_area(p));
    Layer scratch;
    scratch.contours = contours_from_path(p, SmoothDetection::Off);
    // If overlap removal fails, the two areas stay equal and only the perimeter term counts.
    double united = f;
    if (remove_overlap(scratch)) {
      double sum = 0;
      for (const Contour& c : scratch.contours) sum += contour_area(c);
      united = std::abs(sum);
    }
    const double h = perimeter(p) / std::max(l0 + t * (l1 - l0), 1.0) - 1;
    // With end perimeters of 1000 and 2000, a blend at 0.5 measuring 1650 instead of 1500 adds 2 *
    // 0.1 = 0.2. Areas of 900 and 1000 add 3 * 0.1 = 0.3. A perimeter shorter than expected adds
    // nothing.
    score += 2 * std::max(h, 0.0) + 3 * std::abs(united - f) / std::max({f, united, 1.0});
  }
  return score;
}

std::vector<EditPoint> points_from_segments(const SegmentChain& chain,
                                            const std::vector<EditPoint>& source) {
  const std::size_t n = chain.size();
  std::vector<EditPoint> points;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const MorphSegment& s = chain[i];
    // The chain is cyclic: the first node takes its incoming handle from the last segment.
    const MorphSegment& before = chain[(i + n - 1) % n];
    EditPoint e;
    e.node.x = s.p0.x;
    e.node.y = s.p0.y;
    e.node.smooth = smooth_at(source, s.p0);
    if (!before.line) e.in_handle = before.p2;
    if (!s.line) e.out_handle = s.p1;
    points.push_back(e);
  }
  return points;
}

std::optional<std::pair<Contour, Contour>> match_contour_pair(const Contour& a, const Contour& b,
                                                              const Rect& rect_a,
                                                              const Rect& rect_b) {
  if (!a.closed || !b.closed) return std::nullopt;
  const std::vector<EditPoint> pa = contour_points(a);
  const std::vector<EditPoint> pb = contour_points(b);
  if (pa.size() < 2 || pb.size() < 2) return std::nullopt;
  const double sxa = std::max(rect_a.x_max - rect_a.x_min, 1.0);
  const double sya = std::max(rect_a.y_max - rect_a.y_min, 1.0);
  const double sxb = std::max(rect_b.x_max - rect_b.x_min, 1.0);
  const double syb = std::max(rect_b.y_max - rect_b.y_min, 1.0);
  const std::vector<NodeSignature> sig_a = node_signature(pa, rect_a, sxa, sya);
  const std::vector<NodeSignature> sig_b = node_signature(pb, rect_b, sxb, syb);

  // A's start is the node with the cheapest counterpart anywhere in B, since the whole alignment
  // hangs on this pair.
  std::size_t start_a = 0;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t j = 0; j < sig_a.size(); ++j) {
    double own = std::numeric_limits<double>::infinity();
    for (const NodeSignature& s : sig_b) own = std::min(own, node_cost(sig_a[j], s));
    if (own < best) {
      best = own;
      start_a = j;
    }
  }
  const std::vector<EditPoint> a_rot = rotated(pa, start_a);
  const StartMatch start = best_start_of_b(rotated(sig_a, start_a), sig_b);
  const std::vector<EditPoint> b_rot = rotated(pb, start.start);

  const std::size_t na = a_rot.size(), nb = b_rot.size();
  SegmentChain chain_a, chain_b;
  // Each run goes from one matched pair to the next, and the last one closes the contour. With
  // pairs (0, 0) and (2, 3) and 4 and 5 nodes, A's nodes 0 to 2 meet B's 0 to 3, then 2 to 4 meet
  // 3 to 5.
  for (std::size_t k = 0; k < start.pairs.size(); ++k) {
    const auto [from_a, from_b] = start.pairs[k];
    const std::size_t to_a = k + 1 < start.pairs.size() ? start.pairs[k + 1].first : na;
    const std::size_t to_b = k + 1 < start.pairs.size() ? start.pairs[k + 1].second : nb;
    auto runs = align_segment_chains(segments_from_points(a_rot, na, from_a, to_a),
                                     segments_from_points(b_rot, nb, from_b, to_b), 0.2);
    chain_a.insert(chain_a.end(), runs.first.begin(), runs.first.end());
    chain_b.insert(chain_b.end(), runs.second.begin(), runs.second.end());
  }
  if (chain_a.size() != chain_b.size() || chain_a.size() < 2) return std::nullopt;

  const double twist = twist_score(chain_a, chain_b);
  if (twist > 0.004) {
    auto by_length = match_by_arc_length(pa, pa.size(), pb, pb.size(), rect_a, rect_b);
    // The arc-length match must lower the score by more than a fifth to be taken: against a twist
    // of 0.1 it has to stay under 0.08.
    if (by_length.first.size() == by_length.second.size() && by_length.first.size() >= 2 &&
        twist_score(by_length.first, by_length.second) < 0.8 * twist) {
      chain_a = std::move(by_length.first);
      chain_b = std::move(by_length.second);
    }
  }
  // A segment stays a line only when both sides are lines. Otherwise both are written as curves,
  // so the two contours get handles at the same places and their node lists correspond.
  for (std::size_t k = 0; k < chain_a.size(); ++k) {
    const std::uint8_t line = chain_a[k].line && chain_b[k].line ? 1 : 0;
    chain_a[k].line = line;
    chain_b[k].line = line;
  }
  return std::make_pair(contour_from_points(points_from_segments(chain_a, pa), true),
                        contour_from_points(points_from_segments(chain_b, pb), true));
}

}  // namespace quillora
