/*
 * Maps paths through affine transforms and computes their bounding box and signed area. Elements
 * hold only their own points, so the bounds and area walks carry the current point along to know
 * where each curve begins, and the area walk also keeps the subpath's start for the closing edge.
 * Curves are not flattened: extremes come from the roots of the derivative, and areas from a
 * quadrature that is exact for cubics up to floating point.
 */
#include "core/model/path.h"

#include <algorithm>
#include <cmath>

#include "base/curve_roots.h"

namespace quillora {

namespace {

void map_element(PathElement& e, const Affine& t) {
  for (int i = 0; i < verb_point_count(e.verb); ++i) e.pt(i) = apply(t, e.pt(i));
}

struct BoundsBuilder {
  std::optional<Rect> box;
  void add(Point p) { extend_box(box, p); }
};

Point quad_at(Point p0, Point p1, Point p2, double t) {
  double u = 1 - t;
  return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
          u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

Point cubic_at(Point p0, Point p1, Point p2, Point p3, double t) {
  double u = 1 - t;
  double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// Twice the signed area swept from the origin by a curve, x·y' − y·x'
// integrated over t in [0, 1]. The integrand is a polynomial of degree 5 at
// most, which three-point Gauss–Legendre integrates exactly.
template <class At, class Tangent>
double swept_area2(At&& at, Tangent&& tangent) {
  // The three-point rule moved from [-1, 1] to [0, 1]: the offset is half of the square root of
  // 3/5, and the weights are halved so that they add up to 1.
  static constexpr double kNodes[3] = {0.5 - 0.5 * 0.7745966692414834, 0.5,
                                       0.5 + 0.5 * 0.7745966692414834};
  static constexpr double kWeights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    Point p = at(kNodes[i]);
    Point d = tangent(kNodes[i]);
    sum += kWeights[i] * (p.x * d.y - p.y * d.x);
  }
  return sum;
}

}  // namespace

// Also bounds the loop in map_element, so points an element does not use are left unmapped.
int verb_point_count(PathVerb verb) {
  switch (verb) {
    case PathVerb::Move:
    case PathVerb::Line: return 1;
    case PathVerb::Quad: return 2;
    case PathVerb::Cubic: return 3;
    case PathVerb::Close: return 0;
  }
  return 0;
}

Path transformed_path(Path path, const Affine& t) {
  transform_path(path, t);
  return path;
}

void transform_path(Path& path, const Affine& t) {
  for (PathElement& e : path.elements) map_element(e, t);
}

// Each element is taken by copy, so the source keeps its coordinates. The two paths must be
// different objects, as one grows while the other is walked.
void append_path(Path& to, const Path& from, const Affine& t) {
  for (PathElement e : from.elements) {
    map_element(e, t);
    to.elements.push_back(e);
  }
}

// Adds every end point, then the points inside a curve where x or y turns. For the quadratic
// (0,0), (50,100), (100,0) the y derivative is 200 - 400t, zero at t = 0.5, so the top is 50 and
// not the control point's 100. A path without points gives no box.
std::optional<Rect> path_bounds(const Path& path) {
  BoundsBuilder bounds;
  Point current;
  for (const PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
      case PathVerb::Line: bounds.add(e.p1); break;
      case PathVerb::Quad: {
        bounds.add(e.p2);
        Point p0 = current;
        // The derivative of a quadratic is linear: a = 0 in the root finder.
        for_inner_roots(0, 2 * (p0.x - 2 * e.p1.x + e.p2.x), 2 * (e.p1.x - p0.x),
                        [&](double t) { bounds.add(quad_at(p0, e.p1, e.p2, t)); });
        for_inner_roots(0, 2 * (p0.y - 2 * e.p1.y + e.p2.y), 2 * (e.p1.y - p0.y),
                        [&](double t) { bounds.add(quad_at(p0, e.p1, e.p2, t)); });
        break;
      }
      case PathVerb::Cubic: {
        bounds.add(e.p3);
        Point p0 = current;
        auto add_at = [&](double t) { bounds.add(cubic_at(p0, e.p1, e.p2, e.p3, t)); };
        // The coefficients of the derivative in falling powers of t, for x here and for y below. A
        // root in either axis adds the whole point, which lies on the curve and so cannot enlarge
        // the box wrongly.
        for_inner_roots(3 * (-p0.x + 3 * e.p1.x - 3 * e.p2.x + e.p3.x),
                        6 * (p0.x - 2 * e.p1.x + e.p2.x), 3 * (e.p1.x - p0.x), add_at);
        for_inner_roots(3 * (-p0.y + 3 * e.p1.y - 3 * e.p2.y + e.p3.y),
                        6 * (p0.y - 2 * e.p1.y + e.p2.y), 3 * (e.p1.y - p0.y), add_at);
        break;
      }
      case PathVerb::Close: break;
    }
    if (e.verb != PathVerb::Close) current = e.end();
  }
  return bounds.box;
}

// Sums, edge by edge, twice the area swept from the origin; over a closed subpath the parts
// outside it cancel. The triangle (0,0), (10,0), (0,10) adds 0, 100 and 0, giving 50, and walked
// the other way it gives -50.
double path_area(const Path& path, bool close_open_subpaths) {
  double twice = 0;
  Point start, current;
  bool open = false;  // a subpath is drawing and has not been closed
  auto line = [&](Point a, Point b) { twice += a.x * b.y - a.y * b.x; };
  for (const PathElement& e : path.elements) {
    const Point p0 = current;
    // Has to run before the Move replaces start, while p0 is still the end of the previous
    // subpath.
    if (e.verb == PathVerb::Move && open && close_open_subpaths) line(p0, start);
    open = e.verb != PathVerb::Close;
    switch (e.verb) {
      case PathVerb::Move: start = e.p1; break;
      case PathVerb::Line: line(p0, e.p1); break;
      case PathVerb::Quad:
        twice += swept_area2([&](double t) { return quad_at(p0, e.p1, e.p2, t); },
                             [&](double t) {
                               double u = 1 - t;
                               return Point{2 * u * (e.p1.x - p0.x) + 2 * t * (e.p2.x - e.p1.x),
                                            2 * u * (e.p1.y - p0.y) + 2 * t * (e.p2.y - e.p1.y)};
                             });
        break;
      case PathVerb::Cubic:
        twice += swept_area2(
            [&](double t) { return cubic_at(p0, e.p1, e.p2, e.p3, t); },
            [&](double t) {
              double u = 1 - t;
              double a = 3 * u * u, b = 6 * u * t, c = 3 * t * t;
              return Point{a * (e.p1.x - p0.x) + b * (e.p2.x - e.p1.x) + c * (e.p3.x - e.p2.x),
                           a * (e.p1.y - p0.y) + b * (e.p2.y - e.p1.y) + c * (e.p3.y - e.p2.y)};
            });
        break;
      case PathVerb::Close:
        // Adds nothing when the subpath has already returned to its start, since a point swept to
        // itself covers no area.
        line(p0, start);
        current = start;
        continue;
    }
    current = e.end();
  }
  // The last subpath has no Move after it to trigger the closing edge in the loop.
  if (open && close_open_subpaths) line(current, start);
  return twice / 2;
}

}  // namespace quillora
