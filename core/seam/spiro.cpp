/*
 * Re-fits the handles of a contour while its on-curve points stay where they are. solve_spiro cuts
 * the segments into runs at corners, straight segments and open ends; solve_run sets up a linear
 * system for the derivatives at the points of a run, has solve_dense solve it and turns the result
 * into handles. The fingerprint is taken before the solve but covers no handle position, so it
 * still matches afterwards and can be passed to the next call to skip the work.
 */
#include "core/seam/spiro.h"

#include <cmath>

#include "core/outline/curve_measures.h"
#include "core/outline/point_ops.h"
#include "core/seam/fingerprint.h"
#include "core/seam/segment_walk.h"

namespace quillora {

using namespace point_ops;
using seam_walk::SegmentNodes;

namespace {

// Solves A·D = R (x and y at once); false when a pivot is below 1e-14.
bool solve_dense(std::vector<std::vector<double>>& a, std::vector<Point>& r, std::vector<Point>& d) {
  const std::size_t n = a.size();
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    // The largest entry of the column becomes the pivot, which keeps the elimination factors at 1
    // or less in magnitude. Rows of `a` and `r` are swapped together, and both are used up as work
    // space.
    for (std::size_t row = col; row < n; ++row)
      if (std::fabs(a[row][col]) >= std::fabs(a[pivot][col])) pivot = row;
    if (std::fabs(a[pivot][col]) < 1e-14) return false;
    std::swap(a[pivot], a[col]);
    std::swap(r[pivot], r[col]);
    for (std::size_t row = col + 1; row < n; ++row) {
      const double f = a[row][col] / a[col][col];
      if (f == 0) continue;
      for (std::size_t k = col; k < n; ++k) a[row][k] -= f * a[col][k];
      r[row] = r[row] - f * r[col];
    }
  }
  d.assign(n, Point{});
  for (std::size_t row = n; row-- > 0;) {
    Point s = r[row];
    for (std::size_t k = row + 1; k < n; ++k) s = s - a[row][k] * d[k];
    d[row] = s / a[row][row];
  }
  return true;
}

// Indexes into the segment list in walking order, which may wrap past the last segment of a closed
// contour. A cyclic run has no end points, so every point in it gets the inner equation.
struct Run {
  std::vector<std::size_t> segments;
  bool cyclic = false;
};

// The unknown d[i] is the derivative of the spline at p[i]. The run must hold at least one
// segment, and its segments must have handles, since their handle indexes are written at the end.
void solve_run(Contour& contour, const std::vector<SegmentNodes>& segs, const Run& run) {
  const auto& nodes = contour.nodes;
  const std::size_t count = run.segments.size();
  std::vector<Point> p;
  for (std::size_t j : run.segments) p.push_back(pos(nodes[segs[j].start]));
  if (!run.cyclic) p.push_back(pos(nodes[segs[run.segments.back()].end]));
  const std::size_t n = p.size();
  // Three segments in an open run have 4 points and 3 intervals; in a cyclic run they have 3 of
  // each.
  const std::size_t m = run.cyclic ? n : n - 1;
  const std::vector<double> h = knot_intervals(p, m);
  const std::size_t total = segs.size();
  std::optional<Point> t0, t1;
  if (!run.cyclic) {
    const std::size_t first = run.segments.front(), last = run.segments.back();
    std::optional<std::size_t> before, after;
    if (first > 0) before = first - 1;
    else if (contour.closed) before = total - 1;
    if (last + 1 < total) after = last + 1;
    else if (contour.closed) after = 0;
    // A straight neighbour lends its direction to the end of the run, so that the curve leaves or
    // meets the line along it.
    if (before && segs[*before].handles == 0)
      t0 = segment_tangent_at(seam_walk::segment_geometry(contour, segs[*before]), 1);
    if (after && segs[*after].handles == 0)
      t1 = segment_tangent_at(seam_walk::segment_geometry(contour, segs[*after]), 0);
  }
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  std::vector<Point> r(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool inner = run.cyclic || (i > 0 && i + 1 < n);
    if (inner) {
      const std::size_t prev = (i + n - 1) % n, next = (i + 1) % n;
      const double hp = h[(i + m - 1) % m], hi = h[i % m];
      // Added rather than assigned: in a cyclic run of two points prev and next are the same
      // column, and both shares must count.
      a[i][prev] += hi;
      a[i][i] += 2 * (hp + hi);
      a[i][next] += hp;
      // Equal second derivatives on both sides of the point. With both intervals 10 the row reads
      // 10, 40, 10 and the right side is 3 · (p[next] - p[prev]).
      r[i] = 3 * ((p[next] - p[i]) * (hp / hi) + (p[i] - p[prev]) * (hi / hp));
    } else if (i == 0) {
      if (t0) {
        a[0][0] = 1;
        r[0] = *t0 * (length(p[1] - p[0]) / h[0]);
      } else {
        // Without a line beside it the end is free: this row makes the second derivative zero
        // there.
        a[0][0] = 2;
        a[0][1] = 1;
        r[0] = 3 * (p[1] - p[0]) / h[0];
      }
    } else {
      if (t1) {
        a[n - 1][n - 1] = 1;
        r[n - 1] = *t1 * (length(p[n - 1] - p[n - 2]) / h[n - 2]);
      } else {
        a[n - 1][n - 2] = 1;
        a[n - 1][n - 1] = 2;
        r[n - 1] = 3 * (p[n - 1] - p[n - 2]) / h[n - 2];
      }
    }
  }
  std::vector<Point> d;
  if (!solve_dense(a, r, d)) return;
  for (std::size_t j = 0; j < count; ++j) {
    const SegmentNodes& s = segs[run.segments[j]];
    const std::size_t next = (j + 1) % n;
    // Hermite to Bézier: a handle lies a third of the interval along the derivative, forward from
    // the start point and backward from the end point.
    set_pos(contour.nodes[s.first_handle], p[j] + (h[j] / 3) * d[j]);
    set_pos(contour.nodes[s.last_handle], p[next] - (h[j] / 3) * d[next]);
  }
}

}  // namespace

// The floor matters to solve_run, which divides by the intervals: coincident points would
// otherwise give 0. A chord of 100 units gives an interval of 10.
std::vector<double> knot_intervals(const std::vector<Point>& points, std::size_t count) {
  std::vector<double> h(count);
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < count; ++i)
    h[i] = std::max(std::sqrt(distance(points[(i + 1) % n], points[i])), 1e-6);
  return h;
}

std::optional<std::uint64_t> spiro_fingerprint(const Contour& contour) {
  SipHash13 h;
  for (const Node& node : contour.nodes) {
    // Handle positions stay out, so writing them in solve_run does not make the contour look
    // changed, and moving a handle alone brings no new solve.
    if (node.kind == NodeKind::Off) continue;
    write_fingerprint_value(h, node.x, 1e6);
    write_fingerprint_value(h, node.y, 1e6);
    h.write_u8(node.smooth ? 1 : 0);
  }
  // One walk both hashes the segments and finds a quadratic one, which
  // leaves the contour without a fingerprint.
  bool quadratic = false;
  const std::size_t segments = seam_walk::for_each_segment(contour, [&](const SegmentNodes& s) {
    quadratic = s.handles == 1;
    h.write_u64(s.start);
    h.write_u64(s.end);
    h.write_u64(s.handles);
    return !quadratic;
  });
  if (segments == 0 || quadratic) return std::nullopt;
  h.write_u8(contour.closed ? 1 : 0);
  return h.finish();
}

std::optional<std::uint64_t> solve_spiro(Contour& contour, std::optional<std::uint64_t> last_fingerprint) {
  const auto fingerprint = spiro_fingerprint(contour);
  if (!fingerprint) return std::nullopt;
  if (last_fingerprint && *last_fingerprint == *fingerprint) return fingerprint;
  std::vector<SegmentNodes> segs;
  seam_walk::for_each_segment(contour, [&](const SegmentNodes& s) {
    segs.push_back(s);
    return true;
  });
  const std::size_t total = segs.size();
  const auto& nodes = contour.nodes;
  const auto curved = [&](std::size_t i) { return segs[i].handles > 0; };
  const auto starts_smooth = [&](std::size_t i) { return nodes[segs[i].start].smooth; };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < total; ++i) {
    if (!curved(i)) continue;
    const bool first_open = i == 0 && !contour.closed;
    const bool after_line = i > 0 ? !curved(i - 1) : (contour.closed && !curved(total - 1));
    // A run opens only where no smooth curve leads into the segment. On a closed contour of four
    // curves whose only corner starts segment 2, the single run is 2, 3, 0, 1.
    if (!(!starts_smooth(i) || first_open || after_line)) continue;
    Run run;
    run.segments.push_back(i);
    std::size_t j = i;
    for (;;) {
      std::size_t next;
      if (j + 1 < total) next = j + 1;
      else if (contour.closed) next = 0;
      else break;
      if (next == i || !curved(next) || !starts_smooth(next)) break;
      run.segments.push_back(next);
      j = next;
    }
    runs.push_back(std::move(run));
  }
  // No run opened on a closed contour: either all its nodes are smooth and all its segments
  // curved, which makes one cyclic run, or it has only straight segments and nothing to fit.
  if (runs.empty() && contour.closed) {
    bool all_curved = true;
    for (std::size_t i = 0; i < total; ++i) all_curved = all_curved && curved(i);
    if (all_curved) {
      Run run;
      run.cyclic = true;
      for (std::size_t i = 0; i < total; ++i) run.segments.push_back(i);
      runs.push_back(std::move(run));
    }
  }
  // The order of the runs does not matter: each writes the handles of its own segments and reads
  // only on-curve points and straight neighbours.
  for (const Run& run : runs) solve_run(contour, segs, run);
  return fingerprint;
}

}  // namespace quillora
