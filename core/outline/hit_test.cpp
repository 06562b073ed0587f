#include "core/outline/hit_test.h"

#include <algorithm>
#include <cmath>

#include "core/model/outline.h"
#include "core/outline/path.h"

namespace quillora {

namespace {

double distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The contour segment as the curve geometry sees it.
geom::PathSegment path_segment(const Segment& s) {
  geom::PathSegment out;
  out.p[0] = s.start;
  switch (s.kind) {
    case SegmentKind::Line:
      out.verb = PathVerb::Line;
      out.p[1] = s.p1;
      break;
    case SegmentKind::Quad:
      out.verb = PathVerb::Quad;
      out.p[1] = s.p1;
      out.p[2] = s.p2;
      break;
    case SegmentKind::Cubic:
      out.verb = PathVerb::Cubic;
      out.p[1] = s.p1;
      out.p[2] = s.p2;
      out.p[3] = s.p3;
      break;
  }
  return out;
}

// Parameter and distance of the point of the straight segment a–b nearest to p.
std::pair<double, double> nearest_on_line(Point a, Point b, Point p) {
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double l2 = ex * ex + ey * ey;
  double t = l2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return {t, distance(p.x, p.y, a.x + t * ex, a.y + t * ey)};
}

}  // namespace

std::vector<OpenEnd> open_contour_ends(const Layer& layer) {
  std::vector<OpenEnd> ends;
  for (std::size_t c = 0; c < layer.contours.size(); ++c) {
    const Contour& contour = layer.contours[c];
    if (contour.closed) continue;
    std::optional<std::size_t> first, last;
    std::size_t count = 0;
    for (std::size_t i = 0; i < contour.nodes.size(); ++i) {
      if (!is_on_curve(contour.nodes[i].kind)) continue;
      if (!first) first = i;
      last = i;
      ++count;
    }
    if (count < 2) continue;
    for (std::size_t i : {*first, *last})
      ends.push_back({c, i, contour.nodes[i].x, contour.nodes[i].y});
  }
  return ends;
}

std::optional<Point> nearest_open_end(const Layer& layer, NodeRef except, double x, double y,
                                      double max_distance) {
  std::optional<Point> best;
  double best_distance = 0;
  for (const OpenEnd& e : open_contour_ends(layer)) {
    if (e.contour == except.contour && e.node == except.node) continue;
    const double d = distance(e.x, e.y, x, y);
    if (!(d <= max_distance)) continue;
    if (!best || d < best_distance) {
      best = Point{e.x, e.y};
      best_distance = d;
    }
  }
  return best;
}

std::vector<std::pair<NodeRef, NodeRef>> touching_open_ends(const Layer& layer,
                                                            double tolerance) {
  const std::vector<OpenEnd> ends = open_contour_ends(layer);
  std::vector<std::pair<NodeRef, NodeRef>> pairs;
  for (std::size_t i = 0; i < ends.size(); ++i)
    for (std::size_t j = i + 1; j < ends.size(); ++j) {
      const double d = distance(ends[i].x, ends[i].y, ends[j].x, ends[j].y);
      if (!(d <= tolerance)) continue;
      if (ends[i].contour == ends[j].contour && d < 0.01) continue;
      pairs.push_back({{ends[i].contour, ends[i].node}, {ends[j].contour, ends[j].node}});
    }
  return pairs;
}

std::optional<SegmentHit> nearest_segment(const Layer& layer, double x, double y) {
  const Point p{x, y};
  std::optional<SegmentHit> best;
  for (std::size_t c = 0; c < layer.contours.size(); ++c) {
    const std::vector<Segment> segments = contour_segments(layer.contours[c]);
    for (std::size_t k = 0; k < segments.size(); ++k) {
      const Segment& s = segments[k];
      double t = 0, d = 0;
      if (s.kind == SegmentKind::Line) {
        std::tie(t, d) = nearest_on_line(s.start, s.p1, p);
      } else {
        const auto near = geom::nearest_point_on_segment(path_segment(s), p);
        if (!near) continue;
        t = near->t;
        d = near->distance;
      }
      if (!best || d < best->distance) best = SegmentHit{c, k, t, d};
    }
  }
  return best;
}

}  // namespace quillora
