// Module grid: cell shapes, text rows of cells, per-master styles, and the
// raw union outline of a glyph's cells.
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "core/modules/modules.h"
#include "core/outline/convex_hull.h"
#include "core/outline/overlap.h"

namespace quillora {

// Turns the text rows of a glyph into lit cells and those cells into closed polygons. Cells
// outside the grid are dropped first; each remaining cell then gets a size, exponent and centre,
// becomes a polygon, and may be joined to lit neighbours by bridges before the union merges
// everything. Rows count downwards while y grows upwards, so row grid.rows - 1 sits just above y =
// 0 and the rows of grid.below lie under it.
std::vector<Point> module_cell_polygon(double cx, double cy, double h, double e) {
  if (e >= 12) return {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
  if (e <= 1.001) return {{cx, cy - h}, {cx + h, cy}, {cx, cy + h}, {cx - h, cy}};
  const int n = e > 6 ? 72 : 48;
  std::vector<Point> out;
  out.reserve(n);
  // The power is taken of the absolute value and the sign put back, since a negative base with a
  // fractional exponent gives NaN. With e = 4, a cosine of -0.25 becomes -0.5.
  const auto warp = [e](double v) { return std::copysign(std::pow(std::fabs(v), 2 / e), v); };
  for (int i = 0; i < n; ++i) {
    // The half step keeps samples off the axes and the four quadrants symmetric: with n = 48 the
    // first angle is 3.75 degrees, so a circle reaches about 0.998 h sideways.
    const double theta = (i + 0.5) * 2 * std::numbers::pi / n;
    out.push_back({cx + h * warp(std::cos(theta)), cy + h * warp(std::sin(theta))});
  }
  return out;
}

std::vector<ModuleCell> parse_module_rows(const std::vector<std::string>& rows) {
  std::vector<ModuleCell> cells;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::size_t col = 0;
    const std::string& text = rows[r];
    // The column advances once per character while i jumps over whole byte sequences: in "é#" the
    // mark starts at byte 2 but gets column 1.
    for (std::size_t i = 0; i < text.size(); ++col) {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      // One character: its UTF-8 lead byte and the continuation bytes after it.
      std::size_t next = i + 1;
      while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
      const bool lit = lead == '#' || lead == 'X' || lead == 'x';
      // The limit is tested before the casts; without it column 256 would wrap round to column 0.
      if (lit && r <= 254 && col <= 254)
        cells.emplace_back(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(r));
      i = next;
    }
  }
  return cells;
}

std::vector<MasterModuleSetting> master_module_styles(const std::vector<Master>& masters, const ModuleGrid& grid) {
  std::vector<MasterModuleSetting> out;
  for (const Master& m : masters) {
    MasterModuleSetting s;
    const auto it = grid.per_master.find(m.id);
    s.style = it != grid.per_master.end() ? it->second : grid.style;
    // Follows the same rule as cell_size_units, so the two must change together: a cap height of
    // 700 over 7 rows gives 100.
    s.cell = grid.cell > 0 ? grid.cell : std::max(m.cap_height / double(std::max<std::uint64_t>(grid.rows, 1)), 1.0);
    out.push_back(s);
  }
  return out;
}

ModuleCellShape module_cell_shape(const ModuleGrid& grid, const ModuleStyle& style, double cell, std::size_t mincol,
                                  std::size_t maxcol, ModuleCell at) {
  const double col = at.first, row = at.second;
  // The horizontal gradient spans only the lit columns, the vertical one all the grid's rows. A
  // single lit column takes the middle, which also avoids dividing by zero.
  const double t = maxcol == mincol ? 0.5 : (col - double(mincol)) / double(maxcol - mincol);
  const std::uint64_t total = grid.rows + grid.below;
  const double s = total < 2 ? 0.5 : row / double(total - 1);
  // Bilinear blend of four corners, ordered top left, top right, bottom left, bottom right: {1, 2,
  // 3, 4} at t = s = 0.5 gives 1.5 above, 3.5 below, hence 2.5.
  const auto graded = [&](const std::array<double, 4>& v) {
    const double top = v[0] + t * (v[1] - v[0]);
    const double bottom = v[2] + t * (v[3] - v[2]);
    return top + s * (bottom - top);
  };
  ModuleCellShape out;
  // With the bound as first argument, std::max returns 0.05 for a NaN too.
  out.size = std::max(0.05, graded(style.size));
  if (out.size > 2) out.size = 2;
  out.shape = std::max(1.0, graded(style.shape));
  if (out.shape > 12) out.shape = 12;
  // Column 0 is centred one whole cell from x = 0. With 7 rows and a cell of 100, row 0 has its
  // centre at y = 650 and row 7 at -50.
  out.centre = {(col + 1) * cell, (double(grid.rows) - row - 0.5) * cell};
  return out;
}

namespace {

Contour polygon_contour(const std::vector<Point>& points) {
  Contour c;
  c.closed = true;
  for (const Point& p : points) {
    Node n;
    n.x = p.x;
    n.y = p.y;
    n.kind = NodeKind::Line;
    c.nodes.push_back(n);
  }
  return c;
}

// The points must not be empty, as their count is the divisor.
std::vector<Point> scaled_about_centroid(std::vector<Point> points, double k) {
  Point centre;
  for (const Point& p : points) {
    centre.x += p.x;
    centre.y += p.y;
  }
  centre.x /= double(points.size());
  centre.y /= double(points.size());
  for (Point& p : points) p = {centre.x + (p.x - centre.x) * k, centre.y + (p.y - centre.y) * k};
  return points;
}

}  // namespace

namespace {

std::vector<ModuleCell> valid_cells(const ModuleGrid& grid, const std::vector<ModuleCell>& cells) {
  std::vector<ModuleCell> valid;
  for (const ModuleCell& c : cells)
    if (c.first < grid.cols && c.second < grid.rows + grid.below) valid.push_back(c);
  return valid;
}

}  // namespace

std::vector<Contour> module_polygon_contours(const ModuleGrid& grid, const ModuleStyle& style, double cell,
                                             const std::vector<ModuleCell>& cells) {
  const std::vector<ModuleCell> valid = valid_cells(grid, cells);
  std::vector<Contour> out;
  if (valid.empty()) return out;
  std::size_t mincol = 255, maxcol = 0;
  for (const ModuleCell& c : valid) {
    mincol = std::min<std::size_t>(mincol, c.first);
    maxcol = std::max<std::size_t>(maxcol, c.first);
  }
  // Keys stay unique because rows remain below 1024; negative positions are refused in is_lit, as
  // (1, -1) would share a key with (0, 1023).
  const auto key = [](long col, long row) { return col * 1024 + row; };
  std::unordered_set<long> lit;
  for (const ModuleCell& c : valid) lit.insert(key(c.first, c.second));
  const auto is_lit = [&](long col, long row) { return col >= 0 && row >= 0 && lit.count(key(col, row)) > 0; };
  const auto polygon_of = [&](ModuleCell at, ModuleCellShape& shape) {
    shape = module_cell_shape(grid, style, cell, mincol, maxcol, at);
    return module_cell_polygon(shape.centre.x, shape.centre.y, 0.5 * cell * shape.size, shape.shape);
  };
  for (const ModuleCell& c : valid) {
    ModuleCellShape a;
    const std::vector<Point> module = polygon_of(c, a);
    if (module.size() >= 3) out.push_back(polygon_contour(module));
    if (!(grid.bridge > 0)) continue;
    const long col = c.first, row = c.second;
    // Looking only right and down lets a pair of adjacent cells be bridged from one side, not
    // twice.
    std::vector<std::pair<long, long>> candidates = {{col + 1, row}, {col, row + 1}};
    if (grid.diagonals) {
      // A diagonal is skipped when either cell beside it is lit.
      if (!is_lit(col + 1, row) && !is_lit(col, row + 1)) candidates.push_back({col + 1, row + 1});
      if (col > 0 && !is_lit(col - 1, row) && !is_lit(col, row + 1)) candidates.push_back({col - 1, row + 1});
    }
    for (const auto& nb : candidates) {
      if (!is_lit(nb.first, nb.second)) continue;
      ModuleCellShape b;
      // The casts cannot wrap, since a lit position came from a ModuleCell.
      const std::vector<Point> other = polygon_of({std::uint8_t(nb.first), std::uint8_t(nb.second)}, b);
      // Both ends shrink to one common width: sizes 1 and 0.5 with bridge 0.4 give w = 0.2, so the
      // polygons are scaled by 0.2 and 0.4. Their hull then spans the gap.
      const double w = std::min(a.size, b.size) * grid.bridge;
      std::vector<Point> both = scaled_about_centroid(module, w / a.size);
      const std::vector<Point> scaled = scaled_about_centroid(other, w / b.size);
      both.insert(both.end(), scaled.begin(), scaled.end());
      const std::vector<Point> hull = geom::convex_hull(std::move(both));
      if (hull.size() >= 3) out.push_back(polygon_contour(hull));
    }
  }
  return out;
}

std::optional<ModuleLayer> build_module_layer(const ModuleGrid& grid, const ModuleStyle& style, double cell,
                                              const std::vector<ModuleCell>& cells) {
  const std::vector<ModuleCell> valid = valid_cells(grid, cells);
  if (valid.empty() || !(cell > 0)) return std::nullopt;
  std::size_t maxcol = 0;
  for (const ModuleCell& c : valid) maxcol = std::max<std::size_t>(maxcol, c.first);
  ModuleLayer out;
  out.layer.contours = module_polygon_contours(grid, style, cell, valid);
  if (!remove_overlap(out.layer)) return std::nullopt;
  // Must match the centre formula in module_cell_shape.
  for (const ModuleCell& c : valid) out.centres.push_back({(c.first + 1.0) * cell, (double(grid.rows) - c.second - 0.5) * cell});
  // The width follows the last lit column, not grid.cols: column 4 with a cell of 100 gives 600,
  // leaving half a cell beyond a module of size 1.
  out.width = std::round((double(maxcol) + 1) * cell + cell);
  return out;
}

}  // namespace quillora
