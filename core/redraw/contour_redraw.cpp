/*
 * Redraws a contour as a ring of lines and cubics. The outline is flattened to a polyline,
 * resampled evenly around, rid of thin spikes and smoothed, while its corners are held in place.
 * Each span between corners is cut into straight pieces and curve pieces; cubics are fitted to the
 * curves, and neighbouring lines are merged at the end. Work carries the samples through these
 * steps, and cutting a span also records the extrema from which the tangents are later taken, so
 * all cutting comes before fitting. No result is returned when too little of the outline is left
 * at some step.
 */
#include "core/redraw/contour_redraw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <unordered_map>

#include "core/ink/measures.h"
#include "core/ink/polylines.h"
#include "core/model/outline.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

// A cosine: two directions more than about 170° apart count as turning back.
constexpr double kTurnsBack = -0.985;
constexpr double kSameDirection = 0.9986295347545738;  // cos 3°

// Names the direction of the tangent, not the axis measured: Vertical marks an extreme of x,
// Horizontal an extreme of y.
enum class Extremum { Vertical, Horizontal };

// A stretch of samples with both ends included; neighbouring pieces share the sample where they
// meet.
struct Piece {
  std::ptrdiff_t start;
  bool line;
  std::ptrdiff_t end;
};

// Falls back to the x axis for a vector too short to have a direction, so callers always get a
// unit vector from finite input.
Point unit_or_x(Point v) {
  const double l = length(v);
  return l < 1e-9 ? Point{1, 0} : v / l;
}

// Step 2: points closer than 1e-9 dropped, backtracking points removed, at the
// joint too. Fewer than three points left: nothing.
std::vector<Point> cleaned(const std::vector<Point>& polyline) {
  std::vector<Point> pts;
  auto turns_back = [](Point a, Point b, Point c) {
    return dot(unit_or_zero(b - a, 0), unit_or_zero(c - b, 0)) < kTurnsBack;
  };
  for (Point p : polyline) {
    if (!pts.empty() && distance(pts.back(), p) < 1e-9) continue;
    while (pts.size() >= 2 && turns_back(pts[pts.size() - 2], pts.back(), p)) pts.pop_back();
    pts.push_back(p);
  }
  // The loop above sees no triple that runs across the end of the list, so the two triples at the
  // joint are tested here, again after each removal because a new neighbour may turn back in its
  // turn. At least three points are left by this loop.
  while (pts.size() > 3) {
    const Point last = pts.back(), before = pts[pts.size() - 2], first = pts.front(), second = pts[1];
    if (distance(before, last) < 1e-9 || distance(last, first) < 1e-9 || distance(first, second) < 1e-9) break;
    if (turns_back(before, last, first))
      pts.pop_back();
    else if (turns_back(last, first, second))
      pts.erase(pts.begin());
    else
      break;
  }
  return pts;
}

// Step 4: thin spikes removed, the longest first; false when too few samples remain.
bool remove_spurs(std::vector<Point>& s) {
  for (;;) {
    const auto n = static_cast<std::ptrdiff_t>(s.size());
    // The remainder of a negative number is negative in C++, hence the second addition of n: with
    // n = 20, index -3 gives 17.
    auto at = [&](std::ptrdiff_t i) { return s[static_cast<std::size_t>(((i % n) + n) % n)]; };
    std::ptrdiff_t best_l = 0, best_k = 0;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
      const Point a = at(k) - at(k - 3), b = at(k + 3) - at(k);
      // The tip of a spike is where the directions three samples before and after are nearly
      // opposite, more than about 162° apart.
      if (length(a) < 1e-9 || length(b) < 1e-9 || dot(a / length(a), b / length(b)) > -0.95) continue;
      std::ptrdiff_t l = 0;
      // Walks down both sides of the spike at once while they stay closer than 2.5. The pair that
      // ends the walk is counted too: gaps of 1, 1, 2, 2 and 3 give l = 5. The bound keeps the two
      // sides from meeting on the far side of the ring.
      while (l < n / 2 - 1) {
        const double d = distance(at(k - 1 - l), at(k + 1 + l));
        ++l;
        if (d >= 2.5) break;
      }
      if (l >= 4 && l > best_l) {
        best_l = l;
        best_k = k;
      }
    }
    if (best_l == 0) return true;
    std::vector<bool> drop(s.size(), false);
    // Removes the tip and l - 1 samples on each side, leaving the last pair measured as the new
    // neighbours. With l = 5 that is nine samples, k - 4 to k + 4. Indices have shifted
    // afterwards, so the search starts over.
    for (std::ptrdiff_t i = best_k - best_l + 1; i <= best_k + best_l - 1; ++i)
      drop[static_cast<std::size_t>(((i % n) + n) % n)] = true;
    std::vector<Point> kept;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (!drop[i]) kept.push_back(s[i]);
    s = std::move(kept);
    if (s.size() < 12) return false;
  }
}

// Each point strictly between two breaks replaced by the mean of up to three
// neighbours on each side, read from the input.
std::vector<Point> smooth_between_breaks(const std::vector<Point>& pts, const std::vector<std::ptrdiff_t>& breaks) {
  std::vector<Point> out = pts;
  for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
    const std::ptrdiff_t s = breaks[b], e = breaks[b + 1];
    for (std::ptrdiff_t i = s + 1; i < e; ++i) {
      // The window shrinks near a break so that it never reaches across one: the sample next to a
      // break is averaged over three samples, the one after over five, and then over seven. Being
      // symmetric, it leaves evenly spaced samples on a straight line where they are.
      const std::ptrdiff_t w = std::min<std::ptrdiff_t>({3, i - s, e - i});
      Point sum;
      for (std::ptrdiff_t j = i - w; j <= i + w; ++j) sum = sum + pts[static_cast<std::size_t>(j)];
      out[static_cast<std::size_t>(i)] = sum / static_cast<double>(2 * w + 1);
    }
  }
  return out;
}

// Expects the ring without its closing copy, which would otherwise be counted as a sample of its
// own.
std::vector<Point> cyclic_mean(const std::vector<Point>& pts, std::ptrdiff_t w) {
  const auto n = static_cast<std::ptrdiff_t>(pts.size());
  std::vector<Point> out(pts.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    Point sum;
    for (std::ptrdiff_t j = i - w; j <= i + w; ++j) sum = sum + pts[static_cast<std::size_t>(((j % n) + n) % n)];
    out[static_cast<std::size_t>(i)] = sum / static_cast<double>(2 * w + 1);
  }
  return out;
}

// The working samples of one redraw, closed by a copy of the first at index n.
struct Work {
  // Holds n + 1 points. at() takes 0 to n, while around() wraps over the first n, so that index n
  // reads sample 0.
  std::vector<Point> w;
  std::ptrdiff_t n = 0;
  std::vector<std::ptrdiff_t> corners;  // includes n when there are corners
  std::set<std::ptrdiff_t> corner_set;
  std::unordered_map<std::ptrdiff_t, Extremum> extrema;

  Point at(std::ptrdiff_t i) const { return w[static_cast<std::size_t>(i)]; }
  Point around(std::ptrdiff_t i) const { return w[static_cast<std::size_t>(((i % n) + n) % n)]; }

  // Signed distances of samples a..b from the chord a–b; none for a degenerate chord.
  bool within_line(std::ptrdiff_t a, std::ptrdiff_t b, double limit, double mean_limit) const {
    const Point chord = at(b) - at(a);
    const double l = length(chord);
    if (l < 1e-6) return false;
    double sum = 0;
    for (std::ptrdiff_t i = a; i <= b; ++i) {
      const double d = cross(chord, at(i) - at(a)) / l;
      if (std::abs(d) > limit) return false;
      sum += d;
    }
    // The distances are signed, so a wobble around the chord cancels out while a bow to one side
    // does not: 0, 0.5, 0.6, 0.5, 0 stays within a limit of 1.2 but its mean of 0.32 fails a mean
    // limit of 0.3.
    return std::abs(sum / static_cast<double>(b - a + 1)) <= mean_limit;
  }

  // Step 9: the stretch cut at its extremes of x, then of y.
  void split_at_extrema(std::ptrdiff_t s, std::ptrdiff_t e, std::vector<Piece>& pieces) {
    if (e < s + 8) {
      pieces.push_back({s, false, e});
      return;
    }
    std::vector<std::pair<std::ptrdiff_t, Extremum>> splits;
    for (const Extremum kind : {Extremum::Vertical, Extremum::Horizontal}) {
      auto coord = [&](std::ptrdiff_t i) { return kind == Extremum::Vertical ? at(i).x : at(i).y; };
      std::vector<std::ptrdiff_t> group;
      auto close_group = [&]() {
        if (!group.empty()) splits.push_back({group[group.size() / 2], kind});
        group.clear();
      };
      for (std::ptrdiff_t g = s + 4; g <= e - 4; ++g) {
        const std::ptrdiff_t lo = std::max(s, g - 12), hi = std::min(e, g + 12);
        double mn = coord(lo), mx = mn;
        for (std::ptrdiff_t i = lo; i <= hi; ++i) mn = std::min(mn, coord(i)), mx = std::max(mx, coord(i));
        const double v = coord(g);
        if (v != mn && v != mx) continue;
        // The extreme must stand out from both ends of the window by more than 1.2, which rules
        // out nearly flat stretches.
        if (!(std::min(std::abs(v - coord(lo)), std::abs(v - coord(hi))) > 1.2)) continue;
        // Samples level with each other all qualify, so nearby candidates form a group and its
        // middle one is the cut: 20, 21, 22, 23 gives 22.
        if (!group.empty() && g - group.back() > 6) close_group();
        group.push_back(g);
      }
      close_group();
    }
    std::stable_sort(splits.begin(), splits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ptrdiff_t from = s;
    std::optional<std::ptrdiff_t> previous;
    for (const auto& [index, kind] : splits) {
      // Cuts less than 7 samples after the last one kept are dropped. At the same index the stable
      // sort leaves the Vertical one first, and it wins.
      if (previous && index - *previous < 7) continue;
      previous = index;
      // Read again when tangents are chosen, so that both curves meeting here share an exactly
      // axis-aligned tangent.
      extrema[index] = kind;
      pieces.push_back({from, false, index});
      from = index;
    }
    pieces.push_back({from, false, e});
  }

  // Step 8 for one span between breaks.
  void span_pieces(std::ptrdiff_t s, std::ptrdiff_t e, std::vector<Piece>& pieces) {
    // Between corners a whole span may be one line, with a looser limit and no mean limit. Without
    // corners the span is the closed ring, whose chord has no length, so it goes straight to the
    // search for runs.
    if (!corners.empty() && distance(at(s), at(e)) >= 15 && within_line(s, e, 1.68, INFINITY)) {
      pieces.push_back({s, true, e});
      return;
    }
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> runs;
    std::ptrdiff_t a = s;
    while (a + 4 <= e) {
      std::optional<std::ptrdiff_t> straight_to;
      // Lengthens the run two samples at a time, the last step cut short at e, and stops at the
      // first length that fails. A run shorter than 60 is given up and the search moves its start
      // by one sample.
      for (std::ptrdiff_t b = a + 4;; b = std::min(b + 2, e)) {
        if (!within_line(a, b, 1.2, 0.3)) break;
        straight_to = b;
        if (b == e) break;
      }
      if (!straight_to || distance(at(a), at(*straight_to)) < 60) {
        ++a;
        continue;
      }
      runs.push_back({a, *straight_to});
      a = *straight_to;
      if (!(a + 2 < e)) break;
    }
    std::ptrdiff_t from = s;
    // What lies before, between and after the runs is curve, and is cut at its extrema. The pieces
    // come out in order and cover the span without gaps.
    for (const auto& [ra, rb] : runs) {
      if (ra > from) split_at_extrema(from, ra, pieces);
      pieces.push_back({ra, true, rb});
      from = rb;
    }
    if (e > from) split_at_extrema(from, e, pieces);
  }

  // The sign follows the samples two before and two after, so the tangent points along the
  // direction of travel. Wrapping makes this work at 0 and n as well.
  Point axis_tangent(std::ptrdiff_t i, Extremum kind) const {
    if (kind == Extremum::Vertical) return {0, around(i + 2).y - around(i - 2).y >= 0 ? 1.0 : -1.0};
    return {around(i + 2).x - around(i - 2).x >= 0 ? 1.0 : -1.0, 0};
  }
};

}  // namespace

// Fits the points with one cubic and splits at the worst point while the error is above the
// tolerance. Both tangents are unit vectors along the direction of travel, which is why the one at
// the end is subtracted when a handle is placed.
std::vector<Cubic> fit_cubics(const std::vector<Point>& points, Point t0, Point t1, double tolerance) {
  struct Job {
    std::size_t lo, hi;  // inclusive
    Point t0, t1;
  };
  std::vector<Cubic> out;
  std::vector<Job> stack{{0, points.size() - 1, t0, t1}};
  // With no points the end index of the first job has wrapped around, so this return has to come
  // before the loop reads it.
  if (points.empty()) return out;
  while (!stack.empty()) {
    const Job job = stack.back();
    stack.pop_back();
    const std::vector<Point> pts(points.begin() + static_cast<std::ptrdiff_t>(job.lo),
                                 points.begin() + static_cast<std::ptrdiff_t>(job.hi) + 1);
    const Point p = pts.front(), q = pts.back();
    if (pts.size() < 3) {
      out.push_back({p, p + (q - p) / 3, p + 2 * (q - p) / 3, q});
      continue;
    }
    Cubic c = fit_cubic_with_tangents(pts, job.t0, job.t1);
    const double chord = distance(p, q);
    // Handles longer than 1.6 chords would make the curve overshoot or loop, so both are set to a
    // third of the chord along their tangents.
    if (length(c.p1 - c.p0) > 1.6 * chord || length(c.p2 - c.p3) > 1.6 * chord)
      c = {p, p + job.t0 * (chord / 3), q - job.t1 * (chord / 3), q};
    double worst = -1;
    std::size_t worst_at = pts.size() / 2;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const double d = distance(cubic_point(c, cubic_nearest_t(c, pts[i])), pts[i]);
      if (d > worst) {
        worst = d;
        worst_at = i;
      }
    }
    if (worst == 0) worst_at = pts.size() / 2;
    // Fewer than 6 points are accepted whatever their error, since two parts of at least three
    // points sharing one need five, and a split has to leave room for that.
    if (pts.size() < 6 || worst <= tolerance) {
      out.push_back(c);
      continue;
    }
    // Keeps at least three points in each part, the split point being in both. With ten points and
    // the worst at index 0, k is 2 and the parts have three and eight points. Both are smaller
    // than the whole, so the splitting ends.
    const std::size_t k = std::clamp<std::size_t>(worst_at, 2, pts.size() - 3);
    // Both parts get the same tangent, so the cubics join without a kink.
    const Point tk = unit_or_x(pts[k + 1] - pts[k - 1]);
    // The second part goes on the stack first so that the first comes out first.
    stack.push_back({job.lo + k, job.hi, tk, job.t1});
    stack.push_back({job.lo, job.lo + k, job.t0, tk});
  }
  return out;
}

std::optional<std::vector<RedrawSegment>> redraw_segments(const Contour& contour, double tolerance) {
  Path path;
  append_contour_path(contour, path);
  const std::vector<InkPolyline> lines = outline_polylines(path);
  if (lines.empty()) return std::nullopt;
  const std::vector<Point> pts = cleaned(lines.front());
  if (pts.size() <= 2) return std::nullopt;
  std::vector<Point> samples = resample_ring(pts);
  if (samples.size() < 12 || !remove_spurs(samples)) return std::nullopt;

  std::vector<Point> smoothed = smooth_ring(samples);
  const std::vector<std::size_t> found = select_corners(smoothed, 32);

  Work work;
  const auto n = static_cast<std::ptrdiff_t>(samples.size());
  work.n = n;
  std::vector<std::ptrdiff_t> breaks;
  if (!found.empty()) {
    const std::size_t start = found.front();
    std::rotate(smoothed.begin(), smoothed.begin() + static_cast<std::ptrdiff_t>(start), smoothed.end());
    for (std::size_t c : found) {
      // Corner indices follow the rotation: with 100 samples and a start of 30, corner 70 becomes
      // 40 and corner 10 becomes 80. The start itself becomes 0.
      const auto shifted = static_cast<std::ptrdiff_t>((c + samples.size() - start) % samples.size());
      work.corners.push_back(shifted);
      // Puts back the sample from before smoothing, which would have rounded the corner. The
      // closing copy is added after this, so both ends carry the restored point.
      smoothed[static_cast<std::size_t>(shifted)] = samples[c];
    }
    std::sort(work.corners.begin(), work.corners.end());
    smoothed.push_back(smoothed.front());
    work.corners.push_back(n);
    smoothed = smooth_between_breaks(smooth_between_breaks(smoothed, work.corners), work.corners);
    breaks = work.corners;
  } else {
    // Without corners the ring starts at its lowest y, then lowest x. As an extreme of y that
    // point has a horizontal tangent, recorded at both 0 and n so that the curve closes smoothly.
    std::size_t start = 0;
    for (std::size_t i = 1; i < smoothed.size(); ++i)
      if (smoothed[i].y < smoothed[start].y || (smoothed[i].y == smoothed[start].y && smoothed[i].x < smoothed[start].x))
        start = i;
    std::rotate(smoothed.begin(), smoothed.begin() + static_cast<std::ptrdiff_t>(start), smoothed.end());
    smoothed = cyclic_mean(cyclic_mean(smoothed, 3), 3);
    smoothed.push_back(smoothed.front());
    breaks = {0, n};
    work.extrema[0] = Extremum::Horizontal;
    work.extrema[n] = Extremum::Horizontal;
  }
  work.w = std::move(smoothed);
  work.corner_set.insert(work.corners.begin(), work.corners.end());

  std::vector<Piece> pieces;
  for (std::size_t b = 0; b + 1 < breaks.size(); ++b) work.span_pieces(breaks[b], breaks[b + 1], pieces);

  // Let a curve take the direction of the line it touches.
  std::unordered_map<std::ptrdiff_t, std::ptrdiff_t> line_from_end, line_to_start;  // end → start, start → end
  for (const Piece& p : pieces)
    if (p.line) {
      line_from_end[p.end] = p.start;
      line_to_start[p.start] = p.end;
    }

  std::vector<RedrawSegment> segments;
  for (const Piece& p : pieces) {
    const Point a = work.at(p.start), b = work.at(p.end);
    if (p.line || p.end - p.start <= 1) {
      segments.push_back({true, a, a, b, b});
      continue;
    }
    // Tangents come from a recorded extremum first, then from the adjoining line unless the joint
    // is a corner, where a kink is wanted, and last from the direction over up to five samples
    // inside the piece.
    Point t0, t1;
    if (auto x = work.extrema.find(p.start); x != work.extrema.end())
      t0 = work.axis_tangent(p.start, x->second);
    else if (auto l = line_from_end.find(p.start); l != line_from_end.end() && !work.corner_set.contains(p.start))
      t0 = unit_or_x(a - work.at(l->second));
    else
      t0 = unit_or_x(work.at(std::min(p.start + 5, p.end)) - a);
    if (auto x = work.extrema.find(p.end); x != work.extrema.end())
      t1 = work.axis_tangent(p.end, x->second);
    else if (auto l = line_to_start.find(p.end); l != line_to_start.end() && !work.corner_set.contains(p.end))
      t1 = unit_or_x(work.at(l->second) - b);
    else
      t1 = unit_or_x(b - work.at(std::max<std::ptrdiff_t>(std::max(p.end - 5, p.start), 0)));
    const std::vector<Point> run(work.w.begin() + p.start, work.w.begin() + p.end + 1);
    for (const Cubic& c : fit_cubics(run, t0, t1, tolerance)) {
      const Point chord = c.p3 - c.p0;
      const double l = length(chord);
      auto off_line = [&](Point h) {
        return l < 1e-12 ? distance(h, c.p0) : std::abs(cross(chord, h - c.p0)) / l;
      };
      // A cubic whose handles both lie within 0.5 of its chord is stored as a line, with p1 on p0
      // and p2 on p3.
      if (off_line(c.p1) < 0.5 && off_line(c.p2) < 0.5)
        segments.push_back({true, c.p0, c.p0, c.p3, c.p3});
      else
        segments.push_back({false, c.p0, c.p1, c.p2, c.p3});
    }
  }

  // Step 11: tidying. Consecutive lines within 3 degrees become one, as long
  // as every joint they replace stays within the tolerance of the merged line:
  // a gently curving stroke read as a chain of straight runs would otherwise
  // collapse into one line far from the outline.
  auto direction = [](const RedrawSegment& s) { return unit_or_zero(s.p3 - s.p0, 0); };
  auto joints_near = [tolerance](Point from, Point to, const std::vector<Point>& joints) {
    const Point chord = to - from;
    const double l = length(chord);
    return std::all_of(joints.begin(), joints.end(), [&](Point j) {
      return (l < 1e-12 ? distance(j, from) : std::abs(cross(chord, j - from)) / l) <= tolerance;
    });
  };
  std::vector<RedrawSegment> merged;
  std::vector<std::vector<Point>> joints;  // the joints each merged line replaced
  for (const RedrawSegment& s : segments) {
    if (!merged.empty() && merged.back().line && s.line && dot(direction(merged.back()), direction(s)) > kSameDirection) {
      // The joints already swallowed are tested again with the new one, because each merge moves
      // the line they are measured against.
      std::vector<Point> with = joints.back();
      with.push_back(s.p0);
      if (joints_near(merged.back().p0, s.p3, with)) {
        merged.back().p3 = merged.back().p2 = s.p3;
        joints.back() = std::move(with);
        continue;
      }
    }
    merged.push_back(s);
    joints.emplace_back();
  }
  if (merged.size() < 2) return std::nullopt;
  if (merged.back().line && merged.front().line && dot(direction(merged.back()), direction(merged.front())) > kSameDirection) {
    std::vector<Point> with = joints.back();
    // The seam between the last and first segments is one more joint, tested with those that both
    // lines had replaced.
    with.push_back(merged.front().p0);
    with.insert(with.end(), joints.front().begin(), joints.front().end());
    if (joints_near(merged.back().p0, merged.front().p3, with)) {
      merged.front().p0 = merged.front().p1 = merged.back().p0;
      merged.pop_back();
    }
  }
  // Joins a line to a following one that doubles back on it, by moving its end to the end of the
  // second. At least two segments are kept.
  for (std::size_t i = 0; merged.size() > 2 && i < merged.size();) {
    const std::size_t j = (i + 1) % merged.size();
    RedrawSegment& a = merged[i];
    const RedrawSegment& b = merged[j];
    if (a.line && b.line && length(a.p3 - a.p0) > 1e-9 && length(b.p3 - b.p0) > 1e-9 &&
        dot(direction(a), direction(b)) < kTurnsBack) {
      // Has to come before the erase, since b refers to an element of the vector.
      a.p3 = a.p2 = b.p3;
      merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(j));
      // When i is the last segment, j is 0 and the erase shifts i down by one. The further step
      // back tests the previous segment against the line whose end has just moved.
      if (j < i) --i;
      if (i > 0) --i;
      continue;
    }
    ++i;
  }
  if (merged.size() < 2) return std::nullopt;
  return merged;
}

}  // namespace quillora
