/*
 * Turns the drawn samples of a stroke into overlapping closed polygons appended to a Path.
 * stamp_stroke fixes the order: smoothing comes first because it leaves uneven gaps, resampling
 * evens them out, and widths follow because the taper needs arc lengths measured on the final
 * samples. Nib angles are axial, so a direction and its opposite count as equal, and blends and
 * means work modulo 180 degrees.
 */
#include "core/stroke/stamp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/outline/convex_hull.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

Point at(const StrokeSample& s) { return {s.x, s.y}; }

// Folds an angle into 0 up to, but not including, 180. The last test catches a tiny negative
// remainder, where adding 180 can round to exactly 180.
double mod180(double v) {
  double r = std::fmod(v, 180.0);
  if (r < 0) r += 180.0;
  if (r >= 180.0) r -= 180.0;
  return r;
}

}  // namespace

// The shift by 90 brings the difference into -90 up to 90, the shorter way round. From 170 to 10,
// mod180(-70) - 90 gives 20, so halfway is 180, folded to 0.
double axial_lerp(double a0, double a1, double v) {
  const double delta = mod180(a1 - a0 + 90) - 90;
  return mod180(a0 + delta * v);
}

std::vector<StrokeSample> smooth_stroke_samples(const std::vector<StrokeSample>& samples, double r) {
  if (samples.size() < 3 || !(r > 0)) return samples;
  std::vector<StrokeSample> out{samples.front()};
  StrokeSample c = samples.front();
  for (std::size_t j = 1; j < samples.size(); ++j) {
    const StrokeSample& p = samples[j];
    const Point F = at(p) - at(c);
    const double G = length(F);
    if (!(G > r)) continue;
    StrokeSample n;
    // The new point stops r short of the drawn one: from 0 towards 10 with r = 4 it lands at 6.
    // Movements within r of c emit nothing.
    const Point q = at(c) + F * ((G - r) / G);
    n.x = q.x;
    n.y = q.y;
    n.pressure = c.pressure + (p.pressure - c.pressure) * 0.5;
    if (c.angle && p.angle) n.angle = axial_lerp(*c.angle, *p.angle, 0.5);
    else if (c.angle) n.angle = c.angle;
    else n.angle = p.angle;
    out.push_back(n);
    c = n;
  }
  const StrokeSample& last = samples.back();
  // The smoothed trail lags behind the drawn samples, so the true end is added back, with the
  // trail's pressure instead of the last sample's own.
  if (distance(at(last), at(c)) > 0.5) {
    StrokeSample n = last;
    n.pressure = c.pressure;
    out.push_back(n);
  }
  if (out.size() < 3) return out;
  std::vector<double> a(out.size(), 0.0);
  for (std::size_t k = 1; k < out.size(); ++k) a[k] = a[k - 1] + distance(at(out[k]), at(out[k - 1]));
  std::vector<StrokeSample> avg = out;
  const double window = 0.75 * r;
  for (std::size_t m = 1; m + 1 < out.size(); ++m) {
    // The window is contiguous in arc length: walk out from m both ways.
    std::size_t lo = m, hi = m;
    while (lo > 0 && std::fabs(a[lo - 1] - a[m]) <= window) --lo;
    while (hi + 1 < out.size() && std::fabs(a[hi + 1] - a[m]) <= window) ++hi;
    double sx = 0, sy = 0, sp = 0, sc = 0, ss = 0;
    bool any_angle = false;
    for (std::size_t k = lo; k <= hi; ++k) {
      sx += out[k].x;
      sy += out[k].y;
      sp += out[k].pressure;
      if (out[k].angle) {
        // Doubling the angle makes opposite directions coincide: 10 and 170 become 20 and 340,
        // whose mean is 0, where a plain mean would give 90. Directions that cancel, such as 0 and
        // 90, leave no angle, and nib_stamp then uses the brush's.
        const double t = *out[k].angle * std::numbers::pi / 90.0;
        sc += std::cos(t);
        ss += std::sin(t);
        any_angle = true;
      }
    }
    const double count = double(hi - lo + 1);
    avg[m].x = sx / count;
    avg[m].y = sy / count;
    avg[m].pressure = sp / count;
    if (any_angle && std::hypot(sc, ss) >= 1e-9)
      avg[m].angle = mod180(std::atan2(ss, sc) / 2 * 180.0 / std::numbers::pi);
    else
      avg[m].angle.reset();
  }
  return avg;
}

std::vector<StrokeSample> resample_stroke(const std::vector<StrokeSample>& samples, double spacing) {
  if (samples.empty()) return {};
  std::vector<StrokeSample> out{samples.front()};
  if (!(spacing > 0)) {
    if (samples.size() > 1) out.push_back(samples.back());
    return out;
  }
  double carry = 0;
  for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
    const StrokeSample &s0 = samples[k], &s1 = samples[k + 1];
    const double f = distance(at(s0), at(s1));
    if (f < 1e-9) continue;
    // g is how far into this segment the next sample falls. With spacing 10 and segments of 25 and
    // 10, samples fall at 10 and 20, carry becomes 5, and the next sample falls 5 into the second
    // segment.
    double g = spacing - carry;
    while (g <= f) {
      const double v = g / f;
      StrokeSample n;
      const Point q = lerp(at(s0), at(s1), v);
      n.x = q.x;
      n.y = q.y;
      n.pressure = s0.pressure + (s1.pressure - s0.pressure) * v;
      if (s0.angle && s1.angle) n.angle = axial_lerp(*s0.angle, *s1.angle, v);
      else n.angle = s0.angle ? s0.angle : s1.angle;
      out.push_back(n);
      g += spacing;
    }
    carry = f - (g - spacing);
  }
  if (distance(at(samples.back()), at(out.back())) > spacing * 0.25) out.push_back(samples.back());
  return out;
}

std::vector<double> stamp_widths(const std::vector<StrokeSample>& samples,
                                 const std::vector<double>& d, double total, const Brush& brush) {
  std::vector<double> w;
  w.reserve(samples.size());
  for (std::size_t k = 0; k < samples.size(); ++k) {
    double width = brush_width_at(brush, samples[k].pressure);
    if (brush.taper > 0 && total > 0) {
      // The distance to the nearer end sets the factor: with a taper of 40, a width of 20 becomes
      // 5 at 10 units from an end and 1.6 at the end itself. A stroke of zero length keeps its
      // full width.
      const double factor = std::min(std::max(std::min(d[k], total - d[k]) / brush.taper, 0.08), 1.0);
      width = std::max(width * factor, 1.0);
    }
    w.push_back(width);
  }
  return w;
}

std::vector<Point> nib_stamp(const StrokeSample& sample, double width, const Brush& brush) {
  const Point c = at(sample);
  const double g = width / 2;
  if (brush.nib == Nib::Broad) {
    const double theta = sample.angle.value_or(brush.angle) * std::numbers::pi / 180.0;
    const Point u{g * std::cos(theta), g * std::sin(theta)};
    const double e = std::max(brush.edge, 1.0) / 2;
    const Point v = Point{-u.y, u.x} * (e / std::max(length(u), 1e-9));
    return {c - u - v, c + u - v, c + u + v, c - u + v};
  }
  const double r = std::max(g, 0.5);
  // One vertex per 12 units of circumference: r = 25 gives 13, while r = 10 gives 5, raised to 8.
  const double k = std::max(std::round(2 * std::numbers::pi * r / 12), 0.0);
  const int n = k < 9 ? 8 : k >= 20 ? 20 : int(k);
  std::vector<Point> pts;
  pts.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * i / n;
    pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return pts;
}

void stamp_stroke(const Brush& brush, const std::vector<StrokeSample>& samples, Path& path) {
  if (samples.empty()) return;
  const std::vector<StrokeSample> s = smooth_stroke_samples(samples, brush_smoothing_radius(brush));
  const std::vector<StrokeSample> q = resample_stroke(s, brush_stamp_spacing(brush));
  std::vector<double> d(q.size(), 0.0);
  for (std::size_t k = 1; k < q.size(); ++k) d[k] = d[k - 1] + distance(at(q[k]), at(q[k - 1]));
  const std::vector<double> w = stamp_widths(q, d, d.back(), brush);
  std::vector<std::vector<Point>> stamps;
  stamps.reserve(q.size());
  for (std::size_t k = 0; k < q.size(); ++k) stamps.push_back(nib_stamp(q[k], w[k], brush));
  auto append = [&path](const std::vector<Point>& hull) {
    if (hull.size() < 3) return;
    path.move_to(hull.front());
    for (std::size_t i = 1; i < hull.size(); ++i) path.line_to(hull[i]);
    path.close();
  };
  if (stamps.size() == 1) {
    append(geom::convex_hull(stamps.front()));
    return;
  }
  for (std::size_t k = 0; k + 1 < stamps.size(); ++k) {
    // Neighbouring hulls share a whole stamp, so the stroke has no gaps at the joins.
    std::vector<Point> both = stamps[k];
    both.insert(both.end(), stamps[k + 1].begin(), stamps[k + 1].end());
    append(geom::convex_hull(std::move(both)));
  }
}

}  // namespace quillora
