/*
 * Turns two layers into contour lists of equal length whose contours correspond node for node.
 * Both layers are first cleaned and straightened, then their contours are paired greedily by a
 * cost computed from box-relative place and size. Contours left over on either side get a partner
 * with all nodes on one point, chosen from the matched pairs where possible and from the bounding
 * rectangles otherwise. The slants are put back last, just before the on-curve nodes are rounded.
 */
#include "core/interpolation/compatible_pair.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/interpolation/contour_match.h"
#include "core/model/outline.h"
#include "core/outline/handles.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"

namespace quillora {
namespace {

using point_ops::distance;

// Opposite orientation costs this much, so such candidates never pair.
constexpr double kRefusedCost = 10;

// Holds what the pairing cost needs from a contour. The flag is the sign of the enclosed area,
// which tells the two drawing directions apart.
struct ContourBox {
  Rect box;
  Point centre;
  bool positive = false;
};

Point centre_of(const Rect& r) { return {(r.x_min + r.x_max) / 2, (r.y_min + r.y_max) / 2}; }

Rect contour_box(const Contour& c) {
  return path_bounds(contour_path(c)).value_or(Rect{});
}

ContourBox measure(const Contour& c) {
  const Path path = contour_path(c);
  ContourBox m;
  m.box = path_bounds(path).value_or(Rect{});
  m.centre = centre_of(m.box);
  m.positive = path_area(path) > 0;
  return m;
}

// Keeps the contour's node order, so in two matched contours the same index names corresponding
// nodes; collapse_point relies on this.
std::vector<Point> on_curve_positions(const Contour& c) {
  std::vector<Point> out;
  for (const Node& n : c.nodes)
    if (is_on_curve(n.kind)) out.push_back({n.x, n.y});
  return out;
}

// Ties go to the earlier point. An empty list gives 0, which is no valid index, so callers check
// for points first.
std::size_t nearest_index(const std::vector<Point>& points, Point q) {
  std::size_t best = 0;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = distance(points[i], q);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// Only coordinates change. Node count, kinds and the closed flag stay those of the source, which
// is what makes the copy compatible with it.
Contour collapsed_onto(const Contour& c, Point p) {
  Contour out = c;
  for (Node& n : out.nodes) {
    n.x = p.x;
    n.y = p.y;
  }
  return out;
}

// Uses the non-zero rule: inside a counter drawn against its outer contour the windings cancel to
// 0, so that point is not ink.
bool inside_ink(const Path& path, Point p) { return geom::path_winding(path, p) != 0; }

std::size_t on_curve_count(const Contour& c) {
  return static_cast<std::size_t>(
      std::count_if(c.nodes.begin(), c.nodes.end(), [](const Node& n) { return is_on_curve(n.kind); }));
}

// The counterpart in Y of an unmatched contour of X.
Contour counterpart_of(const Contour& c, const std::vector<Contour>& matched_x,
                       const std::vector<Contour>& matched_y, const Rect& rect_x,
                       const Rect& rect_y, const Path& outline_y) {
  const std::optional<Point> p = collapse_point(c, matched_x, matched_y);
  // The point derived from a matched pair is used only when it falls in ink; otherwise the contour
  // would grow out of empty space.
  if (p && inside_ink(outline_y, *p)) return collapsed_onto(c, *p);
  return collapsed_counterpart(c, rect_x, rect_y, outline_y);
}

// Handles keep their fractions, so curves are not bent further than the moved nodes require.
void round_on_curve_nodes(Layer& layer) {
  for (Contour& c : layer.contours)
    for (Node& n : c.nodes)
      if (is_on_curve(n.kind)) {
        n.x = std::round(n.x);
        n.y = std::round(n.y);
      }
}

}  // namespace

// The order matters: overlaps are removed from the closed contours first, then the slant is taken
// out, and tangent nodes are added to the upright shape so that they fall at comparable places in
// an italic and a roman.
Layer prepare_morph_layer(const Layer& layer, double slant, PrepareNotes* notes) {
  PrepareNotes local;
  Layer out;
  out.width = layer.width;
  for (const Contour& c : layer.contours) {
    if (c.closed && on_curve_count(c) >= 2)
      out.contours.push_back(c);
    else
      local.dropped_contours = true;
  }
  if (!remove_overlap(out)) {
    // Pairing refuses contours of opposite direction, so directions must be consistent even when
    // the overlaps stay.
    correct_contour_direction(out);
    local.overlap_failed = true;
  }
  // Shears x by -slant times y: with a slant of 0.2 the point (140, 700) moves to (0, 700).
  transform_layer_outline(out, Affine{1, 0, -slant, 1, 0, 0});
  add_tangent_nodes(out, {0, 45, 90, 135});
  if (notes) *notes = local;
  return out;
}

Rect morph_layer_rect(const Layer& layer) {
  return path_bounds(layer_outline_path(layer)).value_or(Rect{0, 0, 1, 1});
}

CompatiblePair make_compatible_pair(const Layer& a, const Layer& b, double slant_a,
                                    double slant_b) {
  CompatiblePair out;
  const Layer pa = prepare_morph_layer(a, slant_a, &out.notes_a);
  const Layer pb = prepare_morph_layer(b, slant_b, &out.notes_b);
  const Rect rect_a = morph_layer_rect(pa);
  const Rect rect_b = morph_layer_rect(pb);
  // Extents are at least 1, so a flat or empty outline does not cause a division by zero below.
  const double wa = std::max(rect_a.x_max - rect_a.x_min, 1.0);
  const double ha = std::max(rect_a.y_max - rect_a.y_min, 1.0);
  const double wb = std::max(rect_b.x_max - rect_b.x_min, 1.0);
  const double hb = std::max(rect_b.y_max - rect_b.y_min, 1.0);
  out.a.width = a.width;
  out.b.width = b.width;

  std::vector<ContourBox> boxes_a, boxes_b;
  for (const Contour& c : pa.contours) boxes_a.push_back(measure(c));
  for (const Contour& c : pb.contours) boxes_b.push_back(measure(c));

  struct Candidate {
    std::size_t ia;
    std::size_t ib;
    double cost;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(boxes_a.size() * boxes_b.size());
  for (std::size_t i = 0; i < boxes_a.size(); ++i) {
    const ContourBox& ca = boxes_a[i];
    for (std::size_t j = 0; j < boxes_b.size(); ++j) {
      const ContourBox& cb = boxes_b[j];
      // Places are compared as fractions of each layer's own box. A centre at 300 in a box from
      // 100 to 500 and one at 450 in a box from 50 to 850 are both at 0.5, so they add nothing to
      // the cost.
      const double dcx = (ca.centre.x - rect_a.x_min) / wa - (cb.centre.x - rect_b.x_min) / wb;
      const double dcy = (ca.centre.y - rect_a.y_min) / ha - (cb.centre.y - rect_b.y_min) / hb;
      const double dw = (ca.box.x_max - ca.box.x_min) / wa - (cb.box.x_max - cb.box.x_min) / wb;
      const double dh = (ca.box.y_max - ca.box.y_min) / ha - (cb.box.y_max - cb.box.y_min) / hb;
      // The other terms are squares of differences between fractions of the box, together at most
      // about 4, so the added 10 alone decides whether a pair is refused.
      const double orientation = ca.positive != cb.positive ? kRefusedCost : 0;
      candidates.push_back({i, j, orientation + dw * dw + dh * dh + dcx * dcx + dcy * dcy});
    }
  }
  // Equal costs keep the order of generation, which makes the pairing repeatable.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });

  std::vector<bool> paired_a(pa.contours.size(), false), paired_b(pb.contours.size(), false);
  for (const Candidate& cand : candidates) {
    if (paired_a[cand.ia] || cand.cost >= kRefusedCost || paired_b[cand.ib]) continue;
    auto matched = match_contour_pair(pa.contours[cand.ia], pb.contours[cand.ib], rect_a, rect_b);
    // Neither contour is marked when the node matching fails, so both remain free for a costlier
    // candidate.
    if (!matched) continue;
    paired_a[cand.ia] = true;
    paired_b[cand.ib] = true;
    out.a.contours.push_back(std::move(matched->first));
    out.b.contours.push_back(std::move(matched->second));
  }
  // These copies hold only true matches. The loops below append collapsed contours to the outputs,
  // and those must not serve as a reference for placing later ones.
  const std::vector<Contour> matched_a = out.a.contours;
  const std::vector<Contour> matched_b = out.b.contours;
  const Path outline_a = layer_outline_path(pa);
  const Path outline_b = layer_outline_path(pb);
  for (std::size_t i = 0; i < pa.contours.size(); ++i) {
    if (paired_a[i]) continue;
    out.a.contours.push_back(pa.contours[i]);
    out.b.contours.push_back(
        counterpart_of(pa.contours[i], matched_a, matched_b, rect_a, rect_b, outline_b));
  }
  for (std::size_t j = 0; j < pb.contours.size(); ++j) {
    if (paired_b[j]) continue;
    // The roles are swapped here: the source side is now B, so the matched lists and rectangles
    // are passed in reverse order. Appending to both outputs in each pass keeps their lengths
    // equal.
    out.a.contours.push_back(
        counterpart_of(pb.contours[j], matched_b, matched_a, rect_b, rect_a, outline_a));
    out.b.contours.push_back(pb.contours[j]);
  }
  // Each side gets its own slant back before rounding; the other way round, the shear would move
  // nodes off whole units again.
  transform_layer_outline(out.a, Affine{1, 0, slant_a, 1, 0, 0});
  transform_layer_outline(out.b, Affine{1, 0, slant_b, 1, 0, 0});
  round_on_curve_nodes(out.a);
  round_on_curve_nodes(out.b);
  return out;
}

std::optional<Point> collapse_point(const Contour& c, const std::vector<Contour>& matched_x,
                                    const std::vector<Contour>& matched_y) {
  if (matched_x.empty() || matched_x.size() != matched_y.size()) return std::nullopt;
  const Point q = centre_of(contour_box(c));
  std::optional<std::size_t> chosen;
  // Each contour is tested alone and so counts as filled: a centre lying in a counter is still
  // held by the outer contour around it.
  for (std::size_t k = 0; k < matched_x.size() && !chosen; ++k)
    if (inside_ink(contour_path(matched_x[k]), q)) chosen = k;
  if (!chosen) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < matched_x.size(); ++k) {
      const std::vector<Point> nodes = on_curve_positions(matched_x[k]);
      if (nodes.empty()) continue;
      const double d = distance(nodes[nearest_index(nodes, q)], q);
      if (d < best) {
        best = d;
        chosen = k;
      }
    }
    if (!chosen) return std::nullopt;
  }
  const std::vector<Point> px = on_curve_positions(matched_x[*chosen]);
  const std::vector<Point> py = on_curve_positions(matched_y[*chosen]);
  // The indices found in px are used in py, so the counts must agree, and two nodes are needed to
  // span a line.
  if (px.size() < 2 || px.size() != py.size()) return std::nullopt;
  const std::size_t v = nearest_index(px, q);
  const double to_v = distance(px[v], q);
  // The centre sits on a node, so its counterpart is the answer; continuing would divide by almost
  // zero.
  if (to_v < 1e-6) return py[v];
  const Rect box = contour_box(matched_x[*chosen]);
  const double unit = std::max(std::hypot(box.x_max - box.x_min, box.y_max - box.y_min), 1.0);
  const Point m{(px[v].x - q.x) / to_v, (px[v].y - q.y) / to_v};
  std::size_t far = v;
  double best_score = std::numeric_limits<double>::infinity();
  for (std::size_t j = 0; j < px.size(); ++j) {
    if (j == v) continue;
    const Point l{px[j].x - q.x, px[j].y - q.y};
    const double len = std::hypot(l.x, l.y);
    // Looks for a near node on the far side of the centre from v. With a box diagonal of 500, a
    // node 100 away directly opposite scores 0.1 - 1 = -0.9, and one in the same direction as v
    // scores 1.1. A node on the centre has no direction and gets a flat 2.
    const double score = len < 1e-6 ? 2 : 0.5 * len / unit + (l.x * m.x + l.y * m.y) / len;
    if (score < best_score) {
      best_score = score;
      far = j;
    }
  }
  const Point span{px[far].x - px[v].x, px[far].y - px[v].y};
  const double along = ((q.x - px[v].x) * span.x + (q.y - px[v].y) * span.y) /
                       std::max(span.x * span.x + span.y * span.y, 1e-9);
  // The clamp keeps the point off both end nodes. With v at (0, 0), the far node at (100, 0) and
  // the centre at (10, 5), the projection is 0.1 and becomes 0.2; if the counterparts are (0, 0)
  // and (200, 0), the result is (40, 0).
  const double s = std::clamp(along, 0.2, 0.8);
  return Point{py[v].x + s * (py[far].x - py[v].x), py[v].y + s * (py[far].y - py[v].y)};
}

Contour collapsed_counterpart(const Contour& c, const Rect& rect_x, const Rect& rect_y,
                              const Path& outline_y) {
  const Point centre = centre_of(contour_box(c));
  const double sx = (centre.x - rect_x.x_min) / std::max(rect_x.x_max - rect_x.x_min, 1.0);
  const double sy = (centre.y - rect_x.y_min) / std::max(rect_x.y_max - rect_x.y_min, 1.0);
  const Point u{rect_y.x_min + sx * (rect_y.x_max - rect_y.x_min),
                rect_y.y_min + sy * (rect_y.y_max - rect_y.y_min)};
  // With an empty outline there is no ink to move into, so the mapped point is used as it is.
  if (outline_y.empty() || inside_ink(outline_y, u)) return collapsed_onto(c, u);
  const std::optional<geom::NearestPoint> nearest = geom::nearest_point(outline_y, u);
  if (!nearest) return collapsed_onto(c, u);
  const Point n = nearest->point;
  const double d = distance(n, u);
  Point t = n;
  // Steps 14 units past the nearest outline point, away from u: from u = (100, 0) and n = (110, 0)
  // it reaches (124, 0). If that overshoots a thin stroke, the outline point itself is used.
  if (d > 1e-6) t = {n.x + 14 * (n.x - u.x) / d, n.y + 14 * (n.y - u.y) / d};
  return collapsed_onto(c, inside_ink(outline_y, t) ? t : n);
}

}  // namespace quillora
