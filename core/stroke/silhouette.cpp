/*
 * Turns the overlapping stamps of one stroke into rounded, closed contours. silhouette_from_stamps
 * unites the stamps, subtracts the cut rectangles and reduces each resulting subpath to a polygon,
 * which it walks once round: long edges stay lines, and the runs between breaks go to fit_run. The
 * walk also gathers K, the reference points. check_silhouette_fit then compares outline and K by
 * distance (through SegmentGrid) and by raster, and keeps the fit, refits or falls back to the
 * polygon. Rounding and tidying come after that check, and degenerate contours are dropped before
 * the direction is corrected.
 */
#include "core/stroke/silhouette.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/curve_fit.h"
#include "core/outline/handles.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"
#include "core/outline/pencil.h"
#include "core/outline/point_ops.h"
#include "core/outline/tidy.h"
#include "platform/files.h"
#include "platform/process.h"
#include "core/stroke/path_mask.h"
#include "core/stroke/profile.h"
#include "core/stroke/run_fit.h"

namespace quillora {

using namespace point_ops;

namespace {

// Each subpath of the boolean result as a path of its own.
std::vector<Path> split_subpaths(const std::vector<Path>& paths) {
  std::vector<Path> out;
  for (const Path& p : paths)
    for (const PathElement& e : p.elements) {
      // The out.empty() test covers elements that come before any Move, so back() on the next line
      // always has a path to refer to.
      if (e.verb == PathVerb::Move || out.empty()) out.emplace_back();
      out.back().elements.push_back(e);
    }
  return out;
}

// Undoes split_subpaths, because the boolean takes a single path per operand.
Path join(const std::vector<Path>& paths) {
  Path out;
  for (const Path& p : paths) out.elements.insert(out.elements.end(), p.elements.begin(), p.elements.end());
  return out;
}

Path polygon_path(const std::vector<Point>& pts) {
  Path p;
  if (pts.empty()) return p;
  p.move_to(pts.front());
  for (std::size_t i = 1; i < pts.size(); ++i) p.line_to(pts[i]);
  p.close();
  return p;
}

// t is the projection of p on the line ab, clamped to the segment; a zero-length segment gives t =
// 0 and so the distance to a. Staying squared lets the grid search compare candidates without a
// root for each.
double point_segment_distance_squared(Point p, Point a, Point b) {
  const Point ab = b - a;
  const double l2 = dot(ab, ab);
  const double t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
  const Point d = p - (a + t * ab);
  return dot(d, d);
}

struct Seg {
  Point a, b;
};

std::vector<Seg> flattened_segments(const Path& path, double tolerance) {
  std::vector<Seg> segs;
  for (const geom::Polyline& line : geom::flatten_path(path, tolerance)) {
    const auto& p = line.points;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) segs.push_back({p[i], p[i + 1]});
    // The closing edge is added only when the flattened line does not already end on its first
    // point, which would give a zero-length segment.
    if (line.closed && p.size() > 1 && !(p.back() == p.front())) segs.push_back({p.back(), p.front()});
  }
  return segs;
}

// The modulo adds the closing edge: 3 points give 3 segments, 2 points give the same edge there
// and back, and a single point gives none.
std::vector<Seg> polygon_segments(const std::vector<Point>& pts) {
  std::vector<Seg> segs;
  for (std::size_t i = 0; i < pts.size() && pts.size() > 1; ++i) segs.push_back({pts[i], pts[(i + 1) % pts.size()]});
  return segs;
}

// The segments of an outline filed by the square cells of a grid they cross,
// so that the nearest one to a point is found among the cells around it
// rather than among all of them.
class SegmentGrid {
 public:
  explicit SegmentGrid(const std::vector<Seg>& segs) : segs_(segs) {
    if (segs.empty()) return;
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    for (const Seg& s : segs) {
      x0 = std::min({x0, s.a.x, s.b.x});
      y0 = std::min({y0, s.a.y, s.b.y});
      x1 = std::max({x1, s.a.x, s.b.x});
      y1 = std::max({y1, s.a.y, s.b.y});
    }
    // About one segment per cell, and no more cells than 512 on a side.
    const double w = x1 - x0, h = y1 - y0;
    // A box of 100 by 100 with 100 segments gets cells of 10 units. The inner max keeps the cell
    // from collapsing when all segments lie on one horizontal or vertical line, where w * h is 0.
    cell_ = std::max({std::sqrt(std::max(w * h, 1.0) / double(segs.size())), w / 512, h / 512, 1e-6});
    x0_ = x0;
    y0_ = y0;
    columns_ = long(w / cell_) + 1;
    rows_ = long(h / cell_) + 1;
    cells_.resize(std::size_t(columns_ * rows_));
    for (std::size_t i = 0; i < segs.size(); ++i) {
      const Seg& s = segs[i];
      // A segment is filed under every cell of its bounding box, a superset of the cells it
      // crosses. The extra entries cost time but cannot change a minimum.
      const long c0 = column(std::min(s.a.x, s.b.x)), c1 = column(std::max(s.a.x, s.b.x));
      const long r0 = row(std::min(s.a.y, s.b.y)), r1 = row(std::max(s.a.y, s.b.y));
      for (long r = r0; r <= r1; ++r)
        for (long c = c0; c <= c1; ++c) cells_[std::size_t(r * columns_ + c)].push_back(std::uint32_t(i));
    }
  }

  // Distance from p to the nearest segment, DBL_MAX for none. The cells are
  // searched in rings around p's; every cell beyond ring r lies at least
  // r cells away, so the search ends once the best distance is within that.
  double nearest(Point p) const {
    if (segs_.empty()) return DBL_MAX;
    const long pc = column(p.x), pr = row(p.y);
    double best = DBL_MAX;
    // The last ring that can still touch the grid; beyond it there are no cells left to search.
    const long widest = std::max({pc, columns_ - 1 - pc, pr, rows_ - 1 - pr});
    for (long ring = 0; ring <= widest; ++ring) {
      for (long r = pr - ring; r <= pr + ring; ++r) {
        if (r < 0 || r >= rows_) continue;
        const bool edge_row = r == pr - ring || r == pr + ring;
        // Top and bottom rows of the ring are walked in full, the rows between them only at their
        // two end columns, since the inner cells belong to earlier rings.
        for (long c = pc - ring; c <= pc + ring; c += edge_row ? 1 : 2 * ring) {
          if (c >= 0 && c < columns_)
            for (const std::uint32_t i : cells_[std::size_t(r * columns_ + c)])
              best = std::min(best, point_segment_distance_squared(p, segs_[i].a, segs_[i].b));
          if (ring == 0) break;
        }
      }
      // Both sides are squared. With cells of 10 and a best distance of 7, ring 0 does not stop
      // the search (49 > 0) but ring 1 does (49 <= 100): a closer segment could still lie just
      // across the cell border.
      const double reach = double(ring) * cell_;
      if (best <= reach * reach) break;
    }
    return std::sqrt(best);
  }

 private:
  // The cell index of a coordinate, clamped to the grid (0 for NaN).
  static long index(double v, double origin, double cell, long count) {
    // Clamping a point outside the grid to a border cell keeps the ring bound valid, as the real
    // point is even farther from the cells on the other side.
    const double k = (v - origin) / cell;
    return k >= 0 ? long(std::min(k, double(count - 1))) : 0;
  }
  long column(double x) const { return index(x, x0_, cell_, columns_); }
  long row(double y) const { return index(y, y0_, cell_, rows_); }

  // Held by reference: the vector must outlive the grid and stay unchanged, because cells_ stores
  // indices into it.
  const std::vector<Seg>& segs_;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  long columns_ = 0, rows_ = 0;
  std::vector<std::vector<std::uint32_t>> cells_;
};

bool trace_on() { return std::getenv("QUILLORA_INK_TRACE") != nullptr; }

std::string number(double v) { return fmt::format("{}", v); }

// Runs only when tracing is on as well, and needs the folder to exist already. The file name
// carries just the process id, so every contour of a run writes to the same name.
void write_svg_dump(const Path& reference, const Path& fitted) {
  const char* folder = std::getenv("QUILLORA_INK_SVG");
  if (!folder || !*folder) return;
  const auto box = path_bounds(reference);
  if (!box) return;
  // The group flips y, so the top of the view box is -y1: an outline from 0 to 700 gives a box
  // starting at -720 with height 740.
  const double x0 = box->x_min - 20, y0 = box->y_min - 20, x1 = box->x_max + 20, y1 = box->y_max + 20;
  std::string doc = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + number(x0) + " " + number(-y1) +
                    " " + number(x1 - x0) + " " + number(y1 - y0) +
                    "' width='1200'><g transform='scale(1,-1)'>";
  doc += "\t<path d='" + geom::path_to_svg(reference) + "' fill='none' stroke='#888' stroke-width='1'/>";
  doc += "\t<path d='" + geom::path_to_svg(fitted) + "' fill='none' stroke='#d33' stroke-width='1.5'/></g></svg>";
  std::error_code ec;
  const std::filesystem::path dir(folder);
  if (!std::filesystem::is_directory(dir, ec)) return;
  // A failed write only loses the debugging picture.
  (void)write_file_safely(dir / ("silhouette-" + std::to_string(current_process_id()) + ".svg"), doc);
}

}  // namespace

// For A = 20 and B = 40: precision = min(5, 4) = 4, coarse = min(4, 6) = 4, long_edge = max(16,
// 30) = 30, thinning = 1. Coarse never exceeds precision, and thinning never exceeds coarse.
SilhouetteTolerances silhouette_tolerances(double A, double B) {
  SilhouetteTolerances t{};
  t.precision = std::min(std::max(0.25 * A, 0.8), std::max(0.1 * B, 0.8));
  t.coarse = std::min(t.precision, std::max(0.15 * B, 0.5));
  t.long_edge = std::isnan(A) ? 4 * t.coarse : std::max(4 * t.coarse, 1.5 * A);
  t.thinning = std::min(t.coarse, 1.0);
  return t;
}

double turning_angle_at(const std::vector<Point>& poly, std::size_t i) {
  const std::size_t n = poly.size();
  const Point prev = poly[(i + n - 1) % n], next = poly[(i + 1) % n];
  const Point a = poly[i] - prev, b = next - poly[i];
  if (length(a) < 1e-9 || length(b) < 1e-9) return 0;
  // Rounding can push the cosine slightly past 1 for collinear edges, where acos would return NaN.
  // Straight on gives 0, a square corner about 1.57, a full reversal pi.
  return std::acos(std::clamp(dot(a, b) / (length(a) * length(b)), -1.0, 1.0));
}

void drop_degenerate_silhouette_contours(std::vector<Contour>& contours) {
  std::erase_if(contours, [](const Contour& c) {
    const auto on = std::count_if(c.nodes.begin(), c.nodes.end(), [](const Node& n) { return is_on_curve(n.kind); });
    // Written as a negated comparison so that a NaN area is dropped too.
    return on < 2 || !(std::fabs(contour_area(c)) > 2);
  });
}

// Aims at about 40000 pixels, but never finer than one pixel per 2 units. A box of 996 by 396
// becomes 1000 by 400 with its margin of 2 per side, so the scale is about 0.316 and the grid 317
// by 127.
CheckGrid check_grid(const Rect& box) {
  CheckGrid g;
  const double W = box.x_max - box.x_min + 4, H = box.y_max - box.y_min + 4;
  g.scale = std::min(std::sqrt(40000.0 / std::max(W * H, 1.0)), 0.5);
  g.columns = std::size_t(std::max(std::ceil(W * g.scale), 1.0));
  g.rows = std::size_t(std::max(std::ceil(H * g.scale), 1.0));
  g.x0 = box.x_min - 2;
  g.y0 = box.y_min - 2;
  return g;
}

namespace {

std::vector<std::uint8_t> grid_mask(const Path& path, const CheckGrid& g) {
  std::vector<double> rows(g.rows);
  // Rows are sampled at pixel centres, hence the half.
  for (std::size_t j = 0; j < g.rows; ++j) rows[j] = g.y0 + (double(j) + 0.5) / g.scale;
  return rasterise_path_mask(path, g.x0, g.scale, g.columns, rows);
}

// Both masks must come from the same CheckGrid, as they are compared index by index. The share is
// relative to the reference's inside pixels, so 25 differing against 1000 inside gives 0.025, and
// it can exceed 1.
double difference_share(const std::vector<std::uint8_t>& ref, const std::vector<std::uint8_t>& other) {
  std::size_t inside = 0, differ = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    inside += ref[i];
    differ += ref[i] != other[i];
  }
  return double(differ) / double(std::max<std::size_t>(inside, 1));
}

}  // namespace

// Measures both ways: reference points against the fit catch parts the fit misses, and the fit's
// points against the reference catch bulges away from it. Either one alone would overlook the
// other case.
double fit_deviation(const std::vector<Point>& reference, const Path& fitted) {
  const std::vector<Seg> f = flattened_segments(fitted, 0.2);
  const std::vector<Seg> k = polygon_segments(reference);
  if (reference.empty() && f.empty()) return 0;
  if ((!reference.empty() && f.empty()) || (!f.empty() && k.empty())) return std::sqrt(DBL_MAX);
  const SegmentGrid fitted_grid(f), reference_grid(k);
  double h = 0, g = 0;
  for (const Point& p : reference) h = std::max(h, fitted_grid.nearest(p));
  for (const Seg& s : f) {
    g = std::max(g, reference_grid.nearest(s.a));
    g = std::max(g, reference_grid.nearest(s.b));
  }
  return std::max(h, g);
}

// For T = 4 the distance limit is 12, for T = 0.5 it is 2. A NaN deviation or share compares false
// and is rejected.
bool silhouette_fit_accepted(double deviation, double differing_share, double precision) {
  return deviation <= std::max(3 * precision, 2.0) && differing_share <= 0.03;
}

Path check_silhouette_fit(const Path& fitted, const std::vector<Point>& K, double T,
                          std::size_t union_elements) {
  const Path Kp = polygon_path(K);
  const auto box = path_bounds(Kp);
  // Without bounds for K there is nothing to compare against, so the outline passes unchecked.
  if (!box) return fitted;
  const CheckGrid grid = check_grid(*box);
  const std::vector<std::uint8_t> ref = grid_mask(Kp, grid);
  const bool trace = trace_on();
  if (trace) {
    std::cerr << "silhouette : " << union_elements << " sommets → " << K.size()
              << " après éclaircissement, écart maximal " << fmt::format("{:.1f}", fit_deviation(K, fitted))
              << " pour une précision " << fmt::format("{:.1f}", T) << ", masques différents de "
              << fmt::format("{:.1f}", difference_share(ref, grid_mask(fitted, grid)) * 100) << " % ("
              << fitted.elements.size() << " éléments)\n";
    write_svg_dump(Kp, fitted);
  }
  // The mask is only drawn when the deviation passes.
  auto passes = [&](const Path& F) {
    const double dev = fit_deviation(K, F);
    // The first call passes a share of 0 to test the distance alone; && then skips the raster when
    // that fails.
    return silhouette_fit_accepted(dev, 0, T) && silhouette_fit_accepted(dev, difference_share(ref, grid_mask(F, grid)), T);
  };
  if (passes(fitted)) return fitted;
  // Starts again from K's polygon, not from the rejected outline, and must pass the same test. A
  // failed refit also ends at the polygon.
  Result<Path> refit = geom::fit_path_cubics(Kp, T, 0.3, geom::FitLevel::Subdividing);
  if (refit) {
    const Path F = std::move(refit).value();
    if (trace)
      std::cerr << "   reprise avec plus d'angles : écart " << fmt::format("{:.1f}", fit_deviation(K, F))
                << ", masques différents de "
                << fmt::format("{:.1f}", difference_share(ref, grid_mask(F, grid)) * 100) << " % ("
                << F.elements.size() << " éléments)\n";
    if (passes(F)) return F;
  }
  if (trace) std::cerr << "   polygone gardé tel quel\n";
  return Kp;
}

StampSilhouette silhouette_from_stamps(const Path& stamps, double A, double B, bool allow_optimised,
                                       const std::vector<InkCut>& cuts) {
  StampSilhouette out;
  if (stamps.empty()) return out;
  const auto start_time = InkClock::now();
  geom::BooleanResult united = geom::boolean_with_retry(stamps, Path{}, geom::kFillNonZero, geom::kBooleanUnion);
  if (!united) {
    out.clean = false;
    return out;
  }
  std::vector<Path> pieces = split_subpaths(*united);
  if (!cuts.empty()) {
    Path rects;
    for (const InkCut& c : cuts) {
      const double h = c.half_length;
      // The rectangle has one side on the cut line, 2h long and centred on the point, and reaches
      // depth along v. With point (0, 0), u (1, 0), v (0, -1), h 50 and depth 20 its corners are
      // (-50, 0), (50, 0), (50, -20) and (-50, -20).
      rects.move_to(c.point - c.u * h);
      rects.line_to(c.point + c.u * h);
      rects.line_to(c.point + c.u * h + c.v * c.depth);
      rects.line_to(c.point - c.u * h + c.v * c.depth);
      rects.close();
    }
    if (geom::BooleanResult cut =
            geom::boolean_with_retry(join(pieces), rects, geom::kFillNonZero, geom::kBooleanDifference))
      pieces = split_subpaths(*cut);
    else
      out.clean = false;
  }
  profile_step("union (" + std::to_string(stamps.elements.size()) + " éléments)", start_time);

  const SilhouetteTolerances tol = silhouette_tolerances(A, B);
  const double T = tol.precision, S = tol.coarse, E = tol.long_edge, R = tol.thinning;
  std::vector<Contour> result;
  for (const Path& piece : pieces) {
    std::vector<Point> P0;
    for (const PathElement& e : piece.elements)
      if (e.verb != PathVerb::Close) P0.push_back(e.end());
    // The polygon is implicitly closed from here on; a repeated first point would add a
    // zero-length edge.
    if (P0.size() >= 2 && distance(P0.back(), P0.front()) <= 1e-6) P0.pop_back();
    // P1 serves only to reject pieces that vanish at the coarse tolerance and to count vertices
    // for the optimised fit; the outline itself is built from P2.
    const std::vector<Point> P1 = simplify_closed_polygon(P0, S);
    if (P1.size() < 3) continue;
    const bool optimised = P1.size() < 401 && allow_optimised;
    std::vector<Point> P2 = simplify_closed_polygon(P0, 0.1);
    // Vertices that lie on the line between their neighbours are dropped.
    std::size_t from = 0;
    while (P2.size() > 3) {
      const std::size_t n = P2.size();
      std::size_t found = n;
      for (std::size_t i = from; i < n; ++i) {
        const Point prev = P2[(i + n - 1) % n], next = P2[(i + 1) % n], p = P2[i];
        const Point d = next - prev;
        const double dl = length(d);
        if (!(dl > 1e-9)) continue;
        // Dropped only when p also projects strictly between its neighbours. From (0, 0) to (10,
        // 0), the point (5, 0.05) goes, while the spike tip (15, 0) stays although it lies on the
        // line.
        if (std::fabs(cross(d, p - prev)) / dl < 0.1 && dot(p - prev, d) > 0 && dot(d, p - next) < 0) {
          found = i;
          break;
        }
      }
      if (found == n) break;
      P2.erase(P2.begin() + std::ptrdiff_t(found));
      // Only the neighbours of the removed vertex can have changed.
      from = found == n - 1 || found == 0 ? 0 : found - 1;
    }
    if (P2.size() < 3) continue;
    const std::size_t n = P2.size();
    std::vector<bool> long_edge(n), corner(n, false), brk(n);
    for (std::size_t i = 0; i < n; ++i) long_edge[i] = distance(P2[i], P2[(i + 1) % n]) >= E;
    // Corners are sought on a coarser polygon, so small steps in P2 do not count as corners. Those
    // turning by at least 1 radian, about 57 degrees, are matched back to P2 by position.
    const std::vector<Point> P3 = simplify_closed_polygon(P2, S);
    for (std::size_t k = 0; k < P3.size(); ++k) {
      const std::size_t m = P3.size();
      if (!(distance(P3[k], P3[(k + m - 1) % m]) > 1e-9) || !(distance(P3[(k + 1) % m], P3[k]) > 1e-9)) continue;
      if (turning_angle_at(P3, k) < 1) continue;
      for (std::size_t i = 0; i < n; ++i)
        if (distance(P2[i], P3[k]) <= 1e-9) {
          corner[i] = true;
          break;
        }
    }
    // long_edge[i] describes the edge from i to i + 1, so a vertex is a break when the edge on
    // either side of it is long.
    for (std::size_t i = 0; i < n; ++i) brk[i] = corner[i] || long_edge[i] || long_edge[(i + n - 1) % n];
    std::size_t start = n;
    for (std::size_t i = 0; i < n && start == n; ++i)
      if (brk[i]) start = i;
    const bool soft = start == n;
    // No break anywhere: the walk starts at the sharpest vertex and makes a single run round the
    // whole ring, with the start point at both ends.
    if (soft) {
      double best = -1;
      for (std::size_t i = 0; i < n; ++i) {
        const double a = turning_angle_at(P2, i);
        if (a >= best) {
          best = a;
          start = i;
        }
      }
    }
    // This out is the piece's path and hides the function's result inside the loop; finished
    // contours go to result instead.
    Path out;
    std::vector<Point> K;
    out.move_to(P2[start]);
    std::size_t i = start;
    do {
      if (long_edge[i]) {
        // Each part adds its points to K without its last one, which the next part adds as its
        // first. K therefore goes round once with no repeats.
        K.push_back(P2[i]);
        i = (i + 1) % n;
        out.line_to(P2[i]);
        // In a do-while, continue jumps to the test, so a long edge that returns to start still
        // ends the walk.
        continue;
      }
      std::vector<Point> run{P2[i]};
      std::size_t j = i;
      do {
        j = (j + 1) % n;
        run.push_back(P2[j]);
      } while (j != start && !brk[j]);
      if (run.size() == 2) {
        out.line_to(run[1]);
        K.push_back(run[0]);
      } else {
        // Neighbours give the run its direction at the ends. Next to a long edge, or in a soft
        // ring, the real neighbour is used; at a corner the next point is mirrored instead, so (0,
        // 0) followed by (3, 1) gives (-3, -1) and the other side of the corner has no influence.
        const Point before = soft || long_edge[(i + n - 1) % n] ? P2[(i + n - 1) % n] : 2 * run[0] - run[1];
        const Point after =
            soft || long_edge[j] ? P2[(j + 1) % n] : 2 * run.back() - run[run.size() - 2];
        const RunFit fit = fit_run(run, before, after, R, T, optimised);
        out.elements.insert(out.elements.end(), fit.cubics.begin(), fit.cubics.end());
        K.insert(K.end(), fit.points.begin(), fit.points.end() - 1);
      }
      i = j;
    } while (i != start);
    out.close();
    if (K.size() < 3) continue;
    const Path F = check_silhouette_fit(out, K, T, piece.elements.size());
    for (Contour& c : contours_from_path(F)) {
      c.closed = true;
      c.ink.reset();
      for (Node& node : c.nodes) round_node(node);
      tidy_contours(c, true);
      extend_short_handles(c);
      result.push_back(std::move(c));
    }
  }
  // Must follow the rounding, which can shrink a tiny contour's area to 2 or less.
  drop_degenerate_silhouette_contours(result);
  Layer layer;
  layer.contours = std::move(result);
  correct_contour_direction(layer);
  out.contours = std::move(layer.contours);
  return out;
}

}  // namespace quillora
