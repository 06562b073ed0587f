// Module outlines: the union polygons fitted into contours for one master,
// and the polylines the compatible build casts its rays on.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/outline.h"
#include "core/modules/modules.h"
#include "core/outline/curve_fit.h"
#include "core/outline/handles.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"
#include "core/outline/pencil.h"
#include "core/outline/point_ops.h"
#include "core/outline/round_corners.h"
#include "core/outline/tidy.h"

namespace quillora {

using namespace point_ops;

namespace {

// The projection is clamped to the segment, so beyond either end the distance is to that end
// point; a segment of zero length acts as a point.
double point_segment_distance(Point p, Point a, Point b) {
  const Point d = b - a;
  const double l2 = dot(d, d);
  const double t = l2 > 0 ? std::clamp(dot(p - a, d) / l2, 0.0, 1.0) : 0.0;
  return distance(p, a + t * d);
}

// Needs at least one point, as the first is read unchecked.
Path polygon_path(const std::vector<Point>& points) {
  Path path;
  path.move_to(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) path.line_to(points[i]);
  path.close();
  return path;
}

std::size_t on_curve_count(const Contour& c) {
  return std::size_t(std::count_if(c.nodes.begin(), c.nodes.end(), [](const Node& n) { return is_on_curve(n.kind); }));
}

// One union polygon as a clean contour; none when it is too small.
std::optional<Contour> fit_polygon(const Contour& input, double m) {
  std::vector<Point> raw;
  for (const Node& n : input.nodes)
    if (is_on_curve(n.kind)) raw.push_back(pos(n));
  // `m` is the fitting tolerance in font units; half of it is used here so that simplifying takes
  // up only part of the allowed error.
  std::vector<Point> p = simplify_closed_polygon(raw, 0.5 * m);
  if (p.size() >= 2 && distance(p.back(), p.front()) <= 1e-6) p.pop_back();
  if (p.size() < 3) return std::nullopt;
  const std::size_t n = p.size();
  // Finds the vertex with the sharpest turn, 0 being straight on, so that the path starts and ends
  // at a corner rather than inside a curve. The last of equal turns wins: on an upright square,
  // the fourth vertex.
  std::size_t start = 0;
  double sharpest = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = p[i] - p[(i + n - 1) % n], b = p[(i + 1) % n] - p[i];
    const double la = length(a), lb = length(b);
    const double angle = la < 1e-9 || lb < 1e-9 ? 0 : std::acos(std::clamp(dot(a, b) / (la * lb), -1.0, 1.0));
    if (angle >= sharpest) {
      sharpest = angle;
      start = i;
    }
  }
  std::rotate(p.begin(), p.begin() + long(start), p.end());
  const Path polygon = polygon_path(p);
  // The curves are fitted to the union's own vertices from the same start:
  // the simplified polygon turns by 20 degrees and more at every vertex of a
  // round module, so every vertex of it would count as a corner, while the
  // union's samples turn by a few degrees except at true corners.
  std::vector<Point> dense = raw;
  if (dense.size() >= 2 && distance(dense.back(), dense.front()) <= 1e-6) dense.pop_back();
  // The match is exact; if the simplified start is not among the raw points, they keep their own
  // start.
  const auto first = std::find(dense.begin(), dense.end(), p.front());
  if (first != dense.end()) std::rotate(dense.begin(), first, dense.end());
  const Path samples = polygon_path(dense);
  Path kept = polygon;
  // A second, tighter attempt follows if the first fails or strays more than 4m from a simplified
  // vertex, 10 units when m is 2.5. If both are refused, the plain polygon stands.
  for (const auto& attempt : {std::pair{m, 0.35}, std::pair{0.4 * m, 0.2}}) {
    const Result<Path> fit = geom::fit_path_cubics(samples, attempt.first, attempt.second, geom::FitLevel::Subdividing);
    if (fit && max_distance_to_path(p, *fit) <= 4 * m) {
      kept = *fit;
      break;
    }
  }
  std::vector<Contour> contours = contours_from_path(kept);
  if (contours.empty()) return std::nullopt;
  Contour c = std::move(contours.front());
  for (Node& node : c.nodes) round_node(node);
  tidy_contours(c, true);
  // Rounding and tidying may have removed nodes, and fewer than three on-curve nodes are not kept
  // as a shape.
  if (on_curve_count(c) < 3) return std::nullopt;
  return c;
}

}  // namespace

// Measured one way only, from the points to the path; parts of the path far from every point do
// not count. No points give 0, while a path without edges gives infinity, which fails any upper
// limit.
double max_distance_to_path(const std::vector<Point>& points, const Path& path) {
  if (points.empty()) return 0;
  std::vector<std::pair<Point, Point>> edges;
  for (const geom::Polyline& line : geom::flatten_path(path, 0.25)) {
    const auto& q = line.points;
    for (std::size_t i = 0; i + 1 < q.size(); ++i) edges.push_back({q[i], q[i + 1]});
    // Closes the outline when the flattened line does not repeat its first point.
    if (q.size() >= 2 && q.back() != q.front()) edges.push_back({q.back(), q.front()});
  }
  if (edges.empty()) return std::numeric_limits<double>::infinity();
  double worst = 0;
  for (const Point& p : points) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& e : edges) best = std::min(best, point_segment_distance(p, e.first, e.second));
    worst = std::max(worst, best);
  }
  return worst;
}

void retain_solid_contours(std::vector<Contour>& contours) {
  std::erase_if(contours, [](const Contour& c) { return on_curve_count(c) < 3; });
}

// The order matters: extremes are added before corners are rounded, and merging comes after both
// because either can leave nodes close together. Merging can in turn thin a contour out, hence the
// second check for solid ones. None when nothing is left.
std::optional<std::vector<Contour>> fit_module_contours(double fillet, double cell,
                                                        const std::vector<Contour>& contours) {
  const double m = std::max(0.025 * cell, 0.8);
  Layer layer;
  for (const Contour& c : contours)
    if (auto fitted = fit_polygon(c, m)) layer.contours.push_back(std::move(*fitted));
  if (layer.contours.empty()) return std::nullopt;
  correct_contour_direction(layer);
  add_extremes(layer);
  // The fillet is a fraction of the cell: 0.25 of a cell of 90 is 22.5, rounded to 23 units.
  if (fillet > 0) round_corners(layer, {}, std::round(fillet * cell));
  for (Contour& c : layer.contours) merge_close_nodes(c, 1.5);
  retain_solid_contours(layer.contours);
  if (layer.contours.empty()) return std::nullopt;
  return std::move(layer.contours);
}

// ---- polylines ----

namespace {

double wrap_position(double x, double total) {
  double r = std::fmod(x, total);
  if (r < 0) r += total;
  if (r >= total) r = 0;
  return r;
}

// The last vertex whose arc position is not above x, at most n − 1.
std::size_t vertex_before(const ModulePolyline& pl, double x) {
  const std::size_t n = pl.points.size();
  // Only the first n entries are searched, leaving out the closing one that holds the total, so
  // `lengths[j + 1]` is valid for the index returned.
  const auto it = std::upper_bound(pl.lengths.begin(), pl.lengths.begin() + long(n), x);
  const std::size_t j = it == pl.lengths.begin() ? 0 : std::size_t(it - pl.lengths.begin()) - 1;
  return std::min(j, n - 1);
}

}  // namespace

// Flattens the contour into a closed ring without repeated points. `lengths` has one entry more
// than `points`: entry j is the arc length at vertex j and the last is the full perimeter, closing
// edge included. None for fewer than three points or no perimeter.
std::optional<ModulePolyline> contour_polyline(const Contour& contour) {
  const Path path = contour_path(contour);
  const auto lines = geom::flatten_path(path, 0.05);
  if (lines.empty()) return std::nullopt;
  ModulePolyline pl;
  for (const Point& p : lines.front().points)
    if (pl.points.empty() || distance(p, pl.points.back()) >= 1e-9) pl.points.push_back(p);
  if (pl.points.size() >= 2 && distance(pl.points.back(), pl.points.front()) <= 1e-9) pl.points.pop_back();
  if (pl.points.size() < 3) return std::nullopt;
  const std::size_t n = pl.points.size();
  pl.lengths.assign(n + 1, 0.0);
  for (std::size_t j = 1; j <= n; ++j) pl.lengths[j] = pl.lengths[j - 1] + distance(pl.points[j % n], pl.points[j - 1]);
  pl.total = pl.lengths[n];
  if (!(pl.total > 1e-9)) return std::nullopt;
  return pl;
}

// Positions wrap around the ring: on a perimeter of 400, -10 reads the point at 390.
Point polyline_point_at(const ModulePolyline& pl, double position) {
  const std::size_t n = pl.points.size();
  const double x = wrap_position(position, pl.total);
  const std::size_t j = vertex_before(pl, x);
  const double span = pl.lengths[j + 1] - pl.lengths[j];
  if (span < 1e-12) return pl.points[j];
  return lerp(pl.points[j], pl.points[(j + 1) % n], std::clamp((x - pl.lengths[j]) / span, 0.0, 1.0));
}

// Piece i runs forward from position i to the next, the last one back to the first. There is
// always one piece per position: two equal positions give a piece of two coinciding points, which
// keeps the counts equal between masters.
std::vector<std::vector<Point>> split_polyline_at(const ModulePolyline& pl, const std::vector<double>& positions) {
  std::vector<std::vector<Point>> pieces;
  const std::size_t n = pl.points.size(), count = positions.size();
  for (std::size_t i = 0; i < count; ++i) {
    const double a = positions[i], b = positions[(i + 1) % count];
    const double delta = wrap_position(b - a, pl.total);
    std::vector<Point> piece{polyline_point_at(pl, a)};
    if (delta > 1e-9) {
      const double am = wrap_position(a, pl.total);
      const std::size_t j = vertex_before(pl, am);
      // k may run into a second lap, where the perimeter is added to the arc length. On a square
      // of side 100, from 350 to 50, vertex 0 counts as 400 and is taken; vertex 1 counts as 500,
      // past the end at 450, and stops the loop.
      for (std::size_t k = j + 1; k <= j + n; ++k) {
        const double at = pl.lengths[k % n] + (k >= n ? pl.total : 0);
        // The margins leave out a vertex lying on either cut, which the end points already supply.
        if (at >= am + delta - 1e-6) break;
        if (at > am + 1e-6) piece.push_back(pl.points[k % n]);
      }
    }
    piece.push_back(polyline_point_at(pl, b));
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace quillora
