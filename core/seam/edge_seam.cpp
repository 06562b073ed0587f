// Edge to edge: two closed contours replaced by their union, each corner
// where their outlines meet rounded into a bridge seam.
#include <cmath>
#include <limits>

#include "core/outline/bezier_boolean.h"
#include "core/outline/combine.h"
#include "core/outline/curve_measures.h"
#include "core/outline/edit_point.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"
#include "core/seam/seams.h"
#include "core/seam/segment_walk.h"

namespace quillora {

using namespace point_ops;

namespace {

// The junction corners of a union contour: on-curve nodes away from every
// input point where the outline turns by about 5 degrees or more.
std::vector<Point> junction_corners(const Contour& q, const std::vector<Point>& inputs) {
  std::vector<Point> out;
  for (std::size_t i = 0; i < q.nodes.size(); ++i) {
    if (!is_on_curve(q.nodes[i].kind)) continue;
    const Point p = pos(q.nodes[i]);
    bool away = true;
    // A crossing makes a node that neither input had, so nodes within 0.6 of an input node are
    // taken as original. A union node at (50, 0) is skipped when an input node lies at (50.5, 0).
    for (const Point& input : inputs) away = away && distance(p, input) >= 0.6;
    if (!away) continue;
    const auto in = seam_walk::segment_ending_at(q, i);
    const auto leaving = seam_walk::segment_starting_at(q, i);
    if (!in || !leaving) continue;
    const Point ti = segment_tangent_at(seam_walk::segment_geometry(q, *in), 1);
    const Point to = segment_tangent_at(seam_walk::segment_geometry(q, *leaving), 0);
    if (dot(ti, to) < 0.996) out.push_back(p);
  }
  return out;
}

// Without handles the side is a line using only the first two points. If just one handle is
// missing, its own end point stands in for it, so the side is still a cubic.
geom::PathSegment side_segment(Point a, const std::optional<Point>& a_out, const std::optional<Point>& b_in,
                               Point b) {
  geom::PathSegment s;
  if (!a_out && !b_in) {
    s.verb = PathVerb::Line;
    s.p = {a, b, {}, {}};
  } else {
    s.verb = PathVerb::Cubic;
    s.p = {a, a_out.value_or(a), b_in.value_or(b), b};
  }
  return s;
}

double side_length(const geom::PathSegment& s) {
  return s.verb == PathVerb::Line ? distance(s.p[0], s.p[1]) : geom::segment_length(s, 0.001);
}

// On a line time is proportional to length, but on a curve it is not and has to be searched for. A
// line of no length gives 0 instead of dividing by zero.
double side_time_at(const geom::PathSegment& s, double at, double total) {
  if (s.verb == PathVerb::Line) return total > 0 ? at / total : 0;
  return geom::segment_time_at_length(s, at, 0.001);
}

// Rounds the corner of q at j into two smooth points joined by a bridge
// marked with the id; false when the corner stays sharp.
bool round_junction(Contour& q, Point j, double radius, std::uint32_t id) {
  if (!q.closed) return false;
  // The rank among on-curve nodes serves as the index into contour_points below, so that list must
  // hold one entry for each of them in the same order. The corner is looked up by position because
  // rounding an earlier one adds a node and shifts the indices.
  std::size_t rank = 0;
  std::optional<std::size_t> found;
  for (const Node& n : q.nodes) {
    if (!is_on_curve(n.kind)) continue;
    if (distance(pos(n), j) <= 1e-6) {
      found = rank;
      break;
    }
    ++rank;
  }
  if (!found) return false;
  std::vector<EditPoint> pts = contour_points(q);
  const std::size_t k = pts.size();
  // With two points the previous and the next neighbour would be the same one.
  if (k < 3) return false;
  const std::size_t i = *found, ip = (i + k - 1) % k, in = (i + 1) % k;
  const Point o = pos(pts[i].node), p = pos(pts[ip].node), nx = pos(pts[in].node);
  const geom::PathSegment incoming = side_segment(p, pts[ip].out_handle, pts[i].in_handle, o);
  const geom::PathSegment outgoing = side_segment(o, pts[i].out_handle, pts[in].in_handle, nx);
  const double len_in = side_length(incoming), len_out = side_length(outgoing);
  // Taking at most 45 % leaves room for a corner at the side's other end. With a radius of 60 on a
  // side of 100, the first corner cuts 45 and the second 24.75 of the remaining 55.
  const double cut_in = std::min(0.45 * len_in, radius), cut_out = std::min(0.45 * len_out, radius);
  if (cut_in < 0.5 || cut_out < 0.5) return false;
  const double t_in = side_time_at(incoming, len_in - cut_in, len_in);
  const double t_out = side_time_at(outgoing, cut_out, len_out);
  const geom::PathSegment kept_in = geom::segment_portion(incoming, 0, t_in);
  const geom::PathSegment kept_out = geom::segment_portion(outgoing, t_out, 1);
  const Point s = geom::segment_end(kept_in), e = kept_out.p[0];
  // Handles at thirds of the chord make a straight cubic, which gives the bridge its two off-curve
  // nodes before it is solved.
  const Point g = (e - s) / 3;
  const bool cubic_in = kept_in.verb == PathVerb::Cubic, cubic_out = kept_out.verb == PathVerb::Cubic;
  // A shortened cubic needs shorter handles at its far end too, or the part of the side that is
  // kept would change shape.
  if (cubic_in) pts[ip].out_handle = kept_in.p[1];
  if (cubic_out) pts[in].in_handle = kept_out.p[2];
  EditPoint first, second;
  set_pos(first.node, s);
  first.node.smooth = true;
  // Only the first point carries the id, since a bridge is found from its start node.
  first.node.set_seam(id);
  if (cubic_in) first.in_handle = kept_in.p[2];
  first.out_handle = s + g;
  set_pos(second.node, e);
  second.node.smooth = true;
  second.in_handle = e - g;
  if (cubic_out) second.out_handle = kept_out.p[1];
  pts[i] = first;
  // The insertion shifts later points, so the neighbours' handles must already be updated by now.
  pts.insert(pts.begin() + long(i) + 1, second);
  // The contour is rebuilt from points alone, so its ink is carried over separately.
  const auto ink = q.ink;
  q = contour_from_points(pts, true);
  q.ink = ink;
  return true;
}

double distance_to_contour(const Contour& c, Point p) {
  const auto near = geom::nearest_point(contour_path(c), p);
  // Without a nearest point the distance is infinite, so such a contour never wins the search for
  // the closest.
  return near ? near->distance : std::numeric_limits<double>::infinity();
}

}  // namespace

// Every error is returned before the layer is changed. On success the contours are merged even if
// the returned list is empty, as when the radius is 0 or all corners stay sharp.
std::variant<std::vector<std::uint32_t>, SeamError> create_edge_seam(Layer& layer, std::size_t a, std::size_t b,
                                                                     double radius, std::uint32_t first_id,
                                                                     const SeamParams& params) {
  if (a == b) return SeamError::SameContour;
  const std::size_t count = layer.contours.size();
  if (a >= count || b >= count || !layer.contours[a].closed || !layer.contours[b].closed)
    return SeamError::ClosedContoursNeeded;
  std::vector<Point> inputs;
  for (std::size_t c : {a, b})
    for (const Node& n : layer.contours[c].nodes)
      if (is_on_curve(n.kind)) inputs.push_back(pos(n));
  auto united = boolean_contours({layer.contours[a]}, {layer.contours[b]}, geom::kBooleanUnion);
  // A union that fails is not a sign that the contours do not touch.
  if (!united) return SeamError::JoinFailed;
  std::vector<Contour> pieces = std::move(*united);
  std::vector<std::vector<Point>> junctions;
  bool any = false;
  for (const Contour& q : pieces) {
    junctions.push_back(junction_corners(q, inputs));
    any = any || !junctions.back().empty();
  }
  // Contact is judged by new corners, not by the number of pieces.
  if (pieces.empty() || !any) return SeamError::NoContact;
  std::vector<std::uint32_t> ids;
  // An id is used up only by a corner that was rounded, so the ids run from first_id without gaps.
  if (radius > 0) {
    std::uint32_t id = first_id;
    for (std::size_t qi = 0; qi < pieces.size(); ++qi)
      for (const Point& j : junctions[qi])
        if (round_junction(pieces[qi], j, radius, id)) ids.push_back(id++);
  }
  const std::size_t lo = std::min(a, b), hi = std::max(a, b);
  // The higher index goes first; erasing the lower one before it would shift it.
  layer.contours.erase(layer.contours.begin() + long(hi));
  layer.contours.erase(layer.contours.begin() + long(lo));
  std::vector<bool> follows_union(layer.seams.size(), false);
  for (std::size_t k = 0; k < layer.seams.size(); ++k) {
    Seam& s = layer.seams[k];
    if (!s.target) continue;
    // These wait until the union contours are in the layer and can be measured.
    if (*s.target == a || *s.target == b) {
      follows_union[k] = true;
      continue;
    }
    const std::uint64_t t = *s.target;
    // Targets drop by one for each erased contour before them: with 1 and 3 erased, 5 becomes 3, 2
    // becomes 1 and 0 stays.
    s.target = t - (t > lo ? 1 : 0) - (t > hi ? 1 : 0);
  }
  const std::size_t first_union = layer.contours.size();
  for (Contour& q : pieces) layer.contours.push_back(std::move(q));
  // A tangent seam held on A or B follows the union contour nearest to its
  // node; its old index would name an unrelated contour now.
  for (std::size_t k = 0; k < layer.seams.size(); ++k) {
    if (!follows_union[k]) continue;
    Seam& s = layer.seams[k];
    // The first union contour is the fallback when the seam's node is not found.
    std::size_t best = first_union;
    if (const auto node = find_seam_node(layer.contours, s.id)) {
      const Point p = pos(layer.contours[node->contour].nodes[node->node]);
      double best_d = std::numeric_limits<double>::infinity();
      for (std::size_t c = first_union; c < layer.contours.size(); ++c) {
        const double d = distance_to_contour(layer.contours[c], p);
        if (d < best_d) {
          best_d = d;
          best = c;
        }
      }
    }
    s.target = best;
  }
  // An older seam under the same id is removed first, and the new one must be in the list before
  // apply_seams is called for it.
  for (std::uint32_t id : ids) {
    remove_seams_with_id(layer, id);
    Seam seam;
    seam.id = id;
    seam.kind = SeamKind::Bridge;
    seam.params = params;
    layer.seams.push_back(seam);
    apply_seams(layer, id, false);
  }
  return ids;
}

}  // namespace quillora
