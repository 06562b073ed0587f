// Module outlines that interpolate: the nodes of every master's fitted
// outline, seen from their nearest cell centre as directions, are cast as
// rays into every master's union outline, and the outline between
// consecutive hits becomes one line or one cubic in every master alike.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "core/model/outline.h"
#include "core/modules/modules.h"
#include "core/outline/edit_point.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;

namespace {

// A direction seen from a cell centre. `centre` indexes the centres of whichever master the ray is
// cast in, so the index must stand for the same cell in each of them.
struct Probe {
  std::size_t centre = 0;
  double angle = 0;
};

// Where a ray meets an outline: the polyline's index, the arc length from its first vertex, and
// the point itself.
struct Hit {
  std::size_t polyline = 0;
  double position = 0;
  Point point;
};

struct MasterBuild {
  std::vector<Point> centres;
  double width = 0;
  double tol = 0;
  std::vector<ModulePolyline> polylines;
};

// Brings x into [0, total): wrap(-10, 100) is 90. The last test is needed because a tiny negative
// remainder plus total can round to total itself.
double wrap(double x, double total) {
  double r = std::fmod(x, total);
  if (r < 0) r += total;
  if (r >= total) r = 0;
  return r;
}

// Solves o + tau·d = a + u·e for each edge, a being the edge's start, and keeps the smallest tau,
// the first crossing along the ray. Since d is a unit vector, tau is a distance. None when the ray
// meets no edge.
std::optional<Hit> cast_ray(const MasterBuild& mb, const Probe& probe) {
  const Point o = mb.centres[probe.centre];
  const Point d{std::cos(probe.angle), std::sin(probe.angle)};
  std::optional<Hit> hit;
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t pi = 0; pi < mb.polylines.size(); ++pi) {
    const ModulePolyline& pl = mb.polylines[pi];
    const std::size_t n = pl.points.size();
    for (std::size_t j = 0; j < n; ++j) {
      const Point e = pl.points[(j + 1) % n] - pl.points[j];
      const Point q = pl.points[j] - o;
      const double denom = cross(d, e);
      if (std::fabs(denom) < 1e-12) continue;
      const double tau = cross(q, e) / denom, u = cross(q, d) / denom;
      // Crossings behind the centre or on it are ignored. The slack on u keeps a ray aimed at a
      // vertex from slipping between its two edges.
      if (!(tau > 1e-9 && u >= -1e-9 && u <= 1 + 1e-9)) continue;
      if (tau < nearest) {
        nearest = tau;
        hit = Hit{pi, pl.lengths[j] + std::clamp(u, 0.0, 1.0) * (pl.lengths[j + 1] - pl.lengths[j]), o + tau * d};
      }
    }
  }
  return hit;
}

// Projects p onto every edge and returns the arc length of the closest projection; an edge of zero
// length counts as its start point.
double nearest_position(const ModulePolyline& pl, Point p) {
  const std::size_t n = pl.points.size();
  double best = std::numeric_limits<double>::infinity(), at = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const Point a = pl.points[j], e = pl.points[(j + 1) % n] - a;
    const double l2 = dot(e, e);
    const double t = l2 > 0 ? std::clamp(dot(p - a, e) / l2, 0.0, 1.0) : 0.0;
    const Point q = a + t * e - p;
    const double d2 = dot(q, q);
    if (d2 < best) {
      best = d2;
      at = pl.lengths[j] + t * (pl.lengths[j + 1] - pl.lengths[j]);
    }
  }
  return at;
}

double piece_length(const std::vector<Point>& piece) {
  double s = 0;
  for (std::size_t i = 1; i < piece.size(); ++i) s += distance(piece[i], piece[i - 1]);
  return s;
}

// Measures how far the inner points stray from the line through both ends, or from the first point
// when the ends coincide. A piece of two points is always straight.
bool piece_is_straight(const std::vector<Point>& piece, double tol) {
  const Point a = piece.front(), b = piece.back();
  const Point c = b - a;
  const double chord = length(c);
  for (std::size_t i = 1; i + 1 < piece.size(); ++i) {
    const double d = chord < 1e-9 ? distance(piece[i], a) : std::fabs(cross(c, piece[i] - a)) / chord;
    if (d > tol) return false;
  }
  return true;
}

// The handles of one cubic through the piece, by least squares along its end
// tangents.
std::pair<Point, Point> piece_cubic(const std::vector<Point>& p) {
  const std::size_t n = p.size();
  const Point p0 = p.front(), p3 = p.back(), c = p3 - p0;
  const double chord = length(c);
  // Too few points or no chord to fit along: handles at the thirds make the cubic a straight line.
  if (n < 3 || chord < 1e-9) return {p0 + c / 3, p3 - c / 3};
  Point t0 = c / chord, t1 = -c / chord;
  // The tangent points to the first vertex at least half a unit away, since the direction of a
  // tinier edge is unreliable. If there is none, the chord's direction stays.
  for (std::size_t i = 1; i < n; ++i)
    if (distance(p[i], p0) >= 0.5) {
      t0 = (p[i] - p0) / distance(p[i], p0);
      break;
    }
  for (std::size_t i = n - 1; i-- > 0;)
    if (distance(p[i], p3) >= 0.5) {
      t1 = (p[i] - p3) / distance(p[i], p3);
      break;
    }
  const double total = std::max(piece_length(p), 1e-9);
  double s11 = 0, s12 = 0, s22 = 0, r1 = 0, r2 = 0, along = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (j > 0) along += distance(p[j], p[j - 1]);
    // Each point's curve parameter is its share of the arc length, so it is fixed before the solve
    // and the problem stays linear in the two handle lengths.
    const double u = along / total, v = 1 - u;
    const double b0 = v * v * v, b1 = 3 * u * v * v, b2 = 3 * u * u * v, b3 = u * u * u;
    const Point a1 = b1 * t0, a2 = b2 * t1;
    // What is left after the end points' share, with each handle written as its end point plus a
    // length times the tangent; only those two lengths are unknown.
    const Point r = p[j] - (b0 + b1) * p0 - (b2 + b3) * p3;
    s11 += dot(a1, a1);
    s12 += dot(a1, a2);
    s22 += dot(a2, a2);
    r1 += dot(a1, r);
    r2 += dot(a2, r);
  }
  const double det = s11 * s22 - s12 * s12;
  double alpha = chord / 3, beta = chord / 3;
  if (std::fabs(det) > 1e-12) {
    const double a = (r1 * s22 - r2 * s12) / det, b = (s11 * r2 - s12 * r1) / det;
    // A negative handle would turn back and one longer than the chord could loop, so either makes
    // both fall back to a third of the chord.
    if (a > 0 && b > 0 && a <= chord && b <= chord) {
      alpha = a;
      beta = b;
    }
  }
  return {p0 + alpha * t0, p3 + beta * t1};
}

}  // namespace

// Returns one outline per setting, in the same order, or none as soon as any master cannot be
// matched; there is no partial result. The steps are: build each master and collect probes, cast
// them all in every master, thin and group the hits, cut each polyline at them, then turn the
// pieces into segments.
std::optional<std::vector<ModuleOutline>> module_outlines_compatible(const ModuleGrid& grid,
                                                                     const std::vector<MasterModuleSetting>& settings,
                                                                     const std::vector<ModuleCell>& cells) {
  const std::size_t masters = settings.size();
  if (masters < 2) return std::nullopt;
  std::vector<MasterBuild> builds(masters);
  std::vector<Probe> probes;
  for (std::size_t k = 0; k < masters; ++k) {
    auto built = build_module_layer(grid, settings[k].style, settings[k].cell, cells);
    if (!built) return std::nullopt;
    const auto fitted = fit_module_contours(grid.fillet, settings[k].cell, built->layer.contours);
    if (!fitted) return std::nullopt;
    MasterBuild& mb = builds[k];
    mb.centres = built->centres;
    mb.width = built->width;
    // 2.5 units for a cell of 100; the floor of 0.8 takes over below a cell of 32.
    mb.tol = std::max(0.025 * settings[k].cell, 0.8);
    for (const Contour& c : *fitted)
      for (const Node& n : c.nodes) {
        if (!is_on_curve(n.kind)) continue;
        if (mb.centres.empty()) return std::nullopt;
        std::size_t best = 0;
        double best_d2 = std::numeric_limits<double>::infinity();
        for (std::size_t ci = 0; ci < mb.centres.size(); ++ci) {
          const Point d = pos(n) - mb.centres[ci];
          if (dot(d, d) < best_d2) {
            best_d2 = dot(d, d);
            best = ci;
          }
        }
        const Point d = pos(n) - mb.centres[best];
        // Probes from all masters go into one list, so a corner that exists in one master gets a
        // node in the others too. A node lying on its centre has no direction and gives none.
        if (length(d) > 1e-6) probes.push_back({best, std::atan2(d.y, d.x)});
      }
    for (const Contour& c : built->layer.contours)
      if (c.closed)
        if (auto pl = contour_polyline(c)) mb.polylines.push_back(std::move(*pl));
  }
  // The polylines are paired one to one further on, which needs equal counts.
  for (const MasterBuild& mb : builds)
    if (mb.polylines.size() != builds[0].polylines.size()) return std::nullopt;
  // hits[k][p]: probe p in master k.
  std::vector<std::vector<Hit>> hits(masters);
  for (std::size_t k = 0; k < masters; ++k)
    for (const Probe& probe : probes) {
      const auto hit = cast_ray(builds[k], probe);
      if (!hit) return std::nullopt;
      hits[k].push_back(*hit);
    }
  std::vector<std::size_t> kept;
  // A probe that lands within 1.5 units of a kept one in even a single master is dropped from all
  // of them. Dropping it in one master alone would make the node counts differ.
  for (std::size_t p = 0; p < probes.size(); ++p) {
    bool close = false;
    for (std::size_t q : kept) {
      for (std::size_t k = 0; k < masters && !close; ++k) close = distance(hits[k][q].point, hits[k][p].point) < 1.5;
      if (close) break;
    }
    if (!close) kept.push_back(p);
  }
  const std::size_t groups_count = builds[0].polylines.size();
  std::vector<std::vector<std::size_t>> groups(groups_count);
  // The first master sets the reference: its polylines define the groups, and arc length along
  // them sets the node order the others must follow.
  for (std::size_t p : kept) groups[hits[0][p].polyline].push_back(p);
  for (auto& g : groups) {
    std::stable_sort(g.begin(), g.end(),
                     [&](std::size_t a, std::size_t b) { return hits[0][a].position < hits[0][b].position; });
    if (g.size() < 3) return std::nullopt;
  }
  // pieces[m][g]: the pieces of group g in master m.
  std::vector<std::vector<std::vector<std::vector<Point>>>> pieces(masters);
  for (std::size_t m = 0; m < masters; ++m) {
    std::vector<bool> taken(builds[m].polylines.size(), false);
    for (const auto& g : groups) {
      // In another master, a group belongs to the polyline that most of its rays hit. On a tie the
      // higher index wins, because the map is walked in ascending order and the test is `>=`.
      std::map<std::size_t, std::size_t> votes;
      for (std::size_t p : g) ++votes[hits[m][p].polyline];
      std::size_t target = 0, most = 0;
      for (const auto& v : votes)
        if (v.second >= most) {
          most = v.second;
          target = v.first;
        }
      // Two groups on one polyline would leave another without a match.
      if (taken[target]) return std::nullopt;
      taken[target] = true;
      const ModulePolyline& pl = builds[m].polylines[target];
      // A ray that hit some other polyline is moved to the nearest place on the chosen one, so no
      // probe is lost.
      std::vector<double> positions;
      for (std::size_t p : g)
        positions.push_back(hits[m][p].polyline == target ? hits[m][p].position
                                                          : nearest_position(pl, hits[m][p].point));
      const double total = pl.total;
      // A small step backwards wraps to nearly a full turn. With a total of 100, going from 40 to
      // 38 gives 98, above 75, so 38 becomes 40 and the piece between them has no length.
      for (std::size_t i = 1; i < positions.size(); ++i)
        if (wrap(positions[i] - positions[i - 1], total) > 0.75 * total) positions[i] = positions[i - 1];
      double turn = 0;
      // Positions in order add up to exactly one turn, the step from last to first included. With
      // a total of 100, the order 10, 60, 30 gives 50 + 70 + 80 = 200, two turns, and is refused;
      // so are positions that all coincide, whose sum is 0.
      for (std::size_t i = 1; i <= positions.size(); ++i)
        turn += wrap(positions[i % positions.size()] - positions[i - 1], total);
      if (std::fabs(turn / total - 1) > 0.01) return std::nullopt;
      pieces[m].push_back(split_polyline_at(pl, positions));
    }
  }
  std::vector<ModuleOutline> out(masters);
  for (std::size_t m = 0; m < masters; ++m) {
    for (std::size_t g = 0; g < groups_count; ++g) {
      const auto& mine = pieces[m][g];
      const std::size_t n = mine.size();
      std::vector<EditPoint> points(n);
      for (std::size_t i = 0; i < n; ++i) set_pos(points[i].node, mine[i].front());
      for (std::size_t i = 0; i < n; ++i) {
        bool straight = true, short_somewhere = false;
        for (std::size_t k = 0; k < masters; ++k) {
          const auto& piece = pieces[k][g][i];
          // Every master has a say: a piece that is straight here but curved in another master
          // does not count as straight.
          straight = straight && piece_is_straight(piece, builds[k].tol);
          short_somewhere = short_somewhere || piece_length(piece) < std::min(builds[k].tol, builds[m].tol);
        }
        if (straight || short_somewhere) continue;
        const auto [h1, h2] = piece_cubic(mine[i]);
        // A cubic's second handle belongs to the node after it; the modulo gives the last
        // segment's to node 0.
        points[i].out_handle = h1;
        points[(i + 1) % n].in_handle = h2;
      }
      Contour c = contour_from_points(points, true);
      for (Node& node : c.nodes) round_node(node);
      detect_smooth_nodes(c);
      out[m].contours.push_back(std::move(c));
    }
    out[m].width = builds[m].width;
  }
  return out;
}

// Fits one master on its own, so its nodes need not correspond to those of any other master.
std::optional<ModuleOutline> module_outline_single(const ModuleGrid& grid, const ModuleStyle& style, double cell,
                                                   const std::vector<ModuleCell>& cells) {
  auto built = build_module_layer(grid, style, cell, cells);
  if (!built) return std::nullopt;
  auto fitted = fit_module_contours(grid.fillet, cell, built->layer.contours);
  if (!fitted) return std::nullopt;
  return ModuleOutline{std::move(*fitted), built->width};
}

// Tries the interpolating build first when the grid has per-master styles, the font several
// masters and the identifier is known; if that gives nothing, the master is built alone. On false
// the layer has not been touched.
bool module_outline(Font& font, std::size_t g, std::string_view master_id) {
  if (!font.modules || g >= font.glyphs.size()) return false;
  const ModuleGrid& grid = *font.modules;
  const std::vector<ModuleCell>& cells = font.glyphs[g]->modules;
  std::optional<ModuleOutline> result;
  const auto master = std::find_if(font.masters.begin(), font.masters.end(),
                                   [&](const Master& m) { return m.id == master_id; });
  if (!grid.per_master.empty() && font.masters.size() > 1 && master != font.masters.end()) {
    // All masters are built and one is kept, picked by its place in `font.masters`; the settings
    // must therefore come in that same order.
    if (auto all = module_outlines_compatible(grid, master_module_styles(font.masters, grid), cells))
      result = std::move((*all)[std::size_t(master - font.masters.begin())]);
  }
  if (!result) {
    const double cap = master != font.masters.end() ? master->cap_height : 700;
    // Without a set cell size, the grid's rows divide the capital height: 700 over 8 rows gives
    // 87.5. Zero rows count as one, and the cell is at least 1.
    const double cell = grid.cell > 0 ? grid.cell : std::max(cap / double(std::max<std::uint64_t>(grid.rows, 1)), 1.0);
    const auto own = grid.per_master.find(master_id);
    const ModuleStyle& style = own != grid.per_master.end() ? own->second : grid.style;
    result = module_outline_single(grid, style, cell, cells);
  }
  if (!result) return false;
  Layer& layer = edit_glyph(font, g).layers[std::string(master_id)];
  // The modules become the layer's whole drawing: components and ink go, or they would remain
  // beside the new contours.
  layer.contours = std::move(result->contours);
  layer.components.clear();
  layer.ink.reset();
  layer.width = result->width;
  return true;
}

// Counts the glyphs actually written; one whose build fails keeps its former layer and is not
// counted.
std::size_t rebuild_module_glyphs(Font& font, std::string_view master_id) {
  std::size_t written = 0;
  for (std::size_t g = 0; g < font.glyphs.size(); ++g)
    if (!font.glyphs[g]->modules.empty() && module_outline(font, g, master_id)) ++written;
  return written;
}

}  // namespace quillora
