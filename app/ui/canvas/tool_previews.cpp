/*
 * Draws the passing feedback of the canvas tools: rubber bands, ink, cursors, dragged shapes,
 * trails, pivot, caret and selection box. preview_context bundles a canvas frame with the editor
 * state, settings and palette, and the three paint functions read that bundle and issue painter
 * calls, changing no editor state themselves. Each preview tests its own tool, drag mode and
 * pointer conditions, so callers need not choose between them. Glyph positions pass through the
 * view to become screen points, while lengths in glyph units are multiplied by the zoom. Within
 * one function the call order is the stacking order, later shapes covering earlier ones.
 */
#include "app/ui/canvas/tool_previews.h"

#include <algorithm>
#include <cmath>

#include "app/edit/canvas_tools.h"
#include "core/model/brush.h"
#include "core/outline/edit_point.h"
#include "core/outline/shapes.h"
#include "core/stroke/stamp.h"

namespace quillora {
namespace {

using ui::CanvasPainter;
using ui::faded;
using ui::Point2;
using ui::Stroke;

constexpr double kPi = 3.14159265358979323846;

// With a unit vector d, k is a distance in points, and a negative k steps the opposite way.
Point2 plus(Point2 a, Point2 d, float k) { return {a.x + d.x * k, a.y + d.y * k}; }

std::vector<Point2> on_screen(const CanvasView& v, const std::vector<Point>& pts) {
  std::vector<Point2> out;
  out.reserve(pts.size());
  for (const Point& p : pts) out.push_back(v.to_screen(p.x, p.y));
  return out;
}

// A closed polygon of `sides` corners round c (the circles that are dashed).
std::vector<Point2> circle_points(Point2 c, float r, int sides) {
  std::vector<Point2> out;
  // The first point is not repeated at the end, so callers have to draw the result as closed. With
  // 36 sides the corners lie 10 degrees apart.
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * kPi * i / sides;
    out.push_back({c.x + r * float(std::cos(a)), c.y + r * float(std::sin(a))});
  }
  return out;
}

// The broad nib's direction on screen (y down): turned counterclockwise by the angle.
Point2 nib_direction(const Brush& b) {
  // The minus sign is needed because screen y grows downwards: an angle of 30 gives about (0.87,
  // -0.5), which points up and to the right.
  const double t = -b.angle * kPi / 180;
  return {float(std::cos(t)), float(std::sin(t))};
}

// A rectangle centred on c, half-length `along` in direction u, half-width `across`.
std::vector<Point2> nib_box(Point2 c, Point2 u, float along, float across) {
  // n is u turned by a quarter. The corners below run round the perimeter; swapping two of them
  // would make the outline cross itself.
  const Point2 n{-u.y, u.x};
  const Point2 a = plus(c, u, along), b = plus(c, u, -along);
  return {plus(a, n, across), plus(a, n, -across), plus(b, n, -across), plus(b, n, across)};
}

// Editor state keeps contours by index, and an index may be absent or past the end of the current
// layer; both give null. The result points into the layer's own vector, so use it before the
// contours change.
const Contour* existing_contour(const Layer* layer, std::optional<std::size_t> index) {
  if (!layer || !index || *index >= layer->contours.size()) return nullptr;
  return &layer->contours[*index];
}

// 1. The pen's rubber band and its pending handle.
void pen_band(const PreviewContext& c, CanvasPainter& p) {
  const EditorState& e = c.editor;
  const Contour* ct = c.effective == Tool::Pen ? existing_contour(c.layer, e.pen_contour) : nullptr;
  if (!ct || !c.pointer) return;
  const auto last = last_on_curve(*ct);
  if (!last) return;
  const Point2 n = c.view.to_screen(last->x, last->y), q = *c.pointer;
  const std::optional<Point2> handle =
      e.pen_pending_handle ? std::optional(c.view.to_screen(e.pen_pending_handle->x, e.pen_pending_handle->y))
                           : std::nullopt;
  // The band to the pointer shows only between drags. The handle is drawn outside this test, so it
  // stays visible during a drag.
  if (e.drag_mode == DragMode::Idle) {
    if (handle) {
      // The cubic N, handle, pointer, pointer, flattened finely enough for the eye.
      std::vector<Point2> curve;
      for (int i = 0; i <= 32; ++i) {
        const float t = float(i) / 32, u = 1 - t;
        // The last two control points are both the pointer, so b2 adds their two weights. At t =
        // 0.5 the weights are 0.125, 0.375 and 0.5, which sum to 1.
        const float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t + t * t * t;
        curve.push_back({b0 * n.x + b1 * handle->x + b2 * q.x, b0 * n.y + b1 * handle->y + b2 * q.y});
      }
      p.polyline(curve, false, {1, c.palette.accent});
    } else {
      p.line(n, q, {1, c.palette.accent});
    }
  }
  if (handle) {
    p.line(n, *handle, {1, c.palette.text_muted});
    p.disc(*handle, 3, c.palette.accent);
  }
}

// 2. The ink of the stroke being drawn.
void brush_ink(const PreviewContext& c, CanvasPainter& p) {
  const EditorState& e = c.editor;
  if (e.drag_mode != DragMode::BrushStroking || e.brush_samples.empty()) return;
  const Brush& b = c.settings.brush;
  const std::vector<InkDisc> discs = brush_preview_discs(e.brush_samples, b, c.view);
  const ui::Rgba ink = c.palette.text;
  if (b.nib == Nib::Broad) {
    const Point2 u = nib_direction(b);
    // Half the nib's edge in screen points, kept at 0.6 or more so that a thin nib still shows
    // when zoomed out.
    const float t = std::max(0.5f * c.view.zoom * float(b.edge), 0.6f);
    // Each quad is the area swept by the nib's long axis between two neighbours. It collapses to
    // nothing when the stroke runs along that axis, so the boxes drawn afterwards supply the
    // thickness, and also the mark of a single sample.
    for (std::size_t i = 1; i < discs.size(); ++i) {
      const InkDisc &a = discs[i - 1], &d = discs[i];
      p.filled_polygon({plus(a.centre, u, -a.radius), plus(a.centre, u, a.radius), plus(d.centre, u, d.radius),
                        plus(d.centre, u, -d.radius)},
                       ink);
    }
    for (const InkDisc& d : discs) p.filled_polygon(nib_box(d.centre, u, d.radius, t), ink);
  } else {
    // Quads as wide as the discs at each end bridge the gaps between them, tapering where the
    // pressure changes. The discs drawn afterwards round the joins and the ends.
    for (std::size_t i = 1; i < discs.size(); ++i) {
      const InkDisc &a = discs[i - 1], &d = discs[i];
      const float dx = d.centre.x - a.centre.x, dy = d.centre.y - a.centre.y, len = std::hypot(dx, dy);
      if (!(len > 0)) continue;  // two discs on one spot: the discs alone show them
      const Point2 n{-dy / len, dx / len};
      p.filled_polygon({plus(a.centre, n, a.radius), plus(d.centre, n, d.radius), plus(d.centre, n, -d.radius),
                        plus(a.centre, n, -a.radius)},
                       ink);
    }
    for (const InkDisc& d : discs) p.disc(d.centre, d.radius, ink);
  }
  if (c.settings.brush_skeleton && discs.size() >= 2) {
    std::vector<Point2> centres;
    for (const InkDisc& d : discs) centres.push_back(d.centre);
    p.polyline(centres, false, {1.5f, c.palette.accent});
  }
}

// 3. The nib under the pointer at the pressure of the moment.
void brush_cursor(const PreviewContext& c, CanvasPainter& p) {
  const EditorState& e = c.editor;
  if (c.effective != Tool::Brush || !c.hovered || !c.pointer) return;
  const Brush& b = c.settings.brush;
  const bool stroking = e.drag_mode == DragMode::BrushStroking;
  // While stroking, the newest sample decides and pressure_force is ignored. Otherwise a forced
  // pressure applies if set, and full pressure if not.
  double pressure = 1;
  if (stroking) pressure = e.brush_samples.empty() ? 1 : e.brush_samples.back().pressure;
  else if (e.pressure_force) pressure = *e.pressure_force;
  const float s = c.view.zoom;
  const float w = float(brush_width_at(b, pressure));
  const Point2 q = *c.pointer;
  if (b.nib == Nib::Broad) {
    p.polyline(nib_box(q, nib_direction(b), std::max(0.5f * s * w, 1.0f), std::max(0.5f * s * float(b.edge), 0.6f)),
               true, {1, c.palette.accent});
  } else {
    const float r = std::max(0.5f * s * w, 1.0f);
    p.circle(q, r, {1, c.palette.accent});
    // The dashed inner ring shows the brush's minimum width, taken as at least 1 unit. It appears
    // only when not stroking and more than 2 points inside the outer ring: at zoom 1, w = 40 and
    // min = 10 give radii 20 and 5, so it is drawn.
    const float r_min = std::max(0.5f * s * std::max(float(b.min), 1.0f), 1.0f);
    if (!stroking && r - r_min > 2)
      p.dashed_polyline(circle_points(q, r_min, 36), true, {1, faded(c.palette.accent, 0.7f)}, 3, 3);
  }
  p.disc(q, 1.5f, c.palette.accent);
}

// 4. The shape being dragged out.
void shape_drag(const PreviewContext& c, CanvasPainter& p) {
  const EditorState& e = c.editor;
  if (e.drag_mode != DragMode::DrawingShape || !e.press_active || !c.pointer) return;
  const Point2 a = e.press_screen_pos, b = *c.pointer;
  // Sorting the coordinates gives a proper rectangle whichever way the user drags.
  const ui::Rect r{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  const Stroke stroke{1, c.palette.accent};
  if (e.tool == Tool::Rect) {
    p.rect(r, stroke);
  } else if (e.tool == Tool::Polygon) {
    // The press point is the polygon's centre, not a corner of its box. Radius and turn are worked
    // out in line coordinates, and a radius below 1 unit draws nothing.
    const Point centre = c.view.to_line(a), q = c.view.to_line(b);
    const double radius = std::hypot(q.x - centre.x, q.y - centre.y);
    if (!(radius >= 1)) return;
    const Contour shape = regular_polygon_path(centre.x, centre.y, radius, e.polygon_sides,
                                               e.polygon_star_ratio > 0, e.polygon_star_ratio);
    // The turn is zero when the pointer lies along positive y from the centre; along positive x it
    // is -90 degrees. Shift rounds it to steps of 15 degrees, so 50 becomes 45.
    double turn = std::atan2(q.y - centre.y, q.x - centre.x) - kPi / 2;
    if (c.shift) turn = std::round(turn / (kPi / 12)) * (kPi / 12);
    const double cs = std::cos(turn), sn = std::sin(turn);
    std::vector<Point2> pts;
    for (const Node& n : shape.nodes) {
      const double dx = n.x - centre.x, dy = n.y - centre.y;
      pts.push_back(c.view.line_to_screen(centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs));
    }
    if (pts.empty()) return;
    // The first corner is repeated because the polyline is drawn as open.
    pts.push_back(pts.front());
    p.polyline(pts, false, stroke);
  } else {
    // Any other tool in this drag mode gets the ellipse inscribed in the dragged rectangle, as 64
    // points.
    const Point2 m = r.centre();
    const float rx = r.width() / 2, ry = r.height() / 2;
    std::vector<Point2> pts;
    for (int i = 0; i < 64; ++i) {
      const double t = 2 * kPi * i / 64;
      pts.push_back({m.x + rx * float(std::cos(t)), m.y + ry * float(std::sin(t))});
    }
    p.polyline(pts, true, stroke);
  }
}

// A path of glyph points of `width` points, not drawn when it cannot show.
void wide_path(const PreviewContext& c, CanvasPainter& p, bool closed, float width, ui::Rgba colour) {
  // The points are in glyph units and get converted, but the width is already in screen points, so
  // callers apply the zoom themselves where it is due.
  const auto& pts = c.editor.stroke_points;
  if (pts.size() < 2 || !(width > 0) || colour.a == 0) return;
  p.polyline(on_screen(c.view, pts), closed, {width, colour});
}

// 5 to 8. The eraser, the lasso, the pencil and the smooth brush.
void freehand(const PreviewContext& c, CanvasPainter& p) {
  const EditorState& e = c.editor;
  const ui::Rgba accent = c.palette.accent;
  const float s = c.view.zoom;
  if (c.effective == Tool::Eraser && c.hovered) {
    // The eraser's radius is in glyph units and grows with the zoom. The trail is twice the radius
    // wide, matching this ring.
    if (c.pointer) p.circle(*c.pointer, s * float(e.eraser_radius), {1, accent});
    if (e.drag_mode == DragMode::Erasing) wide_path(c, p, false, 2 * s * float(e.eraser_radius), faded(accent, 0.2f));
  }
  // Lasso and pencil depend on the drag mode alone, so their paths stay visible when the pointer
  // leaves the canvas.
  if (e.drag_mode == DragMode::Lassoing) wide_path(c, p, true, 1, accent);
  if (e.drag_mode == DragMode::PencilDrawing) wide_path(c, p, false, 1.2f, accent);
  if (c.effective == Tool::Smooth && c.hovered) {
    // Unlike the eraser's, this radius is used as screen points, so the ring keeps its size at
    // every zoom.
    if (c.pointer) p.circle(*c.pointer, c.settings.smooth_radius, {1, accent});
    if (e.drag_mode == DragMode::SmoothStroking)
      wide_path(c, p, false, 2 * c.settings.smooth_radius, faded(accent, 0.15f));
  }
}

// 9. The pivot of Rotate and Scale.
void transform_pivot(const PreviewContext& c, CanvasPainter& p) {
  const EditorState& e = c.editor;
  if (c.effective != Tool::Rotate && c.effective != Tool::Scale) return;
  std::optional<Point> pivot;
  // A running drag uses the stored pivot, since the selection's box can shift as its nodes are
  // transformed. Before a drag, the centre of that box is shown instead.
  if (e.drag_mode == DragMode::Rotating || e.drag_mode == DragMode::Scaling) {
    pivot = e.transform_pivot;
  } else if (c.layer && !e.node_selection.empty()) {
    if (const auto box = selection_bounds(*c.layer, e.node_selection))
      pivot = Point{(box->x_min + box->x_max) / 2, (box->y_min + box->y_max) / 2};
  }
  if (!pivot) return;
  const Point2 q = c.view.to_screen(pivot->x, pivot->y);
  const Stroke stroke{1, c.palette.accent};
  p.circle(q, 4, stroke);
  p.line({q.x - 8, q.y}, {q.x + 8, q.y}, stroke);
  p.line({q.x, q.y - 8}, {q.x, q.y + 8}, stroke);
}

}  // namespace

PreviewContext preview_context(const CanvasFrame& f, const EditorState& e, const Settings& s,
                               const ui::Palette& palette) {
  // The layer is null unless the frame has both a glyph and a layer. It is borrowed, so the
  // context must not outlive it.
  return {f.glyph && f.layer ? &*f.layer : nullptr, e, s, palette, f.view, f.metrics, f.items, f.pointer,
          f.hovered, f.effective, f.shift};
}

std::vector<InkDisc> brush_preview_discs(const std::vector<BrushSample>& samples, const Brush& brush,
                                         const CanvasView& view) {
  std::vector<StrokeSample> in;
  in.reserve(samples.size());
  for (const BrushSample& s : samples) in.push_back({s.angle, s.x, s.y, s.pressure});
  const float scale = view.zoom;
  // Smoothing comes first, then even spacing of 2 screen points, but never under 0.5 units: zoom 1
  // gives 2 units, while zoom 8 would give 0.25 and is held at 0.5. The floor limits the number of
  // discs at high zoom.
  const std::vector<StrokeSample> even =
      resample_stroke(smooth_stroke_samples(in, brush_smoothing_radius(brush)), std::max(2.0 / scale, 0.5));
  std::vector<InkDisc> out;
  out.reserve(even.size());
  for (const StrokeSample& s : even)
    out.push_back({view.to_screen(s.x, s.y), std::max(0.6f, 0.5f * scale * float(brush_width_at(brush, s.pressure)))});
  return out;
}

void paint_tool_previews_a(const PreviewContext& c, ui::CanvasPainter& p) {
  const EditorState& e = c.editor;
  if (!c.pointer || !c.layer) return;
  const ui::Point2 q = *c.pointer;
  if (e.tool == Tool::Seam && e.seam_first_node) {
    const Contour* ct = existing_contour(c.layer, e.seam_first_node->contour);
    // The remembered node is checked against the contour as it is now, because an index past the
    // end would read outside the node list.
    if (ct && e.seam_first_node->node < ct->nodes.size()) {
      const Node& n = ct->nodes[e.seam_first_node->node];
      const Point2 at = c.view.to_screen(n.x, n.y);
      p.circle(at, 6, {2, c.palette.warning});
      p.dashed_line(at, q, {1.2f, c.palette.warning}, 5, 3);
    }
  }
  // The band needs an open contour with an on-curve point to start from.
  if (e.tool == Tool::Spiro)
    if (const Contour* ct = existing_contour(c.layer, e.pen_contour); ct && !ct->closed)
      if (const auto last = last_on_curve(*ct))
        p.dashed_line(c.view.to_screen(last->x, last->y), q, {1.2f, c.palette.accent}, 5, 3);
}

void paint_tool_previews_b(const PreviewContext& c, ui::CanvasPainter& p) {
  // Ink comes before the cursor, so the nib's outline stays visible on top of the stroke.
  pen_band(c, p);
  brush_ink(c, p);
  brush_cursor(c, p);
  shape_drag(c, p);
  freehand(c, p);
  transform_pivot(c, p);
}

void paint_tool_previews_c(const PreviewContext& c, ui::CanvasPainter& p) {
  const EditorState& e = c.editor;
  if (c.effective == Tool::Text) {
    // The caret's x is in line coordinates, hence line_to_screen here rather than the glyph's
    // to_screen.
    const double x = text_caret_x(c.items, e.text_cursor);
    p.line(c.view.line_to_screen(x, c.metrics.ascender), c.view.line_to_screen(x, c.metrics.descender),
           {1.5f, c.palette.accent});
  }
  // Requiring drag_started keeps a mere press from flashing a box. The fill goes first so that it
  // does not tint the outline.
  if (e.drag_mode == DragMode::SelectingRect && c.pointer && e.press_active && e.drag_started) {
    const Point2 a = e.press_screen_pos, b = *c.pointer;
    const ui::Rect r{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    p.filled_rect(r, c.palette.accent_soft);
    p.rect(r, {1, c.palette.accent});
  }
  if (e.drag_mode == DragMode::Cutting && e.line_active)
    p.line(c.view.to_screen(e.line_start.x, e.line_start.y), c.view.to_screen(e.line_end.x, e.line_end.y),
           {1, c.palette.accent});
}

}  // namespace quillora
