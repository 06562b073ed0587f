/*
 * Measures flattened outlines in two ways: by cutting them with straight lines, and by walking
 * their contours in even steps to find corners. Thickness comes from turning a line about a point
 * and keeping the shortest chord that holds it. Corners come from resampling a ring, smoothing it,
 * testing the turn at each sample and thinning out close neighbours; a stroke end is then chosen
 * among the sides between successive corners. The corner path relies on sample indices meaning the
 * same place in the raw and smoothed rings, and on corners staying in ring order.
 */
#include "core/ink/measures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

constexpr double kDegree = std::numbers::pi / 180;

Point sub(Point a, Point b) { return a - b; }

// Direction in degrees reduced into [0, 180).
double half_turn_angle(double degrees) {
  double a = std::fmod(degrees, 180.0);
  // fmod keeps the sign of its input, so −30 stays −30 and becomes 150 here.
  if (a < 0) a += 180;
  return a;
}

const Point& around(const std::vector<Point>& ring, std::ptrdiff_t i) {
  const auto n = static_cast<std::ptrdiff_t>(ring.size());
  // The remainder of a negative index is negative in C++, hence the added n: in a ring of 10, −1
  // gives 9 and 10 gives 0. The ring must not be empty, or the remainder divides by zero.
  return ring[static_cast<std::size_t>(((i % n) + n) % n)];
}

// Angle between two chords in degrees; 0 when either is degenerate.
double turn(Point u, Point v) {
  const double lu = length(u), lv = length(v);
  if (lu < 1e-9 || lv < 1e-9) return 0;
  // Rounding can carry the cosine just past ±1, where acos yields no number.
  return std::acos(std::clamp(dot(u, v) / (lu * lv), -1.0, 1.0)) / kDegree;
}

// The ink interval along the line that holds the origin, as (start, end).
std::optional<InkInterval> interval_holding_origin(const std::vector<InkPolyline>& lines, Point p, double degrees) {
  const Point dir{std::cos(degrees * kDegree), std::sin(degrees * kDegree)};
  for (const InkInterval& i : line_crossings(lines, p, dir))
    if (i.start <= 0 && 0 <= i.end) return i;
  return std::nullopt;
}

}  // namespace

std::vector<InkInterval> ink_intervals_along_line(const Path& outline, bool vertical, double c) {
  const std::vector<InkPolyline> lines = outline_polylines(outline);
  // With the origin on an axis, the line parameter equals the y or x coordinate itself, so the
  // intervals need no conversion.
  return vertical ? line_crossings(lines, {c, 0}, {0, 1}) : line_crossings(lines, {0, c}, {1, 0});
}

std::optional<InkThickness> measure_ink_thickness(const Path& outline, double x, double y) {
  const std::vector<InkPolyline> lines = outline_polylines(outline);
  const Point p{x, y};
  std::optional<InkInterval> best;
  double best_angle = 0;
  auto consider = [&](double degrees) {
    const auto i = interval_holding_origin(lines, p, degrees);
    if (i && (!best || i->end - i->start < best->end - best->start)) {
      best = i;
      best_angle = degrees;
    }
  };
  for (int k = 0; k < 90; ++k) consider(2.0 * k);
  if (!best) return std::nullopt;
  const double coarse = best_angle;
  // The first pass tries 0 to 178 degrees in steps of 2; this one covers the gap on both sides in
  // tenths. coarse is a copy because consider() changes best_angle meanwhile.
  for (int j = -20; j <= 20; ++j) consider(coarse + 0.1 * j);
  // The ends use the raw angle, which may be −0.5 where 179.5 is reported. Reducing it first would
  // reverse dir and put the signed start and end on the wrong sides of the point.
  const Point dir{std::cos(best_angle * kDegree), std::sin(best_angle * kDegree)};
  return InkThickness{best->end - best->start, half_turn_angle(best_angle),
                      {x + best->start * dir.x, y + best->start * dir.y},
                      {x + best->end * dir.x, y + best->end * dir.y}};
}

std::vector<Point> resample_ring(const InkPolyline& ring) {
  if (ring.empty()) return {};
  double perimeter = 0;
  for (std::size_t j = 1; j <= ring.size(); ++j) perimeter += length(sub(ring[j % ring.size()], ring[j - 1]));
  // Written so that a perimeter that is not a number is refused too.
  if (!(perimeter <= kLargestMeasuredSize)) return {};
  std::vector<Point> out{ring.front()};
  double carried = 0;  // arc length since the last placed point
  for (std::size_t j = 1; j <= ring.size(); ++j) {
    const Point a = ring[j - 1], b = ring[j % ring.size()];
    const double l = length(sub(b, a));
    if (l < 1e-9) continue;
    // Spacing runs on across vertices: a first edge of length 7 places points at 3 and 6 and
    // carries 1, so the next edge places its first point at 2.
    double at = kRingSpacing - carried;
    for (; at <= l; at += kRingSpacing) out.push_back({a.x + (b.x - a.x) * at / l, a.y + (b.y - a.y) * at / l});
    carried = l - (at - kRingSpacing);
  }
  // Drops a last point under half a spacing from the first. A straight-sided ring of perimeter 31
  // would otherwise close with a gap of 1 after the sample at 30.
  if (out.size() > 1 && length(sub(out.back(), out.front())) < 1.5) out.pop_back();
  return out;
}

std::vector<Point> smooth_ring(const std::vector<Point>& ring) {
  std::vector<Point> out(ring.size());
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const auto k = static_cast<std::ptrdiff_t>(i);
    const Point a = around(ring, k - 1), b = ring[i], c = around(ring, k + 1);
    out[i] = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
  }
  return out;
}

std::optional<std::pair<double, std::size_t>> corner_candidate(const std::vector<Point>& s, double threshold,
                                                               std::size_t i) {
  if (s.empty()) return std::nullopt;
  const auto k = static_cast<std::ptrdiff_t>(i);
  const Point p = around(s, k);
  const double near_turn = turn(sub(p, around(s, k - 2)), sub(around(s, k + 2), p));
  const double far_turn = turn(sub(p, around(s, k - 5)), sub(around(s, k + 5), p));
  // On a round bend turning 10 degrees per sample, the near turn is 20 and the far turn 50, and 20
  // fails against 30. A sharp right angle turns about 90 over both spans and passes.
  if (near_turn > threshold && near_turn > 0.6 * far_turn) return std::pair{near_turn, i};
  return std::nullopt;
}

std::vector<std::size_t> select_corners(const std::vector<Point>& smoothed, double threshold) {
  const std::size_t n = smoothed.size();
  std::vector<std::pair<double, std::size_t>> candidates;
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = corner_candidate(smoothed, threshold, i)) candidates.push_back(*c);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::size_t> kept;
  for (const auto& c : candidates) {
    const std::size_t i = c.second;
    const bool near_kept = std::any_of(kept.begin(), kept.end(), [&](std::size_t k) {
      const std::size_t d = i > k ? i - k : k - i;
      // Distance is taken the short way round: in a ring of 100, samples 98 and 1 are 3 apart.
      return std::min(d, n - d) <= 5;
    });
    if (!near_kept) kept.push_back(i);
  }
  // Back from sharpest-first to ring order, which measure_stroke_end needs to treat successive
  // corners as the ends of a side.
  std::sort(kept.begin(), kept.end());
  return kept;
}

std::vector<InkCorner> find_ink_corners(const Path& outline, double threshold) {
  std::vector<InkCorner> out;
  const std::vector<InkPolyline> lines = outline_polylines(outline);
  for (std::size_t c = 0; c < lines.size(); ++c) {
    const std::vector<Point> ring = resample_ring(lines[c]);
    if (ring.size() < 12) continue;
    const std::vector<Point> s = smooth_ring(ring);
    const double n = static_cast<double>(s.size());
    for (std::size_t i : select_corners(s, threshold)) {
      const auto k = static_cast<std::ptrdiff_t>(i);
      InkCorner corner;
      corner.contour = c;
      // The directions leave out the two samples next to the corner, where smoothing rounds it,
      // and span six samples beyond. The reported angle comes from them, so it can differ from the
      // turn that selected the corner.
      corner.dir_in = unit_or_zero(sub(around(s, k - 2), around(s, k - 8)), 0);
      corner.dir_out = unit_or_zero(sub(around(s, k + 8), around(s, k + 2)), 0);
      corner.angle = std::acos(std::clamp(dot(corner.dir_in, corner.dir_out), -1.0, 1.0)) / kDegree;
      // Moves the corner from its sample to the nearest vertex of the flattened outline, since
      // samples usually fall beside the true corner.
      double nearest = std::numeric_limits<double>::infinity();
      for (const Point v : lines[c]) {
        const Point d = sub(v, ring[i]);
        if (dot(d, d) < nearest) {
          nearest = dot(d, d);
          corner.x = v.x;
          corner.y = v.y;
        }
      }
      corner.along = kRingSpacing * static_cast<double>(i);
      corner.ring_length = kRingSpacing * n;
      out.push_back(corner);
    }
  }
  return out;
}

std::optional<StrokeEnd> measure_stroke_end(const Path& outline, double x, double y) {
  const std::vector<InkCorner> corners = find_ink_corners(outline, 32);
  if (corners.empty()) return std::nullopt;
  const Point p{x, y};
  std::optional<std::pair<const InkCorner*, const InkCorner*>> chosen;
  double chosen_distance = std::numeric_limits<double>::infinity();
  for (std::size_t first = 0; first < corners.size();) {
    std::size_t last = first;
    while (last < corners.size() && corners[last].contour == corners[first].contour) ++last;
    const std::size_t m = last - first;
    // Three corners are the fewest for which a side and the sides before and after it are
    // distinct.
    if (m >= 3) {
      auto at = [&](std::size_t j) -> const InkCorner& { return corners[first + j % m]; };
      auto arc = [&](std::size_t j) {
        const InkCorner& a = at(j);
        double d = std::fmod(at(j + 1).along - a.along, a.ring_length);
        // The side past the last corner wraps: from 90 to 6 on a ring of 120 is −84, hence 36.
        if (d < 0) d += a.ring_length;
        return d;
      };
      for (std::size_t j = 0; j < m; ++j) {
        const double side = arc(j);
        if (side > at(j).ring_length / 4 || !(side < arc(j + m - 1)) || !(side < arc(j + 1))) continue;
        const Point a{at(j).x, at(j).y}, b{at(j + 1).x, at(j + 1).y};
        const Point chord = sub(b, a);
        // Rejects bowed sides: a side of 30 along the ring needs a chord of at least 25.5.
        if (dot(chord, chord) < 1e-9 || 0.85 * side > length(chord)) continue;
        const double t = std::clamp(dot(sub(p, a), chord) / dot(chord, chord), 0.0, 1.0);
        const double distance = length(sub(p, {a.x + t * chord.x, a.y + t * chord.y}));
        if (distance < chosen_distance) {
          chosen_distance = distance;
          chosen = std::pair{&at(j), &at(j + 1)};
        }
      }
    }
    first = last;
  }
  if (!chosen) return std::nullopt;
  const InkCorner& a = *chosen->first;
  const InkCorner& b = *chosen->second;
  StrokeEnd end;
  end.a = {a.x, a.y};
  end.b = {b.x, b.y};
  const Point chord = sub(end.b, end.a);
  end.width = length(chord);
  end.angle = half_turn_angle(std::atan2(chord.y, chord.x) / kDegree);
  // The flanks of a stroke run in opposite directions, so subtracting one from the other adds them
  // into the stroke's axis. Flanks (0, 1) and (0, −1) with chord (1, 0) give cosine 0 and skew 0;
  // a cosine of 0.5 gives 30.
  const Point v = sub(a.dir_in, b.dir_out);
  if (length(v) >= 1e-6) {
    const double c = std::abs(dot(unit_or_zero(chord, 0), unit_or_zero(v, 0)));
    end.skew = std::abs(90 - std::acos(std::min(1.0, c)) / kDegree);
  }
  return end;
}

}  // namespace quillora
