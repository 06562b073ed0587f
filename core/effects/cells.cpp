// Halftone, pixels, Truchet tiles, Voronoi cells and shards: the glyph rebuilt
// from cells.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/effects/effect_kinds.h"
#include "core/model/outline.h"
#include "core/outline/bezier_boolean.h"
#include "core/outline/ellipse.h"
#include "core/outline/knife.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// n + 1 without overflowing.
std::int64_t plus_one(std::int64_t n) {
  return n == std::numeric_limits<std::int64_t>::max() ? n : n + 1;
}

// The corners run counter-clockwise, with y pointing up, when x0 < x1 and y0 < y1.
Contour square_contour(double x0, double y0, double x1, double y1) {
  return polygon_contour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Appends an arc of radius rho about c from angle a0 to a1 (radians) as equal cubics.
void append_arc(Path& path, Point c, double rho, double a0, double a1) {
  const double sweep = a1 - a0;
  // Larger radii get more cubics per turn, and the lower bound gives four. It sits just under 4 so
  // that rounding does not push a full turn to a fifth piece. At radius 50 a 94° arc needs 1.04
  // pieces, rounded up to two of 47°.
  const double per_turn = std::max(std::pow(rho / 0.05 * 1.1163, 1.0 / 6), 3.999999);
  const std::int64_t n = std::max<std::int64_t>(
      1, saturating_i64(std::ceil(std::abs(sweep) * per_turn / (2 * std::numbers::pi))));
  const double delta = sweep / double(n);
  // The handle length of a cubic that approximates a circular arc, about 0.552 rho for 90°. The
  // direction is carried by `sign`, so the length stays positive.
  const double k = rho * (4.0 / 3.0) * std::tan(std::abs(delta) / 4);
  const double sign = delta < 0 ? -1 : 1;
  for (std::int64_t i = 0; i < n; ++i) {
    const double s = a0 + delta * double(i), e = s + delta;
    const Point ps = c + rho * Point{std::cos(s), std::sin(s)};
    const Point pe = c + rho * Point{std::cos(e), std::sin(e)};
    // Tangents point along the sweep at the start and against it at the end.
    const Point ts = sign * Point{-std::sin(s), std::cos(s)};
    const Point te = sign * Point{-std::sin(e), std::cos(e)};
    // Only the handles and the end point are added: the path must already stand at the start of
    // the arc.
    path.cubic_to(ps + k * ts, pe - k * te, pe);
  }
}

}  // namespace

std::vector<Contour> halftone_effect(const EffectFrame& f, const EffectParams& p) {
  const std::vector<geom::PathSegment> segments = geom::path_segments(f.path, true);
  // The box of each segment's control points bounds its distance from below;
  // only distances under width¹ change a dot, so farther segments are skipped.
  std::vector<Rect> boxes;
  // Boxes are stored in segment order, since the dot loop uses one index for both lists.
  for (const geom::PathSegment& s : segments) {
    boxes.push_back(geom::segment_control_box(s));
  }
  // With odd rows shifted by half a pitch, dots in neighbouring rows are also about one pitch
  // apart: √(0.5² + 0.866²) ≈ 1.
  const double row_step = f.pitch * 0.866;
  const std::int64_t rows = plus_one(saturating_i64(std::ceil(f.h / row_step)));
  const std::int64_t cols = plus_one(saturating_i64(std::ceil(f.w / f.pitch)));
  std::vector<Contour> dots;
  for (std::int64_t j = 0; j <= rows; ++j) {
    const double y = f.y0 + double(j) * row_step;
    const double shift = (j % 2 == 1) ? f.pitch / 2 : 0;
    for (std::int64_t i = 0; i <= cols; ++i) {
      const Point centre{f.x0 + shift + double(i) * f.pitch, y};
      if (!inside_outline(f.path, centre)) continue;
      double e = f.width1;
      for (std::size_t k = 0; k < segments.size(); ++k) {
        const Rect& b = boxes[k];
        const double dx = std::max({b.x_min - centre.x, 0.0, centre.x - b.x_max});
        const double dy = std::max({b.y_min - centre.y, 0.0, centre.y - b.y_max});
        if (std::hypot(dx, dy) >= e) continue;
        if (auto np = geom::nearest_point_on_segment(segments[k], centre)) e = std::min(e, np->distance);
      }
      // Dots keep 18 % of their size at the edge and reach full size a depth of width¹ in.
      const double q = std::clamp(e / f.width1, 0.18, 1.0);
      // With a pitch of 20, p4 = 1 and width1 = 30, a centre 15 units from the outline gets q =
      // 0.5 and a radius of 5. Radii under 1.5 are dropped.
      const double r = p.p4 * (f.pitch / 2) * q;
      if (r >= 1.5) dots.push_back(ellipse_contour(centre.x - r, centre.y - r, centre.x + r, centre.y + r));
    }
  }
  if (dots.empty()) return {};
  // The union with nothing merges dots that overlap.
  return effect_boolean(dots, {}, geom::kBooleanUnion);
}

std::vector<Contour> pixels_effect(const EffectFrame& f, const EffectParams& p) {
  // This is half the side: a pitch of 20 and p4 = 0.5 give squares of side 10. The cap at 1 makes
  // a square fill its cell without going over.
  const double s = (f.pitch / 2) * std::clamp(p.p4, 0.05, 1.0);
  // The grid sits on multiples of the cell size from the origin.
  const std::int64_t i0 = saturating_i64(std::floor(f.x0 / f.pitch));
  const std::int64_t i1 = saturating_i64(std::ceil(f.x1 / f.pitch));
  const std::int64_t j0 = saturating_i64(std::floor(f.y0 / f.pitch));
  const std::int64_t j1 = saturating_i64(std::ceil(f.y1 / f.pitch));
  std::vector<Contour> squares;
  // The inclusive upper bounds visit one extra row and column, which the inside test discards.
  for (std::int64_t j = j0; j <= j1; ++j)
    for (std::int64_t i = i0; i <= i1; ++i) {
      const Point c{(double(i) + 0.5) * f.pitch, (double(j) + 0.5) * f.pitch};
      if (inside_outline(f.path, c)) squares.push_back(square_contour(c.x - s, c.y - s, c.x + s, c.y + s));
    }
  if (squares.empty()) return {};
  return effect_boolean(squares, {}, geom::kBooleanUnion);
}

Contour truchet_quarter_ring(Point c, double start_degrees, double ri, double ro) {
  // Each end runs 2° past the quarter turn, so a ring overlaps the one it meets in the next tile
  // instead of merely touching it.
  const double a0 = (start_degrees - 2) * kDegree, a1 = (start_degrees + 92) * kDegree;
  Path path;
  path.move_to(c + ro * Point{std::cos(a0), std::sin(a0)});
  append_arc(path, c, ro, a0, a1);
  path.line_to(c + ri * Point{std::cos(a1), std::sin(a1)});
  // The inner arc runs backwards, so both arcs and the line between them form a single closed
  // loop.
  append_arc(path, c, ri, a1, a0);
  path.close();
  std::vector<Contour> contours = contours_from_path(path);
  return contours.empty() ? Contour{} : std::move(contours.front());
}

std::vector<Contour> truchet_tiles(const EffectFrame& f, const EffectParams& p) {
  // The cap keeps the inner radius at 0.05 of the pitch or more. A pitch of 100 and a thickness of
  // 20 give radii of 60 and 40, centred on 50, the middle of the tile's edge, where rings of
  // neighbouring tiles meet.
  const double t = std::min(0.9 * f.pitch, f.width1);
  const double ro = (f.pitch + t) / 2, ri = (f.pitch - t) / 2;
  const std::int64_t i0 = saturating_i64(std::floor(f.x0 / f.pitch));
  const std::int64_t i1 = saturating_i64(std::ceil(f.x1 / f.pitch));
  const std::int64_t j0 = saturating_i64(std::floor(f.y0 / f.pitch));
  const std::int64_t j1 = saturating_i64(std::ceil(f.y1 / f.pitch));
  std::vector<Contour> rings;
  for (std::int64_t j = j0; j < j1; ++j)
    for (std::int64_t i = i0; i < i1; ++i) {
      const double X0 = double(i) * f.pitch, X1 = X0 + f.pitch;
      const double Y0 = double(j) * f.pitch, Y1 = Y0 + f.pitch;
      // The tile depends only on the cell, so the tiling stays put wherever the glyph lies.
      if (effect_random(p.seed, std::uint64_t(i), std::uint64_t(j)) < 0) {
        // The start angle turns each quarter into its own tile: from the corner (X1, Y0), 90° to
        // 180° sweeps up and to the left.
        rings.push_back(truchet_quarter_ring({X1, Y0}, 90, ri, ro));
        rings.push_back(truchet_quarter_ring({X0, Y1}, 270, ri, ro));
      } else {
        rings.push_back(truchet_quarter_ring({X0, Y0}, 0, ri, ro));
        rings.push_back(truchet_quarter_ring({X1, Y1}, 180, ri, ro));
      }
    }
  return rings;
}

std::vector<Contour> truchet_effect(const EffectFrame& f, const EffectParams& p) {
  const std::vector<Contour> rings = truchet_tiles(f, p);
  if (rings.empty()) return {};
  return effect_boolean(f.outline, rings, geom::kBooleanIntersection);
}

std::vector<Contour> voronoi_cells(const EffectFrame& f, const EffectParams& p) {
  const int n = rounded_count(p.p4, 2, 60);
  std::vector<Point> sites;
  // A draw of -1 lands on the low edge of the box and a draw of 1 on the high edge. The last
  // argument differs for x and y so that each has its own draw.
  for (int k = 0; k < n; ++k)
    sites.push_back({f.x0 + f.w * (effect_random(p.seed, std::uint64_t(k), 11) * 0.5 + 0.5),
                     f.y0 + f.h * (effect_random(p.seed, std::uint64_t(k), 12) * 0.5 + 0.5)});
  std::vector<Contour> cells;
  for (int k = 0; k < n; ++k) {
    // Each cell starts as the glyph's box widened by 10 units, which keeps its outer edges off the
    // outline, and is then clipped against every other site.
    std::vector<Point> poly = {
        {f.x0 - 10, f.y0 - 10}, {f.x1 + 10, f.y0 - 10}, {f.x1 + 10, f.y1 + 10}, {f.x0 - 10, f.y1 + 10}};
    bool alive = true;
    for (int m = 0; m < n && alive; ++m) {
      if (m == k) continue;
      const double dist = distance(sites[k], sites[m]);
      if (!(dist >= 1e-6)) continue;  // coincident sites do not clip each other
      const Point u = (sites[k] - sites[m]) / dist;
      const Point mid = (sites[k] + sites[m]) / 2;
      // The signed distance from the bisector towards site k, less half_width. Each cell therefore
      // stops half_width short of the bisector, and a half_width of 5 leaves a gap of 10 between
      // neighbours.
      auto value = [&](Point q) { return dot(q - mid, u) - f.half_width; };
      std::vector<Point> kept;
      for (std::size_t a = 0; a < poly.size(); ++a) {
        const Point pa = poly[a], pb = poly[(a + 1) % poly.size()];
        const double va = value(pa), vb = value(pb);
        if (va >= 0) kept.push_back(pa);
        // An edge that changes side gains its crossing point: va = 3 and vb = -1 put it 3/4 of the
        // way to pb. Since the signs differ, va - vb cannot be zero.
        if ((va >= 0) != (vb >= 0)) kept.push_back(pa + (va / (va - vb)) * (pb - pa));
      }
      poly = std::move(kept);
      // Fewer than three corners means the cell was clipped away; the loop stops and the cell is
      // left out.
      alive = poly.size() >= 3;
    }
    if (alive) cells.push_back(polygon_contour(poly));
  }
  return cells;
}

std::vector<Contour> voronoi_effect(const EffectFrame& f, const EffectParams& p) {
  const std::vector<Contour> cells = voronoi_cells(f, p);
  if (cells.empty()) return {};
  return effect_boolean(f.outline, cells, geom::kBooleanIntersection);
}

std::vector<Contour> shards_effect(const EffectFrame& f, const EffectParams& p) {
  Layer work;
  work.contours = f.outline;
  const int n = rounded_count(p.p4, 1, 24);
  for (int k = 0; k < n; ++k) {
    const double theta = effect_random(p.seed, std::uint64_t(k), 1) * std::numbers::pi;
    const Point at{f.centre.x + effect_random(p.seed, std::uint64_t(k), 2) * f.w * 0.35,
                   f.centre.y + effect_random(p.seed, std::uint64_t(k), 3) * f.h * 0.35};
    // The knife line reaches a full diagonal each way from a point near the centre, so it spans
    // the whole glyph at any angle.
    const Point reach = f.diagonal * Point{std::cos(theta), std::sin(theta)};
    // Cuts accumulate: each one works on the pieces left by those before it.
    knife_cut(work, at.x - reach.x, at.y - reach.y, at.x + reach.x, at.y + reach.y);
  }
  if (f.width0 > 0) {
    for (Contour& c : work.contours) {
      const std::optional<Rect> box = path_bounds(contour_path(c));
      if (!box) continue;
      const Point m{(box->x_min + box->x_max) / 2, (box->y_min + box->y_max) / 2};
      const Point v = m - f.centre;
      // Pieces move straight out from the centre by width0: an offset of (30, 40) with width0 = 10
      // gives (6, 8). The lower bound on the length avoids dividing by zero, so a piece centred on
      // the glyph stays put.
      const Point move = v / std::max(length(v), 1e-9) * f.width0;
      translate_contour(c, move);
    }
  }
  // A member of a local is not moved implicitly on return, so without std::move the contours would
  // be copied.
  return std::move(work.contours);
}

}  // namespace quillora
