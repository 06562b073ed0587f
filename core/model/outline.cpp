/*
 * Turns contours, stored as node lists, into Bézier paths and back, and draws, measures,
 * transforms and rounds whole layers. An on-curve node's kind names the segment that ends there,
 * so segments are walked from the first on-curve node and the handles in between belong to the
 * segment being walked. Outlines flow from that walk through append_contour_path and
 * layer_outline_path into append_decomposed_outline, which recurses through components under one
 * shared ComponentBudget. Two process-wide atomics outlive a call: the installed inker, without
 * which brushed layers come out as skeletons, and the backdrop switch that transform_layer reads.
 */
#include "core/model/outline.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/model/color.h"
#include "core/model/glyph_set.h"

namespace quillora {

namespace {

std::atomic<bool> backdrop_follows{true};
std::atomic<LayerInker> layer_inker{nullptr};

Point position(const Node& node) { return {node.x, node.y}; }

}  // namespace

// An open contour that begins with a handle has no start, so it gives no segments and no path. A
// closed one may begin with handles: for nodes off, off, curve, line the answer is 2, and the two
// leading handles belong to the segment that wraps from node 3 round to node 2.
std::optional<std::size_t> first_segment_node(const Contour& contour) {
  if (contour.nodes.empty()) return std::nullopt;
  if (!contour.closed) return is_on_curve(contour.nodes[0].kind) ? std::optional<std::size_t>(0) : std::nullopt;
  for (std::size_t i = 0; i < contour.nodes.size(); ++i)
    if (is_on_curve(contour.nodes[i].kind)) return i;
  return std::nullopt;
}

Segment segment_geometry(const Contour& contour, const SegmentNodes& s) {
  const auto at = [&](std::size_t i) { return position(contour.nodes[i]); };
  Segment g;
  g.start = at(s.start);
  g.start_index = s.start;
  g.end_index = s.end;
  if (s.handles == 0) {
    g.kind = SegmentKind::Line;
    g.p1 = at(s.end);
  } else if (s.handles == 1) {
    g.kind = SegmentKind::Quad;
    g.p1 = at(s.first_handle);
    g.p2 = at(s.end);
  } else {
    // Three or more handles also land here: the curve uses the first and the last, and those
    // between survive only in the index list that contour_segments fills.
    g.kind = SegmentKind::Cubic;
    g.p1 = at(s.first_handle);
    g.p2 = at(s.last_handle);
    g.p3 = at(s.end);
  }
  return g;
}

std::vector<Segment> contour_segments(const Contour& contour) {
  std::vector<Segment> segments;
  const std::size_t n = contour.nodes.size();
  for_each_segment(contour, [&](const SegmentNodes& walk) {
    Segment s = segment_geometry(contour, walk);
    s.handles.reserve(walk.handles);
    // Handles follow the start node without a gap, so their indices are counted on from it, modulo
    // n for the wrap: in a closed contour of five nodes, start 3 with two handles gives 4 and 0.
    for (std::size_t k = 1; k <= walk.handles; ++k) s.handles.push_back((walk.start + k) % n);
    segments.push_back(std::move(s));
    return true;
  });
  return segments;
}

void append_contour_path(const Contour& contour, Path& path) {
  auto start = first_segment_node(contour);
  if (!start) return;
  path.move_to(position(contour.nodes[*start]));
  for (const Segment& s : contour_segments(contour)) {
    switch (s.kind) {
      case SegmentKind::Line: path.line_to(s.p1); break;
      case SegmentKind::Quad: path.quad_to(s.p1, s.p2); break;
      case SegmentKind::Cubic: path.cubic_to(s.p1, s.p2, s.p3); break;
    }
  }
  // The last segment of a closed contour already ends on the start node, so the close adds no
  // visible edge. contours_from_path folds that repeated point back into one node.
  if (contour.closed) path.close();
}

Path contour_path(const Contour& contour) {
  Path path;
  append_contour_path(contour, path);
  return path;
}

Path contours_path(const Layer& layer) {
  Path path;
  for (const Contour& contour : layer.contours) append_contour_path(contour, path);
  return path;
}

Path layer_outline_path(const Layer& layer) {
  if (!layer.ink) return contours_path(layer);
  // Loaded once into a local, so the pointer tested is the pointer called even if another thread
  // swaps the inker in between.
  LayerInker inker = layer_inker.load(std::memory_order_acquire);
  if (!inker) return contours_path(layer);
  return contours_path(inker(layer));
}

LayerInker set_layer_inker(LayerInker inker) { return layer_inker.exchange(inker, std::memory_order_acq_rel); }

Path inked_decomposed_outline(const Font& font, const Layer& layer, std::string_view layer_key) {
  return layer.ink ? decomposed_outline(font, inked_layer_as_drawn(layer), layer_key)
                   : decomposed_outline(font, layer, layer_key);
}

// Width, anchors and components come over with the copy, while the contours are built afresh from
// the drawn path. The brush has to go, or drawing the result would ink the filled outlines a
// second time. With no inker installed the skeleton takes the same way and the brush is still
// removed.
Layer inked_layer_as_drawn(const Layer& layer) {
  if (!layer.ink) return layer;
  Layer out = layer;
  out.contours = contours_from_path(layer_outline_path(layer));
  out.ink.reset();
  return out;
}

std::vector<Contour> contours_from_path(const Path& path, SmoothDetection smooth) {
  std::vector<Contour> contours;
  std::optional<Contour> current;
  Point point;     // the current point
  Point start;     // where the subpath began
  // Ends the subpath being collected, if there is one, and stores it. The optional is reset
  // explicitly because moving out of it leaves it engaged, and the drawing verbs test it to know
  // whether a subpath is open.
  auto finish = [&](bool closed) {
    if (!current) return;
    Contour c = std::move(*current);
    current.reset();
    if (c.nodes.empty()) return;
    c.closed = closed;
    if (closed && c.nodes.size() >= 2) {
      const Node& first = c.nodes.front();
      const Node& last = c.nodes.back();
      // Move A, line B, line C, line A, close collects four nodes. The last repeats A, so it is
      // dropped and A takes its kind, which describes the edge arriving there. Had the path closed
      // straight from C, the close itself would be that edge and A would become a Line node.
      if (std::abs(last.x - first.x) < 1e-6 && std::abs(last.y - first.y) < 1e-6) {
        // Copied before pop_back, which destroys the node that last refers to.
        NodeKind kind = last.kind;
        c.nodes.pop_back();
        c.nodes.front().kind = kind;
      } else {
        c.nodes.front().kind = NodeKind::Line;
      }
    }
    contours.push_back(std::move(c));
  };
  auto add = [&](Point p, NodeKind kind) { current->nodes.push_back({p.x, p.y, kind}); };
  for (const PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
        finish(false);
        current.emplace();
        add(e.p1, NodeKind::Move);
        start = e.p1;
        break;
      case PathVerb::Line:
        if (current) add(e.p1, NodeKind::Line);
        break;
      case PathVerb::Quad:
        if (current) {
          // Raises the quadratic to a cubic by putting each handle two thirds of the way from its
          // end to the control point. From (0,0) by (30,60) to (60,0) the handles become (20,40)
          // and (40,40). This is why the current point is tracked through every verb.
          const Point s = point, c = e.p1, p = e.p2;
          add({s.x + 2.0 / 3.0 * (c.x - s.x), s.y + 2.0 / 3.0 * (c.y - s.y)}, NodeKind::Off);
          add({p.x + 2.0 / 3.0 * (c.x - p.x), p.y + 2.0 / 3.0 * (c.y - p.y)}, NodeKind::Off);
          add(p, NodeKind::Curve);
        }
        break;
      case PathVerb::Cubic:
        if (current) {
          add(e.p1, NodeKind::Off);
          add(e.p2, NodeKind::Off);
          add(e.p3, NodeKind::Curve);
        }
        break;
      case PathVerb::Close:
        finish(true);
        // After a close the current point is the subpath's start again. The continue skips the
        // update below, since a close element has no point of its own to take.
        point = start;
        continue;
    }
    point = e.end();
  }
  finish(false);
  if (smooth == SmoothDetection::On)
    for (Contour& c : contours) detect_smooth_nodes(c);
  return contours;
}

// Sets or clears the flag on on-curve nodes that touch at least one handle. Nodes skipped on the
// way keep the flag they had: the ends of an open contour, corners between two straight lines, and
// nodes with a neighbour at the same place, which gives no direction to compare.
void detect_smooth_nodes(Contour& contour) {
  auto& nodes = contour.nodes;
  const std::size_t n = nodes.size();
  if (n < 2 && !contour.closed) return;
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_on_curve(nodes[i].kind)) continue;
    if (!contour.closed && (i == 0 || i == n - 1)) continue;
    const Node& prev = nodes[(i + n - 1) % n];
    const Node& next = nodes[(i + 1) % n];
    if (prev.kind != NodeKind::Off && next.kind != NodeKind::Off) continue;
    const double ux = prev.x - nodes[i].x, uy = prev.y - nodes[i].y;
    const double vx = next.x - nodes[i].x, vy = next.y - nodes[i].y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu < 1e-6 || lv < 1e-6) continue;
    const double cos = (ux * vx + uy * vy) / (lu * lv);
    const double sin = (ux * vy - uy * vx) / (lu * lv);
    // The sine bounds the bend to a little over one degree, and the cosine demands that the
    // neighbours lie on opposite sides, since a cusp folding back on itself also has a sine near
    // 0. With neighbours at (-10,0) and (20,0.2) from the node the sine is about -0.01, so it is
    // smooth; with (20,1) it is about -0.05, so it is not.
    nodes[i].smooth = cos < -0.5 && std::abs(sin) < 0.02;
  }
}

// Reverses the drawing direction in place. Kinds must be shifted before the nodes are reversed,
// because a kind belongs to the segment arriving at a node and after the reversal that segment
// arrives at its other end.
void reverse_contour(Contour& contour) {
  auto& nodes = contour.nodes;
  if (nodes.empty()) return;
  std::vector<std::size_t> on;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (is_on_curve(nodes[i].kind)) on.push_back(i);
  if (!on.empty()) {
    // Each segment's kind moves to the node that now ends it.
    const NodeKind first_kind = nodes[on.front()].kind;
    for (std::size_t k = 0; k + 1 < on.size(); ++k) nodes[on[k]].kind = nodes[on[k + 1]].kind;
    // A closed contour's first kind describes the segment from the last on-curve node to the
    // first, which now ends at the last. On an open contour the old last node becomes the
    // beginning, where no segment ends.
    nodes[on.back()].kind = contour.closed ? first_kind : NodeKind::Move;
  }
  std::reverse(nodes.begin(), nodes.end());
  if (contour.closed) {
    auto first_on = std::find_if(nodes.begin(), nodes.end(),
                                 [](const Node& node) { return is_on_curve(node.kind); });
    // A closed contour ending in handles would now begin with them; rotating puts an on-curve node
    // first again. An open contour must not be rotated, as its ends would move.
    if (first_on != nodes.end()) std::rotate(nodes.begin(), first_on, nodes.end());
  }
}

double contour_area(const Contour& contour) { return path_area(contour_path(contour)); }

// An open contour of a single node answers 2, since that node would be both ends at once.
int open_contour_end(const Contour& contour, std::size_t node_index) {
  const std::size_t n = contour.nodes.size();
  if (contour.closed || node_index >= n || n < 2 || !is_on_curve(contour.nodes[node_index].kind))
    return 2;
  if (node_index == 0) return 0;
  if (node_index == n - 1) return 1;
  return 2;
}

// Depth and budget together bound components that refer to each other in a circle. A glyph holding
// itself once is drawn at depths 0 to 16 and stops; holding itself twice it would ask for 131070
// instances, so the budget of 10000 ends it first.
void append_decomposed_outline(const Font& font, const Layer& layer, std::string_view layer_key,
                               const Affine& t, int depth, Path& path,
                               ComponentBudget& budget) {
  // Inking comes before the mapping, so a component's transform scales its stroke widths along
  // with its shape.
  append_path(path, layer_outline_path(layer), t);
  for_each_component_layer(font, layer, layer_key, depth, kMaxComponentDepth, budget,
                           [&](const Component& component, const Layer& base) {
                             append_decomposed_outline(font, base, layer_key, compose(t, component.xform),
                                                       depth + 1, path, budget);
                           });
}

void for_each_component_layer(const Font& font, const Layer& layer, std::string_view layer_key, int depth,
                              int max_depth, ComponentBudget& budget,
                              const std::function<void(const Component&, const Layer&)>& visit) {
  if (depth >= max_depth) return;
  for (const Component& component : layer.components) {
    const Glyph* base = glyph_by_name(font, component.base);
    if (!base) continue;
    auto it = base->layers.find(layer_key);
    if (it == base->layers.end()) continue;
    // Tested only after the base layer is found, so components that resolve to nothing cost
    // nothing, and a layer that uses up the budget exactly is not marked as cut short.
    if (budget.instances_left == 0) {
      budget.exhausted = true;
      return;
    }
    // Charged before the visit, because the visitor usually recurses with the same budget and has
    // to see what is left.
    --budget.instances_left;
    visit(component, it->second);
  }
}

// Without a caller's budget a fresh one limits this outline alone, and whether it ran out is not
// reported.
Path decomposed_outline(const Font& font, const Layer& layer, std::string_view layer_key,
                        ComponentBudget* budget) {
  ComponentBudget local;
  Path path;
  append_decomposed_outline(font, layer, layer_key, Affine{}, 0, path, budget ? *budget : local);
  return path;
}

std::optional<Rect> decomposed_bounds(const Font& font, const Layer& layer,
                                      std::string_view layer_key, ComponentBudget* budget) {
  return path_bounds(decomposed_outline(font, layer, layer_key, budget));
}

// A brush's max is a full width, hence the half: a layer brush of 40 with a contour brush of 60
// reaches 30. Contour brushes count only when the layer has a brush, the same condition under
// which layer_outline_path inks.
double ink_reach(const Layer& layer) {
  if (!layer.ink) return 0;
  double widest = layer.ink->max;
  for (const Contour& contour : layer.contours)
    if (contour.ink) widest = std::max(widest, contour.ink->max);
  return widest / 2;
}

Rect grown_by_ink(const Layer& layer, const Rect& box) {
  const double grow = ink_reach(layer);
  return Rect{box.x_min - grow, box.y_min - grow, box.x_max + grow, box.y_max + grow};
}

Path glyph_outline(const Font& font, std::string_view glyph_name, std::string_view layer_key,
                   ComponentBudget* budget) {
  const Glyph* glyph = glyph_by_name(font, glyph_name);
  if (!glyph) return {};
  auto it = glyph->layers.find(layer_key);
  if (it == glyph->layers.end()) return {};
  return decomposed_outline(font, it->second, layer_key, budget);
}

namespace {

std::optional<Rect> layer_bounds_within(const Font& font, const Layer& layer,
                                        std::string_view layer_key, int depth,
                                        ComponentBudget& budget) {
  std::optional<Rect> box;
  for (const Contour& contour : layer.contours)
    for (const Node& node : contour.nodes) extend_box(box, position(node));
  // Grown before the components are joined, so this layer's brush widens only its own contours.
  // Each component's box was already grown by its own brush in the recursion, and that growth is
  // scaled by its transform.
  if (box) box = grown_by_ink(layer, *box);
  for_each_component_layer(font, layer, layer_key, depth, kMaxLayerBoundsDepth, budget,
                           [&](const Component& component, const Layer& base) {
                             auto inner = layer_bounds_within(font, base, layer_key, depth + 1, budget);
                             if (!inner) return;
                             // All four corners are mapped, since under a rotation or skew two
                             // opposite corners no longer span the box.
                             for (Point corner : {Point{inner->x_min, inner->y_min}, Point{inner->x_max, inner->y_min},
                                                  Point{inner->x_min, inner->y_max}, Point{inner->x_max, inner->y_max}})
                               extend_box(box, apply(component.xform, corner));
                           });
  return box;
}

}  // namespace

std::optional<Rect> layer_bounds(const Font& font, const Layer& layer, std::string_view layer_key,
                                 int depth, ComponentBudget* budget) {
  ComponentBudget local;
  return layer_bounds_within(font, layer, layer_key, depth, budget ? *budget : local);
}

std::optional<std::vector<ColorLayerPath>> color_layer_paths(const Font& font,
                                                              std::string_view glyph_name,
                                                              std::string_view layer_key) {
  const Glyph* glyph = glyph_by_name(font, glyph_name);
  if (!glyph || glyph->color_layers.empty()) return std::nullopt;
  std::vector<ColorLayerPath> result;
  for (const ColorLayer& layer : glyph->color_layers) {
    // A colour layer whose glyph is missing still gets an entry, with an empty path, so the result
    // keeps the order and length of color_layers. Each entry is drawn under its own component
    // budget.
    result.push_back({glyph_outline(font, layer.glyph, layer_key), color_layer_color(font, layer.color)});
  }
  return result;
}

// The advance width is left as it is; a caller that scales a layer has to adjust it separately.
void transform_layer_outline(Layer& layer, const Affine& t) {
  for (Contour& contour : layer.contours)
    for (Node& node : contour.nodes) {
      Point p = apply(t, {node.x, node.y});
      node.x = p.x;
      node.y = p.y;
    }
  // The transform is put around the component's own instead of touching the base glyph, which
  // other glyphs may use too.
  for (Component& component : layer.components) component.xform = compose(t, component.xform);
  for (Anchor& anchor : layer.anchors) {
    Point p = apply(t, {anchor.x, anchor.y});
    anchor.x = p.x;
    anchor.y = p.y;
  }
}

void transform_layer_backdrop(Layer& layer, const Affine& t) {
  if (layer.image) compose_scan_xform(*layer.image, t);
  if (layer.scan_xform) layer.scan_xform = compose(t, *layer.scan_xform);
}

void transform_layer(Layer& layer, const Affine& t) {
  transform_layer_outline(layer, t);
  if (backdrop_follows_enabled()) transform_layer_backdrop(layer, t);
}

// Relaxed order is enough, as no other data is published through the flag.
void set_backdrop_follows(bool on) { backdrop_follows.store(on, std::memory_order_relaxed); }

bool backdrop_follows_enabled() { return backdrop_follows.load(std::memory_order_relaxed); }

// Undoes the two-thirds rule from both ends, multiplying by 1.5, and compares the results. From
// (0,0) with handles (20,40) and (40,40) to (60,0) both ends give (30,60), so that is the control
// point.
std::optional<Point> elevated_quadratic_control(const Node& a, const Node& h1, const Node& h2, const Node& b) {
  const Point from_start{a.x + 1.5 * (h1.x - a.x), a.y + 1.5 * (h1.y - a.y)};
  const Point from_end{b.x + 1.5 * (h2.x - b.x), b.y + 1.5 * (h2.y - b.y)};
  // Written as a negated "within" test so that NaN coordinates, for which every comparison is
  // false, are rejected too.
  if (!(std::abs(from_start.x - from_end.x) <= kQuadraticExactness &&
        std::abs(from_start.y - from_end.y) <= kQuadraticExactness))
    return std::nullopt;
  return Point{(from_start.x + from_end.x) / 2, (from_start.y + from_end.y) / 2};
}

// Works in a fixed order for each contour: find the control points and the midway nodes from the
// unrounded coordinates, then round the control points, then place the on-curve nodes, and last
// rebuild the handles from both. Rounding any of them earlier would spoil the exactness tests.
void round_layer_keeping_quadratics(Layer& layer) {
  for (Contour& contour : layer.contours) {
    auto& nodes = contour.nodes;
    const std::size_t n = nodes.size();
    std::vector<std::size_t> ons;
    for (std::size_t k = 0; k < n; ++k)
      if (is_on_curve(nodes[k].kind)) ons.push_back(k);
    const std::size_t m = ons.size();
    // Segment j ends at ons[j]; on an open contour the first on-curve node
    // ends none. A contour with one true cubic was drawn in cubics: a curve
    // that happens to be an elevation there (a line drawn as a curve) is
    // rounded as the others are.
    std::vector<std::optional<Point>> control(m);
    bool drawn_in_quadratics = true;
    for (std::size_t j = 0; j < m && drawn_in_quadratics; ++j) {
      // With a single on-curve node, start and end coincide and the handle count below would wrap
      // below zero.
      if ((!contour.closed && j == 0) || m == 1) continue;
      const std::size_t start = ons[(j + m - 1) % m], end = ons[j];
      const std::size_t handles = (end + n - start) % n - 1;
      // Lines and one-handle segments do not speak against quadratics; they are passed over
      // without a control point.
      if (handles <= 1) continue;
      control[j] = elevated_quadratic_control(nodes[start], nodes[(start + 1) % n], nodes[(start + 2) % n], nodes[end]);
      drawn_in_quadratics = handles == 2 && control[j];
    }
    // Dropping the control points already found sends the whole contour through plain rounding.
    if (!drawn_in_quadratics) control.assign(m, std::nullopt);
    std::vector<bool> midway(m, false);
    for (std::size_t j = 0; j < m; ++j) {
      const std::size_t next = (j + 1) % m;
      if (!control[j] || !control[next] || (!contour.closed && next == 0)) continue;
      const Node& p = nodes[ons[j]];
      midway[j] = std::abs(p.x - (control[j]->x + control[next]->x) / 2) <= kQuadraticExactness &&
                  std::abs(p.y - (control[j]->y + control[next]->y) / 2) <= kQuadraticExactness;
    }
    for (auto& q : control)
      if (q) q = Point{std::round(q->x), std::round(q->y)};
    for (std::size_t j = 0; j < m; ++j) {
      Node& p = nodes[ons[j]];
      // The node follows its rounded neighbours and may land on a half unit: control points at x 0
      // and 5 put it at 2.5, where rounding it to 3 would break the midpoint.
      if (midway[j]) {
        const Point& a = *control[j];
        const Point& b = *control[(j + 1) % m];
        p.x = (a.x + b.x) / 2;
        p.y = (a.y + b.y) / 2;
      } else {
        p.x = std::round(p.x);
        p.y = std::round(p.y);
      }
    }
    std::vector<bool> placed(n, false);
    for (std::size_t j = 0; j < m; ++j) {
      if (!control[j]) continue;
      const std::size_t start = ons[(j + m - 1) % m], end = ons[j];
      const Point q = *control[j];
      Node& h1 = nodes[(start + 1) % n];
      Node& h2 = nodes[(start + 2) % n];
      // Both ends are final by now, so the handles are an exact elevation again up to floating
      // point. They are usually not whole numbers, and the placed marks keep the last loop from
      // rounding them.
      h1.x = nodes[start].x + 2.0 / 3.0 * (q.x - nodes[start].x);
      h1.y = nodes[start].y + 2.0 / 3.0 * (q.y - nodes[start].y);
      h2.x = nodes[end].x + 2.0 / 3.0 * (q.x - nodes[end].x);
      h2.y = nodes[end].y + 2.0 / 3.0 * (q.y - nodes[end].y);
      placed[(start + 1) % n] = placed[(start + 2) % n] = true;
    }
    for (std::size_t k = 0; k < n; ++k)
      if (!is_on_curve(nodes[k].kind) && !placed[k]) {
        nodes[k].x = std::round(nodes[k].x);
        nodes[k].y = std::round(nodes[k].y);
      }
  }
  for (Anchor& anchor : layer.anchors) {
    anchor.x = std::round(anchor.x);
    anchor.y = std::round(anchor.y);
  }
  layer.width = std::round(layer.width);
}

// Rounds handles like any other node, so a raised quadratic may stop being recognised as one
// afterwards. Component transforms are not rounded.
void round_layer_coordinates(Layer& layer) {
  for (Contour& contour : layer.contours)
    for (Node& node : contour.nodes) {
      node.x = std::round(node.x);
      node.y = std::round(node.y);
    }
  for (Anchor& anchor : layer.anchors) {
    anchor.x = std::round(anchor.x);
    anchor.y = std::round(anchor.y);
  }
  layer.width = std::round(layer.width);
}

}  // namespace quillora
