#include "core/outline/path.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <memory>

#include <fmt/format.h>

#include "core/outline/lib2geom_calls.h"

namespace quillora::geom {

namespace {

// The curve as the lib2geom calls take it.
CurvePoints lib2geom_points(const PathSegment& s) {
  CurvePoints c;
  c.count = s.verb == PathVerb::Cubic ? 4 : s.verb == PathVerb::Quad ? 3 : 2;
  for (int i = 0; i < c.count; ++i) {
    c.xy[2 * i] = s.p[i].x;
    c.xy[2 * i + 1] = s.p[i].y;
  }
  return c;
}

}  // namespace

namespace {

Point lerp(Point a, Point b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Real roots of a·t² + b·t + c = 0 (a linear or constant equation when a is ~0).
// The real roots of a t² + b t + c (none, one or two), written from out[0];
// returns how many.
int quadratic_roots(double a, double b, double c, double out[2]) {
  const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
  if (scale == 0) return 0;
  if (std::fabs(a) <= 1e-12 * scale) {
    if (std::fabs(b) > 1e-12 * scale) {
      out[0] = -c / b;
      return 1;
    }
    return 0;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return 0;
  const double s = std::sqrt(disc);
  // The numerically stable pair of roots.
  const double q = -0.5 * (b + (b >= 0 ? s : -s));
  out[0] = q / a;
  if (q == 0) return 1;
  out[1] = c / q;
  return 2;
}

void quadratic_roots(double a, double b, double c, std::vector<double>& out) {
  double roots[2];
  const int n = quadratic_roots(a, b, c, roots);
  out.insert(out.end(), roots, roots + n);
}

}  // namespace

Rect segment_control_box(const PathSegment& segment) {
  const int n = segment.verb == PathVerb::Line ? 2 : segment.verb == PathVerb::Quad ? 3 : 4;
  Rect b{segment.p[0].x, segment.p[0].y, segment.p[0].x, segment.p[0].y};
  for (int k = 1; k < n; ++k) {
    b.x_min = std::min(b.x_min, segment.p[k].x);
    b.y_min = std::min(b.y_min, segment.p[k].y);
    b.x_max = std::max(b.x_max, segment.p[k].x);
    b.y_max = std::max(b.y_max, segment.p[k].y);
  }
  return b;
}

Point segment_end(const PathSegment& segment) {
  switch (segment.verb) {
    case PathVerb::Quad:
      return segment.p[2];
    case PathVerb::Cubic:
      return segment.p[3];
    default:
      return segment.p[1];
  }
}

std::vector<PathSegment> path_segments(const Path& path, bool close_all) {
  std::vector<PathSegment> out;
  out.reserve(path.elements.size() + 1);  // a segment per element, and a last closing line
  std::optional<Point> start;
  Point current;
  std::size_t subpath = 0;
  bool any_subpath = false;
  auto close_current = [&](bool explicit_close) {
    if (start && (explicit_close || close_all) && !(current == *start)) {
      PathSegment s{PathVerb::Line, {current, *start, {}, {}}, subpath, true};
      out.push_back(s);
    }
  };
  for (const PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
        close_current(false);
        if (any_subpath) ++subpath;
        any_subpath = true;
        start = e.pt(0);
        current = e.pt(0);
        break;
      case PathVerb::Close:
        close_current(true);
        if (start) current = *start;
        start.reset();
        break;
      default: {
        if (!start) {
          // A drawing element without a move-to starts a subpath at its own
          // start: the current point (the origin at first, as in SVG).
          if (any_subpath) ++subpath;
          any_subpath = true;
          start = current;
        }
        PathSegment s;
        s.verb = e.verb;
        s.subpath = subpath;
        s.p[0] = current;
        const int n = verb_point_count(e.verb);
        for (int i = 0; i < n; ++i) s.p[i + 1] = e.pt(i);
        current = e.pt(n - 1);
        out.push_back(s);
        break;
      }
    }
  }
  close_current(false);
  return out;
}

bool path_is_finite(const Path& path) {
  for (const PathElement& e : path.elements) {
    const int n = verb_point_count(e.verb);
    for (int i = 0; i < n; ++i)
      if (!finite(e.pt(i))) return false;
  }
  return true;
}

Point segment_point(const PathSegment& s, double t) {
  const double u = 1 - t;
  switch (s.verb) {
    case PathVerb::Quad:
      return {u * u * s.p[0].x + 2 * u * t * s.p[1].x + t * t * s.p[2].x,
              u * u * s.p[0].y + 2 * u * t * s.p[1].y + t * t * s.p[2].y};
    case PathVerb::Cubic: {
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      return {a * s.p[0].x + b * s.p[1].x + c * s.p[2].x + d * s.p[3].x,
              a * s.p[0].y + b * s.p[1].y + c * s.p[2].y + d * s.p[3].y};
    }
    default:
      return lerp(s.p[0], s.p[1], t);
  }
}

Point segment_derivative(const PathSegment& s, double t) {
  const double u = 1 - t;
  switch (s.verb) {
    case PathVerb::Quad:
      return {2 * (u * (s.p[1].x - s.p[0].x) + t * (s.p[2].x - s.p[1].x)),
              2 * (u * (s.p[1].y - s.p[0].y) + t * (s.p[2].y - s.p[1].y))};
    case PathVerb::Cubic:
      return {3 * (u * u * (s.p[1].x - s.p[0].x) + 2 * u * t * (s.p[2].x - s.p[1].x) +
                   t * t * (s.p[3].x - s.p[2].x)),
              3 * (u * u * (s.p[1].y - s.p[0].y) + 2 * u * t * (s.p[2].y - s.p[1].y) +
                   t * t * (s.p[3].y - s.p[2].y))};
    default:
      return {s.p[1].x - s.p[0].x, s.p[1].y - s.p[0].y};
  }
}

PathSegment segment_portion(const PathSegment& s, double t0, double t1) {
  PathSegment out = s;
  out.closing = false;
  switch (s.verb) {
    case PathVerb::Quad: {
      // Blossoming: the control point of the piece is B(t0, t1).
      auto blossom = [&](double a, double b) {
        const Point q0 = lerp(s.p[0], s.p[1], a), q1 = lerp(s.p[1], s.p[2], a);
        return lerp(q0, q1, b);
      };
      out.p[0] = segment_point(s, t0);
      out.p[1] = blossom(t0, t1);
      out.p[2] = segment_point(s, t1);
      break;
    }
    case PathVerb::Cubic: {
      auto blossom = [&](double a, double b, double c) {
        const Point q0 = lerp(s.p[0], s.p[1], a), q1 = lerp(s.p[1], s.p[2], a),
                        q2 = lerp(s.p[2], s.p[3], a);
        const Point r0 = lerp(q0, q1, b), r1 = lerp(q1, q2, b);
        return lerp(r0, r1, c);
      };
      out.p[0] = segment_point(s, t0);
      out.p[1] = blossom(t0, t0, t1);
      out.p[2] = blossom(t0, t1, t1);
      out.p[3] = segment_point(s, t1);
      break;
    }
    default:
      out.p[0] = lerp(s.p[0], s.p[1], t0);
      out.p[1] = lerp(s.p[0], s.p[1], t1);
      break;
  }
  return out;
}

std::vector<double> segment_extrema(const PathSegment& s) {
  std::vector<double> roots;
  for (int axis = 0; axis < 2; ++axis) {
    auto c = [&](int i) { return axis == 0 ? s.p[i].x : s.p[i].y; };
    if (s.verb == PathVerb::Quad) {
      const double den = c(0) - 2 * c(1) + c(2);
      if (den != 0) roots.push_back((c(0) - c(1)) / den);
    } else if (s.verb == PathVerb::Cubic) {
      // Derivative / 3: a·t² + b·t + c with the control differences.
      const double d0 = c(1) - c(0), d1 = c(2) - c(1), d2 = c(3) - c(2);
      quadratic_roots(d0 - 2 * d1 + d2, 2 * (d1 - d0), d0, roots);
    }
  }
  std::vector<double> out;
  for (double t : roots)
    if (t > 0 && t < 1) out.push_back(t);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

int segment_flatten_steps(const PathSegment& s, double tolerance) {
  double dd = 0;  // bound of the second derivative's length
  if (s.verb == PathVerb::Quad) {
    dd = 2 * std::hypot(s.p[0].x - 2 * s.p[1].x + s.p[2].x, s.p[0].y - 2 * s.p[1].y + s.p[2].y);
  } else if (s.verb == PathVerb::Cubic) {
    const double a = std::hypot(s.p[0].x - 2 * s.p[1].x + s.p[2].x,
                                s.p[0].y - 2 * s.p[1].y + s.p[2].y);
    const double b = std::hypot(s.p[1].x - 2 * s.p[2].x + s.p[3].x,
                                s.p[1].y - 2 * s.p[2].y + s.p[3].y);
    dd = 6 * std::max(a, b);
  } else {
    return 1;
  }
  // A chord over a parameter step h strays at most dd·h²/8 from the curve.
  const double steps = std::ceil(std::sqrt(dd / (8 * std::max(tolerance, 1e-9))));
  if (!(steps >= 1)) return 1;
  return static_cast<int>(std::min(steps, 4096.0));
}

std::vector<Polyline> flatten_path(const Path& path, double tolerance) {
  std::vector<Polyline> out;
  const std::vector<PathSegment> segments = path_segments(path, false);
  // One polyline a subpath, numbered as path_segments numbers them; closed
  // when the subpath ends with close-path. A lone move-to gives one point.
  {
    bool open_subpath = false;
    for (const PathElement& e : path.elements) {
      if (e.verb == PathVerb::Move || (!open_subpath && e.verb != PathVerb::Close)) {
        out.emplace_back();
        open_subpath = true;
        if (e.verb == PathVerb::Move) out.back().points.push_back(e.pt(0));
      } else if (e.verb == PathVerb::Close && open_subpath) {
        out.back().closed = true;
        open_subpath = false;
      }
    }
  }
  for (const PathSegment& s : segments) {
    Polyline& line = out[s.subpath];
    if (line.points.empty()) line.points.push_back(s.p[0]);
    if (s.closing) continue;  // the polyline's closed flag stands for it
    const int n = segment_flatten_steps(s, tolerance);
    for (int i = 1; i < n; ++i) line.points.push_back(segment_point(s, double(i) / n));
    line.points.push_back(segment_end(s));
  }
  return out;
}

double segment_length(const PathSegment& s, double tolerance) {
  if (s.verb == PathVerb::Line) return std::hypot(s.p[1].x - s.p[0].x, s.p[1].y - s.p[0].y);
  const Lib2geomCalls* calls = lib2geom_calls();
  if (!calls) return std::numeric_limits<double>::quiet_NaN();
  return calls->curve_length(lib2geom_points(s), std::max(tolerance, 1e-9));
}

double segment_time_at_length(const PathSegment& s, double length, double tolerance) {
  if (!(length > 0)) return 0;
  const double total = segment_length(s, tolerance);
  if (!(length < total)) return 1;
  if (s.verb == PathVerb::Line) return length / total;
  // Bisection on the length of the leading piece; each step halves the interval.
  double lo = 0, hi = 1;
  for (int i = 0; i < 60 && hi - lo > 1e-12; ++i) {
    const double mid = (lo + hi) / 2;
    if (segment_length(segment_portion(s, 0, mid), tolerance / 4) < length)
      lo = mid;
    else
      hi = mid;
    // Stop once the piece between lo and hi is shorter than the tolerance.
    const Point a = segment_point(s, lo), b = segment_point(s, hi);
    if (std::hypot(b.x - a.x, b.y - a.y) < tolerance / 4) break;
  }
  return (lo + hi) / 2;
}

std::vector<SegmentCrossing> segment_line_crossings(const PathSegment& s, Point a,
                                                    Point b) {
  // In a frame where a–b lies on the x axis, the crossings are the roots of y(t).
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  std::vector<SegmentCrossing> out;
  if (!(len2 > 0)) return out;
  auto height = [&](Point p) { return (p.y - a.y) * dx - (p.x - a.x) * dy; };
  std::vector<double> roots;
  switch (s.verb) {
    case PathVerb::Line: {
      const double h0 = height(s.p[0]), h1 = height(s.p[1]);
      if (h0 != h1) roots.push_back(h0 / (h0 - h1));
      break;
    }
    case PathVerb::Quad: {
      const double h0 = height(s.p[0]), h1 = height(s.p[1]), h2 = height(s.p[2]);
      quadratic_roots(h0 - 2 * h1 + h2, 2 * (h1 - h0), h0, roots);
      break;
    }
    case PathVerb::Cubic: {
      if (const Lib2geomCalls* calls = lib2geom_calls())
        calls->line_crossing_times(lib2geom_points(s), a.x, a.y, b.x, b.y, &roots);
      break;
    }
    default:
      break;
  }
  for (double t : roots) {
    if (t < -1e-12 || t > 1 + 1e-12) continue;
    t = std::clamp(t, 0.0, 1.0);
    const Point p = segment_point(s, t);
    const double u = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    if (u < -1e-9 || u > 1 + 1e-9) continue;
    out.push_back({t, std::clamp(u, 0.0, 1.0), p});
  }
  std::sort(out.begin(), out.end(),
            [](const SegmentCrossing& l, const SegmentCrossing& r) { return l.t < r.t; });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const SegmentCrossing& l, const SegmentCrossing& r) {
                          return std::fabs(l.t - r.t) < 1e-9;
                        }),
            out.end());
  return out;
}

namespace {

// Widens [lo, hi] by the x of every crossing of the cubic with the horizontal
// line at y: the curve is cut where y(t) turns, and each piece monotonic in y
// that spans the line is bisected to its crossing. Cheaper than the general
// line intersection, which profile sampling calls tens of thousands of times.
void cubic_horizontal_crossings(const PathSegment& s, double y, double& lo, double& hi) {
  const double y0 = s.p[0].y, y1 = s.p[1].y, y2 = s.p[2].y, y3 = s.p[3].y;
  const double a = -y0 + 3 * y1 - 3 * y2 + y3, b = 3 * y0 - 6 * y1 + 3 * y2, c = -3 * y0 + 3 * y1;
  double cuts[4] = {0, 1};
  int n = 2;
  double roots[2];
  for (int k = 0, found = quadratic_roots(3 * a, 2 * b, c, roots); k < found; ++k)
    if (roots[k] >= 0 && roots[k] <= 1) cuts[n++] = roots[k];
  std::sort(cuts, cuts + n);
  auto height = [&](double t) { return ((a * t + b) * t + c) * t + y0 - y; };
  auto slope = [&](double t) { return (3 * a * t + 2 * b) * t + c; };
  auto take = [&](double t) {
    const double x = segment_point(s, t).x;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  };
  for (int i = 0; i + 1 < n; ++i) {
    double t0 = cuts[i], t1 = cuts[i + 1];
    double h0 = height(t0), h1 = height(t1);
    if (h0 == 0) take(t0);
    if (h1 == 0) take(t1);
    if ((h0 < 0) == (h1 < 0) || h0 == 0 || h1 == 0) continue;
    // The piece is monotonic: Newton steps from the bracket's middle, each
    // kept inside the bracket (a bisection step when it would leave it),
    // until the bracket or the step is below 1e-15.
    double t = 0.5 * (t0 + t1);
    for (int k = 0; k < 100 && t1 - t0 > 1e-15; ++k) {
      const double h = height(t);
      if (h == 0) break;
      if ((h < 0) == (h0 < 0)) {
        t0 = t;
        h0 = h;
      } else {
        t1 = t;
      }
      const double d = slope(t);
      double next = d != 0 ? t - h / d : 0.5 * (t0 + t1);
      if (!(next > t0 && next < t1)) next = 0.5 * (t0 + t1);
      const double step = std::fabs(next - t);
      t = next;
      if (step < 1e-15) break;
    }
    take(t);
  }
}

// The crossings of one segment with the line at y, folded into lo and hi.
// Lines and quadratics take segment_line_crossings' roots and bounds against
// the line from x = −1 000 000 to 1 000 000, without its lists: only the
// smallest and largest x are kept, so neither its order nor its merging of
// equal crossings changes them.
void segment_horizontal_crossings(const PathSegment& s, double y, double& lo, double& hi) {
  if (s.verb == PathVerb::Cubic) {
    cubic_horizontal_crossings(s, y, lo, hi);
    return;
  }
  const Point a{-1e6, y};
  const double dx = 2e6, dy = 0, len2 = dx * dx;
  auto height = [&](Point p) { return (p.y - a.y) * dx - (p.x - a.x) * dy; };
  double roots[2];
  int n = 0;
  if (s.verb == PathVerb::Line) {
    const double h0 = height(s.p[0]), h1 = height(s.p[1]);
    if (h0 != h1) roots[n++] = h0 / (h0 - h1);
  } else if (s.verb == PathVerb::Quad) {
    const double h0 = height(s.p[0]), h1 = height(s.p[1]), h2 = height(s.p[2]);
    n = quadratic_roots(h0 - 2 * h1 + h2, 2 * (h1 - h0), h0, roots);
  }
  for (int k = 0; k < n; ++k) {
    double t = roots[k];
    if (t < -1e-12 || t > 1 + 1e-12) continue;
    t = std::clamp(t, 0.0, 1.0);
    const Point p = segment_point(s, t);
    const double u = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    if (u < -1e-9 || u > 1 + 1e-9) continue;
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
  }
}

int segment_point_count(const PathSegment& s) {
  return s.verb == PathVerb::Line ? 2 : s.verb == PathVerb::Quad ? 3 : 4;
}

}  // namespace

std::optional<std::pair<double, double>> horizontal_extent(const std::vector<PathSegment>& segments, double y) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const PathSegment& s : segments) {
    const int n = segment_point_count(s);
    bool above = true, below = true;
    for (int k = 0; k < n; ++k) {
      above = above && s.p[k].y > y;
      below = below && s.p[k].y < y;
    }
    if (above || below) continue;  // the curve stays within its points' hull
    segment_horizontal_crossings(s, y, lo, hi);
  }
  if (lo > hi) return std::nullopt;
  return std::pair{lo, hi};
}

std::vector<std::optional<std::pair<double, double>>> horizontal_extents(const std::vector<PathSegment>& segments,
                                                                         const std::vector<double>& heights) {
  std::vector<std::optional<std::pair<double, double>>> out(heights.size());
  if (!std::is_sorted(heights.begin(), heights.end()) ||
      std::any_of(heights.begin(), heights.end(), [](double y) { return std::isnan(y); })) {
    for (std::size_t k = 0; k < heights.size(); ++k) out[k] = horizontal_extent(segments, heights[k]);
    return out;
  }
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> lo(heights.size(), inf), hi(heights.size(), -inf);
  for (const PathSegment& s : segments) {
    const int n = segment_point_count(s);
    double y_min = s.p[0].y, y_max = s.p[0].y;
    bool unordered = std::isnan(y_min);
    for (int k = 1; k < n; ++k) {
      y_min = std::min(y_min, s.p[k].y);
      y_max = std::max(y_max, s.p[k].y);
      unordered = unordered || std::isnan(s.p[k].y);
    }
    // A NaN point is neither above nor below any height, so the segment is
    // solved at all of them, as horizontal_extent does.
    const auto first = unordered ? heights.begin() : std::lower_bound(heights.begin(), heights.end(), y_min);
    const auto last = unordered ? heights.end() : std::upper_bound(first, heights.end(), y_max);
    for (auto it = first; it != last; ++it) {
      const std::size_t k = std::size_t(it - heights.begin());
      segment_horizontal_crossings(s, *it, lo[k], hi[k]);
    }
  }
  for (std::size_t k = 0; k < heights.size(); ++k)
    if (lo[k] <= hi[k]) out[k] = std::pair{lo[k], hi[k]};
  return out;
}

std::optional<std::pair<double, double>> horizontal_extent(const Path& path, double y) {
  return horizontal_extent(path_segments(path, true), y);
}

std::optional<NearestPoint> nearest_point_on_segment(const PathSegment& s, Point p) {
  double t = 0;
  if (s.verb == PathVerb::Line) {
    const double dx = s.p[1].x - s.p[0].x, dy = s.p[1].y - s.p[0].y;
    const double len2 = dx * dx + dy * dy;
    t = len2 > 0 ? std::clamp(((p.x - s.p[0].x) * dx + (p.y - s.p[0].y) * dy) / len2, 0.0, 1.0)
                 : 0.0;
  } else {
    const Lib2geomCalls* calls = lib2geom_calls();
    if (!calls || !calls->nearest_time(lib2geom_points(s), p.x, p.y, &t)) return std::nullopt;
  }
  const Point q = segment_point(s, t);
  return NearestPoint{0, t, q, std::hypot(q.x - p.x, q.y - p.y)};
}

std::optional<NearestPoint> nearest_point(const Path& path, Point p) {
  std::optional<NearestPoint> best;
  const std::vector<PathSegment> segments = path_segments(path, true);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    auto near = nearest_point_on_segment(segments[i], p);
    if (near && (!best || near->distance < best->distance)) {
      near->segment = i;
      best = near;
    }
  }
  return best;
}

// Each segment is cut at its extrema into pieces monotonic in y. A piece
// counts when the point's y lies in its half-open range [low, high) and the
// piece passes to the right of the point: +1 going up, −1 going down. The
// half-open ranges count a curve that only touches the point's level (at an
// extremum, or where two pieces meet) exactly once or not at all, which a
// ray cast through such a node gets wrong.
int path_winding(const Path& path, Point p) {
  int winding = 0;
  for (const PathSegment& s : path_segments(path, true)) {
    // A segment lies within the box of its control points: one wholly above,
    // below or left of the point cannot cross to its right (the margin covers
    // rounding in the evaluation of the curve).
    const Rect box = segment_control_box(s);
    constexpr double kMargin = 1e-9;
    if (p.y < box.y_min - kMargin || p.y > box.y_max + kMargin || p.x > box.x_max + kMargin) continue;
    std::vector<double> cuts = {0.0};
    if (s.verb != PathVerb::Line)
      for (double t : segment_extrema(s)) cuts.push_back(t);
    cuts.push_back(1.0);
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      double t0 = cuts[i], t1 = cuts[i + 1];
      const double y0 = segment_point(s, t0).y, y1 = segment_point(s, t1).y;
      if (!(y0 != y1)) continue;  // flat, or not a number
      const bool up = y1 > y0;
      if (!(p.y >= std::min(y0, y1) && p.y < std::max(y0, y1))) continue;
      // Bisection for the parameter at the point's level: y is monotonic here.
      for (int k = 0; k < 64 && t1 - t0 > 1e-15; ++k) {
        const double mid = 0.5 * (t0 + t1);
        if ((segment_point(s, mid).y < p.y) == up) t0 = mid;
        else t1 = mid;
      }
      if (segment_point(s, 0.5 * (t0 + t1)).x > p.x) winding += up ? 1 : -1;
    }
  }
  return winding;
}

double path_length(const Path& path, double tolerance) {
  double total = 0;
  for (const PathSegment& s : path_segments(path, false)) total += segment_length(s, tolerance);
  return total;
}

namespace {

// Shortest decimal spelling that reads back to the same double.
std::string number_text(double v) {
  if (v == 0) return "0";
  std::string text = fmt::format("{}", v);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

void append_point(std::string& out, Point p) {
  out += number_text(p.x);
  out += ' ';
  out += number_text(p.y);
}

}  // namespace

std::string path_to_svg(const Path& path) {
  std::string out;
  for (const PathElement& e : path.elements) {
    if (!out.empty()) out += ' ';
    out += "MLQCZ"[static_cast<int>(e.verb)];
    for (int i = 0; i < verb_point_count(e.verb); ++i) {
      if (i > 0) out += ' ';
      append_point(out, e.pt(i));
    }
  }
  return out;
}

Result<Path> path_from_svg(std::string_view data) {
  const Lib2geomCalls* calls = lib2geom_calls();
  if (!calls) return fail("invalid SVG path data: the geometry module is unavailable");
  std::vector<SvgStep> steps;
  std::string reason;
  switch (calls->parse_svg_path(std::string(data).c_str(), &steps, &reason)) {
    case SvgParseOutcome::Invalid:
      return fail("invalid SVG path data: " + reason);
    case SvgParseOutcome::InvalidWithoutReason:
      return fail("invalid SVG path data");
    case SvgParseOutcome::ArcFailed:
      return fail("invalid SVG path data: " + reason);
    case SvgParseOutcome::Parsed:
      break;
  }
  Path out;
  for (const SvgStep& step : steps) {
    const Point p0{step.xy[0], step.xy[1]}, p1{step.xy[2], step.xy[3]}, p2{step.xy[4], step.xy[5]};
    switch (step.verb) {
      case 'M': out.move_to(p0); break;
      case 'L': out.line_to(p0); break;
      case 'Q': out.quad_to(p0, p1); break;
      case 'C': out.cubic_to(p0, p1, p2); break;
      case 'Z': out.close(); break;
      default:
        // An arc's last piece ends exactly at the arc's end point.
        if (!out.elements.empty()) {
          PathElement& last = out.elements.back();
          last.pt(verb_point_count(last.verb) - 1) = p0;
        }
        break;
    }
  }
  return out;
}

}  // namespace quillora::geom
