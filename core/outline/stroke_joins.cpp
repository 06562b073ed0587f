/*
 * Edits the ends and corners of contours: joins strokes, cuts contours at a node, opens corners
 * and closes them again. Callers pass node indices, in which handles count too; point_index turns
 * them into positions in the on-curve list, which also index the contour_points vector. Most edits
 * change that vector and build a new contour from it, while join_ends_with_line splices nodes
 * directly. open_corners and reconnect_corner both take their directions from point_tangents.
 * Edits can renumber nodes and shift contours, so indices taken beforehand may no longer fit.
 */
#include "core/outline/stroke_joins.h"
#include "core/outline/point_ops.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/model/outline.h"
#include "core/outline/hit_test.h"
#include "core/outline/node_edit.h"

namespace quillora {
namespace {

using namespace point_ops;


std::optional<Point> unit_if_long(Point v) {
  const double len = length(v);
  if (!(len > 1e-9)) return std::nullopt;
  return (v * (1 / len));
}

// The point index of a node index, or none for a handle or an index out of range.
std::optional<std::size_t> point_index(const std::vector<std::size_t>& on, std::size_t node) {
  // The binary search needs `on` in ascending order. A missing node stops it at the next larger
  // one, hence the equality test: with on = {0, 3, 6}, node 3 gives 1 and node 4 gives none.
  auto it = std::lower_bound(on.begin(), on.end(), node);
  if (it == on.end() || *it != node) return std::nullopt;
  return std::size_t(it - on.begin());
}

std::vector<std::size_t> all_on_curve(const Contour& c) {
  return on_curve_indices(c, 0, c.nodes.size());
}

Contour rebuilt(const std::vector<EditPoint>& points, const Contour& from, bool closed) {
  Contour c = contour_from_points(points, closed);
  c.ink = from.ink;
  return c;
}

EditPoint plain_point(Point p) {
  EditPoint e;
  e.node.x = p.x;
  e.node.y = p.y;
  return e;
}

}  // namespace

PointTangents point_tangents(const std::vector<EditPoint>& points, std::size_t k, bool closed) {
  PointTangents t;
  const std::size_t n = points.size();
  if (k >= n) return t;
  const EditPoint& p = points[k];
  const Point e = pos(p.node);
  if (closed || k > 0) {
    const EditPoint& prev = points[(k + n - 1) % n];
    const Point from = p.in_handle ? *p.in_handle
                       : prev.out_handle ? *prev.out_handle
                                         : pos(prev.node);
    t.in = unit_if_long(e - from);
  }
  if (closed || k + 1 < n) {
    const EditPoint& next = points[(k + 1) % n];
    const Point to = p.out_handle ? *p.out_handle
                     : next.in_handle ? *next.in_handle
                                      : pos(next.node);
    t.out = unit_if_long(to - e);
  }
  return t;
}

std::uint64_t join_touching_ends(Layer& layer, double tolerance) {
  // Joining two strokes removes a contour, but making a loop of one does not, so this cap
  // guarantees an end even if the same pair is found again.
  const std::uint64_t limit = layer.contours.size() + 1;
  std::uint64_t count = 0;
  while (count < limit) {
    const std::vector<std::pair<NodeRef, NodeRef>> pairs = touching_open_ends(layer, tolerance);
    if (pairs.empty()) break;
    const auto [end_a, end_b] = pairs.front();
    if (end_a.contour == end_b.contour) {
      // The stroke becomes a loop: its last node takes the place of its first.
      Contour& c = layer.contours[end_a.contour];
      const std::vector<std::size_t> on = all_on_curve(c);
      c.nodes[on.back()].x = c.nodes[on.front()].x;
      c.nodes[on.back()].y = c.nodes[on.front()].y;
    } else {
      Contour a = layer.contours[end_a.contour], b = layer.contours[end_b.contour];
      // The strokes are turned so that a ends and b starts at the touching point; pa.back() and
      // pb.front() below depend on it.
      if (end_a.node == all_on_curve(a).front()) reverse_contour(a);
      if (end_b.node != all_on_curve(b).front()) reverse_contour(b);
      std::vector<EditPoint> pa = contour_points(a), pb = contour_points(b);
      const EditPoint p = pa.back(), q = pb.front();
      pa.pop_back();
      pb.erase(pb.begin());
      EditPoint joint;
      // Ends at x = 10 and x = 13 give 11.5, which std::round takes to 12. The handles keep their
      // absolute positions and do not move with the joint.
      joint.node.x = std::round((p.node.x + q.node.x) / 2);
      joint.node.y = std::round((p.node.y + q.node.y) / 2);
      joint.in_handle = p.in_handle;
      joint.out_handle = q.out_handle;
      if (p.node.w() && q.node.w()) joint.node.set_w((*p.node.w() + *q.node.w()) / 2);
      else joint.node.set_w(p.node.w() ? p.node.w() : q.node.w());
      const Point s = p.in_handle ? (pos(p.node) - (*p.in_handle))
                      : !pa.empty() ? (pos(p.node) - (pos(pa.back().node)))
                                    : Point{};
      const Point v = q.out_handle ? (*q.out_handle - pos(q.node))
                      : !pb.empty() ? ((pos(pb.front().node)) - pos(q.node))
                                    : Point{};
      const double ls = length(s), lv = length(v);
      // 0.866 is the cosine of about 30 degrees. With s = (10, 0), v = (10, 5) gives 0.894 and a
      // smooth joint, while v = (10, 6) gives 0.857 and a corner. The length tests come first to
      // avoid dividing by zero.
      joint.node.smooth = ls > 1e-9 && lv > 1e-9 && (s.x * v.x + s.y * v.y) / (ls * lv) > 0.866;
      std::vector<EditPoint> joined = std::move(pa);
      joined.push_back(joint);
      joined.insert(joined.end(), pb.begin(), pb.end());
      Contour result = contour_from_points(joined, false);
      result.ink = a.ink;
      layer.contours[end_a.contour] = std::move(result);
      layer.contours.erase(layer.contours.begin() + std::ptrdiff_t(end_b.contour));
    }
    ++count;
  }
  return count;
}

bool join_ends_with_line(Layer& layer, std::size_t contour_a, std::size_t node_a,
                         std::size_t contour_b, std::size_t node_b) {
  auto& contours = layer.contours;
  auto is_end = [](const Contour& c, std::size_t node) {
    return node < c.nodes.size() && (node == 0 || node + 1 == c.nodes.size()) &&
           is_on_curve(c.nodes[node].kind);
  };
  if (contour_a >= contours.size() || contour_b >= contours.size()) return false;
  if (contour_a == contour_b) {
    Contour& c = contours[contour_a];
    if (node_a == node_b || c.closed || c.nodes.empty()) return false;
    if (!is_end(c, node_a) || !is_end(c, node_b)) return false;
    c.closed = true;
    // A closed contour has no move: its first node ends the straight closing segment.
    if (c.nodes[0].kind == NodeKind::Move) c.nodes[0].kind = NodeKind::Line;
    return true;
  }
  // Copies, so that a failed check leaves the layer untouched even though either stroke may be
  // reversed below.
  Contour a = contours[contour_a], b = contours[contour_b];
  if (a.closed || b.closed || a.nodes.empty() || b.nodes.empty()) return false;
  if (!is_end(a, node_a) || !is_end(b, node_b)) return false;
  if (node_a == 0) reverse_contour(a);
  if (node_b != 0) reverse_contour(b);
  // As a Line, b's first node draws the straight segment from a's last node; as a Move it would
  // start a separate piece.
  b.nodes[0].kind = NodeKind::Line;
  a.nodes.insert(a.nodes.end(), b.nodes.begin(), b.nodes.end());
  if (!a.ink) a.ink = b.ink;
  const std::size_t low = std::min(contour_a, contour_b), high = std::max(contour_a, contour_b);
  // Erasing the higher index first keeps `low` valid.
  contours.erase(contours.begin() + std::ptrdiff_t(high));
  contours[low] = std::move(a);
  return true;
}

void open_contour_at_node(Layer& layer, std::size_t contour, std::size_t node) {
  if (contour >= layer.contours.size()) return;
  const Contour original = layer.contours[contour];
  if (node >= original.nodes.size() || !is_on_curve(original.nodes[node].kind)) return;
  const std::optional<std::size_t> i = point_index(all_on_curve(original), node);
  if (!i) return;
  const std::vector<EditPoint> points = contour_points(original);
  if (original.closed) {
    // The chosen point is put at both ends: A B C D opened at C becomes C D A B C, with the former
    // closing segment from D to A now inside.
    std::vector<EditPoint> opened(points.begin() + std::ptrdiff_t(*i), points.end());
    opened.insert(opened.end(), points.begin(), points.begin() + std::ptrdiff_t(*i) + 1);
    layer.contours[contour] = rebuilt(opened, original, false);
    return;
  }
  if (*i == 0 || *i + 1 >= points.size()) return;
  const std::vector<EditPoint> head(points.begin(), points.begin() + std::ptrdiff_t(*i) + 1);
  const std::vector<EditPoint> tail(points.begin() + std::ptrdiff_t(*i), points.end());
  // The head takes the old place and the tail goes right after it, so later contours move up by
  // one. Cutting A B C D at B gives A B and B C D.
  layer.contours[contour] = rebuilt(head, original, false);
  layer.contours.insert(layer.contours.begin() + std::ptrdiff_t(contour) + 1,
                        rebuilt(tail, original, false));
}

std::uint64_t open_corners(Layer& layer, const NodeSelection& selection, double distance) {
  std::map<std::size_t, std::set<std::size_t>> by_contour;
  for (const NodeRef& ref : selection)
    if (ref.contour < layer.contours.size()) by_contour[ref.contour].insert(ref.node);
  std::uint64_t total = 0;
  // Node indices become point indices before a contour is rewritten, and the number of contours
  // does not change, so the keys of by_contour hold for the whole loop.
  for (const auto& [index, nodes] : by_contour) {
    Contour& contour = layer.contours[index];
    const std::vector<std::size_t> on = all_on_curve(contour);
    std::set<std::size_t> selected;
    for (std::size_t node : nodes)
      if (auto k = point_index(on, node)) selected.insert(*k);
    const std::vector<EditPoint> points = contour_points(contour);
    const std::size_t n = points.size();
    std::vector<EditPoint> out;
    std::uint64_t opened = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const EditPoint& p = points[k];
      // Tangents come from the unchanged `points`, not from `out`, so a neighbouring corner opened
      // just before has no influence.
      const PointTangents t = point_tangents(points, k, contour.closed);
      const bool corner = selected.count(k) && t.in && t.out && !p.node.smooth &&
                          t.in->x * t.out->x + t.in->y * t.out->y <= 0.996;
      if (!corner) {
        out.push_back(p);
        continue;
      }
      const bool has_prev = contour.closed || k > 0;
      const bool has_next = contour.closed || k + 1 < n;
      const bool curved_in = p.in_handle || (has_prev && points[(k + n - 1) % n].out_handle);
      const bool curved_out = p.out_handle || (has_next && points[(k + 1) % n].in_handle);
      const Point c = pos(p.node);
      // A curved segment keeps its end at the old corner so that its shape is unchanged, and the
      // overlap is added as a separate straight piece; a straight segment simply grows to the new
      // point.
      if (curved_in) {
        EditPoint copy = p;
        copy.out_handle.reset();
        copy.node.smooth = false;
        out.push_back(copy);
      }
      // A corner at (100, 0) with in = (1, 0), out = (0, 1) and distance 20 gives (120, 0) and
      // then (100, -20).
      out.push_back(plain_point((c + (*t.in * distance))));
      out.push_back(plain_point((c - (*t.out * distance))));
      if (curved_out) {
        EditPoint copy = p;
        copy.in_handle.reset();
        copy.node.smooth = false;
        out.push_back(copy);
      }
      ++opened;
    }
    if (opened > 0 && !out.empty()) contour = rebuilt(out, contour, contour.closed);
    total += opened;
  }
  return total;
}

bool reconnect_corner(Layer& layer, std::size_t contour_a, std::size_t node_a,
                      std::size_t contour_b, std::size_t node_b) {
  if (contour_a != contour_b || contour_a >= layer.contours.size()) return false;
  Contour& contour = layer.contours[contour_a];
  const std::vector<std::size_t> on = all_on_curve(contour);
  const std::optional<std::size_t> pa = point_index(on, node_a), pb = point_index(on, node_b);
  if (!pa || !pb) return false;
  std::vector<EditPoint> points = contour_points(contour);
  const std::size_t n = points.size();
  if (n <= 2) return false;
  auto follows = [&](std::size_t x, std::size_t y) {  // whether point x follows point y
    return x == y + 1 || (contour.closed && y + 1 == n && x == 0);
  };
  std::size_t d, e;
  // Either argument order works: d becomes the earlier point and e the one after it, which in a
  // closed contour can mean d is the last point and e is 0.
  if (follows(*pb, *pa)) {
    d = *pa;
    e = *pb;
  } else if (follows(*pa, *pb)) {
    d = *pb;
    e = *pa;
  } else {
    return false;
  }
  if (!contour.closed && (d == 0 || e + 1 == n)) return false;
  const std::optional<Point> h = point_tangents(points, d, contour.closed).in;
  const std::optional<Point> l = point_tangents(points, e, contour.closed).out;
  if (!h || !l) return false;
  const double k = h->x * l->y - h->y * l->x;
  if (std::abs(k) < 1e-9) return false;
  const Point pd = pos(points[d].node), pe = pos(points[e].node);
  const Point gap = (pe - pd);
  // Solves pd + h * t = pe + l * u for t by taking the cross product of both sides with l. For d
  // at (120, 0), e at (100, -20), h = (1, 0) and l = (0, 1), k is 1, gap is (-20, -20), t is -20
  // and the crossing is (100, 0).
  const double t = (gap.x * l->y - gap.y * l->x) / k;
  const Point x = (pd + (*h * t));
  EditPoint r;
  r.node.x = std::round(x.x);
  r.node.y = std::round(x.y);
  r.node.set_w(points[d].node.w());
  r.node.set_a(points[d].node.a());
  if (points[d].in_handle) r.in_handle = (x - ((*h * (length(pd - (*points[d].in_handle))))));
  if (points[e].out_handle)
    r.out_handle = (x + ((*l * (length((*points[e].out_handle) - pe)))));
  // Stored before the erase, since with e = 0 the removal shifts d down by one.
  points[d] = r;
  points.erase(points.begin() + std::ptrdiff_t(e));
  contour = rebuilt(points, contour, contour.closed);
  return true;
}

}  // namespace quillora
