#include "core/outline/stroke.h"
#include "core/outline/point_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/outline/boolean.h"

namespace quillora::geom {
namespace {

using namespace point_ops;

Point left_normal(Point d) { return {-d.y, d.x}; }
Point right_normal(Point d) { return {d.y, -d.x}; }
Point polar(double angle, double r) { return {r * std::cos(angle), r * std::sin(angle)}; }

// Appends one closed polygon, turned counter-clockwise; slivers are dropped.
void emit_polygon(Path& out, std::vector<Point> poly) {
  poly.erase(std::unique(poly.begin(), poly.end(),
                         [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-9; }),
             poly.end());
  while (poly.size() > 1 && std::hypot(poly.back().x - poly.front().x,
                                       poly.back().y - poly.front().y) < 1e-9)
    poly.pop_back();
  if (poly.size() < 3) return;
  double area = 0;
  for (std::size_t i = 0; i < poly.size(); ++i)
    area += cross(poly[i], poly[(i + 1) % poly.size()]);
  if (std::abs(area) < 1e-12) return;
  if (area < 0) std::reverse(poly.begin(), poly.end());
  out.move_to(poly[0]);
  for (std::size_t i = 1; i < poly.size(); ++i) out.line_to(poly[i]);
  out.close();
}

// Appends a circular arc from the current point: centre c, radius r, from
// angle a0 turning by `sweep` (counter-clockwise positive), as cubics of at
// most a quarter turn each.
void arc_to(Path& out, Point c, double r, double a0, double sweep) {
  const int n = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / n;
  const double k = 4.0 / 3.0 * std::tan(step / 4) * r;
  for (int i = 0; i < n; ++i) {
    const double t0 = a0 + step * i, t1 = t0 + step;
    const Point p0 = (c + polar(t0, r)), p1 = (c + polar(t1, r));
    const Point h0 = (p0 + ((Point{-std::sin(t0), std::cos(t0)} * k)));
    const Point h1 = (p1 - ((Point{-std::sin(t1), std::cos(t1)} * k)));
    out.cubic_to(h0, h1, p1);
  }
}

// Appends the sector of the circle round c from angle a0 turning by `sweep`,
// counter-clockwise whichever way the sweep turns.
void emit_sector(Path& out, Point c, double r, double a0, double sweep) {
  if (std::abs(sweep) < 1e-12 || !(r > 0)) return;
  if (sweep < 0) {
    a0 += sweep;
    sweep = -sweep;
  }
  out.move_to(c);
  out.line_to(c + polar(a0, r));
  arc_to(out, c, r, a0, sweep);
  out.close();
}

double angle_of(Point v) { return std::atan2(v.y, v.x); }

// The piece that fills the outer side of the turn at v from direction d0 to d1.
void emit_join(Path& out, Point v, Point d0, Point d1, double h, const StrokeStyle& style) {
  const double c = cross(d0, d1);
  const double dt = dot(d0, d1);
  if (std::abs(c) < 1e-12 && dt > 0) return;  // straight on
  if (std::abs(c) < 1e-12) {
    // The path turns back on itself: only a round join has something to add.
    if (style.join == StrokeJoin::Round)
      emit_sector(out, v, h, angle_of(left_normal(d0)), -std::numbers::pi);
    return;
  }
  const Point n0 = c > 0 ? right_normal(d0) : left_normal(d0);
  const Point n1 = c > 0 ? right_normal(d1) : left_normal(d1);
  const Point a = (v + (n0 * h));
  const Point b = (v + (n1 * h));
  const double turn = std::atan2(c, dt);
  if (style.join == StrokeJoin::Round) {
    // Between the pieces of a flattened curve the arc would stray less than
    // the tolerance from its chord: the chord serves and keeps the outline lean.
    if (h * (1 - std::cos(turn / 2)) > style.tolerance) {
      emit_sector(out, v, h, angle_of(n0), turn);
      return;
    }
    emit_polygon(out, {v, a, b});
    return;
  }
  const double ratio = 1 / std::cos(turn / 2);
  if (style.join == StrokeJoin::Miter && ratio <= style.miter_limit) {
    Point bis = (n0 + n1);
    const double len = std::hypot(bis.x, bis.y);
    const Point m = (v + (bis * (h * ratio / len)));
    emit_polygon(out, {v, a, m, b});
    return;
  }
  emit_polygon(out, {v, a, b});
}

// The cap at end point e of an open stroke; d points away from the stroke.
void emit_cap(Path& out, Point e, Point d, double h, const StrokeStyle& style) {
  const Point l = (left_normal(d) * h);
  if (style.cap == StrokeCap::Square) {
    const Point f = (d * h);
    emit_polygon(out, {(e - l), ((e - l) + f), ((e + l) + f), (e + l)});
  } else if (style.cap == StrokeCap::Round) {
    emit_sector(out, e, h, angle_of(right_normal(d)), std::numbers::pi);
  }
}

void stroke_polyline(Path& out, const Polyline& line, double h, const StrokeStyle& style) {
  std::vector<Point> pts;
  for (const Point& p : line.points)
    if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-9)
      pts.push_back(p);
  if (pts.empty()) return;
  const bool closed = line.closed;
  if (closed)
    while (pts.size() > 1 && std::hypot(pts.back().x - pts.front().x,
                                        pts.back().y - pts.front().y) <= 1e-9)
      pts.pop_back();
  if (pts.size() == 1) {
    const Point p = pts[0];
    if (style.cap == StrokeCap::Round) {
      out.move_to(p + (Point{h, 0}));
      arc_to(out, p, h, 0, 2 * std::numbers::pi);
      out.close();
    } else if (style.cap == StrokeCap::Square) {
      emit_polygon(out, {{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h},
                         {p.x - h, p.y + h}});
    }
    return;
  }
  const std::size_t n = pts.size();
  const std::size_t edges = closed ? n : n - 1;
  std::vector<Point> dirs(edges);
  for (std::size_t i = 0; i < edges; ++i) {
    const Point p = pts[i], q = pts[(i + 1) % n];
    const Point d = (q - p);
    const double len = std::hypot(d.x, d.y);
    dirs[i] = (d * (1 / len));
    const Point l = (left_normal(dirs[i]) * h);
    emit_polygon(out, {(p - l), (q - l), (q + l), (p + l)});
  }
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
    const std::size_t before = (i + edges - 1) % edges;
    emit_join(out, pts[i], dirs[before], dirs[i], h, style);
  }
  if (!closed) {
    emit_cap(out, pts[0], (dirs[0] * (-1)), h, style);
    emit_cap(out, pts[n - 1], dirs[edges - 1], h, style);
  }
}

}  // namespace

Path stroke_pieces(const Path& path, const StrokeStyle& style) {
  Path out;
  if (!(style.width > 0) || !std::isfinite(style.width) || !path_is_finite(path)) return out;
  const double h = style.width / 2;
  const double tolerance = std::max(style.tolerance, 1e-4);
  for (const Polyline& line : flatten_path(path, tolerance)) stroke_polyline(out, line, h, style);
  return out;
}

std::optional<Path> stroke_path(const Path& path, const StrokeStyle& style) {
  const Path pieces = stroke_pieces(path, style);
  if (pieces.empty()) return Path{};
  BooleanResult united = boolean_with_retry(pieces, Path{}, kFillNonZero, kBooleanUnion);
  if (!united) return std::nullopt;
  Path out;
  for (const Path& p : *united) append_path(out, p);
  return out;
}

}  // namespace quillora::geom
