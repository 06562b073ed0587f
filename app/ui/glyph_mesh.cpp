#include "app/ui/glyph_mesh.h"

#include <GL/glu.h>

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <array>
#include <cstdio>
#include <condition_variable>
#include <iterator>
#include <mutex>

#include "app/shell/gui_context.h"
#include "core/model/color.h"
#include "core/model/font.h"
#include "core/outline/pencil.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "platform/thread.h"
#include "platform/thread_pool.h"

namespace quillora {
namespace {

// A point given to the tessellator (or made by it where edges cross), with
// its slot in the fill once a triangle used it.
struct Vertex {
  std::array<double, 3> at;
  uint32_t slot = UINT32_MAX;
};

// Curve pieces for a flattening tolerance: Wang's bound from the largest
// second difference of the control polygon, capped.
int cubic_steps(Point p0, Point p1, Point p2, Point p3, double tol) {
  const double ax = p0.x - 2 * p1.x + p2.x, ay = p0.y - 2 * p1.y + p2.y;
  const double bx = p1.x - 2 * p2.x + p3.x, by = p1.y - 2 * p2.y + p3.y;
  const double m = std::max(std::hypot(ax, ay), std::hypot(bx, by));
  const double n = std::ceil(std::sqrt(0.75 * m / tol));
  return std::isfinite(n) ? int(std::clamp(n, 1.0, 512.0)) : 1;
}
int quad_steps(Point p0, Point p1, Point p2, double tol) {
  const double m = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
  const double n = std::ceil(std::sqrt(0.25 * m / tol));
  return std::isfinite(n) ? int(std::clamp(n, 1.0, 512.0)) : 1;
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The closed subpaths of the outline as flattened point lists.
std::vector<std::vector<Point>> flattened_subpaths(const Path& path, double tol) {
  std::vector<std::vector<Point>> out;
  std::vector<Point> cur;
  bool open = false;
  Point last;
  auto flush = [&] {
    if (cur.size() >= 3) out.push_back(std::move(cur));
    cur.clear();
  };
  auto add = [&](Point p) {
    if (finite(p)) cur.push_back(p);
    last = p;
  };
  for (const auto& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
        flush();
        open = true;
        add(e.p1);
        break;
      case PathVerb::Line:
        if (open) add(e.p1);
        break;
      case PathVerb::Quad:
        if (!open) break;
        if (finite(last) && finite(e.p1) && finite(e.p2)) {
          const Point p0 = last;
          const int n = quad_steps(p0, e.p1, e.p2, tol);
          for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, s = 1 - t;
            add({s * s * p0.x + 2 * s * t * e.p1.x + t * t * e.p2.x, s * s * p0.y + 2 * s * t * e.p1.y + t * t * e.p2.y});
          }
        } else {
          add(e.p2);
        }
        break;
      case PathVerb::Cubic:
        if (!open) break;
        if (finite(last) && finite(e.p1) && finite(e.p2) && finite(e.p3)) {
          const Point p0 = last;
          const int n = cubic_steps(p0, e.p1, e.p2, e.p3, tol);
          for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, s = 1 - t;
            const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
            add({a * p0.x + b * e.p1.x + c * e.p2.x + d * e.p3.x, a * p0.y + b * e.p1.y + c * e.p2.y + d * e.p3.y});
          }
        } else {
          add(e.p3);
        }
        break;
      case PathVerb::Close:
        flush();
        open = false;
        break;
    }
  }
  flush();
  return out;
}

struct TessState {
  Tessellation* out;
  std::deque<Vertex>* store;
  std::vector<uint32_t> pending;
};

void GLAPIENTRY on_begin(GLenum, void*) {}
void GLAPIENTRY on_edge_flag(GLboolean, void*) {}
void GLAPIENTRY on_end(void*) {}
void GLAPIENTRY on_error(GLenum, void*) {}
void GLAPIENTRY on_vertex(void* vertex, void* data) {
  auto* s = static_cast<TessState*>(data);
  auto* v = static_cast<Vertex*>(vertex);
  // Each point is stored once and shared by the triangles that meet there:
  // the renderer then transforms about a third as many vertices.
  if (v->slot == UINT32_MAX) {
    v->slot = uint32_t(s->out->xy.size() / 2);
    s->out->xy.push_back(float(v->at[0]));
    s->out->xy.push_back(float(v->at[1]));
  }
  s->out->indices.push_back(v->slot);
}
void GLAPIENTRY on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
  auto* s = static_cast<TessState*>(data);
  s->store->push_back({{coords[0], coords[1], 0}});
  *out = &s->store->back();
}

enum class MeshFillRule : uint8_t { NonZero, Odd };

// Directed edge -> the triangle it belongs to: open addressing, linear
// probing, erased slots marked; grown (and cleaned) when half full.
class EdgeOwners {
 public:
  explicit EdgeOwners(std::size_t entries) { rehash(std::max<std::size_t>(64, std::bit_ceil(entries * 4))); }
  const uint32_t* find(uint64_t key) const {
    for (std::size_t i = slot(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) return &values_[i];
      if (keys_[i] == kEmpty) return nullptr;
    }
  }
  void set(uint64_t key, uint32_t value) {
    std::size_t free = SIZE_MAX;
    for (std::size_t i = slot(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) {
        values_[i] = value;
        return;
      }
      if (keys_[i] == kErased && free == SIZE_MAX) free = i;
      if (keys_[i] == kEmpty) {
        if (free == SIZE_MAX) {
          free = i;
          ++used_;
        }
        break;
      }
    }
    keys_[free] = key;
    values_[free] = value;
    if (2 * used_ > keys_.size()) rehash(keys_.size() * 2);
  }
  void erase(uint64_t key) {
    for (std::size_t i = slot(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) {
        keys_[i] = kErased;
        return;
      }
      if (keys_[i] == kEmpty) return;
    }
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0}, kErased = ~uint64_t{1};
  std::size_t slot(uint64_t key) const { return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_; }
  void rehash(std::size_t size) {
    std::vector<uint64_t> keys(size, kEmpty);
    std::vector<uint32_t> values(size);
    std::swap(keys, keys_);
    std::swap(values, values_);
    mask_ = size - 1;
    used_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != kEmpty && keys[i] != kErased) {
        std::size_t j = slot(keys[i]);
        while (keys_[j] != kEmpty) j = (j + 1) & mask_;
        keys_[j] = keys[i];
        values_[j] = values[i];
        ++used_;
      }
  }
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> values_;
  std::size_t mask_ = 0, used_ = 0;  // used_: slots not empty (erased ones included)
};

// The tessellator's sweep leaves fans of long slivers across a glyph's
// stems and bars; the software renderer shades every 4 × 4 block a
// triangle touches, so a sliver as long as a bar costs as much as the bar.
// Flipping the diagonal of two triangles that form a convex quadrilateral
// whenever the other diagonal is the Delaunay one gives the same region (so
// the same pixels) in rounder triangles that touch far fewer blocks.
void flip_to_delaunay(Tessellation& t) {
  const std::size_t n = t.indices.size() / 3;
  if (n < 2) return;
  auto key = [](uint32_t u, uint32_t v) { return uint64_t(u) << 32 | v; };
  EdgeOwners owner(n * 3);  // directed edge -> its triangle
  std::vector<std::pair<uint32_t, uint32_t>> todo;
  for (uint32_t k = 0; k < n; ++k)
    for (int e = 0; e < 3; ++e) {
      const uint32_t u = t.indices[3 * k + e], v = t.indices[3 * k + (e + 1) % 3];
      owner.set(key(u, v), k);
      if (u < v) todo.emplace_back(u, v);
    }
  auto at = [&](uint32_t i) { return std::array<double, 2>{t.xy[2 * i], t.xy[2 * i + 1]}; };
  auto orient = [&](uint32_t a, uint32_t b, uint32_t c) {
    const auto p = at(a), q = at(b), r = at(c);
    return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
  };
  auto third = [&](uint32_t k, uint32_t u, uint32_t v) {
    for (int e = 0; e < 3; ++e) {
      const uint32_t w = t.indices[3 * k + e];
      if (w != u && w != v) return w;
    }
    return u;
  };
  // Each flip raises the smallest angles, so the flips end; the cap only
  // guards against rounding that keeps two near-cocircular quads flipping.
  std::size_t budget = 8 * n + 64;
  while (!todo.empty() && budget > 0) {
    const auto [u, v] = todo.back();
    todo.pop_back();
    const uint32_t *f = owner.find(key(u, v)), *g = owner.find(key(v, u));
    if (!f || !g) continue;
    const uint32_t t1 = *f, t2 = *g;
    const uint32_t c = third(t1, u, v), d = third(t2, u, v);
    if (c == u || d == u || c == d) continue;
    const double s = orient(u, v, c);
    if (s == 0 || orient(v, u, d) * s <= 0) continue;
    if (orient(c, u, d) * s <= 0 || orient(d, v, c) * s <= 0) continue;  // not convex
    const auto pu = at(u), pv = at(v), pc = at(c), pd = at(d);
    const double ax = pu[0] - pd[0], ay = pu[1] - pd[1], bx = pv[0] - pd[0], by = pv[1] - pd[1];
    const double cx = pc[0] - pd[0], cy = pc[1] - pd[1];
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double in_circle = ax * (by * c2 - b2 * cy) - ay * (bx * c2 - b2 * cx) + a2 * (bx * cy - by * cx);
    const double size = std::max({a2, b2, c2});
    if (!(in_circle * (s > 0 ? 1 : -1) > 1e-9 * size * size)) continue;
    // (u, v, c) and (v, u, d) become (c, u, d) and (d, v, c).
    --budget;
    const uint32_t first[3] = {c, u, d}, second[3] = {d, v, c};
    std::copy(first, first + 3, t.indices.begin() + 3 * t1);
    std::copy(second, second + 3, t.indices.begin() + 3 * t2);
    owner.erase(key(u, v));
    owner.erase(key(v, u));
    owner.set(key(u, d), t1), owner.set(key(d, c), t1), owner.set(key(c, u), t1);
    owner.set(key(v, c), t2), owner.set(key(c, d), t2), owner.set(key(d, v), t2);
    todo.insert(todo.end(), {{c, u}, {u, d}, {d, v}, {v, c}});
  }
}

// Where the edges of the closed polygons cross one another at most `limit`
// times; false, too, once the sweep has compared more pairs than it allows.
bool crossings_at_most(const std::vector<std::vector<Point>>& subpaths, std::size_t limit, std::size_t per_edge,
                       std::size_t extra);

// The tessellator keeps every crossing of the outline's edges as a vertex of
// its own, with its edges and their sweep regions, and the fill's triangles
// follow them: a star of 1 201 points drawn with a step of 600 crosses itself
// 719 399 times, which costs it gigabytes. Past this many crossings the fill
// is made as the outline's coverage on a grid instead.
constexpr std::size_t kTessellatedCrossings = 32768;
// The most cells of that grid along the outline's longer side: the fill then
// holds at most half a million rectangles whatever the outline.
constexpr int kCoverageCells = 1024;

// The fill as rectangles of whole grid cells, `tolerance` units wide where
// the grid's cells allow: each row of cells is covered where the rule holds
// at its middle line, and a run of cells that the next rows cover alike
// stretches into one rectangle. The work and the size of the result follow
// the grid and the edges, never the crossings.
Tessellation coverage_fill(const std::vector<std::vector<Point>>& subpaths, MeshFillRule rule, double tolerance) {
  Tessellation t;
  struct Edge {
    Point a, b;  // the lower end first
    int up;      // +1 where the edge went up, -1 where it went down
  };
  std::vector<Edge> edges;
  double x_min = HUGE_VAL, y_min = HUGE_VAL, x_max = -HUGE_VAL, y_max = -HUGE_VAL;
  for (const auto& sub : subpaths)
    for (std::size_t i = 0; i < sub.size(); ++i) {
      const Point a = sub[i], b = sub[(i + 1) % sub.size()];
      x_min = std::min(x_min, a.x), x_max = std::max(x_max, a.x);
      y_min = std::min(y_min, a.y), y_max = std::max(y_max, a.y);
      if (a.y != b.y) edges.push_back(a.y < b.y ? Edge{a, b, 1} : Edge{b, a, -1});
    }
  if (edges.empty() || !(x_max > x_min) || !(y_max > y_min)) return t;
  std::vector<uint32_t> order(edges.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t l, uint32_t r) { return edges[l].a.y < edges[r].a.y; });

  const double cell = std::max(std::max(x_max - x_min, y_max - y_min) / kCoverageCells, tolerance);
  const int rows = std::max(1, int(std::ceil((y_max - y_min) / cell)));
  const int columns = std::max(1, int(std::ceil((x_max - x_min) / cell)));
  auto add_rectangle = [&](int c0, int c1, int r0, int r1) {
    const auto first = uint32_t(t.xy.size() / 2);
    const float xa = float(x_min + c0 * cell), xb = float(x_min + c1 * cell);
    const float ya = float(y_min + r0 * cell), yb = float(y_min + r1 * cell);
    t.xy.insert(t.xy.end(), {xa, ya, xb, ya, xb, yb, xa, yb});
    t.indices.insert(t.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  };
  struct Run {
    int c0, c1, from_row;
  };
  std::vector<Run> open, next;
  std::vector<uint32_t> active;
  std::vector<std::pair<double, int>> cuts;
  std::size_t entered = 0;
  for (int r = 0; r <= rows; ++r) {
    std::vector<std::pair<int, int>> spans;
    if (r < rows) {
      const double y = y_min + (r + 0.5) * cell;
      while (entered < order.size() && edges[order[entered]].a.y <= y) active.push_back(order[entered++]);
      std::erase_if(active, [&](uint32_t e) { return edges[e].b.y <= y; });
      cuts.clear();
      for (uint32_t e : active) {
        const Edge& g = edges[e];
        if (g.a.y > y) continue;
        cuts.emplace_back(g.a.x + (y - g.a.y) / (g.b.y - g.a.y) * (g.b.x - g.a.x), g.up);
      }
      std::sort(cuts.begin(), cuts.end());
      int winding = 0;
      for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        winding += cuts[k].second;
        const bool inside = rule == MeshFillRule::Odd ? (winding & 1) != 0 : winding != 0;
        if (!inside) continue;
        const int c0 = std::clamp(int(std::lround((cuts[k].first - x_min) / cell)), 0, columns);
        const int c1 = std::clamp(int(std::lround((cuts[k + 1].first - x_min) / cell)), 0, columns);
        if (c1 <= c0) continue;
        if (!spans.empty() && spans.back().second >= c0) spans.back().second = std::max(spans.back().second, c1);
        else spans.emplace_back(c0, c1);
      }
    }
    // Runs the row repeats go on; the others end below it.
    next.clear();
    std::size_t o = 0;
    for (const auto& [c0, c1] : spans) {
      while (o < open.size() && open[o].c0 < c0) {
        add_rectangle(open[o].c0, open[o].c1, open[o].from_row, r);
        ++o;
      }
      if (o < open.size() && open[o].c0 == c0 && open[o].c1 == c1) {
        next.push_back(open[o++]);
      } else {
        next.push_back({c0, c1, r});
      }
    }
    for (; o < open.size(); ++o) add_rectangle(open[o].c0, open[o].c1, open[o].from_row, r);
    std::swap(open, next);
  }
  return t;
}

// The fill of the polygons under the rule; `tolerance` is the grid a fill by
// coverage may take.
Tessellation tessellate_subpaths(const std::vector<std::vector<Point>>& subpaths, MeshFillRule rule,
                                 double tolerance) {
  Tessellation t;
  if (subpaths.empty()) return t;
  // A few hundred edges cannot cross that often: the count is left out.
  std::size_t edges = 0;
  for (const auto& sub : subpaths) edges += sub.size();
  if (edges * edges / 2 > kTessellatedCrossings &&
      !crossings_at_most(subpaths, kTessellatedCrossings, 64, std::size_t{1} << 24))
    return coverage_fill(subpaths, rule, tolerance);
  t.xy.reserve(1024);
  t.indices.reserve(1024);
  GLUtesselator* tess = gluNewTess();
  if (!tess) return t;
  std::deque<Vertex> store;
  TessState state{&t, &store, {}};
  using Fn = void(GLAPIENTRY*)();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Fn>(&on_begin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Fn>(&on_vertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Fn>(&on_end));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Fn>(&on_combine));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Fn>(&on_edge_flag));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Fn>(&on_error));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                  rule == MeshFillRule::Odd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0, 0, 1);
  gluTessBeginPolygon(tess, &state);
  for (const auto& sub : subpaths) {
    gluTessBeginContour(tess);
    for (const Point& p : sub) {
      store.push_back({{p.x, p.y, 0}});
      gluTessVertex(tess, store.back().at.data(), &store.back());
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  // A tessellator failure leaves whatever whole triangles were produced.
  t.indices.resize(t.indices.size() / 3 * 3);
  flip_to_delaunay(t);
  return t;
}

}  // namespace

Tessellation tessellate_outline(const Path& outline, double tolerance) {
  const double flat = std::max(tolerance, 0.001);
  return tessellate_subpaths(flattened_subpaths(outline, flat), MeshFillRule::NonZero, flat);
}

Tessellation tessellate_outline_reduced(const Path& outline, double tolerance) {
  const double half = std::max(tolerance, 0.002) / 2;
  std::vector<std::vector<Point>> subpaths = flattened_subpaths(outline, half);
  for (auto& sub : subpaths) sub = simplify_closed_polygon(sub, half);
  std::erase_if(subpaths, [](const std::vector<Point>& sub) { return sub.size() < 3; });
  return tessellate_subpaths(subpaths, MeshFillRule::NonZero, 2 * half);
}

namespace {

// The polygon with its points put on a grid of `step` units: a point on the
// grid point before it is dropped, and so is a point that only goes out and
// back (a, b, a becomes a), as often as the polygon allows. What is left
// turns on the grid's points, so its size follows the room the outline takes
// on the grid, not the number of its points.
std::vector<Point> snapped_polygon(const std::vector<Point>& points, double step) {
  std::vector<Point> out;
  out.reserve(std::min<size_t>(points.size(), 4096));
  auto same = [](Point a, Point b) { return a.x == b.x && a.y == b.y; };
  for (const Point& p : points) {
    const Point q{std::round(p.x / step) * step, std::round(p.y / step) * step};
    if (!out.empty() && same(out.back(), q)) continue;
    if (out.size() >= 2 && same(out[out.size() - 2], q)) {
      out.pop_back();
      continue;
    }
    out.push_back(q);
  }
  // Where the polygon closes: the same two rules across its first point.
  for (bool changed = true; changed && out.size() >= 3;) {
    changed = false;
    if (same(out.back(), out.front())) {
      out.pop_back();
      changed = true;
    } else if (same(out[out.size() - 2], out.front())) {
      out.pop_back();
      changed = true;
    } else if (same(out.back(), out[1])) {
      out.erase(out.begin());
      changed = true;
    }
  }
  return out;
}

}  // namespace

Tessellation tessellate_outline_on_grid(const Path& outline, double step) {
  std::vector<std::vector<Point>> subpaths = flattened_subpaths(outline, step / 2);
  for (auto& sub : subpaths) sub = snapped_polygon(sub, step);
  std::erase_if(subpaths, [](const std::vector<Point>& sub) { return sub.size() < 3; });
  return tessellate_subpaths(subpaths, MeshFillRule::NonZero, step);
}

namespace {

struct FaceContour {
  Contour contour;
  std::vector<Point> points;  // flattened, closed
  double area = 0;            // signed: positive counter-clockwise
  Point low, high;
  bool simple = false;
  bool made = false;
};

struct FacePiece {
  std::vector<Contour> from;  // the face's contour, then those directly inside it
  SharedTessellation fill;
};

}  // namespace

// What two contours whose boxes overlap are to each other, as long as
// neither changed (each flattened contour has a stamp of its own).
struct FacePair {
  uint64_t first_stamp = 0, second_stamp = 0;
  bool meet = false;
  bool first_inside = false, second_inside = false;
};

struct LayerFaces {
  double tolerance = -1;
  std::size_t glyph = 0;
  std::string master;
  std::vector<FaceContour> flat;
  std::vector<uint64_t> stamps;  // of `flat`, new whenever an entry is flattened again
  uint64_t next_stamp = 1;
  std::map<std::pair<std::size_t, std::size_t>, FacePair> pairs;
  std::vector<FacePiece> pieces;
};

namespace {

double face_cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool face_on_segment(Point a, Point b, Point q) {
  return std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= q.y &&
         q.y <= std::max(a.y, b.y);
}

// Whether the closed segments ab and cd share a point.
bool face_segments_meet(Point a, Point b, Point c, Point d) {
  const double d1 = face_cross(c, d, a), d2 = face_cross(c, d, b), d3 = face_cross(a, b, c), d4 = face_cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && face_on_segment(c, d, a)) || (d2 == 0 && face_on_segment(c, d, b)) ||
         (d3 == 0 && face_on_segment(a, b, c)) || (d4 == 0 && face_on_segment(a, b, d));
}

// Where the outline's edges cross one another (neighbours at their shared
// corner aside) at most kQuickCrossings times: a sweep along x over every
// edge of the closed polygons, which gives up (false) once it has compared
// more pairs than a few per edge, so that the check costs the outline's size.
// The tessellator costs far more per crossing than per point: a scribble of
// two thousand points that crosses itself everywhere takes it seconds.
constexpr std::size_t kQuickCrossings = 256;

bool crossings_are_few(const std::vector<std::vector<Point>>& subpaths) {
  return crossings_at_most(subpaths, kQuickCrossings, 16, 1024);
}

}  // namespace

namespace {

bool crossings_at_most(const std::vector<std::vector<Point>>& subpaths, std::size_t limit, std::size_t per_edge,
                       std::size_t extra) {
  struct Edge {
    Point a, b;
    double x0, x1, y0, y1;
    uint32_t sub, at, size;
  };
  std::vector<Edge> edges;
  for (std::size_t s = 0; s < subpaths.size(); ++s) {
    const std::vector<Point>& p = subpaths[s];
    for (std::size_t i = 0; i < p.size(); ++i) {
      const Point a = p[i], b = p[(i + 1) % p.size()];
      edges.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y),
                       uint32_t(s), uint32_t(i), uint32_t(p.size())});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.x0 < r.x0; });
  const auto neighbours = [](const Edge& e, const Edge& f) {
    return e.sub == f.sub && ((e.at + 1) % e.size == f.at || (f.at + 1) % f.size == e.at);
  };
  std::size_t budget = per_edge * edges.size() + extra, crossings = 0;
  for (std::size_t k = 0; k < edges.size(); ++k)
    for (std::size_t m = k + 1; m < edges.size() && edges[m].x0 <= edges[k].x1; ++m) {
      if (budget-- == 0) return false;
      const Edge &e = edges[k], &f = edges[m];
      if (e.y1 < f.y0 || f.y1 < e.y0 || neighbours(e, f)) continue;
      if (face_segments_meet(e.a, e.b, f.a, f.b) && ++crossings > limit) return false;
    }
  return true;
}

// No two edges of the closed polygon meet but neighbours at their shared
// corner, and no corner turns straight back: a sweep along x (false, too,
// when the sweep would compare more than a few pairs per edge).
bool face_simple_polygon(const std::vector<Point>& raw) {
  std::vector<Point> p;
  p.reserve(raw.size());
  for (const Point& q : raw)
    if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back(q);
  while (p.size() > 1 && p.back().x == p.front().x && p.back().y == p.front().y) p.pop_back();
  const std::size_t n = p.size();
  if (n < 3) return false;
  auto a = [&](std::size_t i) { return p[i]; };
  auto b = [&](std::size_t i) { return p[(i + 1) % n]; };
  for (std::size_t i = 0; i < n; ++i) {
    const Point o = a(i), q = b(i), r = b((i + 1) % n);
    if (face_cross(o, q, r) == 0 && (q.x - o.x) * (r.x - q.x) + (q.y - o.y) * (r.y - q.y) < 0) return false;
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  auto min_x = [&](std::size_t i) { return std::min(a(i).x, b(i).x); };
  std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return min_x(l) < min_x(r); });
  // Past a few comparisons per edge the polygon is taken for one that may
  // cross itself: it is then filled as such, away from the interface.
  std::size_t budget = 16 * n + 1024;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    const double max_x = std::max(a(i).x, b(i).x);
    for (std::size_t m = k + 1; m < n && min_x(order[m]) <= max_x; ++m) {
      if (budget-- == 0) return false;
      const std::size_t j = order[m];
      if ((i + 1) % n == j || (j + 1) % n == i) continue;
      if (face_segments_meet(a(i), b(i), a(j), b(j))) return false;
    }
  }
  return true;
}

// Whether an edge of one closed polygon meets an edge of the other (each
// given with its box): a sweep along x over the edges that reach the other's box.
bool face_contours_meet(const std::vector<Point>& p, Point p_low, Point p_high, const std::vector<Point>& q,
                        Point q_low, Point q_high) {
  struct Edge {
    Point a, b;
    double x0, x1, y0, y1;
    bool second;
  };
  std::vector<Edge> edges;
  auto add = [&](const std::vector<Point>& pts, bool second, Point low, Point high) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Point a = pts[i], b = pts[(i + 1) % pts.size()];
      const Edge e{a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), second};
      if (e.x1 < low.x || e.x0 > high.x || e.y1 < low.y || e.y0 > high.y) continue;
      edges.push_back(e);
    }
  };
  // No edge of one within the other's box: they cannot meet (a contour
  // dragged around a long one inside it adds none of its edges).
  add(p, false, q_low, q_high);
  if (edges.empty()) return false;
  const std::size_t first = edges.size();
  add(q, true, p_low, p_high);
  if (edges.size() == first) return false;
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.x0 < r.x0; });
  // Past a few comparisons per edge (edges lying over one another along x)
  // they are taken to meet: filled together, as contours that cross are.
  std::size_t budget = 16 * edges.size() + 1024;
  for (std::size_t k = 0; k < edges.size(); ++k)
    for (std::size_t m = k + 1; m < edges.size() && edges[m].x0 <= edges[k].x1; ++m) {
      if (budget-- == 0) return true;
      const Edge &e = edges[k], &f = edges[m];
      if (e.second == f.second || e.y1 < f.y0 || f.y1 < e.y0) continue;
      if (face_segments_meet(e.a, e.b, f.a, f.b)) return true;
    }
  return false;
}

// Contours longer than this are checked for crossings only while the
// check costs less than tessellating the whole layer again.
constexpr std::size_t kFaceSimplePointsMax = 4096;

FaceContour face_contour(const Contour& ct, double tolerance) {
  FaceContour f;
  f.made = true;
  f.contour = ct;
  auto subpaths = flattened_subpaths(contour_path(ct), std::max(tolerance, 0.001));
  if (subpaths.size() != 1) {
    f.simple = subpaths.empty();  // nothing to fill
    return f;
  }
  f.points = std::move(subpaths.front());
  f.low = f.high = f.points.front();
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    const Point q = f.points[i], r = f.points[(i + 1) % f.points.size()];
    f.low = {std::min(f.low.x, q.x), std::min(f.low.y, q.y)};
    f.high = {std::max(f.high.x, q.x), std::max(f.high.y, q.y)};
    f.area += (q.x * r.y - r.x * q.y) / 2;
  }
  f.simple = std::isfinite(f.area) && f.area != 0 && f.points.size() <= kFaceSimplePointsMax &&
             face_simple_polygon(f.points);
  return f;
}

}  // namespace

namespace {
// The flattening the check reads (the cache's own), and the most points of
// an outline filled where it is asked for.
constexpr double kQuickFillTolerance = 0.25;
constexpr std::size_t kQuickFillPoints = 4 * kThreadedFillElements;
}  // namespace

bool fill_is_quick(const Path& outline) {
  if (outline.elements.size() >= kThreadedFillElements) return false;
  const std::vector<std::vector<Point>> subpaths = flattened_subpaths(outline, kQuickFillTolerance);
  std::size_t points = 0;
  for (const auto& sub : subpaths) points += sub.size();
  return points <= kQuickFillPoints && crossings_are_few(subpaths);
}

std::vector<Polyline> flatten_path(const Path& path, float ox, float oy, float scale) {
  std::vector<Polyline> out;
  const double tol = std::clamp(0.15 / std::max(double(scale), 1e-9), 0.001, 2.0);
  Polyline cur;
  Point p{0, 0};
  auto screen = [&](Point q) { return std::pair<float, float>{float(ox + q.x * scale), float(oy - q.y * scale)}; };
  auto emit = [&](bool closed) {
    if (cur.points.size() > 1) {
      cur.closed = closed;
      out.push_back(std::move(cur));
    }
    cur = {};
  };
  auto curve = [&](const PathElement& e, int points) {
    const Point end = e.end();
    double len = 0;
    Point prev = p;
    for (int i = 0; i < points; ++i) {
      const Point q = e.pt(i);
      len += std::hypot(q.x - prev.x, q.y - prev.y);
      prev = q;
    }
    const double nn = std::ceil(0.8 * std::sqrt(len / tol));
    const int n = std::isfinite(nn) ? int(std::min(nn, 4096.0)) : 0;
    for (int i = 1; i <= n; ++i) {
      const double t = double(i) / n, s = 1 - t;
      Point q;
      if (points == 2)
        q = {s * s * p.x + 2 * s * t * e.p1.x + t * t * e.p2.x, s * s * p.y + 2 * s * t * e.p1.y + t * t * e.p2.y};
      else
        q = {s * s * s * p.x + 3 * s * s * t * e.p1.x + 3 * s * t * t * e.p2.x + t * t * t * e.p3.x,
             s * s * s * p.y + 3 * s * s * t * e.p1.y + 3 * s * t * t * e.p2.y + t * t * t * e.p3.y};
      if (finite(q)) cur.points.push_back(screen(q));
    }
    p = end;
  };
  for (const auto& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
        emit(false);
        p = e.p1;
        if (finite(p)) cur.points.push_back(screen(p));
        break;
      case PathVerb::Line:
        if (finite(e.p1)) cur.points.push_back(screen(e.p1));
        p = e.p1;
        break;
      case PathVerb::Quad: curve(e, 2); break;
      case PathVerb::Cubic: curve(e, 3); break;
      case PathVerb::Close: emit(true); break;
    }
  }
  emit(false);
  return out;
}

namespace {

constexpr double kCacheTolerance = 0.25;
// How far a fill drawn small may stray from its outline, in points.
constexpr double kCoarsePoints = 0.4;

// The power of two of units within kCoarsePoints at `scale` points per unit;
// none where that is less than twice the cached fills' tolerance.
std::optional<int> coarse_level(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
  return coarse_fill_level(kCoarsePoints / scale, 2 * kCacheTolerance);
}

// The glyph and every glyph its components reach under the key, each once.
std::vector<std::pair<std::size_t, GlyphHandle>> reached_glyphs(const Font& font, std::size_t glyph,
                                                                std::string_view key) {
  std::vector<std::pair<std::size_t, GlyphHandle>> out;
  std::vector<std::pair<std::size_t, int>> todo{{glyph, 0}};
  while (!todo.empty()) {
    // Plain variables, not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
    const std::size_t g = todo.back().first;
    const int depth = todo.back().second;
    todo.pop_back();
    if (g >= font.glyphs.size()) continue;
    if (std::any_of(out.begin(), out.end(), [&](const auto& h) { return h.first == g; })) continue;
    out.emplace_back(g, font.glyphs[g]);
    if (depth >= kMaxComponentDepth || out.size() > 4096) continue;
    const auto& layers = font.glyphs[g]->layers;
    auto it = layers.find(key);
    if (it == layers.end()) continue;
    for (const auto& c : it->second.components)
      if (auto b = glyph_index(font, c.base)) todo.emplace_back(*b, depth + 1);
  }
  return out;
}

bool still_valid(const Font& font, const std::vector<std::pair<std::size_t, GlyphHandle>>& held) {
  for (const auto& [i, h] : held)
    if (i >= font.glyphs.size() || !font.glyphs[i].shares_with(h)) return false;
  return !held.empty();
}

void start_generation(GlyphMeshCache& c, uint64_t generation) {
  if (c.generation == generation) return;
  c.generation = generation;
}

// Brings the colour facts to the generation: gathered again only when the
// glyph list or some glyph's colour layers changed.
const GlyphMeshCache::ColourFacts& colour_facts(GlyphMeshCache& c, const Font& font, uint64_t generation) {
  if (c.colour_facts && c.colour_facts_generation == generation) return *c.colour_facts;
  c.colour_facts_generation = generation;
  bool same = c.colour_facts && c.colour_facts->from.size() == font.glyphs.size();
  for (std::size_t i = 0; same && i < font.glyphs.size(); ++i) {
    const GlyphHandle& was = c.colour_facts->from[i];
    if (was.shares_with(font.glyphs[i])) continue;
    same = was->color_layers == font.glyphs[i]->color_layers && was->name == font.glyphs[i]->name;
    if (same) c.colour_facts->from[i] = font.glyphs[i];
  }
  if (same) return *c.colour_facts;
  GlyphMeshCache::ColourFacts f;
  f.from = font.glyphs;
  f.users = layer_glyph_colors(font);
  f.any = !f.users.empty();
  c.colour_facts = std::move(f);
  return *c.colour_facts;
}

SharedTessellation build(GlyphMeshCache& c, const Path& outline) {
  c.builds += 1;
  return std::make_shared<const Tessellation>(tessellate_outline(outline, kCacheTolerance));
}

}  // namespace

std::optional<int> coarse_fill_level(double tolerance, double from_units) {
  if (!(tolerance >= from_units)) return std::nullopt;
  return int(std::floor(std::log2(std::min(tolerance, 1e6))));
}

struct ThreadedFill {
  std::atomic<bool> ready{false};
  SharedTessellation fill;  // set before `ready`
};

namespace {

// How many large fills are tessellated at once, each on its thread.
constexpr std::size_t kThreadedFillsAtOnce = 2;

// The fill threads still running, those whose fill is no longer wanted (its
// glyph changed meanwhile) included: a drag over a glyph slow to fill then
// never starts more than kThreadedFillsAtOnce of them, each frame's request
// waiting until one has ended.
std::atomic<std::size_t> threaded_fills_running{0};

std::size_t fills_running(const GlyphMeshCache&) { return threaded_fills_running.load(std::memory_order_acquire); }

// A fill drawn small is built on the grid of its tolerance.
Tessellation large_outline_fill(const Path& outline, double tolerance, bool small) {
  return small ? tessellate_outline_on_grid(outline, tolerance) : tessellate_outline(outline, tolerance);
}

// The fill of an outline as the cache keeps it: a large outline drawn small
// on the grid of its tolerance, any other as it is.
SharedTessellation outline_fill(const Path& outline, double tolerance, bool small) {
  const bool large = outline.elements.size() >= kThreadedFillElements;
  return std::make_shared<const Tessellation>(large ? large_outline_fill(outline, tolerance, small)
                                                    : tessellate_outline(outline, tolerance));
}

// The tolerance a fill of the level is flattened within.
double level_tolerance(std::optional<int> level) { return level ? std::ldexp(1.0, *level) : kCacheTolerance; }

// Runs `make` on a thread of its own, counted among the fills running; none
// when no thread can start.
std::shared_ptr<ThreadedFill> spawn_threaded_fill(std::function<Tessellation()> make) {
  auto job = std::make_shared<ThreadedFill>();
  threaded_fills_running.fetch_add(1, std::memory_order_acq_rel);
  auto started = Thread::spawn("maillage", size_t{16} << 20, [job, make = std::move(make)]() {
    job->fill = std::make_shared<const Tessellation>(make());
    job->ready.store(true, std::memory_order_release);
    threaded_fills_running.fetch_sub(1, std::memory_order_acq_rel);
    request_repaint_from_any_thread();
  });
  if (!started) {
    threaded_fills_running.fetch_sub(1, std::memory_order_acq_rel);
    return nullptr;
  }
  started->detach();
  return job;
}

// Starts the outline's tessellation on a thread; false when none can start.
bool start_threaded_fill(GlyphMeshCache& c, std::tuple<std::size_t, std::string, int> key, Path outline,
                         double tolerance, bool small, std::vector<std::pair<std::size_t, GlyphHandle>> held) {
  auto job = spawn_threaded_fill([outline = std::move(outline), tolerance, small] {
    return large_outline_fill(outline, tolerance, small);
  });
  if (!job) return false;
  c.pending_fills[std::move(key)] = GlyphMeshCache::Pending{std::move(job), std::move(held)};
  return true;
}

// The outline's verbs and coordinates mixed into 64 bits (FNV-1a over
// their bytes): which outline a threaded fill was made for.
uint64_t outline_digest(const Path& outline) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211ull;
  };
  for (const PathElement& e : outline.elements) {
    mix(uint64_t(e.verb));
    for (const Point& p : {e.p1, e.p2, e.p3}) {
      mix(std::bit_cast<uint64_t>(p.x));
      mix(std::bit_cast<uint64_t>(p.y));
    }
  }
  mix(outline.elements.size());
  return h;
}

Tessellation outline_fill_of_kind(const Path& outline, double tolerance, OutlineFillKind kind) {
  return kind == OutlineFillKind::Reduced ? tessellate_outline_reduced(outline, tolerance)
                                          : tessellate_outline(outline, tolerance);
}

// Past this many jobs, those whose fill is ready and was never taken (their
// view asks under other keys now) are dropped.
constexpr std::size_t kOutlineJobsKept = 16;

// The fill the thread made for the key, taken out of the pending ones into
// `entry`: none while it runs, and none, the thread left to end, once the
// glyphs it was built from changed.
SharedTessellation take_threaded_fill(GlyphMeshCache& c, const Font& font,
                                      const std::tuple<std::size_t, std::string, int>& key, bool& running) {
  running = false;
  const auto it = c.pending_fills.find(key);
  if (it == c.pending_fills.end()) return nullptr;
  if (!still_valid(font, it->second.held)) {
    c.pending_fills.erase(it);
    return nullptr;
  }
  running = !it->second.job->ready.load(std::memory_order_acquire);
  return running ? nullptr : it->second.job->fill;
}

}  // namespace

SharedTessellation cached_glyph_fill(GlyphMeshCache& c, const Font& font, uint64_t generation, std::size_t glyph,
                                     std::string_view master_id) {
  start_generation(c, generation);
  auto key = std::make_pair(glyph, std::string(master_id));
  auto it = c.fills.find(key);
  if (it != c.fills.end() && still_valid(font, it->second.held)) return it->second.fill;
  GlyphMeshCache::Entry e;
  if (glyph >= font.glyphs.size()) {
    e.fill = std::make_shared<const Tessellation>();
    c.fills[std::move(key)] = e;
    return e.fill;
  }
  // An outline too large or crossing itself too often is filled on a thread
  // of its own: none until it is ready, and the caller draws without it.
  const auto threaded = std::make_tuple(glyph, std::string(master_id), kPlainFillLevel);
  bool running = false;
  if (SharedTessellation ready = take_threaded_fill(c, font, threaded, running)) {
    e.held = std::move(c.pending_fills[threaded].held);
    c.pending_fills.erase(threaded);
    e.fill = ready;
    c.fills[std::move(key)] = std::move(e);
    return ready;
  }
  if (running) return nullptr;
  e.held = reached_glyphs(font, glyph, master_id);
  Path outline = glyph_outline(font, font.glyphs[glyph]->name, master_id);
  if (!fill_is_quick(outline)) {
    if (fills_running(c) >= kThreadedFillsAtOnce) return nullptr;
    if (start_threaded_fill(c, threaded, std::move(outline), kCacheTolerance, false, e.held)) return nullptr;
    // No thread could start: the fill is built here.
    outline = glyph_outline(font, font.glyphs[glyph]->name, master_id);
  }
  e.fill = build(c, outline);
  auto fill = e.fill;
  c.fills[std::move(key)] = std::move(e);
  return fill;
}

SharedTessellation outline_fill_off_thread(OutlineFillJobs& jobs, std::string_view key, const Path& outline,
                                           double tolerance, OutlineFillKind kind) {
  auto it = jobs.jobs.find(key);
  if (it != jobs.jobs.end()) {
    if (it->second.digest == outline_digest(outline)) {
      if (!it->second.fill->ready.load(std::memory_order_acquire)) return nullptr;
      SharedTessellation fill = it->second.fill->fill;
      jobs.jobs.erase(it);
      return fill;
    }
    // Another outline under the key: its thread runs to its end, unread.
    jobs.jobs.erase(it);
  }
  if (!fill_is_quick(outline)) {
    if (threaded_fills_running.load(std::memory_order_acquire) >= kThreadedFillsAtOnce) return nullptr;
    if (jobs.jobs.size() >= kOutlineJobsKept)
      std::erase_if(jobs.jobs, [](const auto& j) { return j.second.fill->ready.load(std::memory_order_acquire); });
    if (auto job = spawn_threaded_fill([outline, tolerance, kind] { return outline_fill_of_kind(outline, tolerance, kind); })) {
      jobs.jobs.emplace(std::string(key), OutlineFillJobs::Job{outline_digest(outline), std::move(job)});
      return nullptr;
    }
    // No thread could start: the fill is made here.
  }
  return std::make_shared<const Tessellation>(outline_fill_of_kind(outline, tolerance, kind));
}

bool outline_fills_pending(const OutlineFillJobs& jobs) {
  return std::any_of(jobs.jobs.begin(), jobs.jobs.end(),
                     [](const auto& j) { return !j.second.fill->ready.load(std::memory_order_acquire); });
}

const char* fill_pending_text(Lang lang) { return tr(lang, "Remplissage en cours…", "Filling…"); }

bool glyph_fill_pending(const GlyphMeshCache& c, std::size_t glyph, std::string_view master_id) {
  const auto it = c.pending_fills.find(std::make_tuple(glyph, std::string(master_id), kPlainFillLevel));
  return it != c.pending_fills.end() && !it->second.job->ready.load(std::memory_order_acquire);
}

GlyphFillBatch make_glyph_fills(const Font& font, const std::vector<std::size_t>& glyphs, std::string_view master_id,
                                const std::atomic<bool>& cancel, std::optional<double> scale) {
  const std::optional<int> level = scale ? coarse_level(*scale) : std::nullopt;
  const double tolerance = level_tolerance(level);
  GlyphFillBatch batch{std::string(master_id), {}, level.value_or(kPlainFillLevel)};
  std::vector<GlyphMeshCache::Entry> made(glyphs.size());
  for_each_index(glyphs.size(), 16, [&](std::size_t i) {
    if (cancel.load(std::memory_order_relaxed) || glyphs[i] >= font.glyphs.size()) return;
    made[i].held = reached_glyphs(font, glyphs[i], master_id);
    // As cached_glyph_fill_at builds it at that level.
    made[i].fill = outline_fill(glyph_outline(font, font.glyphs[glyphs[i]]->name, master_id), tolerance, level.has_value());
  });
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (made[i].fill) batch.fills.emplace_back(glyphs[i], std::move(made[i]));
  return batch;
}

bool glyph_fill_cached(const GlyphMeshCache& c, const Font& font, std::size_t glyph, std::string_view master_id,
                       std::optional<double> scale) {
  if (const std::optional<int> level = scale ? coarse_level(*scale) : std::nullopt) {
    const auto it = c.coarse_fills.find(std::make_tuple(glyph, std::string(master_id), *level));
    return it != c.coarse_fills.end() && still_valid(font, it->second.held);
  }
  const auto it = c.fills.find(std::make_pair(glyph, std::string(master_id)));
  return it != c.fills.end() && still_valid(font, it->second.held);
}

void adopt_glyph_fills(GlyphMeshCache& c, const Font& font, uint64_t generation, GlyphFillBatch batch) {
  start_generation(c, generation);
  for (auto& [glyph, entry] : batch.fills) {
    if (!still_valid(font, entry.held)) continue;
    GlyphMeshCache::Entry& kept = batch.level != kPlainFillLevel
                                      ? c.coarse_fills[std::make_tuple(glyph, batch.master, batch.level)]
                                      : c.fills[std::make_pair(glyph, batch.master)];
    if (!kept.fill || !still_valid(font, kept.held)) kept = std::move(entry);
  }
}

struct GlyphMeshCache::InkWork {
  using Key = std::tuple<std::size_t, std::string, int>;
  using Held = std::vector<std::pair<std::size_t, GlyphHandle>>;
  struct Request {
    Key key;
    GlyphHandle glyph;  // shared with the font's, so never written while held
    std::string master;
    double tolerance = 0;
    bool small = false;
    Held held;
    uint64_t number = 0;  // requests are numbered in the order they are made
  };
  struct Done {
    SharedTessellation fill;
    Held held;
    std::chrono::steady_clock::time_point at;
    uint64_t number = 0;
  };
  std::mutex mutex;
  std::deque<Request> waiting;  // one per key: a newer request takes the older one's place
  std::map<Key, Done> done;
  // Glyphs the replaced fills held, freed by a worker: the last copies of
  // a glyph's earlier states go with them.
  std::vector<Held> trash;
  std::condition_variable wake;
  std::size_t workers = 0, idle = 0;
  uint64_t next_number = 1;
};

namespace {

// Workers inking fills at once.
constexpr std::size_t kInkWorkers = 3;
// A fill that came back and was not drawn for this long belongs to a cell
// out of sight: it is stored as the glyph's last fill.
constexpr auto kUntakenInkFill = std::chrono::milliseconds(500);
// A worker without work waits this long for more before it ends: a drag
// asks for fills in every frame, and starting threads costs the interface.
constexpr auto kInkWorkerLinger = std::chrono::milliseconds(300);
constexpr std::size_t kInkWorkerStack = std::size_t{16} << 20;

void ink_worker(const std::shared_ptr<GlyphMeshCache::InkWork>& work) {
  // Below the interface and the renderer, as the other previews.
  lower_thread_priority(10);
  static const Font kNoComponents;
  for (;;) {
    GlyphMeshCache::InkWork::Request r;
    std::vector<GlyphMeshCache::InkWork::Held> trash;
    {
      std::unique_lock lock(work->mutex);
      trash.swap(work->trash);
      if (work->waiting.empty()) {
        work->idle += 1;
        work->wake.wait_for(lock, kInkWorkerLinger, [&] { return !work->waiting.empty(); });
        work->idle -= 1;
        if (work->waiting.empty()) {
          work->workers -= 1;
          return;
        }
      }
      r = std::move(work->waiting.front());
      work->waiting.pop_front();
    }
    // As glyph_outline gives it for a layer without components.
    const auto layer = r.glyph->layers.find(r.master);
    const Path outline = layer != r.glyph->layers.end() ? decomposed_outline(kNoComponents, layer->second, r.master)
                                                         : Path{};
    auto fill = outline_fill(outline, r.tolerance, r.small);
    {
      std::lock_guard lock(work->mutex);
      // Two workers may have had the same glyph: the newer request's fill stays.
      auto& d = work->done[r.key];
      if (!d.fill || d.number < r.number)
        d = {std::move(fill), std::move(r.held), std::chrono::steady_clock::now(), r.number};
    }
    request_repaint_from_any_thread();
  }
}

// Whether the glyph's layer is inked and has no components: its outline is
// the layer's own, and making it costs far more than filling it.
bool inked_alone(const Font& font, std::size_t glyph, std::string_view master_id) {
  const auto& layers = font.glyphs[glyph]->layers;
  const auto it = layers.find(master_id);
  return it != layers.end() && it->second.ink && it->second.components.empty();
}

// The fills the workers gave back for this key, and those nobody drew for a
// while, stored as their glyphs' entries unless a valid one is there; the
// key's own when it is current.
SharedTessellation take_ink_fills(GlyphMeshCache& c, const Font& font, const GlyphMeshCache::InkWork::Key& key) {
  if (!c.ink_work) return nullptr;
  GlyphMeshCache::InkWork& work = *c.ink_work;
  std::vector<std::pair<GlyphMeshCache::InkWork::Key, GlyphMeshCache::InkWork::Done>> back;
  {
    std::lock_guard lock(work.mutex);
    const auto now = std::chrono::steady_clock::now();
    for (auto d = work.done.begin(); d != work.done.end();) {
      if (d->first == key || now - d->second.at > kUntakenInkFill) {
        back.emplace_back(d->first, std::move(d->second));
        d = work.done.erase(d);
      } else {
        ++d;
      }
    }
  }
  SharedTessellation ready;
  std::vector<GlyphMeshCache::InkWork::Held> old;
  for (auto& [k, d] : back) {
    GlyphMeshCache::InkAsked& asked = c.ink_asked[k];
    const bool current = still_valid(font, d.held);
    if (k == key && current) {
      ready = d.fill;
      asked.held.clear();
    }
    // An older state is stored too, unless a newer one is: it is drawn
    // until the newest comes.
    auto& entry = std::get<2>(k) != kPlainFillLevel ? c.coarse_fills[k]
                                                     : c.fills[std::make_pair(std::get<0>(k), std::get<1>(k))];
    if (!current && (d.number < asked.stored || (entry.fill && still_valid(font, entry.held)))) {
      old.push_back(std::move(d.held));
      continue;
    }
    asked.stored = d.number;
    old.push_back(std::exchange(entry.held, std::move(d.held)));
    entry.fill = std::move(d.fill);
  }
  if (!old.empty()) {
    std::lock_guard lock(work.mutex);
    if (work.workers > 0) std::move(old.begin(), old.end(), std::back_inserter(work.trash));
  }
  return ready;
}

// Hands the request to the ink workers, starting one when fewer are at work;
// false when none is at work and none could start.
bool ask_ink_fill(GlyphMeshCache& c, GlyphMeshCache::InkWork::Request r) {
  if (!c.ink_work) c.ink_work = std::make_shared<GlyphMeshCache::InkWork>();
  GlyphMeshCache::InkWork& work = *c.ink_work;
  const auto key = r.key;
  {
    std::lock_guard lock(work.mutex);
    r.number = work.next_number++;
    auto same = std::find_if(work.waiting.begin(), work.waiting.end(), [&](const auto& w) { return w.key == key; });
    if (same != work.waiting.end()) *same = std::move(r);
    else work.waiting.push_back(std::move(r));
    // A waiting worker takes it; another starts while fewer are at work
    // than requests wait.
    if (work.idle > 0 || work.workers >= kInkWorkers || work.workers >= work.waiting.size()) {
      work.wake.notify_one();
      return true;
    }
    work.workers += 1;
  }
  if (auto started = Thread::spawn("encrage", kInkWorkerStack, [w = c.ink_work] { ink_worker(w); })) {
    started->detach();
    return true;
  }
  std::lock_guard lock(work.mutex);
  work.workers -= 1;
  if (work.workers > 0) return true;
  std::erase_if(work.waiting, [&](const auto& w) { return w.key == key; });
  return false;
}

}  // namespace

bool glyph_fills_busy(const GlyphMeshCache& c) {
  if (fills_running(c) > 0) return true;
  if (!c.ink_work) return false;
  std::lock_guard lock(c.ink_work->mutex);
  return c.ink_work->workers > c.ink_work->idle || !c.ink_work->waiting.empty() || !c.ink_work->done.empty();
}

SharedTessellation cached_glyph_fill_at(GlyphMeshCache& c, const Font& font, uint64_t generation, std::size_t glyph,
                                        std::string_view master_id, double scale) {
  if (glyph >= font.glyphs.size()) return cached_glyph_fill(c, font, generation, glyph, master_id);
  start_generation(c, generation);
  const std::optional<int> level = coarse_level(scale);
  const auto plain_key = std::make_pair(glyph, std::string(master_id));
  auto key = std::make_tuple(glyph, std::string(master_id), level.value_or(kPlainFillLevel));
  // Where the entry goes: among the coarse fills or the plain ones.
  auto store = [&](GlyphMeshCache::Entry e) {
    auto fill = e.fill;
    if (level) c.coarse_fills[key] = std::move(e);
    else c.fills[plain_key] = std::move(e);
    return fill;
  };
  if (level) {
    if (auto it = c.coarse_fills.find(key); it != c.coarse_fills.end() && still_valid(font, it->second.held))
      return it->second.fill;
  } else if (auto it = c.fills.find(plain_key); it != c.fills.end() && still_valid(font, it->second.held)) {
    return it->second.fill;
  }
  if (auto it = c.pending_fills.find(key); it != c.pending_fills.end()) {
    if (still_valid(font, it->second.held)) {
      if (!it->second.job->ready.load(std::memory_order_acquire)) return nullptr;
      GlyphMeshCache::Entry e{it->second.job->fill, std::move(it->second.held)};
      c.pending_fills.erase(it);
      return store(std::move(e));
    }
    // Its glyphs changed: the thread runs to its end and its fill is dropped.
    c.pending_fills.erase(it);
  }
  GlyphMeshCache::Entry e;
  e.held = reached_glyphs(font, glyph, master_id);
  const double tolerance = level_tolerance(level);
  const bool shown = level ? c.coarse_fills.count(key) > 0 : c.fills.count(plain_key) > 0;
  if (shown && inked_alone(font, glyph, master_id)) {
    if (SharedTessellation ready = take_ink_fills(c, font, key)) return ready;
    const auto asked = c.ink_asked.find(key);
    if (asked != c.ink_asked.end() && still_valid(font, asked->second.held)) return nullptr;  // on its way
    if (ask_ink_fill(c, {key, font.glyphs[glyph], std::string(master_id), tolerance, level.has_value(), e.held})) {
      c.ink_asked[key].held = e.held;
      return nullptr;
    }
    // No worker could start: the fill is made here.
  }
  Path outline = glyph_outline(font, font.glyphs[glyph]->name, master_id);
  if (!fill_is_quick(outline)) {
    if (fills_running(c) >= kThreadedFillsAtOnce) return nullptr;
    if (start_threaded_fill(c, key, outline, tolerance, level.has_value(), e.held)) return nullptr;
    // No thread could start: the fill is built here.
  }
  c.builds += 1;
  e.fill = outline_fill(outline, tolerance, level.has_value());
  return store(std::move(e));
}

int glyph_fill_level(double scale) { return coarse_level(scale).value_or(kPlainFillLevel); }

SharedTessellation last_glyph_fill_at(const GlyphMeshCache& c, std::size_t glyph, std::string_view master_id,
                                      double scale) {
  const std::optional<int> level = coarse_level(scale);
  if (!level) {
    const auto it = c.fills.find(std::make_pair(glyph, std::string(master_id)));
    return it != c.fills.end() ? it->second.fill : nullptr;
  }
  const auto it = c.coarse_fills.find(std::make_tuple(glyph, std::string(master_id), *level));
  return it != c.coarse_fills.end() ? it->second.fill : nullptr;
}

std::optional<std::pair<std::size_t, uint16_t>> colour_layer_user(GlyphMeshCache& c, const Font& font,
                                                                  uint64_t generation, std::string_view name) {
  const GlyphMeshCache::ColourFacts& facts = colour_facts(c, font, generation);
  const auto it = facts.users.find(name);
  if (it == facts.users.end()) return std::nullopt;
  return it->second;
}

std::optional<ColourFill> cached_colour_glyph_fill(GlyphMeshCache& c, const Font& font, uint64_t generation,
                                                   std::size_t glyph, std::string_view master_id) {
  start_generation(c, generation);
  const GlyphMeshCache::ColourFacts& facts = colour_facts(c, font, generation);
  if (!facts.any || glyph >= font.glyphs.size()) return std::nullopt;
  const std::vector<Rgba> palette = font.palettes.empty() ? std::vector<Rgba>{} : font.palettes[0];
  auto key = std::make_pair(glyph, std::string(master_id));
  if (auto it = c.colour_fills.find(key);
      it != c.colour_fills.end() && it->second.palette == palette && still_valid(font, it->second.held))
    return it->second.fill;
  GlyphMeshCache::ColourEntry entry;
  entry.palette = palette;
  entry.held = {{glyph, font.glyphs[glyph]}};
  const Glyph& g = *font.glyphs[glyph];
  if (!g.color_layers.empty()) {
    for (const auto& layer : g.color_layers)
      if (auto li = glyph_index(font, layer.glyph))
        for (auto& h : reached_glyphs(font, *li, master_id)) entry.held.push_back(std::move(h));
    ColourFill fill;
    if (auto layers = color_layer_paths(font, g.name, master_id))
      for (const ColorLayerPath& layer : *layers) fill.push_back({build(c, layer.path), layer.color});
    entry.fill = std::move(fill);
  } else {
    if (auto it = facts.users.find(g.name); it != facts.users.end()) {
      for (auto& h : reached_glyphs(font, glyph, master_id)) entry.held.push_back(std::move(h));
      // The glyph using it gives its colour: a change there makes it again.
      entry.held.emplace_back(it->second.first, font.glyphs[it->second.first]);
      entry.fill = ColourFill{{build(c, glyph_outline(font, g.name, master_id)), color_layer_color(font, it->second.second)}};
    }
  }
  // A glyph used as no layer is not kept: it may become one.
  if (!g.color_layers.empty() || entry.fill) {
    auto fill = entry.fill;
    c.colour_fills[std::move(key)] = std::move(entry);
    return fill;
  }
  return std::nullopt;
}

std::shared_ptr<LayerFaces> new_layer_faces() { return std::make_shared<LayerFaces>(); }

namespace {

// Whether the boxes of two flattened contours overlap.
bool face_boxes_overlap(const FaceContour& a, const FaceContour& b) {
  return !(a.high.x < b.low.x || b.high.x < a.low.x || a.high.y < b.low.y || b.high.y < a.low.y);
}

// How often the flattened contour winds around the point, counter-clockwise
// positive (0 outside its box).
int face_winding_at(const FaceContour& f, Point q) {
  if (q.x < f.low.x || q.x > f.high.x || q.y < f.low.y || q.y > f.high.y) return 0;
  const std::vector<Point>& p = f.points;
  int w = 0;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    const Point a = p[j], b = p[i];
    if (a.y <= q.y) {
      if (b.y > q.y && face_cross(a, b, q) > 0) ++w;
    } else if (b.y <= q.y && face_cross(a, b, q) < 0) {
      --w;
    }
  }
  return w;
}

}  // namespace

std::optional<Tessellation> fill_by_faces(LayerFaces& faces, const std::vector<Contour>& contours, double tolerance,
                                          uint64_t& built) {
  if (faces.tolerance != tolerance) {
    faces.flat.clear();
    faces.stamps.clear();
    faces.pairs.clear();
    faces.pieces.clear();
    faces.tolerance = tolerance;
  }
  const std::size_t n = contours.size();
  faces.flat.resize(n);
  faces.stamps.resize(n, 0);
  std::vector<std::size_t> filled;  // contours with something to fill
  for (std::size_t i = 0; i < n; ++i) {
    if (!faces.flat[i].made || !(faces.flat[i].contour == contours[i])) {
      faces.flat[i] = face_contour(contours[i], tolerance);
      faces.stamps[i] = faces.next_stamp++;
    }
    const FaceContour& f = faces.flat[i];
    if (!f.points.empty()) filled.push_back(i);
    else if (!f.simple) return std::nullopt;  // more than one subpath
  }
  // What the checks between contours may cost: a few steps for each point and
  // contour. A glyph whose contours would need more (thousands of boxes over
  // one another, a long contour around thousands of small ones) is filled
  // whole instead, by the caller: the check never grows with the square of
  // the glyph's size. Pairs checked before it gave up stay known.
  std::size_t points = 0;
  for (std::size_t i : filled) points += faces.flat[i].points.size();
  std::size_t budget = 16 * points + 64 * n + 4096;
  auto spend = [&](std::size_t cost) {
    if (cost > budget) return false;
    budget -= cost;
    return true;
  };
  // Contours whose edges meet are filled together as a cluster; the others
  // are nested or apart.
  std::vector<std::size_t> root(n);
  for (std::size_t i = 0; i < n; ++i) root[i] = i;
  auto find = [&](std::size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  std::vector<std::pair<std::size_t, std::size_t>> nested;  // inner, outer
  std::erase_if(faces.pairs, [&](const auto& kv) { return kv.first.second >= n; });
  // The pairs whose boxes overlap, by a sweep along x over the boxes.
  std::vector<std::size_t> by_left = filled;
  std::sort(by_left.begin(), by_left.end(), [&](std::size_t l, std::size_t r) {
    return faces.flat[l].low.x < faces.flat[r].low.x || (faces.flat[l].low.x == faces.flat[r].low.x && l < r);
  });
  for (std::size_t x = 0; x < by_left.size(); ++x)
    for (std::size_t y = x + 1; y < by_left.size() && faces.flat[by_left[y]].low.x <= faces.flat[by_left[x]].high.x;
         ++y) {
      const std::size_t i = std::min(by_left[x], by_left[y]), j = std::max(by_left[x], by_left[y]);
      const FaceContour &a = faces.flat[i], &b = faces.flat[j];
      if (!spend(1)) return std::nullopt;
      if (!face_boxes_overlap(a, b)) continue;
      FacePair& pair = faces.pairs[{i, j}];
      if (pair.first_stamp != faces.stamps[i] || pair.second_stamp != faces.stamps[j]) {
        if (!spend(2 * (a.points.size() + b.points.size()))) {
          faces.pairs.erase({i, j});
          return std::nullopt;
        }
        pair = FacePair{faces.stamps[i], faces.stamps[j]};
        pair.meet = face_contours_meet(a.points, a.low, a.high, b.points, b.low, b.high);
        // Inside: where the other winds (a contour crossing itself may leave
        // a hollow of winding 0, which holds nothing it fills).
        if (!pair.meet) {
          pair.first_inside = face_winding_at(b, a.points.front()) != 0;
          pair.second_inside = !pair.first_inside && face_winding_at(a, b.points.front()) != 0;
        }
      }
      if (pair.meet) root[find(i)] = find(j);
      else if (pair.first_inside) nested.emplace_back(i, j);
      else if (pair.second_inside) nested.emplace_back(j, i);
    }
  // The clusters, each led by its first contour, and their sizes: the area
  // of the box of their contours (a cluster inside another lies within one
  // of its contours, so its box is the smaller).
  std::vector<std::vector<std::size_t>> members(n);
  std::vector<std::size_t> leaders, leader_of(n);
  std::vector<double> size(n, 0);
  std::vector<std::optional<std::size_t>> parent(n);
  std::vector<int> around(n, 0);
  auto single = [&](std::size_t l) { return members[find(l)].size() == 1 && faces.flat[l].simple; };
  for (bool merged = true; merged;) {
    merged = false;
    if (!spend(n + nested.size())) return std::nullopt;
    for (auto& m : members) m.clear();
    leaders.clear();
    for (std::size_t i : filled) members[find(i)].push_back(i);
    for (std::size_t i : filled) {
      const std::size_t r = find(i);
      if (members[r].front() == i) leaders.push_back(i);
      leader_of[i] = members[r].front();
    }
    for (std::size_t l : leaders) {
      Point low = faces.flat[l].low, high = faces.flat[l].high;
      for (std::size_t i : members[find(l)]) {
        low = {std::min(low.x, faces.flat[i].low.x), std::min(low.y, faces.flat[i].low.y)};
        high = {std::max(high.x, faces.flat[i].high.x), std::max(high.y, faces.flat[i].high.y)};
      }
      size[l] = (high.x - low.x) * (high.y - low.y);
    }
    // The smallest cluster around each one.
    std::fill(parent.begin(), parent.end(), std::nullopt);
    for (const auto& [inner, outer] : nested) {
      const std::size_t a = leader_of[inner], b = leader_of[outer];
      if (a == b) continue;
      auto& p = parent[a];
      if (!p || size[b] < size[*p]) p = b;
    }
    // Windings around each cluster, from the outside in; a cluster's own
    // windings add to the one around it.
    std::vector<std::size_t> by_size = leaders;
    std::sort(by_size.begin(), by_size.end(), [&](std::size_t l, std::size_t r) { return size[l] > size[r]; });
    for (std::size_t l : by_size) {
      around[l] = 0;
      if (!parent[l]) continue;
      const Point q = faces.flat[l].points.front();
      int w = around[*parent[l]];
      for (std::size_t i : members[find(*parent[l])]) {
        if (!spend(faces.flat[i].points.size())) return std::nullopt;
        w += face_winding_at(faces.flat[i], q);
      }
      around[l] = w;
    }
    // The non-zero rule fills a cluster alone only where nothing winds around
    // it, and cuts out of it a contour inside only with one turning the other
    // way: other clusters join the one around them.
    for (std::size_t l : by_size) {
      if (!parent[l]) continue;
      const bool join = single(l) ? !single(*parent[l]) && std::abs(around[l]) > 1 : around[l] != 0;
      if (!join) continue;
      root[find(l)] = find(*parent[l]);
      merged = true;
      break;
    }
  }
  // The clusters directly inside each one.
  std::vector<std::vector<std::size_t>> inside(n);
  for (std::size_t d : leaders)
    if (parent[d]) inside[*parent[d]].push_back(d);
  faces.pieces.resize(n);
  Tessellation out;
  for (std::size_t l : leaders) {
    const std::vector<std::size_t>& own = members[find(l)];
    const bool alone = single(l);
    const int winding = alone ? (faces.flat[l].area > 0 ? 1 : -1) + around[l] : 0;
    FacePiece key;
    std::vector<std::vector<Point>> subpaths;
    for (std::size_t i : own) {
      key.from.push_back(contours[i]);
      subpaths.push_back(faces.flat[i].points);
    }
    // The contours directly inside are cut out where this face covers them.
    for (std::size_t d : inside[l]) {
      if ((alone && winding == 0) || (!alone && around[d] == 0)) continue;
      key.from.push_back(contours[d]);
      subpaths.push_back(faces.flat[d].points);
      if (!alone && (faces.flat[d].area > 0) == (around[d] > 0))
        std::reverse(subpaths.back().begin(), subpaths.back().end());
    }
    if (alone && winding == 0) continue;
    FacePiece& piece = faces.pieces[l];
    if (!piece.fill || piece.from != key.from) {
      // Contours that cross, or a contour that may cross itself: filled here
      // only while they cross a few times and stay small.
      if (!alone) {
        std::size_t points = 0;
        for (const auto& sub : subpaths) points += sub.size();
        if (points > kQuickFillPoints || !crossings_are_few(subpaths)) return std::nullopt;
      }
      key.fill = std::make_shared<const Tessellation>(
          tessellate_subpaths(subpaths, alone ? MeshFillRule::Odd : MeshFillRule::NonZero, tolerance));
      built += 1;
      piece = std::move(key);
    }
    const auto base = uint32_t(out.vertex_count());
    out.xy.insert(out.xy.end(), piece.fill->xy.begin(), piece.fill->xy.end());
    for (uint32_t k : piece.fill->indices) out.indices.push_back(base + k);
  }
  return out;
}

void glyph_mesh_cache_entry(GlyphMeshCache& c, const Font& font, uint64_t generation, std::size_t glyph,
                            std::string_view master_id, const Path& outline, const std::vector<Contour>* contours) {
  start_generation(c, generation);
  if (glyph >= font.glyphs.size()) return;
  auto key = std::make_pair(glyph, std::string(master_id));
  if (auto it = c.fills.find(key); it != c.fills.end() && still_valid(font, it->second.held)) return;
  // A fill on its way from a thread is taken by cached_glyph_fill.
  if (glyph_fill_pending(c, glyph, master_id)) return;
  GlyphMeshCache::Entry e;
  e.held = reached_glyphs(font, glyph, master_id);
  if (contours) {
    if (!c.faces || c.faces->glyph != glyph || c.faces->master != master_id) {
      c.faces = new_layer_faces();
      c.faces->glyph = glyph;
      c.faces->master = std::string(master_id);
    }
    uint64_t built = 0;
    if (auto fill = fill_by_faces(*c.faces, *contours, kCacheTolerance, built)) {
      c.builds += 1;
      e.fill = std::make_shared<const Tessellation>(std::move(*fill));
    }
  }
  if (!e.fill) {
    // An outline too large or crossing itself too often: cached_glyph_fill
    // has it filled on a thread.
    if (!fill_is_quick(outline)) return;
    e.fill = build(c, outline);
  }
  c.fills[std::move(key)] = std::move(e);
}

}  // namespace quillora
