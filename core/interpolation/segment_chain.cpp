/*
 * Turns two closed contours into chains of cubics with equal segment counts and corresponding
 * joints. The contours are first sampled evenly by arc length and compared at every cyclic shift,
 * which decides where B starts. Joints are then paired by a cost table, and the runs between
 * paired joints are cut until their counts agree. Positions along a chain are fractions of its
 * total arc length, so chains of different sizes can be compared directly. The matching and
 * splitting steps expect chains with at least one segment.
 */
#include "core/interpolation/segment_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/outline/path.h"

namespace quillora {
namespace {

constexpr double kLengthAccuracy = 0.05;
// Also the resolution of the start search: one step is 1/72, about 0.0139 of the contour.
constexpr std::size_t kSamples = 72;

// Straight segments are passed as cubics too, so measuring and cutting need a single code path.
geom::PathSegment as_path_segment(const MorphSegment& s) {
  geom::PathSegment out;
  out.verb = PathVerb::Cubic;
  out.p = {s.p0, s.p1, s.p2, s.p3};
  return out;
}

MorphSegment piece_of(const MorphSegment& s, double t0, double t1) {
  const geom::PathSegment piece = geom::segment_portion(as_path_segment(s), t0, t1);
  return {piece.p[0], piece.p[1], piece.p[2], piece.p[3], s.line};
}

std::vector<double> lengths_of(const SegmentChain& chain) {
  std::vector<double> lengths;
  lengths.reserve(chain.size());
  for (const MorphSegment& s : chain) lengths.push_back(morph_segment_length(s));
  return lengths;
}

double total_of(const std::vector<double>& lengths) {
  double total = 0;
  for (double l : lengths) total += l;
  // The floor keeps the divisions by the total finite when every segment has zero length.
  return std::max(total, 1e-9);
}

// The parameter at which the arc length from the segment's start is `length`.
double time_at_length(const MorphSegment& s, double length, double segment_length) {
  // The ends are returned exactly, and the solver is asked only about lengths strictly inside the
  // segment.
  if (length <= 0) return 0;
  if (length >= segment_length) return 1;
  return geom::segment_time_at_length(as_path_segment(s), length, kLengthAccuracy);
}

// A chain cut at cut lists of fractions relative to the run, for the
// equalising merge of two runs.
struct MergedCuts {
  std::vector<double> a;
  std::vector<double> b;
};

// Interleaves the joints of two runs: each joint of one run places a cut in
// the other run near the same fraction, kept 0.03 away from its neighbours.
MergedCuts merge_joint_lists(const std::vector<double>& ja, const std::vector<double>& jb) {
  MergedCuts cuts;
  std::size_t ia = 0, ib = 0;
  double last_a = 0, last_b = 0;
  // When the neighbours are too close to leave 0.03 on both sides, the midpoint is used: between
  // 0.20 and 0.22 the cut goes to 0.21.
  auto place = [](double last, double next, double wanted) {
    const double lo = last + 0.03, hi = next - 0.03;
    if (lo >= hi) return (last + next) / 2;
    return std::clamp(wanted, lo, hi);
  };
  // With ja = {0.5} and jb = {0.3, 0.6}, A receives cuts at 0.3 and 0.6 and B one at 0.5, so both
  // runs end with four segments. Each list gets as many cuts as the other has joints, which is
  // what makes the counts equal.
  while (ia < ja.size() || ib < jb.size()) {
    const double alpha = ia < ja.size() ? ja[ia] : 1.0;
    const double beta = ib < jb.size() ? jb[ib] : 1.0;
    // The size test matters once B's joints are used up: beta is then 1.0 and could tie with alpha
    // although no joint is left to place.
    if (ib < jb.size() && beta <= alpha) {
      last_a = place(last_a, alpha, beta);
      cuts.a.push_back(last_a);
      last_b = beta;
      ++ib;
    } else {
      last_b = place(last_b, beta, alpha);
      cuts.b.push_back(last_b);
      last_a = alpha;
      ++ia;
    }
  }
  return cuts;
}

void append_chain(SegmentChain& to, const SegmentChain& from) {
  to.insert(to.end(), from.begin(), from.end());
}

Point cubic_at(const MorphSegment& s, double t) {
  return geom::segment_point(as_path_segment(s), t);
}

}  // namespace

AlignCell cheapest_move(double match, double skip_a, std::optional<double> skip_b) {
  // An infinite match starts as None, so any finite skip replaces it.
  AlignCell cell{match, std::isinf(match) ? AlignMove::None : AlignMove::Match};
  if (skip_a < cell.cost) cell = {skip_a, AlignMove::SkipA};
  if (skip_b && *skip_b < cell.cost) cell = {*skip_b, AlignMove::SkipB};
  return cell;
}

std::vector<std::pair<std::size_t, std::size_t>> matched_cells(const std::vector<AlignMove>& moves,
                                                               std::size_t columns, std::size_t row,
                                                               std::size_t column) {
  std::vector<std::pair<std::size_t, std::size_t>> cells;
  // The table must hold SkipA down column 0 and SkipB along row 0. A Match there would take an
  // index below zero.
  for (std::size_t i = row, j = column; i > 0 || j > 0;) {
    const AlignMove move = moves[i * columns + j];
    if (move == AlignMove::Match) {
      cells.emplace_back(i, j);
      --i;
      --j;
    } else if (move == AlignMove::SkipA) {
      --i;
    } else {
      --j;
    }
  }
  std::reverse(cells.begin(), cells.end());
  return cells;
}

SegmentChain segments_from_points(const std::vector<EditPoint>& points, std::size_t n,
                                  std::size_t start, std::size_t end) {
  SegmentChain chain;
  if (n == 0) return chain;
  for (std::size_t i = start; i < end; ++i) {
    const EditPoint& from = points[i % n];
    const EditPoint& to = points[(i + 1) % n];
    const Point p{from.node.x, from.node.y};
    const Point q{to.node.x, to.node.y};
    MorphSegment s;
    s.p0 = p;
    s.p3 = q;
    if (from.out_handle) {
      s.p1 = *from.out_handle;
      s.p2 = to.in_handle ? *to.in_handle : q;
    } else if (to.in_handle) {
      s.p1 = p;
      s.p2 = *to.in_handle;
    } else {
      // Controls at the thirds make the parameter proportional to length: from (0, 0) to (30, 0)
      // they are (10, 0) and (20, 0).
      s.p1 = {p.x + (q.x - p.x) / 3, p.y + (q.y - p.y) / 3};
      s.p2 = {q.x + (p.x - q.x) / 3, q.y + (p.y - q.y) / 3};
      s.line = 1;
    }
    chain.push_back(s);
  }
  return chain;
}

double morph_segment_length(const MorphSegment& segment) {
  return geom::segment_length(as_path_segment(segment), kLengthAccuracy);
}

std::vector<double> segment_joints(const SegmentChain& chain) {
  const std::vector<double> lengths = lengths_of(chain);
  const double total = total_of(lengths);
  std::vector<double> joints;
  double acc = 0;
  // Lengths 10, 30 and 60 give 0.1 and 0.4. The chain's end is not a joint, and writing the test
  // as k + 1 also keeps an empty chain from wrapping.
  for (std::size_t k = 0; k + 1 < lengths.size(); ++k) {
    acc += lengths[k];
    joints.push_back(acc / total);
  }
  return joints;
}

SegmentChain split_chain_at(const SegmentChain& chain, const std::vector<double>& fractions) {
  const std::vector<double> lengths = lengths_of(chain);
  const double total = total_of(lengths);
  SegmentChain out;
  double acc = 0;
  for (std::size_t s = 0; s < chain.size(); ++s) {
    const double length = lengths[s];
    std::vector<double> params;
    for (double f : fractions) {
      const double c = f * total;
      // The interval is open at its start and closed at its end, so a cut exactly on a joint
      // belongs to the segment ending there and is not made twice. With segments of 40 and 60, the
      // fractions 0.25 and 0.7 cut the first at length 25 and the second at length 30.
      if (!(acc < c && c <= acc + length)) continue;
      // Arc length says nothing useful about a segment this short, so it is cut at its middle
      // parameter.
      const double u = length < 1e-6 ? 0.5 : time_at_length(chain[s], c - acc, length);
      // Holds cuts off the segment's ends, where they would leave a piece of no length.
      params.push_back(std::clamp(u, 0.04, 0.96));
    }
    std::sort(params.begin(), params.end());
    double h = 0;
    for (double u : params) {
      // Two cuts at 0.5 become 0.5 and 0.52. Each cut is measured from the previous one, which
      // requires the sorted order.
      const double g = std::min(std::max(u, h + 0.02), 0.98);
      out.push_back(piece_of(chain[s], h, g));
      h = g;
    }
    out.push_back(params.empty() ? chain[s] : piece_of(chain[s], h, 1));
    acc += length;
  }
  return out;
}

std::pair<SegmentChain, SegmentChain> align_segment_chains(const SegmentChain& a,
                                                           const SegmentChain& b, double gap) {
  const std::vector<double> ja = segment_joints(a);
  const std::vector<double> jb = segment_joints(b);
  const std::size_t r = ja.size(), m = jb.size();
  const std::size_t cols = m + 1;
  // Entry (i, j) is the least cost of handling the first i joints of A and the first j of B. Row 0
  // is filled here by skipping B's joints, and column 0 by the main loop, where only SkipA is
  // possible.
  std::vector<double> cost((r + 1) * cols, 0);
  std::vector<AlignMove> move((r + 1) * cols, AlignMove::None);
  for (std::size_t j = 1; j <= m; ++j) {
    cost[j] = cost[j - 1] + gap;
    move[j] = AlignMove::SkipB;
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i <= r; ++i) {
    for (std::size_t j = 0; j <= m; ++j) {
      // Pairing two joints costs the distance between their fractions, while leaving both unpaired
      // costs two gaps. With a gap of 0.012, joints at 0.30 and 0.31 cost 0.01 and pair up,
      // whereas 0.30 and 0.35 are cheaper to skip.
      const AlignCell cell = cheapest_move(
          j >= 1 ? cost[(i - 1) * cols + j - 1] + std::abs(ja[i - 1] - jb[j - 1]) : inf,
          cost[(i - 1) * cols + j] + gap,
          j >= 1 ? std::optional<double>(cost[i * cols + j - 1] + gap) : std::nullopt);
      cost[i * cols + j] = cell.cost;
      move[i * cols + j] = cell.move;
    }
  }
  // A matched cell (i, j) pairs joint i − 1 of A with joint j − 1 of B.
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (const auto& cell : matched_cells(move, cols, r, m))
    pairs.emplace_back(cell.first - 1, cell.second - 1);
  // The chain ends always correspond and close the last run. The subtraction needs both chains to
  // be non-empty.
  pairs.emplace_back(a.size() - 1, b.size() - 1);

  std::pair<SegmentChain, SegmentChain> out;
  std::size_t a0 = 0, b0 = 0;
  for (const auto& pair : pairs) {
    const SegmentChain run_a(a.begin() + static_cast<std::ptrdiff_t>(a0),
                             a.begin() + static_cast<std::ptrdiff_t>(pair.first + 1));
    const SegmentChain run_b(b.begin() + static_cast<std::ptrdiff_t>(b0),
                             b.begin() + static_cast<std::ptrdiff_t>(pair.second + 1));
    // Runs of equal count are kept uncut, even if their inner joints lie at different fractions. A
    // single segment facing three is cut at the other run's two joints, and only when both runs
    // have several segments are cuts made on both sides.
    if (run_a.size() == run_b.size()) {
      append_chain(out.first, run_a);
      append_chain(out.second, run_b);
    } else if (run_b.size() == 1) {
      append_chain(out.first, run_a);
      append_chain(out.second, split_chain_at(run_b, segment_joints(run_a)));
    } else if (run_a.size() == 1) {
      append_chain(out.first, split_chain_at(run_a, segment_joints(run_b)));
      append_chain(out.second, run_b);
    } else {
      const MergedCuts cuts = merge_joint_lists(segment_joints(run_a), segment_joints(run_b));
      append_chain(out.first, split_chain_at(run_a, cuts.a));
      append_chain(out.second, split_chain_at(run_b, cuts.b));
    }
    a0 = pair.first + 1;
    b0 = pair.second + 1;
  }
  return out;
}

std::vector<Point> resample_contour(const SegmentChain& chain, const Rect& rect) {
  const std::vector<double> lengths = lengths_of(chain);
  const double total = total_of(lengths);
  const double sx = std::max(rect.x_max - rect.x_min, 1.0);
  const double sy = std::max(rect.y_max - rect.y_min, 1.0);
  std::vector<Point> samples;
  samples.reserve(kSamples);
  std::size_t s = 0;
  double acc = 0;
  for (std::size_t d = 0; d < kSamples; ++d) {
    // The last target is 71/72 of the length, so the starting point of a closed chain is not
    // sampled twice.
    const double target = static_cast<double>(d) * total / static_cast<double>(kSamples);
    // Targets only grow, so one forward pass is enough. The size test keeps rounding from stepping
    // past the last segment.
    while (s + 1 < chain.size() && target > acc + lengths[s]) {
      acc += lengths[s];
      ++s;
    }
    const double local = std::clamp(target - acc, 0.0, lengths[s]);
    const double t = lengths[s] < 1e-6 ? 0 : time_at_length(chain[s], local, lengths[s]);
    const Point p = cubic_at(chain[s], t);
    samples.push_back({(p.x - rect.x_min) / sx, (p.y - rect.y_min) / sy});
  }
  return samples;
}

std::pair<SegmentChain, SegmentChain> match_by_arc_length(const std::vector<EditPoint>& a,
                                                          std::size_t count_a,
                                                          const std::vector<EditPoint>& b,
                                                          std::size_t count_b, const Rect& rect_a,
                                                          const Rect& rect_b) {
  const SegmentChain chain_a = segments_from_points(a, count_a, 0, count_a);
  SegmentChain chain_b = segments_from_points(b, count_b, 0, count_b);
  const std::vector<Point> sa = resample_contour(chain_a, rect_a);
  const std::vector<Point> sb = resample_contour(chain_b, rect_b);
  std::size_t best_shift = 0;
  double best_cost = std::numeric_limits<double>::infinity();
  // Each contour is normalised in its own rectangle, so size and position do not count. Only the
  // starting point is varied: the direction of B is not reversed.
  for (std::size_t shift = 0; shift < kSamples; ++shift) {
    double cost = 0;
    for (std::size_t k = 0; k < kSamples; ++k) {
      const Point& p = sa[k];
      const Point& q = sb[(k + shift) % kSamples];
      cost += (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    }
    // Strictly less, so among equal shifts the smallest wins and B keeps its own start when
    // nothing is better.
    if (cost < best_cost) {
      best_cost = cost;
      best_shift = shift;
    }
  }
  if (best_shift != 0) {
    const double at = static_cast<double>(best_shift) / static_cast<double>(kSamples);
    const std::vector<double> joints = segment_joints(chain_b);
    std::size_t joint = 0;
    // A joint this close to the wanted start is reused, which avoids cutting off a sliver beside
    // it.
    const auto near = std::find_if(joints.begin(), joints.end(),
                                   [at](double j) { return std::abs(j - at) < 0.012; });
    if (near != joints.end()) {
      joint = static_cast<std::size_t>(near - joints.begin());
    } else {
      // The number of joints before the cut is the index of the segment that contains it. With
      // joints 0.2, 0.5 and 0.8 and a cut at 0.25, segment 1 is split and the new start is segment
      // 2, one past the index as in the case above.
      joint = static_cast<std::size_t>(
          std::count_if(joints.begin(), joints.end(), [at](double j) { return j < at; }));
      chain_b = split_chain_at(chain_b, {at});
    }
    const std::size_t turn = std::min(joint + 1, chain_b.size());
    // Turning the chain keeps it continuous only because it is closed: its last segment ends where
    // the first begins.
    std::rotate(chain_b.begin(), chain_b.begin() + static_cast<std::ptrdiff_t>(turn), chain_b.end());
  }
  return align_segment_chains(chain_a, chain_b, 0.012);
}

}  // namespace quillora
