/*
 * Cuts closed contours in two along a stroke, repeatedly, until no piece is cut any more or the
 * budget runs out. For each contour the stroke's hits are collected and ordered along the knife,
 * and the first stretch between two neighbouring hits that lies inside the outline is chosen. Its
 * ends become on-curve nodes where they are not already, and the point list is then walked from
 * one end to the other and back, giving two closed pieces that return to the work stack.
 */
#include "core/outline/knife.h"

#include <algorithm>
#include <cmath>

#include "core/model/outline.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"

namespace quillora {
namespace {

// Bounds the work of knife_cut, since each cut puts two more contours on its stack.
constexpr std::size_t kExaminationBudget = 255;
constexpr double kNodeSnap = 1.5;     // a crossing this close to a node uses the node
constexpr double kSameCrossing = 0.5;  // crossings closer than this count as one

Point position(const Node& n) { return {n.x, n.y}; }
double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A place where the knife meets the contour. The segment index and its parameter mean something
// only when on_node is false; a node hit needs no split.
struct Hit {
  Point at;
  double t = 0;  // along the knife
  bool on_node = false;
  std::size_t segment = 0;
  double segment_t = 0;
};

geom::PathSegment knife_path_segment(const Segment& s) {
  geom::PathSegment p;
  switch (s.kind) {
    case SegmentKind::Line:
      p.verb = PathVerb::Line;
      p.p = {s.start, s.p1, {}, {}};
      break;
    case SegmentKind::Quad:
      p.verb = PathVerb::Quad;
      p.p = {s.start, s.p1, s.p2, {}};
      break;
    case SegmentKind::Cubic:
      p.verb = PathVerb::Cubic;
      p.p = {s.start, s.p1, s.p2, s.p3};
      break;
  }
  return p;
}

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Splits segment `index` of the contour at parameter t; false for a quadratic.
bool split_at(Contour& c, std::size_t index, double t) {
  // Segments are computed afresh on each call, because an earlier split has shifted the node
  // indices.
  const std::vector<Segment> segments = contour_segments(c);
  if (index >= segments.size()) return false;
  const Segment& s = segments[index];
  // Keeps the new node off both ends of the segment. cut_contour repeats this clamp when it
  // rescales a second split, so the two ranges must stay the same.
  t = std::clamp(t, 0.001, 0.999);
  if (s.kind == SegmentKind::Quad) return false;
  if (s.kind == SegmentKind::Line) {
    Node n;
    const Point p = lerp(s.start, s.p1, t);
    n.x = p.x;
    n.y = p.y;
    n.kind = NodeKind::Line;
    c.nodes.insert(c.nodes.begin() + std::ptrdiff_t(s.start_index) + 1, n);
    return true;
  }
  // De Casteljau subdivision. For coordinates 0, 30, 60, 90 at t = 0.5 it gives a = 15, b = 45, e
  // = 75, then ab = 30, be = 60 and mid = 45.
  const Point a = lerp(s.start, s.p1, t), b = lerp(s.p1, s.p2, t), e = lerp(s.p2, s.p3, t);
  const Point ab = lerp(a, b, t), be = lerp(b, e, t), mid = lerp(ab, be, t);
  const std::size_t first = s.handles.front(), last = s.handles.back();
  // The old handles are shortened in place to a and e; inserting the three new nodes after the
  // first handle yields the order a, ab, mid, be, e.
  c.nodes[first].x = a.x;
  c.nodes[first].y = a.y;
  c.nodes[last].x = e.x;
  c.nodes[last].y = e.y;
  Node h1, on, h2;
  h1.kind = h2.kind = NodeKind::Off;
  h1.x = ab.x;
  h1.y = ab.y;
  h2.x = be.x;
  h2.y = be.y;
  on.kind = NodeKind::Curve;
  on.smooth = true;
  on.x = mid.x;
  on.y = mid.y;
  c.nodes.insert(c.nodes.begin() + std::ptrdiff_t(first) + 1, {h1, on, h2});
  return true;
}

// The parameter near t0 where the segment meets the knife's line, found by
// bisection on the side of the line: the crossing search may place a
// crossing where the curve only grazes the line, with a point off the knife.
// None when the curve does not reach the line near t0.
std::optional<double> refined_crossing(const geom::PathSegment& s, double t0, Point a, Point d) {
  auto side = [&](double t) {
    const Point p = geom::segment_point(s, t);
    // The cross product with the knife's direction: its sign tells the side of the line, and zero
    // lies on it.
    return d.x * (p.y - a.y) - d.y * (p.x - a.x);
  };
  const double f0 = side(t0);
  if (f0 == 0) return t0;
  // Needs lo and hi on different sides. Each step keeps the half where the side changes, and 60
  // halvings exhaust the precision of a double.
  auto bisect = [&](double lo, double hi) {
    double flo = side(lo);
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2, fm = side(mid);
      if ((flo <= 0) == (fm <= 0)) {
        lo = mid;
        flo = fm;
      } else {
        hi = mid;
      }
    }
    return (lo + hi) / 2;
  };
  // Widens the search around t0 by doubling, so a side change close to t0 is found before a
  // distant one. The loop ends once the whole range 0 to 1 has been looked at.
  for (double step = 1e-6; step < 2; step *= 2) {
    const double lo = std::max(0.0, t0 - step), hi = std::min(1.0, t0 + step);
    if ((side(lo) <= 0) != (f0 <= 0)) return bisect(lo, t0);
    if ((side(hi) <= 0) != (f0 <= 0)) return bisect(t0, hi);
    if (lo == 0 && hi == 1) break;
  }
  return std::nullopt;
}

// The hits of the knife A + t·D on a closed contour, sorted and merged.
std::vector<Hit> knife_hits(const Contour& c, Point a, Point d) {
  std::vector<Hit> hits;
  const double dd = d.x * d.x + d.y * d.y;
  const Point b{a.x + d.x, a.y + d.y};
  for (const EditPoint& p : contour_points(c)) {
    const Point at = position(p.node);
    // The division needs a stroke of nonzero length, which knife_cut ensures. A node beyond either
    // end of the knife is clamped to 0 or 1 and dropped by the next test.
    const double t = std::clamp(((at.x - a.x) * d.x + (at.y - a.y) * d.y) / dd, 0.0, 1.0);
    if (!(t > 1e-9 && t < 0.999999999)) continue;
    if (dist(at, {a.x + t * d.x, a.y + t * d.y}) < kNodeSnap) hits.push_back({at, t, true, 0, 0});
  }
  const std::vector<Segment> segments = contour_segments(c);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const geom::PathSegment s = knife_path_segment(segments[i]);
    for (const geom::SegmentCrossing& x : geom::segment_line_crossings(s, a, b)) {
      const std::optional<double> t = s.verb == PathVerb::Line
                                          ? std::optional<double>(x.t)
                                          : refined_crossing(s, x.t, a, d);
      if (!t) continue;
      const Point at = geom::segment_point(s, *t);
      // Measured again from the refined point, which may have moved along the knife or past its
      // end.
      const double u = ((at.x - a.x) * d.x + (at.y - a.y) * d.y) / dd;
      if (!(u > 1e-9 && u < 0.999999999)) continue;
      // The loop above already records nodes close to the knife, so a crossing beside a segment's
      // end would be a second hit for the same place.
      if (dist(at, s.p[0]) < kNodeSnap || dist(at, geom::segment_end(s)) < kNodeSnap) continue;
      hits.push_back({at, u, false, i, *t});
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.t < y.t; });
  std::vector<Hit> kept;
  for (const Hit& h : hits) {
    if (!kept.empty() && dist(h.at, kept.back().at) < kSameCrossing) {
      // A node hit replaces a plain crossing at the same place, which spares a split and a tiny
      // segment.
      if (h.on_node && !kept.back().on_node) kept.back() = h;
      continue;
    }
    kept.push_back(h);
  }
  return kept;
}

// On equal distances the lowest index wins.
std::size_t nearest_point_index(const std::vector<EditPoint>& points, Point p) {
  std::size_t best = 0;
  double best_d = INFINITY;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = dist(position(points[i].node), p);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// The two pieces of one cut of a closed contour, or none when it is not cut.
std::optional<std::array<Contour, 2>> cut_contour(const Contour& contour, Point a, Point d) {
  const std::vector<Hit> hits = knife_hits(contour, a, d);
  if (hits.size() < 2) return std::nullopt;
  const Path outline = contour_path(contour);
  std::optional<std::size_t> pair;
  for (std::size_t i = 0; i + 1 < hits.size(); ++i) {
    // Hits at 0.2 and 0.6 are tested at 0.4: a nonzero winding there means the knife runs through
    // the interior between them. Further stretches are left to later rounds on the pieces.
    const double t = (hits[i].t + hits[i + 1].t) / 2;
    if (geom::path_winding(outline, {a.x + t * d.x, a.y + t * d.y}) != 0) {
      pair = i;
      break;
    }
  }
  if (!pair) return std::nullopt;
  const Hit& first = hits[*pair];
  const Hit& second = hits[*pair + 1];
  // A copy that starts at an on-curve node, so that splitting one segment
  // never moves the nodes of a segment before it in the list.
  Contour copy = contour;
  auto first_on = std::find_if(copy.nodes.begin(), copy.nodes.end(),
                               [](const Node& n) { return is_on_curve(n.kind); });
  std::rotate(copy.nodes.begin(), first_on, copy.nodes.end());
  std::vector<const Hit*> splits;
  for (const Hit* h : {&first, &second})
    if (!h->on_node) splits.push_back(h);
  // Later segments come first, and on one segment the larger parameter, so that a split leaves the
  // index of the next one valid.
  std::sort(splits.begin(), splits.end(), [](const Hit* x, const Hit* y) {
    return x->segment != y->segment ? x->segment > y->segment : x->segment_t > y->segment_t;
  });
  for (std::size_t i = 0; i < splits.size(); ++i) {
    double t = splits[i]->segment_t;
    // After the first split the same index covers only the front part of the segment. Splits at
    // 0.8 and 0.4 therefore become 0.8 and 0.4 / 0.8 = 0.5.
    if (i == 1 && splits[0]->segment == splits[1]->segment) t /= std::clamp(splits[0]->segment_t, 0.001, 0.999);
    if (!split_at(copy, splits[i]->segment, t)) break;
  }
  const std::vector<EditPoint> points = contour_points(copy);
  // Both pieces contain the two ends of the cut, so together they hold two points more than the
  // contour. Each needs three, hence at least four points here.
  if (points.size() <= 3) return std::nullopt;
  // The ends are found by position, because splitting has changed the numbering.
  const std::size_t i1 = nearest_point_index(points, first.at);
  const std::size_t i2 = nearest_point_index(points, second.at);
  if (i1 == i2) return std::nullopt;
  std::optional<Contour> p1 = knife_piece(points, i1, i2);
  std::optional<Contour> p2 = knife_piece(points, i2, i1);
  // Ends that are neighbours in the list leave a piece of two points, and the contour then stays
  // whole.
  if (!p1 || !p2) return std::nullopt;
  return std::array<Contour, 2>{std::move(*p1), std::move(*p2)};
}

}  // namespace

std::optional<Contour> knife_piece(const std::vector<EditPoint>& points, std::size_t from,
                                   std::size_t to) {
  const std::size_t n = points.size();
  if (n == 0 || from >= n || to >= n) return std::nullopt;
  std::vector<EditPoint> piece;
  // Wraps past the end of the list: with six points, from 4 to 1 takes 4, 5, 0, 1. Equal ends give
  // a single point and thus no piece.
  for (std::size_t i = from;; i = (i + 1) % n) {
    piece.push_back(points[i]);
    if (i == to || piece.size() > n) break;
  }
  if (piece.size() <= 2) return std::nullopt;
  piece.front().in_handle.reset();
  piece.front().node.smooth = false;
  piece.back().out_handle.reset();
  piece.back().node.smooth = false;
  return contour_from_points(piece, true);
}

std::uint64_t knife_cut(Layer& layer, double x0, double y0, double x1, double y1) {
  const Point a{x0, y0}, d{x1 - x0, y1 - y0};
  // Written as a negation so that NaN coordinates are refused along with strokes too short to have
  // a direction.
  if (!(std::hypot(d.x, d.y) >= 1e-6)) return 0;
  // Reversed, so that popping from the back handles the contours in their original order, and the
  // pieces of one come out before the next contour.
  std::vector<Contour> stack(layer.contours.rbegin(), layer.contours.rend());
  std::vector<Contour> output;
  std::size_t examined = 0;
  std::uint64_t cuts = 0;
  while (!stack.empty()) {
    Contour c = std::move(stack.back());
    stack.pop_back();
    if (examined >= kExaminationBudget) {
      output.push_back(std::move(c));
      continue;
    }
    // Open contours use up the budget too.
    ++examined;
    if (!c.closed) {
      output.push_back(std::move(c));
      continue;
    }
    std::optional<std::array<Contour, 2>> pieces = cut_contour(c, a, d);
    if (!pieces) {
      output.push_back(std::move(c));
      continue;
    }
    stack.push_back(std::move((*pieces)[0]));
    stack.push_back(std::move((*pieces)[1]));
    ++cuts;
  }
  layer.contours = std::move(output);
  if (cuts > 0) correct_contour_direction(layer);
  return cuts;
}

}  // namespace quillora
