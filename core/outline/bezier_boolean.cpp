#include "core/outline/bezier_boolean.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "core/outline/clipper_calls.h"

namespace quillora::geom {

namespace {

namespace cl = ClipperLib;

// Coordinates go to Clipper's integer plane at this many steps per font unit.
constexpr double kScale = 1024.0;
// Largest coordinate accepted, in font units.
constexpr double kMaxCoordinate = 1e9;
// A result vertex lies on an input chord when it is this close to it (integer
// units): crossings are rounded to the integer plane, at most √½ away.
constexpr double kOnChord = 1.5;

cl::IntPoint to_int(Point p) {
  return {static_cast<cl::cInt>(std::llround(p.x * kScale)),
          static_cast<cl::cInt>(std::llround(p.y * kScale))};
}

// A straight piece of a flattened source segment, between two parameters.
struct Chord {
  std::uint32_t segment;
  double t0, t1;
  cl::IntPoint a, b;
  Point exact_a, exact_b;  // the curve's own points at t0 and t1
};

// Where a result vertex lies on the source: which chord, which segment, which parameter.
struct OnSource {
  std::uint32_t chord;
  std::uint32_t segment;
  double t;
};

// An edge of a result polygon as a piece of one source segment.
struct EdgeSource {
  bool known = false;
  std::uint32_t segment = 0;
  double ta = 0, tb = 0;
};

// The flattened operands: source segments, their chords, and Clipper's polygons.
struct Flattened {
  std::vector<PathSegment> segments;
  std::vector<Chord> chords;
  cl::Paths subject, clip;
};

void flatten_operand(const Path& path, Flattened& f, cl::Paths& polygons) {
  const std::vector<PathSegment> segments = path_segments(path, true);
  // Room for every segment and chord at once: the operands of a ring or a
  // halftone are flattened into tens of thousands of chords.
  std::vector<int> steps(segments.size());
  std::size_t chords = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) chords += std::size_t(steps[i] = segment_flatten_steps(segments[i], kBooleanFlatness));
  f.segments.reserve(f.segments.size() + segments.size());
  f.chords.reserve(f.chords.size() + chords);
  std::optional<std::size_t> subpath;
  std::size_t k = 0;
  for (const PathSegment& s : segments) {
    if (!subpath || *subpath != s.subpath) {
      polygons.emplace_back();
      subpath = s.subpath;
    }
    const auto index = static_cast<std::uint32_t>(f.segments.size());
    f.segments.push_back(s);
    const int n = steps[k++];
    Point prev = s.p[0];
    cl::IntPoint prev_int = to_int(prev);
    for (int i = 1; i <= n; ++i) {
      const double t = i == n ? 1.0 : double(i) / n;
      const Point next = i == n ? segment_end(s) : segment_point(s, t);
      const cl::IntPoint next_int = to_int(next);
      polygons.back().push_back(prev_int);
      if (!(next_int == prev_int))
        f.chords.push_back({index, double(i - 1) / n, t, prev_int, next_int, prev, next});
      prev = next;
      prev_int = next_int;
    }
  }
}

// The parameter of the curve point nearest to v (integer plane), by Newton's
// method on the projection from the chord's linear estimate, kept within the chord.
double project_on_curve(const PathSegment& s, const Chord& c, const cl::IntPoint& v, double t) {
  if (s.verb == PathVerb::Line) return t;
  const Point target{double(v.X) / kScale, double(v.Y) / kScale};
  const double lo = std::min(c.t0, c.t1), hi = std::max(c.t0, c.t1);
  for (int iteration = 0; iteration < 4; ++iteration) {
    const Point p = segment_point(s, t), d = segment_derivative(s, t);
    const double h = 1e-4;
    const Point d2a = segment_derivative(s, std::min(t + h, 1.0));
    const Point d2b = segment_derivative(s, std::max(t - h, 0.0));
    const double span = std::min(t + h, 1.0) - std::max(t - h, 0.0);
    const Point dd{(d2a.x - d2b.x) / span, (d2a.y - d2b.y) / span};
    const double ex = p.x - target.x, ey = p.y - target.y;
    const double g = ex * d.x + ey * d.y;
    const double gp = d.x * d.x + d.y * d.y + ex * dd.x + ey * dd.y;
    if (!(gp > 0)) break;
    t = std::clamp(t - g / gp, lo, hi);
  }
  return t;
}

// Grid over the chords, to find the chords a result vertex lies on. A cell
// that holds many chords gets a finer grid of its own, so that chords crowded
// into a small place (the tip of a very thin ellipse is flattened into
// thousands of tiny chords) are not all tested for every vertex there.
class ChordGrid {
 public:
  ChordGrid(const std::vector<Chord>& chords, const std::vector<PathSegment>& segments)
      : chords_(chords), segments_(segments) {
    if (chords.empty()) return;
    std::vector<std::uint32_t> all(chords.size());
    for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    Box box{chords[0].a.X, chords[0].a.Y, chords[0].a.X, chords[0].a.Y};
    for (const Chord& c : chords)
      for (const cl::IntPoint& p : {c.a, c.b}) {
        box.min_x = std::min(box.min_x, p.X);
        box.max_x = std::max(box.max_x, p.X);
        box.min_y = std::min(box.min_y, p.Y);
        box.max_y = std::max(box.max_y, p.Y);
      }
    // Long chords fall into many cells, and crossing families of them (a
    // hatching) crowd every cell of every finer grid too: the cells placed in
    // all grids together are bounded, past which crowded cells stay unsplit.
    cells_left_ = 64 * chords.size() + 4096;
    build(box, all, 0);
  }

  // Appends the chords within reach of v.
  void find(const cl::IntPoint& v, std::vector<OnSource>& out) const {
    if (levels_.empty()) return;
    std::size_t level = 0;
    for (;;) {
      const Level& l = levels_[level];
      const std::size_t cell = l.cell_of(v);
      if (l.child[cell] != kNone) {
        level = l.child[cell];
        continue;
      }
      for (std::uint32_t k = l.start[cell]; k < l.start[cell + 1]; ++k) test(l.members[k], v, out);
      return;
    }
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t(0);
  // A cell with more chords than this gets its own grid, down to cells this small
  // (integer units) and that many levels.
  static constexpr std::size_t kSplitAbove = 48;
  static constexpr double kSmallestCell = 8.0;
  static constexpr int kDeepest = 6;

  struct Box {
    cl::cInt min_x, min_y, max_x, max_y;
  };
  struct Level {
    Box box{};
    double cell = 1;
    int nx = 0, ny = 0;
    std::vector<std::uint32_t> start, members, child;
    int cell_x(double x) const { return std::clamp(int((x - double(box.min_x)) / cell), 0, nx - 1); }
    int cell_y(double y) const { return std::clamp(int((y - double(box.min_y)) / cell), 0, ny - 1); }
    std::size_t cell_of(const cl::IntPoint& v) const {
      return std::size_t(cell_y(double(v.Y))) * nx + cell_x(double(v.X));
    }
  };

  // Builds the grid of `ids` over `box` as a new level and returns its index;
  // crowded cells are built in turn.
  std::uint32_t build(const Box& box, const std::vector<std::uint32_t>& ids, int depth) {
    const auto index = static_cast<std::uint32_t>(levels_.size());
    levels_.emplace_back();
    Level l;
    l.box = box;
    const double extent = double(std::max(box.max_x - box.min_x, box.max_y - box.min_y)) + 1;
    const double per_side = std::clamp(std::sqrt(double(ids.size())), depth == 0 ? 1.0 : 2.0, 512.0);
    l.cell = std::max(extent / per_side, kSmallestCell);
    l.nx = int(double(box.max_x - box.min_x) / l.cell) + 1;
    l.ny = int(double(box.max_y - box.min_y) / l.cell) + 1;
    // Cells as one array of chord indices with offsets: a counting pass, then a filling pass.
    const std::size_t cells = std::size_t(l.nx) * l.ny;
    l.start.assign(cells + 1, 0);
    std::vector<std::uint32_t> fill;
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::uint32_t i : ids) {
        const Chord& c = chords_[i];
        const int x0 = l.cell_x(double(std::min(c.a.X, c.b.X)) - kOnChord);
        const int x1 = l.cell_x(double(std::max(c.a.X, c.b.X)) + kOnChord);
        const int y0 = l.cell_y(double(std::min(c.a.Y, c.b.Y)) - kOnChord);
        const int y1 = l.cell_y(double(std::max(c.a.Y, c.b.Y)) + kOnChord);
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const std::size_t cell = std::size_t(y) * l.nx + x;
            if (pass == 0)
              ++l.start[cell + 1];
            else
              l.members[fill[cell]++] = i;
          }
      }
      if (pass == 0) {
        for (std::size_t k = 1; k < l.start.size(); ++k) l.start[k] += l.start[k - 1];
        l.members.resize(l.start.back());
        fill.assign(l.start.begin(), l.start.end() - 1);
      }
    }
    l.child.assign(cells, kNone);
    cells_left_ -= std::min(cells_left_, l.members.size() + cells);
    // A cell is only split when it is larger than the smallest cell and its
    // chords do not all reach across it (splitting those gains nothing).
    if (depth < kDeepest && l.cell > 2 * kSmallestCell) {
      for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::size_t count = l.start[cell + 1] - l.start[cell];
        if (count <= kSplitAbove || count == ids.size() || cells_left_ == 0) continue;
        const cl::cInt cx = box.min_x + cl::cInt(double(cell % l.nx) * l.cell);
        const cl::cInt cy = box.min_y + cl::cInt(double(cell / l.nx) * l.cell);
        const Box sub{cx, cy, cx + cl::cInt(l.cell), cy + cl::cInt(l.cell)};
        const std::vector<std::uint32_t> inside(l.members.begin() + l.start[cell],
                                                l.members.begin() + l.start[cell + 1]);
        l.child[cell] = build(sub, inside, depth + 1);
      }
    }
    levels_[index] = std::move(l);
    return index;
  }

  void test(std::uint32_t i, const cl::IntPoint& v, std::vector<OnSource>& out) const {
    const Chord& c = chords_[i];
    double t;
    if (v == c.a) {
      t = c.t0;
    } else if (v == c.b) {
      t = c.t1;
    } else {
      const double dx = double(c.b.X - c.a.X), dy = double(c.b.Y - c.a.Y);
      const double px = double(v.X - c.a.X), py = double(v.Y - c.a.Y);
      const double len2 = dx * dx + dy * dy;
      double u = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
      const double ex = px - u * dx, ey = py - u * dy;
      if (ex * ex + ey * ey > kOnChord * kOnChord) return;
      t = project_on_curve(segments_[c.segment], c, v, c.t0 + u * (c.t1 - c.t0));
    }
    out.push_back({i, c.segment, t});
  }

  const std::vector<Chord>& chords_;
  const std::vector<PathSegment>& segments_;
  std::vector<Level> levels_;
  std::size_t cells_left_ = 0;
};

// Newton's method on a(t1) = b(t2) from the crossing of their chords; accepted
// only when it converges within the neighbouring chords of both segments (at
// shallow angles the true crossing lies well away from the chords' crossing).
// The exact crossing then replaces the rounded one, `at`.
bool refine_crossing(const PathSegment& a, const PathSegment& b, double& t1, double& t2,
                     Point& at) {
  double u = t1, v = t2;
  for (int iteration = 0; iteration < 8; ++iteration) {
    const Point pa = segment_point(a, u), pb = segment_point(b, v);
    const double fx = pa.x - pb.x, fy = pa.y - pb.y;
    if (fx == 0 && fy == 0) break;
    const Point da = segment_derivative(a, u), db = segment_derivative(b, v);
    // Solve [da, −db]·(du, dv) = −(fx, fy).
    const double det = -da.x * db.y + db.x * da.y;
    const double scale = std::hypot(da.x, da.y) * std::hypot(db.x, db.y);
    if (!(std::fabs(det) > 1e-9 * scale)) return false;  // parallel: keep the rounded point
    const double du = (-fx * -db.y - -fy * -db.x) / det;
    const double dv = (da.x * -fy - da.y * -fx) / det;
    u = std::clamp(u + du, 0.0, 1.0);
    v = std::clamp(v + dv, 0.0, 1.0);
  }
  const Point pa = segment_point(a, u), pb = segment_point(b, v);
  if (std::hypot(pa.x - pb.x, pa.y - pb.y) > 1e-7) return false;
  const double reach_a = 2.0 / segment_flatten_steps(a, kBooleanFlatness);
  const double reach_b = 2.0 / segment_flatten_steps(b, kBooleanFlatness);
  if (std::fabs(u - t1) > reach_a || std::fabs(v - t2) > reach_b) return false;
  t1 = u;
  t2 = v;
  at = pa;
  // A horizontal or vertical line keeps its exact coordinate.
  for (const PathSegment* s : {&a, &b}) {
    if (s->verb != PathVerb::Line) continue;
    if (s->p[0].x == s->p[1].x) at.x = s->p[0].x;
    if (s->p[0].y == s->p[1].y) at.y = s->p[0].y;
  }
  return true;
}

bool continues(const EdgeSource& prev, const EdgeSource& cur) {
  return prev.known && cur.known && prev.segment == cur.segment &&
         std::fabs(cur.ta - prev.tb) <= 1e-9 && ((prev.tb > prev.ta) == (cur.tb > cur.ta));
}

// One result polygon back to a path of source lines and curve pieces.
Path rebuild_polygon(const cl::Path& polygon, const Flattened& f, const ChordGrid& grid) {
  const std::size_t m = polygon.size();
  std::vector<OnSource> found;
  std::vector<std::size_t> found_start(m + 1, 0);
  for (std::size_t i = 0; i < m; ++i) {
    grid.find(polygon[i], found);
    found_start[i + 1] = found.size();
  }
  auto on = [&](std::size_t i) {
    return std::span<const OnSource>(found.data() + found_start[i],
                                     found_start[i + 1] - found_start[i]);
  };
  std::vector<Point> points(m);
  for (std::size_t i = 0; i < m; ++i) {
    points[i] = {double(polygon[i].X) / kScale, double(polygon[i].Y) / kScale};
    // A vertex that is a flattening point keeps the curve's exact position.
    for (const OnSource& o : on(i)) {
      const Chord& c = f.chords[o.chord];
      if (polygon[i] == c.a) {
        points[i] = c.exact_a;
        break;
      }
      if (polygon[i] == c.b) {
        points[i] = c.exact_b;
        break;
      }
    }
  }

  // Every edge is a piece of one input chord: pick the chord both ends lie on,
  // preferring the one that continues the previous edge's segment.
  auto edge_source = [&](std::size_t i, const EdgeSource* prev) {
    EdgeSource first;
    for (const OnSource& a : on(i)) {
      for (const OnSource& b : on((i + 1) % m)) {
        if (a.chord != b.chord || a.t == b.t) continue;
        const EdgeSource e{true, a.segment, a.t, b.t};
        if (prev && continues(*prev, e)) return e;
        if (!first.known) first = e;
      }
    }
    return first;
  };
  std::vector<EdgeSource> edges(m);
  for (std::size_t i = 0; i < m; ++i) edges[i] = edge_source(i, i > 0 ? &edges[i - 1] : nullptr);

  // Crossings were rounded to the integer plane: move each one onto the exact
  // crossing of its two source segments.
  for (std::size_t i = 0; i < m; ++i) {
    EdgeSource& in = edges[(i + m - 1) % m];
    EdgeSource& out = edges[i];
    if (!in.known || !out.known || in.segment == out.segment) continue;
    // A flattening point of both segments (the node they share) is exact already.
    bool on_in = false, on_out = false;
    for (const OnSource& o : on(i)) {
      const Chord& c = f.chords[o.chord];
      const bool exact = polygon[i] == c.a || polygon[i] == c.b;
      on_in |= exact && o.segment == in.segment;
      on_out |= exact && o.segment == out.segment;
    }
    if (on_in && on_out) continue;
    double t1 = in.tb, t2 = out.ta;
    if (refine_crossing(f.segments[in.segment], f.segments[out.segment], t1, t2, points[i])) {
      in.tb = t1;
      out.ta = t2;
    }
  }

  // Start at an edge that does not continue its predecessor, so no run wraps.
  std::size_t start = 0;
  for (std::size_t i = 0; i < m; ++i) {
    if (!continues(edges[(i + m - 1) % m], edges[i])) {
      start = i;
      break;
    }
  }

  Path out;
  out.move_to(points[start]);
  std::size_t k = 0;
  while (k < m) {
    const std::size_t first = (start + k) % m;
    std::size_t count = 1;
    while (k + count < m && continues(edges[(start + k + count - 1) % m], edges[(start + k + count) % m]))
      ++count;
    const EdgeSource& e0 = edges[first];
    const EdgeSource& e1 = edges[(first + count - 1) % m];
    const Point end = points[(first + count) % m];
    const PathSegment* source = e0.known ? &f.segments[e0.segment] : nullptr;
    if (!source || source->verb == PathVerb::Line) {
      out.line_to(end);
    } else {
      const PathSegment piece = segment_portion(*source, e0.ta, e1.tb);
      if (piece.verb == PathVerb::Quad)
        out.quad_to(piece.p[1], end);
      else
        out.cubic_to(piece.p[1], piece.p[2], end);
    }
    k += count;
  }
  out.close();
  return out;
}

double max_coordinate(const Path& path) {
  double m = 0;
  for (const PathElement& e : path.elements)
    for (int i = 0; i < verb_point_count(e.verb); ++i)
      m = std::max({m, std::fabs(e.pt(i).x), std::fabs(e.pt(i).y)});
  return m;
}

}  // namespace

Result<std::vector<Path>> bezier_boolean(const Path& a, const Path& b, std::uint8_t fill_rule,
                                         std::uint8_t operation) {
  if (!path_is_finite(a) || !path_is_finite(b)) return fail("non-finite coordinate in an operand");
  if (max_coordinate(a) > kMaxCoordinate || max_coordinate(b) > kMaxCoordinate)
    return fail("coordinate out of range in an operand");
  static constexpr cl::ClipType kTypes[] = {cl::ctUnion, cl::ctIntersection, cl::ctDifference,
                                            cl::ctXor};
  if (operation > kBooleanXor) return fail("unknown boolean operation");
  const cl::ClipType type = kTypes[operation];
  const cl::PolyFillType fill = fill_rule == kFillEvenOdd ? cl::pftEvenOdd : cl::pftNonZero;

  Flattened f;
  flatten_operand(a, f, f.subject);
  flatten_operand(b, f, f.clip);

  if (f.chords.empty()) return std::vector<Path>{};  // nothing with an area

  const ClipperCalls* clipper = clipper_calls();
  if (!clipper) return fail("polygon clipping is not available");
  cl::Paths solution;
  // Clipper refuses polygons without an area; with none left there is no result region.
  switch (clipper->combine(f.subject, f.clip, type, fill, &solution)) {
    case ClipOutcome::Clipped: break;
    case ClipOutcome::NoArea: return std::vector<Path>{};
    case ClipOutcome::Failed: return fail("polygon clipping failed");
  }

  const ChordGrid grid(f.chords, f.segments);
  std::vector<Path> out;
  out.reserve(solution.size());
  for (const cl::Path& polygon : solution) {
    if (polygon.size() < 3) continue;
    out.push_back(rebuild_polygon(polygon, f, grid));
  }
  return out;
}

}  // namespace quillora::geom
