#pragma once
// The precise fitter of traced ink: the closed pixel boundary of one mark
// becomes the polygon with the fewest straight edges (the one closest to the
// boundary among those), its vertices are moved within half a pixel to fit
// the neighbouring edges, and each vertex becomes a sharp corner or a curve.
// Everything is in the pixel coordinates of the boundary.
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "core/model/path.h"

namespace quillora {

// A closed boundary prepared for the polygon search: its points rounded to
// integers, running sums of x, y, x², xy and y² over the boundary walked twice
// (entry k sums the first k points, so each array holds 2n + 2 entries), and
// for each point how many steps the boundary stays straight from it.
struct PreciseBoundary {
  std::vector<Point> points;
  std::vector<double> sum_x, sum_y, sum_xx, sum_xy, sum_yy;
  std::vector<std::size_t> reach;
};

PreciseBoundary prepare_precise_boundary(std::span<const Point> points);

// How many steps from point k the boundary can be taken as one straight edge
// (at most n − 2).
std::size_t straight_reach(const PreciseBoundary& boundary, std::size_t k);

// A closed polygon on the boundary: increasing positions from `start`, all
// below start + n, each standing for the boundary point at that position.
struct PrecisePolygon {
  std::size_t start = 0;
  std::vector<std::size_t> vertices;
  double penalty = 0;
};

// The best polygon from the first point of least reach, tried again from its
// four sharpest vertices.
std::optional<PrecisePolygon> choose_precise_polygon(const PreciseBoundary& boundary);

// The line nx·x + ny·y = c, (nx, ny) a unit normal.
struct EdgeLine {
  double nx = 0;
  double ny = 1;
  double c = 0;
};

// The least-squares line through the boundary points from position a to b.
EdgeLine fit_edge_line(const PreciseBoundary& boundary, std::size_t a, std::size_t b);

// The point within half a pixel of w (in x and in y) closest, in squares, to the
// two lines, with a slight pull towards w.
Point place_vertex(Point w, const EdgeLine& before, const EdgeLine& after);

// The smooth closed outline of the boundary: lines and cubic curves, a corner
// wherever the turn at a vertex exceeds `alpha_max` (0 … 4/3), and wherever
// the polygon turns by more than `corner_turn` radians at a vertex whose
// alpha passes 0.4 · alpha_max and one of whose sides is longer than 12
// pixels over the turn (the short end of a serif meets its long sides at
// right angles closer than a corner of two long sides stands out; the
// polygon of a dot or a round counter, whose sides stay under about 8 / turn
// to keep within half a pixel of the ink, stays round). None for 3
// points or fewer, or when no polygon of at least 3 vertices exists.
std::optional<Path> precise_fit_driver(std::span<const Point> points, double alpha_max,
                                       double corner_turn = std::numeric_limits<double>::infinity());

}  // namespace quillora
