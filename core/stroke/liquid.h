#pragma once
// Liquid strokes made into outlines: the capsules between round nodes are
// melted together in a signed field on a grid (smooth union, wobble,
// tension, the glyph's base outline), whose zero level is traced by
// marching squares, smoothed and fitted with cubic curves.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/font.h"
#include "core/model/glyph.h"
#include "core/model/layer.h"

namespace quillora {

// The radius of the next node: the style's radius scaled by the pen pressure,
// whose floor is pressure_min (0.02 … 1) and whose curve is pressure_curve
// (0.2 … 5) on a pressure held to 0.2 … 1; 1 without a pressure or for one
// that is not a number.
double liquid_radius(const LiquidStyle& style, std::optional<double> pressure);

// A tapered capsule between two nodes.
struct LiquidCapsule {
  double x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
};

// The sampled field: (nx + 1) × (ny + 1) node values, row by row from the
// lowest row; node (c, j) lies at (x0 + c·h, y0 + j·h). Below 0 is inside.
struct LiquidGrid {
  double x0 = 0, y0 = 0, h = 1;
  std::size_t nx = 0, ny = 0;
  std::vector<double> values;
  std::size_t index(std::size_t c, std::size_t j) const { return j * (nx + 1) + c; }
};

// Closed base contours flattened within 0.5 unit; polygons under 3 points are dropped.
std::vector<std::vector<Point>> liquid_base_polygons(const std::vector<Contour>& contours);
// Signed distance to the polygons' edges (negative inside, non-zero rule), clamped to ±far.
std::vector<double> liquid_base_distances(const std::vector<std::vector<Point>>& polygons, const LiquidGrid& grid,
                                          double far, double bucket);

struct LiquidFieldParams {
  double mass = 1, melt = 0, wobble = 0, tension = 0;
  double mean_radius = 0;
  double base_step = 0;  // the requested step h0 (noise cell and base offset)
  double base_offset = 0;
};
// The smooth minimum of width k (the plain minimum when k ≤ 1e-9).
double liquid_smin(double v, double e, double k);
// The value noise in −1..1 at a point, for cells of size `cell`.
double liquid_noise(double x, double y, double cell);
// Fills grid.values. A capsule is skipped over a block of nodes when its
// distance cannot come within the melt of the block's largest value, which
// leaves every value as the plain loop computes it.
void liquid_field(const std::vector<LiquidCapsule>& capsules, const LiquidFieldParams& params,
                  const std::vector<double>* base, LiquidGrid& grid);
// The same, every capsule at every node (the reference the fast loop must match).
void liquid_field_plain(const std::vector<LiquidCapsule>& capsules, const LiquidFieldParams& params,
                        const std::vector<double>* base, LiquidGrid& grid);

// A cubic segment: start, two controls, end.
using CubicPoints = std::array<Point, 4>;
// Fits the span i0 → i1 (forward, wrapping) of a closed loop with cubics
// within `tolerance`, appending them to `out`.
void fit_loop_span(const std::vector<Point>& points, const std::vector<Point>& tangents, std::size_t i0,
                   std::size_t i1, double tolerance, std::vector<CubicPoints>& out);
// The zero level as closed marching-squares loops of crossing points.
std::vector<std::vector<Point>> liquid_zero_loops(const LiquidGrid& grid);
// The loops resampled, smoothed, fitted and tidied into closed contours on whole units.
std::vector<Contour> trace_liquid_contours(const LiquidGrid& grid, int smoothing_passes, double tolerance);

// The outline of the strokes melted into the base contours, with the
// advance width; none when nothing can be built.
std::optional<std::pair<std::vector<Contour>, double>> liquid_outline(const std::vector<LiquidStroke>& strokes,
                                                                      const std::vector<Contour>& base,
                                                                      const LiquidStyle& style, double width);

// Rebuilds the glyph's base outlines (closed contours, components decomposed) from its layers.
void capture_liquid_base(Font& font, std::size_t glyph_index);
// Writes the glyph's liquid outline into the layer under the key; false
// (nothing changed) when no outline could be built.
bool write_liquid_outline(Font& font, std::size_t glyph_index, std::string_view layer_key);
// Writes every liquid glyph for the key; the number written.
std::size_t write_liquid_glyphs(Font& font, std::string_view layer_key);

}  // namespace quillora
