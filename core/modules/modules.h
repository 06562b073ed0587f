#pragma once
// Modular glyphs: every lit cell of a glyph's grid becomes a module (a
// square, a diamond or a superellipse), neighbouring modules are joined by
// bridges, and the union is fitted into the glyph's outline, compatibly
// across masters when they have styles of their own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"
#include "core/model/path.h"
#include "base/lang_text.h"

namespace quillora {

// ---- the grid and one cell ----

// The polygon of one module centred at (cx, cy) reaching `half` from the
// centre to its sides (to its vertices for the diamond): a square from
// exponent 12 up, a diamond up to 1.001, a sampled superellipse between;
// counter-clockwise.
std::vector<Point> module_cell_polygon(double cx, double cy, double half, double exponent);

// Cells lit by "#", "X" or "x", row by row and left to right; the column
// counts characters, and cells past 254 are left out.
std::vector<ModuleCell> parse_module_rows(const std::vector<std::string>& rows);

struct MasterModuleSetting {
  ModuleStyle style;
  double cell = 0;
  bool operator==(const MasterModuleSetting&) const = default;
};

// The style and the cell size of each master, in master order.
std::vector<MasterModuleSetting> master_module_styles(const std::vector<Master>& masters, const ModuleGrid& grid);

// The shape, size and centre of one cell of a glyph whose lit columns run
// from mincol to maxcol.
struct ModuleCellShape {
  double size = 1;   // share of the cell, 0.05 to 2
  double shape = 2;  // superellipse exponent, 1 to 12
  Point centre;
};
ModuleCellShape module_cell_shape(const ModuleGrid& grid, const ModuleStyle& style, double cell,
                                  std::size_t mincol, std::size_t maxcol, ModuleCell at);

// ---- lookups the Lab's panels share ----

// The name of a preset exponent within 1e-6 (1 "Losange"/"Diamond", 1.5
// "Entre-deux"/"In between", 2 "Rond"/"Round", 4 "Arrondi"/"Rounded", 12
// "Carré"/"Square"); any other exponent with one decimal ("3.0").
std::string module_shape_name(Lang lang, double exponent);

// Removes every occurrence of the cell, keeping the order of the others.
void remove_cell(std::vector<ModuleCell>& cells, ModuleCell cell);

// SipHash-1-3 (keys zero) over the eight numbers, shape then size, as bit
// patterns; a change detector only.
std::uint64_t module_style_hash(const ModuleStyle& style);

// The cell size in font units: the grid's cell when above 0, else the
// master's cap height over max(rows, 1), at least 1; a master that is not
// found counts with a cap height of 700.
double cell_size_units(const ModuleGrid& grid, const std::vector<Master>& masters, std::string_view master_id);

// The style a master builds with: its own entry, else the shared style.
ModuleStyle& module_style_for_master(ModuleGrid& grid, std::string_view master_id);
const ModuleStyle& module_style_for_master(const ModuleGrid& grid, std::string_view master_id);

// ---- outlines ----

struct ModuleLayer {
  Layer layer;                 // the union of the modules and bridges
  std::vector<Point> centres;  // one per valid cell, in input order
  double width = 0;
};

// The modules and bridges of a glyph's valid cells before their union, in
// order: each cell's module, then its bridges to the right, downwards,
// down-right and down-left. Empty without a valid cell.
std::vector<Contour> module_polygon_contours(const ModuleGrid& grid, const ModuleStyle& style, double cell,
                                             const std::vector<ModuleCell>& cells);

// The raw union outline of a glyph's cells; none without a valid cell, with
// a cell size not above 0, or when the union fails.
std::optional<ModuleLayer> build_module_layer(const ModuleGrid& grid, const ModuleStyle& style, double cell,
                                              const std::vector<ModuleCell>& cells);

// The union polygons as clean contours of lines and fitted curves, filleted
// by the share `fillet` of the cell; none when nothing usable is left.
std::optional<std::vector<Contour>> fit_module_contours(double fillet, double cell,
                                                        const std::vector<Contour>& contours);

// The largest distance from the points to the flattened closed path.
double max_distance_to_path(const std::vector<Point>& points, const Path& path);

// Removes the contours with fewer than 3 on-curve nodes, keeping the order.
void retain_solid_contours(std::vector<Contour>& contours);

// A contour flattened into a closed polyline with its arc lengths.
struct ModulePolyline {
  std::vector<Point> points;
  std::vector<double> lengths;  // one more than the points, from 0 to total
  double total = 0;
};
std::optional<ModulePolyline> contour_polyline(const Contour& contour);
Point polyline_point_at(const ModulePolyline& polyline, double position);
std::vector<std::vector<Point>> split_polyline_at(const ModulePolyline& polyline,
                                                  const std::vector<double>& positions);

struct ModuleOutline {
  std::vector<Contour> contours;
  double width = 0;
};

// The outlines of every master at once, with the same contours, node counts
// and segment kinds; none when the masters cannot be kept in step.
std::optional<std::vector<ModuleOutline>> module_outlines_compatible(const ModuleGrid& grid,
                                                                     const std::vector<MasterModuleSetting>& settings,
                                                                     const std::vector<ModuleCell>& cells);

// ---- writing glyphs ----

std::optional<ModuleOutline> module_outline_single(const ModuleGrid& grid, const ModuleStyle& style, double cell,
                                                   const std::vector<ModuleCell>& cells);

// Builds the glyph's outline for the master from its cells and writes it into
// the master's layer (contours, components, ink, width); false, with nothing
// changed, when there is no grid or no outline.
bool module_outline(Font& font, std::size_t glyph, std::string_view master_id);

// module_outline for every glyph with cells; the number written.
std::size_t rebuild_module_glyphs(Font& font, std::string_view master_id);

}  // namespace quillora
