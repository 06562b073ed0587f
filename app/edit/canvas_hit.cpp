/*
 * Resolves a pointer position to one target by running a chain of tests and returning at the first
 * match, so moving a block changes which target wins. Hover tests work in glyph units with a
 * radius divided by the zoom, while the selection box is converted to screen points first, which
 * keeps reach constant on screen in both. Components are tested by filled area, using the winding
 * number of their transformed outline. The cursor choice then combines both results, with the box
 * taking precedence over the hover. No state is kept between calls.
 */
#include "app/edit/canvas_hit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/curve_measures.h"
#include "core/outline/hit_test.h"

namespace quillora {
namespace {

constexpr double kPiHit = 3.14159265358979323846;

double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether the contour is driven by a Spiro seam (its handles are the seam's).
bool spiro_contour(const Layer& layer, const Contour& contour) {
  // One node tied to a Spiro seam is enough to qualify the whole contour. A seam id with no match
  // in the layer's list is passed over.
  for (const auto& n : contour.nodes) {
    if (!n.seam()) continue;
    for (const auto& s : layer.seams)
      if (s.id == *n.seam() && s.kind == SeamKind::Spiro) return true;
  }
  return false;
}

// The winding contribution of the segment a→b around p (crossing number with sign).
int edge_winding(Point a, Point b, Point p) {
  // The height test is half-open: a vertex level with p belongs to one of its two edges, so it is
  // not counted twice, and a horizontal edge gives 0.
  if (a.y <= p.y) {
    // The cross product is positive when p lies left of a→b. With a = (10,0), b = (10,10) and p =
    // (5,5) it is 50, so the edge counts 1; with p = (15,5) it is -50 and the edge counts 0.
    if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) return 1;
  } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
    return -1;
  }
  return 0;
}

}  // namespace

int path_winding(const Path& path, Point p) {
  int w = 0;
  Point start, cur;
  bool open = false;
  auto line = [&](Point to) {
    w += edge_winding(cur, to, p);
    cur = to;
  };
  for (const auto& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
        // A Move arriving before a Close ends the previous subpath with a straight edge back to
        // its start, since winding is defined for closed loops.
        if (open) line(start);
        start = cur = e.p1;
        open = true;
        break;
      case PathVerb::Line:
        if (open) line(e.p1);
        break;
      case PathVerb::Quad:
      case PathVerb::Cubic:
        if (!open) break;
        for (int i = 1; i <= 16; ++i) {
          const double t = i / 16.0, s = 1 - t;
          Point q;
          if (e.verb == PathVerb::Quad) {
            q = {s * s * cur.x + 2 * s * t * e.p1.x + t * t * e.p2.x, s * s * cur.y + 2 * s * t * e.p1.y + t * t * e.p2.y};
          } else {
            q = {s * s * s * cur.x + 3 * s * s * t * e.p1.x + 3 * s * t * t * e.p2.x + t * t * t * e.p3.x,
                 s * s * s * cur.y + 3 * s * s * t * e.p1.y + 3 * s * t * t * e.p2.y + t * t * t * e.p3.y};
          }
          const Point from = cur;
          w += edge_winding(from, q, p);
          cur = q;
        }
        break;
      case PathVerb::Close:
        // After a Close, drawing verbs are ignored until the next Move gives a new start.
        if (open) line(start);
        open = false;
        break;
    }
  }
  // A last subpath left without a Close is joined back to its start here.
  if (open) line(start);
  return w;
}

Hover hover_hit_test(const HitContext& ctx, const Layer& layer, Point p, float zoom) {
  Hover h;
  // Writing the test as !(zoom > 0) also rejects a NaN zoom, which `zoom <= 0` would let through
  // to the division below.
  if (!(zoom > 0) || !std::isfinite(p.x) || !std::isfinite(p.y)) return h;
  // At zoom 2 the reach is 3.5 units, at zoom 0.5 it is 14.
  const double r = 7.0 / zoom;
  // 1. Nodes and handles; an on-curve node wins over a handle lying on it.
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t c = 0; c < layer.contours.size(); ++c) {
    const Contour& contour = layer.contours[c];
    const bool spiro = spiro_contour(layer, contour);
    for (std::size_t n = 0; n < contour.nodes.size(); ++n) {
      const Node& node = contour.nodes[n];
      const bool on = is_on_curve(node.kind);
      // Off-curve nodes of a Spiro contour are not offered as targets, because the seam computes
      // them.
      if (!on && spiro) continue;
      // The distance is at least the gap on either axis: a node that far
      // away on one of them is out of reach whatever the other.
      if (std::fabs(node.x - p.x) - 0.01 > r || std::fabs(node.y - p.y) - 0.01 > r) continue;
      // On-curve nodes get a 0.01 head start: with a node and a handle both 1 unit away, 0.99
      // beats 1 in whichever order they are visited. The quick rejection above allows the same
      // 0.01, so it drops nothing this line would accept.
      const double d = dist({node.x, node.y}, p) - (on ? 0.01 : 0);
      // The strict comparison keeps the first of two equally near candidates.
      if (d <= r && d < best) {
        best = d;
        h = {HoverKind::Node, c, n};
      }
    }
  }
  if (h.kind == HoverKind::Node) return h;
  // 2. Tunni points.
  if (ctx.settings.show_tunni) {
    for (std::size_t c = 0; c < layer.contours.size(); ++c)
      for (std::size_t n = 0; n < layer.contours[c].nodes.size(); ++n)
        if (auto t = tension_handle_position(layer.contours[c], n); t && dist(*t, p) <= r)
          return {HoverKind::TunniPoint, c, n};
  }
  // 3. Anchors, 4. notes.
  for (std::size_t i = 0; i < layer.anchors.size(); ++i)
    if (dist({layer.anchors[i].x, layer.anchors[i].y}, p) <= r) return {HoverKind::Anchor, i};
  for (std::size_t i = 0; i < layer.notes.size(); ++i)
    if (dist({layer.notes[i].x, layer.notes[i].y}, p) <= 1.5 * r) return {HoverKind::Note, i};
  // 5. Segments.
  if (auto s = nearest_segment(layer, p.x, p.y); s && s->distance <= 0.8 * r) {
    Hover seg{HoverKind::Segment, s->contour, s->segment};
    seg.t = s->t;
    return seg;
  }
  // 6. Components, the topmost first.
  for (std::size_t i = layer.components.size(); i-- > 0;) {
    const Component& comp = layer.components[i];
    Path outline = glyph_outline(ctx.font, comp.base, ctx.master_id);
    transform_path(outline, comp.xform);
    // A hole in the outline has winding 0, so the pointer passes through it to lower components
    // and then to the guides.
    if (path_winding(outline, p) != 0) return {HoverKind::Component, i};
  }
  // 7. Guides.
  if (ctx.settings.show_guides) {
    auto near_guide = [&](const Guide& g) {
      // This is the perpendicular distance to an endless line: at angle 0 it reduces to |p.y -
      // g.y|, at 90 degrees to |p.x - g.x|.
      const double a = g.angle * kPiHit / 180;
      return std::fabs(std::cos(a) * (p.y - g.y) - std::sin(a) * (p.x - g.x)) <= 0.7 * r;
    };
    // The glyph's guides are tried before the master's. The index refers to the list it was found
    // in, so callers need `guide` along with `a`.
    for (std::size_t i = 0; i < layer.guides.size(); ++i)
      if (near_guide(layer.guides[i])) {
        Hover g{HoverKind::Guide, i};
        g.guide = GuideKind::Glyph;
        return g;
      }
    if (ctx.master)
      for (std::size_t i = 0; i < ctx.master->guides.size(); ++i)
        if (near_guide(ctx.master->guides[i])) {
          Hover g{HoverKind::Guide, i};
          g.guide = GuideKind::Master;
          return g;
        }
  }
  // 8. Cells of the text line.
  if (ctx.cells) {
    // Cells are laid out in text-line coordinates, so the glyph's own offset is added back before
    // comparing.
    const Point q{p.x + ctx.offset.x, p.y + ctx.offset.y};
    const double asc = ctx.master ? ctx.master->ascender : 800, desc = ctx.master ? ctx.master->descender : -200;
    for (std::size_t i = 0; i < ctx.cells->size(); ++i) {
      const LineItem& it = (*ctx.cells)[i];
      bool inside;
      // A box excludes its right and upper edges, so a point on the border shared by two boxes
      // matches one of them.
      if (it.box) inside = q.x >= it.box->x0 && q.x < it.box->x1 && q.y >= it.box->y0 && q.y < it.box->y1;
      else inside = q.x >= it.x && q.x <= it.x + it.advance && q.y >= it.y + desc && q.y <= it.y + asc;
      // The hit carries the cell's tab value, not its position in the list.
      if (inside) return {HoverKind::Cell, it.tab};
    }
  }
  return h;
}

Point selection_handle_point(const Rect& b, int handle) {
  const double cx = (b.x_min + b.x_max) / 2, cy = (b.y_min + b.y_max) / 2;
  // The mask wraps the index, so adding 4 to a handle gives the opposite one. Even numbers are
  // corners, odd numbers are side middles.
  switch (handle & 7) {
    case 0: return {b.x_min, b.y_max};
    case 1: return {cx, b.y_max};
    case 2: return {b.x_max, b.y_max};
    case 3: return {b.x_max, cy};
    case 4: return {b.x_max, b.y_min};
    case 5: return {cx, b.y_min};
    case 6: return {b.x_min, b.y_min};
    default: return {b.x_min, cy};
  }
}

std::size_t selected_node_count(const Layer& layer, const NodeSelection& selection) {
  // References that no longer resolve to a node are left out, so leftovers cannot bring up the
  // selection box.
  return std::size_t(std::count_if(selection.begin(), selection.end(),
                                   [&](const NodeRef& ref) { return selected_node(layer, ref) != nullptr; }));
}

BoxHit selection_box_hit(const Layer& layer, const NodeSelection& selection, const CanvasView& view,
                         ui::Point2 pointer) {
  if (selected_node_count(layer, selection) < 2) return {};
  const auto bounds = selection_bounds(layer, selection);
  if (!bounds) return {};
  // Screen y grows downward, so the top left corner comes from y_max and the bottom right from
  // y_min.
  const ui::Point2 a = view.to_screen(bounds->x_min, bounds->y_max), b = view.to_screen(bounds->x_max, bounds->y_min);
  const ui::Rect r{{a.x - 6, a.y - 6}, {b.x + 6, b.y + 6}};
  // The padding adds 12 points, so a selection at most 2 points wide or high on screen gets no
  // box.
  if (r.width() <= 14 || r.height() <= 14) return {};
  const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2;
  // The order matches selection_handle_point, so an index found here names the same handle in
  // glyph units.
  const ui::Point2 handles[8] = {{r.min.x, r.min.y}, {cx, r.min.y}, {r.max.x, r.min.y}, {r.max.x, cy},
                                 {r.max.x, r.max.y}, {cx, r.max.y}, {r.min.x, r.max.y}, {r.min.x, cy}};
  auto d = [&](ui::Point2 q) { return std::hypot(q.x - pointer.x, q.y - pointer.y); };
  for (uint8_t i = 0; i < 8; ++i)
    if (d(handles[i]) <= 6) return {BoxHitKind::Handle, i};
  // Inside the box nothing is reported, which leaves the nodes there to the hover test.
  if (pointer.x >= r.min.x && pointer.x <= r.max.x && pointer.y >= r.min.y && pointer.y <= r.max.y) return {};
  // Rotation is offered in a ring from 6 to 20 points around each corner, outside the box.
  for (int i : {0, 2, 4, 6}) {
    const float dd = d(handles[i]);
    if (dd > 6 && dd <= 20) return {BoxHitKind::Rotate};
  }
  return {};
}

CursorKind canvas_cursor(Tool tool, const Hover& hover, BoxHit box, bool down, bool alt) {
  switch (tool) {
    case Tool::Select:
      if (box.kind == BoxHitKind::Handle) {
        static const CursorKind k[4] = {CursorKind::ResizeNwse, CursorKind::ResizeNs, CursorKind::ResizeNesw,
                                        CursorKind::ResizeEw};
        // Opposite handles share a cursor: handles 0 and 4 both give k[0], handles 1 and 5 both
        // give k[1].
        return k[box.handle % 4];
      }
      if (box.kind == BoxHitKind::Rotate) return CursorKind::Alias;
      switch (hover.kind) {
        case HoverKind::Segment: return CursorKind::PointingHand;
        case HoverKind::Cell:
        case HoverKind::Nothing: return CursorKind::Arrow;
        default: return CursorKind::Move;
      }
    case Tool::Brush: return CursorKind::None;
    case Tool::Text: return CursorKind::TextBeam;
    case Tool::Hand: return down ? CursorKind::ClosedHand : CursorKind::OpenHand;
    case Tool::Zoom: return alt ? CursorKind::ZoomOut : CursorKind::ZoomIn;
    default: return CursorKind::Crosshair;
  }
}

}  // namespace quillora
