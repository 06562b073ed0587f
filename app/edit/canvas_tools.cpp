/*
 * Carries the canvas tools through a gesture: the press picks a drag mode and resets its working
 * data, each later frame is routed by that mode, and the release finishes the edit. The data in
 * between lives in EditorState. Transforms and the pen's handle pull rewrite the layer while
 * dragging, whereas shapes, knife and freehand strokes collect positions and write once at the
 * end. Edits are generally tried on a copy, so a failed one leaves the layer and the undo list
 * alone; a successful one records undo first, then writes, then calls touch.
 */
#include "app/edit/canvas_tools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "app/edit/canvas_ops.h"
#include "app/edit/seam_tool.h"
#include "app/edit/select_tool.h"
#include "app/edit/snapping.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/seam_id.h"
#include "core/outline/edit_point.h"
#include "core/outline/ellipse.h"
#include "core/outline/hit_test.h"
#include "core/outline/knife.h"
#include "core/outline/pencil_stroke.h"
#include "core/outline/shape_builder.h"
#include "core/outline/shapes.h"
#include "core/outline/simplify.h"
#include "core/seam/seams.h"
#include "core/stroke/inking.h"
#include "core/outline/point_ops.h"

namespace quillora {
using namespace canvas_ops;
namespace {

constexpr double kPi = std::numbers::pi;

using point_ops::operator-;

// The unrounded pointer position in the edited glyph's units.
std::optional<Point> pointer_glyph(const CanvasFrame& f, const CanvasInput& in) {
  // Without a pointer there is no position, and callers skip the step instead of using a stale
  // one.
  if (!in.pointer) return std::nullopt;
  return f.view.to_glyph(*in.pointer);
}

// The affine map m applied about the fixed point c.
Affine about(Point c, const Affine& m) { return compose(translation(c.x, c.y), compose(m, translation(-c.x, -c.y))); }

Affine rotation(double radians) {
  const double cs = std::cos(radians), sn = std::sin(radians);
  return {cs, sn, -sn, cs, 0, 0};
}

Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

void round_nodes(std::vector<Contour>& contours, double step) {
  // Handles are rounded along with on-curve nodes, and so are nodes outside the selection.
  for (Contour& ct : contours)
    for (Node& n : ct.nodes) {
      const Point r = round_to_step({n.x, n.y}, step);
      n.x = r.x, n.y = r.y;
    }
}

// Puts `changed` in place of the edited layer when it differs, recording the
// gesture's step the first time; false when nothing changed.
bool replace_layer(CanvasContext& c, std::size_t glyph, Layer&& changed, TextPair step) {
  EditorState& e = c.editor;
  const Layer* now = layer_of(c, glyph);
  // The comparison is with the current layer, not the one at the press, so dragging back to the
  // start still writes the original shape back.
  if (!now || *now == changed) return false;
  const bool first = !e.drag_undo_done;
  // Recording must precede the write below, or the undo step would hold the changed layer. Later
  // frames of the same drag add no step, so one undo reverts the whole gesture.
  if (first) record_glyph(c, glyph, step);
  // release_transform also reads this flag to tell whether the gesture changed anything.
  e.drag_undo_done = true;
  *edit_layer(c, glyph) = std::move(changed);
  if (first) touch(c);
  else touch_glyph(c, glyph);
  return true;
}

// ---- Rotate, Scale and the selection box.

void start_transform(CanvasContext& c, const Layer& layer, DragMode mode) {
  EditorState& e = c.editor;
  // Without bounds the pivot falls back to the origin.
  const auto bounds = selection_bounds(layer, e.node_selection);
  e.transform_pivot = bounds ? Point{(bounds->x_min + bounds->x_max) / 2, (bounds->y_min + bounds->y_max) / 2} : Point{};
  // Later frames transform this snapshot, so it must be taken before the first change.
  e.layer_snapshot = layer;
  e.transform_angle = 0;
  e.transform_scale = {1, 1};
  e.drag_mode = mode;
}

bool start_box_drag(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  // Returning false leaves the press unclaimed, so the caller can treat it as an ordinary Select
  // press.
  if (f.box.kind == BoxHitKind::None || !f.layer) return false;
  const auto bounds = selection_bounds(*f.layer, e.node_selection);
  if (!bounds) return false;
  if (f.box.kind == BoxHitKind::Rotate) {
    start_transform(c, *f.layer, DragMode::BoxRotating);
    return true;
  }
  start_transform(c, *f.layer, DragMode::BoxScaling);
  e.box_handle = f.box.handle & 7;
  e.box_handle_pos = selection_handle_point(*bounds, e.box_handle);
  // Alt is read at the press alone: it anchors the scaling at the centre, otherwise at the
  // opposite handle. Handle 2, top right, is anchored at (2 + 4) & 7 = 6, bottom left.
  e.box_fixed = in.alt ? e.transform_pivot : selection_handle_point(*bounds, (e.box_handle + 4) & 7);
  return true;
}

// The angle from the press to the pointer about the pivot, in (-π, π].
double drag_angle(Point p, Point s, Point pivot, bool shift) {
  const Point v = p - pivot, w = s - pivot;
  double a = std::atan2(v.y, v.x) - std::atan2(w.y, w.x);
  // The difference of two atan2 results stays within one extra turn, so a single correction
  // suffices. Going from 170° to -170° gives -340°, which becomes 20°.
  if (a > kPi) a -= 2 * kPi;
  if (a <= -kPi) a += 2 * kPi;
  // Shift rounds to steps of 15°: 37° becomes 30°.
  if (shift) a = std::round(a / (kPi / 12)) * (kPi / 12);
  return a;
}

Point tool_scale(Point p, Point s, Point pivot, bool alt) {
  const Point v = p - pivot, w = s - pivot;
  Point k{1, 1};
  // Alt scales each axis by its own ratio. An axis where the press was less than 1 unit from the
  // pivot stays at 1, since dividing by so small an offset would make the scale jump.
  if (alt) {
    if (std::fabs(w.x) >= 1) k.x = v.x / w.x;
    if (std::fabs(w.y) >= 1) k.y = v.y / w.y;
  } else if (const double len = std::hypot(w.x, w.y); len >= 1) {
    // Otherwise both axes follow the distance from the pivot: a press 100 units away dragged to
    // 150 gives 1.5.
    k.x = k.y = std::hypot(v.x, v.y) / len;
  }
  // The lower bound is positive, so dragging across the pivot shrinks to 0.02 and does not mirror,
  // unlike the box handles.
  return {std::clamp(k.x, 0.02, 50.0), std::clamp(k.y, 0.02, 50.0)};
}

Point box_scale(const EditorState& e, Point p, bool shift) {
  const Point f = e.box_fixed, h = e.box_handle_pos, d = p - f;
  Point k{1, 1};
  // The scale is the pointer's offset from the fixed point over the handle's original offset. It
  // may be negative, which mirrors the selection. A flat selection has almost no offset on one
  // axis, so that axis keeps 1 and no division by zero occurs.
  if (std::fabs(h.x - f.x) >= 0.5) k.x = std::clamp(d.x / (h.x - f.x), -50.0, 50.0);
  if (std::fabs(h.y - f.y) >= 0.5) k.y = std::clamp(d.y / (h.y - f.y), -50.0, 50.0);
  const int handle = e.box_handle;
  // Top and bottom handles change height alone, side handles width alone.
  if (handle == 1 || handle == 5) k.x = 1;
  if (handle == 3 || handle == 7) k.y = 1;
  // On corners, Shift applies the factor of the axis dragged farther to both, keeping each sign.
  // With the fixed point at (0,0), the handle at (100,50) and the pointer at (200,60), the factors
  // 2 and 1.2 both become 2.
  if (shift && handle % 2 == 0) {
    const double m = std::fabs(d.y) < std::fabs(d.x) ? std::fabs(k.x) : std::fabs(k.y);
    k = {std::copysign(m, k.x), std::copysign(m, k.y)};
  }
  // Keeps a factor away from zero, which would flatten the selection; -0.001 becomes -0.02, so the
  // mirroring survives.
  auto floor_magnitude = [](double v) { return std::fabs(v) < 0.02 ? std::copysign(0.02, v) : v; };
  return {floor_magnitude(k.x), floor_magnitude(k.y)};
}

void transform_frame(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  const bool box = e.drag_mode == DragMode::BoxRotating || e.drag_mode == DragMode::BoxScaling;
  const auto p = pointer_glyph(f, in);
  // A box drag waits until the movement counts as a drag, so a click on a handle leaves the nodes
  // alone. The Rotate and Scale tools act from the first frame.
  if (!e.layer_snapshot || !f.glyph || !p || (box && !e.drag_started)) return;
  const bool rotating = e.drag_mode == DragMode::Rotating || e.drag_mode == DragMode::BoxRotating;
  Affine t;
  if (rotating) {
    const double a = drag_angle(*p, e.press_pos, e.transform_pivot, in.shift);
    // The angle and scale are stored for the status text that release_transform builds.
    e.transform_angle = a * 180 / kPi;
    e.transform_scale = {1, 1};
    t = about(e.transform_pivot, rotation(a));
  } else {
    const Point k = box ? box_scale(e, *p, in.shift) : tool_scale(*p, e.press_pos, e.transform_pivot, in.alt);
    e.transform_angle = 0;
    e.transform_scale = k;
    t = about(box ? e.box_fixed : e.transform_pivot, scaling(k.x, k.y));
  }
  // Each frame starts again from the snapshot with the total transform. Continuing from the
  // previous frame would pile up rounding errors.
  Layer copy = *e.layer_snapshot;
  transform_selection(copy, e.node_selection, t);
  round_nodes(copy.contours, coordinate_step(c.settings.int_coords, in.ctrl));
  if (rotating) replace_layer(c, *f.glyph, std::move(copy), {"Tourner", "Rotate"});
  else replace_layer(c, *f.glyph, std::move(copy), {"Mettre à l’échelle", "Scale"});
}

void release_transform(CanvasContext& c) {
  EditorState& e = c.editor;
  e.layer_snapshot.reset();
  // A gesture that changed nothing leaves the status text as it was.
  if (!e.drag_undo_done) return;
  if (e.drag_mode == DragMode::Rotating || e.drag_mode == DragMode::BoxRotating) {
    // The magnitude is formatted apart from the sign so that a plus can be shown for positive
    // angles.
    const std::string angle = format_decimal(std::fabs(e.transform_angle), c.lang);
    // A rounded zero takes the plus sign.
    const bool negative = e.transform_angle < 0 && angle != format_decimal(0, c.lang);
    c.status = fmt::format("{} {}{}°", tr(c.lang, "Rotation", "Rotated"), negative ? "-" : "+", angle);
  } else {
    const char* pct = tr(c.lang, "\u00A0%", "%");
    c.status =
        fmt::format("{} {}{} × {}{}", tr(c.lang, "Échelle", "Scaled"), format_decimal(e.transform_scale.x * 100, c.lang),
                    pct, format_decimal(e.transform_scale.y * 100, c.lang), pct);
  }
}

// ---- Rect, Ellipse, Polygon and the shape builder.

void release_shape(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  // A click without a drag adds no shape.
  if (!e.drag_started || !f.glyph || !f.pointer_local || !layer_of(c, *f.glyph)) return;
  const Point a = e.press_pos;
  Point b = *f.pointer_local;
  if (in.shift) {
    // Shift makes both extents equal to the larger one: from (0,0), a pointer at (30,-80) becomes
    // (80,-80). An extent of exactly 0 has sign 0 and stays 0, so such a rectangle or ellipse is
    // refused below.
    const double m = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    auto sign = [](double v) { return double((v > 0) - (v < 0)); };
    b = {a.x + m * sign(b.x - a.x), a.y + m * sign(b.y - a.y)};
  }
  Contour shape;
  const char* fr = "Rectangle";
  const char* en = "Rectangle";
  if (e.tool == Tool::Polygon) {
    // For a polygon the press is the centre and the drag length the radius; under 2 units nothing
    // is added.
    const double r = std::hypot(b.x - a.x, b.y - a.y);
    if (r < 2) return;
    fr = "Polygone", en = "Polygon";
    Layer built;
    built.contours = {regular_polygon_path(a.x, a.y, r, e.polygon_sides, e.polygon_star_ratio > 0,
                                           e.polygon_star_ratio)};
    // The turn is the drag direction measured from straight up: dragging up gives 0, dragging
    // right gives -90°.
    double turn = std::atan2(b.y - a.y, b.x - a.x) - kPi / 2;
    if (in.shift) turn = std::round(turn / (kPi / 12)) * (kPi / 12);
    transform_selection(built, {}, about(a, rotation(turn)));
    // Turning leaves fractional coordinates, so the polygon is rounded to whole units here
    // whatever the coordinate setting.
    round_nodes(built.contours, 1);
    shape = std::move(built.contours.front());
  } else {
    // Both extents must reach 1 unit. The refusal comes before record_glyph, so it leaves no empty
    // undo step.
    if (std::fabs(b.x - a.x) < 1 || std::fabs(b.y - a.y) < 1) return;
    if (e.tool == Tool::Ellipse) {
      fr = en = "Ellipse";
      shape = ellipse_contour(a.x, a.y, b.x, b.y);
    } else {
      shape = rect_contour(a.x, a.y, b.x, b.y);
    }
  }
  record_glyph(c, *f.glyph, {fr, en});
  Layer* l = edit_layer(c, *f.glyph);
  // Appending at the end keeps the indexes of the existing contours.
  l->contours.push_back(std::move(shape));
  clear_selection_sets(e);
  const std::size_t ci = l->contours.size() - 1;
  // The whole new contour is selected, handles included, ready to be moved.
  for (std::size_t n = 0; n < l->contours[ci].nodes.size(); ++n) e.node_selection.insert({ci, n});
  touch(c);
}

void shape_builder_click(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  const auto p = pointer_glyph(f, in);
  const Layer* now = f.glyph ? layer_of(c, *f.glyph) : nullptr;
  // The merge runs on a copy: when it finds nothing to do, the layer is untouched and the status
  // explains where to click.
  Layer copy = now ? *now : Layer{};
  if (now && p && shape_builder_merge(copy, p->x, p->y, in.alt)) {
    record_glyph(c, *f.glyph, {"Constructeur de formes", "Shape builder"});
    *edit_layer(c, *f.glyph) = std::move(copy);
    // Node references are contour and node indexes, which a merge can leave pointing elsewhere.
    clear_node_selection(c.editor);
    touch(c);
    c.status =
        in.alt ? tr(c.lang, "Zone retirée.", "Area removed.") : tr(c.lang, "Contours fusionnés.", "Contours merged.");
    return;
  }
  c.status = tr(c.lang, "Cliquez là où des contours fermés se chevauchent (Alt\u00A0: zone à retirer).",
                "Click where closed contours overlap (Alt: area to remove).");
}

// ---- Knife, Eraser and the measuring line.

void release_knife(CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  const Point a = e.line_start, b = e.line_end;
  const bool active = e.line_active;
  // The line is switched off before the early return, so even a stroke too short to cut disappears
  // on release.
  e.line_active = false;
  if (!f.glyph || !active || std::hypot(b.x - a.x, b.y - a.y) <= 1) return;
  std::uint64_t n = 0;
  if (const Layer* now = layer_of(c, *f.glyph)) {
    Layer copy = *now;
    n = knife_cut(copy, a.x, a.y, b.x, b.y);
    if (n > 0) {
      record_glyph(c, *f.glyph, {"Couteau", "Knife"});
      *edit_layer(c, *f.glyph) = std::move(copy);
      clear_node_selection(e);
      touch(c);
    }
  }
  // Reached with n = 0 too, so a stroke that crosses nothing still reports its count.
  c.status = counted(n, {"contour coupé", "contour cut"}, {"contours coupés", "contours cut"}, c.lang, kCountPlain);
}

void release_eraser(CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  const std::vector<Point> points = std::move(e.stroke_points);
  // A moved-from vector has no guaranteed contents, so it is cleared explicitly; the next stroke
  // must start empty.
  e.stroke_points.clear();
  const Layer* now = f.glyph ? layer_of(c, *f.glyph) : nullptr;
  if (points.empty() || !now) return;
  Layer copy = *now;
  // When nothing was erased, the copy is dropped before any undo step is recorded.
  if (!erase_at(copy, points, e.eraser_radius)) return;
  record_glyph(c, *f.glyph, {"Gomme", "Eraser"});
  *edit_layer(c, *f.glyph) = std::move(copy);
  clear_node_selection(e);
  touch(c);
}

// Appends the pointer to the freehand path unless it lies within half a
// screen point of the last point.
void extend_stroke(EditorState& e, Point p) {
  if (!e.stroke_points.empty()) {
    const Point q = e.stroke_points.back();
    // Dividing by the zoom makes the spacing constant on screen: at zoom 4, points closer than
    // 0.125 units are skipped.
    if (std::hypot(p.x - q.x, p.y - q.y) <= 0.5 / e.zoom) return;
  }
  e.stroke_points.push_back(p);
}

// ---- Lasso, Pencil and Smooth.

// Even-odd rule over the closed polygon of the path: a crossing strictly to
// the right of p flips the inside flag.
bool inside_lasso(const std::vector<Point>& path, Point p) {
  bool inside = false;
  // Starting j at the last point adds the closing edge. For an empty path the index wraps, but the
  // loop body does not run.
  for (std::size_t i = 0, j = path.size() - 1; i < path.size(); j = i++) {
    const Point a = path[i], b = path[j];
    // Skips edges that do not cross p's height. This also removes horizontal ones, so the division
    // below cannot be by zero.
    if ((a.y > p.y) == (b.y > p.y)) continue;
    // For a = (0,0), b = (10,10) and p = (2,5) the crossing is at x = 5, right of p, so the flag
    // flips.
    const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x > p.x) inside = !inside;
  }
  return inside;
}

void release_lasso(CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  const std::vector<Point> path = std::move(e.stroke_points);
  e.stroke_points.clear();
  const Layer* l = f.glyph ? layer_of(c, *f.glyph) : nullptr;
  // Fewer than three points enclose no area. The points were already taken, so the lasso is gone
  // either way.
  if (!e.drag_started || path.size() < 3 || !l) return;
  // Hits are added to the existing selection; the press already cleared the nodes unless Shift was
  // held. Handles count as well as on-curve nodes.
  for (std::size_t ci = 0; ci < l->contours.size(); ++ci)
    for (std::size_t n = 0; n < l->contours[ci].nodes.size(); ++n)
      if (const Node& node = l->contours[ci].nodes[n]; inside_lasso(path, {node.x, node.y}))
        e.node_selection.insert({ci, n});
  for (std::size_t j = 0; j < l->anchors.size(); ++j)
    if (inside_lasso(path, {l->anchors[j].x, l->anchors[j].y})) e.anchor_selection.insert(j);
}

void finish_pencil(CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  const std::vector<Point> points = std::move(e.stroke_points);
  e.stroke_points.clear();
  if (points.size() < 2 || !f.glyph || !layer_of(c, *f.glyph)) return;
  // The fit tolerance follows the screen within limits: 2.5 units at zoom 1, held at 1 for zoom 5
  // (0.5 before clamping) and at 12 for zoom 0.1 (25 before clamping).
  const double tolerance = std::clamp(2.5 / e.zoom, 1.0, 12.0);
  std::optional<Contour> drawn = fit_freehand_stroke(points, tolerance);
  // A stroke that cannot be fitted leaves the glyph and the selection as they were.
  if (!drawn) return;
  record_glyph(c, *f.glyph, {"Crayon", "Pencil"});
  Layer* l = edit_layer(c, *f.glyph);
  l->contours.push_back(std::move(*drawn));
  clear_selection_sets(e);
  const std::size_t ci = l->contours.size() - 1;
  for (std::size_t n = 0; n < l->contours[ci].nodes.size(); ++n)
    if (is_on_curve(l->contours[ci].nodes[n].kind)) e.node_selection.insert({ci, n});
  touch(c);
}

void finish_smooth(CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  const std::vector<Point> points = std::move(e.stroke_points);
  e.stroke_points.clear();
  const Layer* now = f.glyph ? layer_of(c, *f.glyph) : nullptr;
  if (points.size() < 2 || !now) return;
  // The radius setting is in screen points; dividing by the zoom gives glyph units.
  const double radius = c.settings.smooth_radius / e.zoom;
  Layer copy = *now;
  long long changed = 0;
  for (std::size_t ci = 0; ci < copy.contours.size(); ++ci) {
    // With no nodes selected each contour may be smoothed; otherwise a contour needs at least one
    // selected node that still exists.
    const bool chosen = e.node_selection.empty() ||
                        std::any_of(e.node_selection.begin(), e.node_selection.end(),
                                    [&](const NodeRef& r) { return r.contour == ci && selected_node(copy, r); });
    if (chosen && smooth_path(copy.contours[ci], points, radius, c.settings.smooth_strength)) ++changed;
  }
  if (changed == 0) return;
  record_glyph(c, *f.glyph, {"Adoucir", "Smooth"});
  *edit_layer(c, *f.glyph) = std::move(copy);
  // Smoothing may change how many nodes a contour has, so the old references are dropped.
  clear_node_selection(e);
  touch(c);
  c.status = counted(changed, {"tracé adouci", "path smoothed"},
                     {"tracés adoucis", "paths smoothed"}, c.lang, kCountPlain);
}

// ---- The Brush.

// Appends the pointer to the brush samples unless it lies within half a
// screen point of the last one; the pressure is read every frame all the same.
void extend_brush_stroke(CanvasContext& c, const CanvasInput& in, Point p) {
  EditorState& e = c.editor;
  // This call comes before the early return because it also advances the speed estimate and the
  // pen force; skipping it on a still frame would make the next speed reading too high.
  const double pressure = stroke_pressure(c, in);
  if (!e.brush_samples.empty()) {
    const BrushSample& q = e.brush_samples.back();
    if (std::hypot(p.x - q.x, p.y - q.y) <= 0.5 / e.zoom) return;
  }
  BrushSample s{std::nullopt, p.x, p.y, pressure};
  // A broad nib that follows the pen takes the pen's angle after the first sample.
  if (!e.brush_samples.empty() && c.settings.brush.nib == Nib::Broad && c.settings.nib_source != NibSource::Fixed)
    s.angle = e.pen_angle;
  e.brush_samples.push_back(s);
}

// Moves the sample onto the nearest open end within 8 screen points.
void snap_to_open_end(const Layer& layer, BrushSample& s, double zoom) {
  // The reference passed below names no real node, as both its indexes are the largest possible
  // value.
  constexpr std::size_t none = std::size_t(-1);
  if (auto end = nearest_open_end(layer, NodeRef{none, none}, s.x, s.y, 8.0 / zoom)) s.x = end->x, s.y = end->y;
}

// Inks the stroke into the edited layer, or adds it as a skeleton contour
// that keeps its brush, in one undo step; a dab, a failed fit or a glyph
// without the edited layer changes and records nothing.
void finish_brush(CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  std::vector<BrushSample> samples = std::move(e.brush_samples);
  e.brush_samples.clear();
  const Layer* now = f.glyph ? layer_of(c, *f.glyph) : nullptr;
  if (samples.empty() || !now) return;
  // Both ends are snapped before the size test, so the test measures the stroke that will really
  // be drawn.
  snap_to_open_end(*now, samples.front(), e.zoom);
  snap_to_open_end(*now, samples.back(), e.zoom);
  double x0 = samples[0].x, x1 = x0, y0 = samples[0].y, y1 = y0;
  for (const BrushSample& s : samples) {
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
    y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
  }
  // The diagonal of the bounding box decides what is a dab: under 0.5 units nothing is drawn.
  if (std::hypot(x1 - x0, y1 - y0) < 0.5) return;
  std::vector<StrokeSample> stroke;
  stroke.reserve(samples.size());
  for (const BrushSample& s : samples) stroke.push_back({s.angle, s.x, s.y, s.pressure});
  const Brush brush = c.settings.brush;
  Layer copy = *now;
  if (c.settings.brush_skeleton) {
    std::optional<Contour> skeleton = fit_drawn_stroke(brush, stroke);
    // Both ways of drawing can fail, and both return before record_glyph, with the changes
    // confined to the copy.
    if (!skeleton) return;
    // The layer's brush is shared by the strokes drawn alike; a stroke drawn
    // with another brush carries its own.
    skeleton->ink.reset();
    // The first skeleton stroke gives the layer its brush; a later one with the same shape stores
    // none of its own.
    if (!copy.ink) copy.ink = brush;
    else if (!same_brush_shape(*copy.ink, brush)) skeleton->ink = brush;
    copy.contours.push_back(std::move(*skeleton));
  } else if (ink_drawn_stroke(copy, brush, stroke, c.settings.brush_merge) == 0) {
    return;
  }
  record_glyph(c, *f.glyph, {"Pinceau", "Brush"});
  *edit_layer(c, *f.glyph) = std::move(copy);
  e.node_selection.clear();
  touch(c);
}

// ---- The Pen's handle pull.

// Pulls the outgoing handle of the node the click placed and mirrors it:
// onto the incoming handle, turning a straight segment into a curve, or onto
// the first node of a new contour.
void pull_pen_handle(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  // A plain click leaves the node without handles; the pull starts once the movement counts as a
  // drag.
  if (!e.drag_started || !f.glyph || !e.pen_contour || !f.pointer_local || !in.pointer) return;
  const Layer* l = layer_of(c, *f.glyph);
  const std::size_t pc = *e.pen_contour;
  if (!l || pc >= l->contours.size() || l->contours[pc].nodes.empty()) return;
  const Contour& ct = l->contours[pc];
  const std::size_t n = ct.nodes.size();
  const Point a{ct.nodes.back().x, ct.nodes.back().y};
  const Master* master = master_by_id(c.font, c.current_master);
  const double step = coordinate_step(c.settings.int_coords, in.ctrl);
  Point p = *f.pointer_local;
  // The angle is constrained from the unrounded pointer and rounded afterwards, because rounding
  // first would shift the direction.
  if (in.shift) p = round_to_step(constrain_45(a, f.view.to_glyph(*in.pointer), italic_slope(c.settings, master)), step);
  // Ctrl switches snapping off.
  if (!in.ctrl) {
    NodeSelection pulled;
    // Gathers up to three nodes from the end, which for a curve are its two handles and end point:
    // with n = 5 they are 2, 3 and 4, with n = 2 they are 0 and 1.
    for (std::size_t i = n < 3 ? 0 : n - 3; i < n; ++i) pulled.insert({pc, i});
    const SnapInput si{c.settings, master, *l, &pulled, std::nullopt, c.lang};
    const SnapResult sr = snap_point(si, p.x, p.y, 6.0 / e.zoom);
    if (sr.x_label || sr.y_label) {
      p = apply_snap(sr, step);
      e.snap_indicator = sr;
    } else {
      e.snap_indicator.reset();
    }
  }
  e.pen_pending_handle = p;
  // Point reflection through the node: for a = (100,100) and p = (130,120), m is (70,80).
  const Point m{2 * a.x - p.x, 2 * a.y - p.y};
  // A lone first node has no incoming segment, so its mirrored handle is held in the editor state
  // and the layer stays unchanged.
  if (n == 1) {
    e.pen_start_handle = m;
    return;
  }
  Contour pulled = ct;
  Node& last = pulled.nodes.back();
  last.smooth = true;
  if (last.kind != NodeKind::Line) {
    // In a cubic segment the node just before the end point is its incoming handle.
    pulled.nodes[n - 2].x = m.x, pulled.nodes[n - 2].y = m.y;
  } else {
    Contour before = ct;
    // The end point is removed from a scratch copy so that last_on_curve finds the start of the
    // segment.
    before.nodes.pop_back();
    const Point q = last_on_curve(before).value_or(a);
    // The kind is set before the insertion below, which can reallocate the nodes and leave `last`
    // dangling.
    last.kind = NodeKind::Curve;
    // The first handle sits on the segment's start, with zero length, so the curve bends from the
    // new node's side alone.
    pulled.nodes.insert(pulled.nodes.end() - 1, {{q.x, q.y, NodeKind::Off}, {m.x, m.y, NodeKind::Off}});
  }
  if (pulled == ct) return;
  // No undo step is recorded here, unlike in replace_layer.
  edit_layer(c, *f.glyph)->contours[pc] = std::move(pulled);
  touch_glyph(c, *f.glyph);
}

}  // namespace

double stroke_pressure(CanvasContext& c, const CanvasInput& in) {
  EditorState& e = c.editor;
  // Events are taken in order and the last contact wins. The force persists through frames without
  // touch events and is dropped when the contact ends or is cancelled.
  for (const CanvasEvent& ev : in.events) {
    if (ev.kind != CanvasEvent::Kind::Touch) continue;
    const bool contact = ev.phase == CanvasEvent::Phase::Start || ev.phase == CanvasEvent::Phase::Move;
    e.pressure_force = contact ? ev.force : std::nullopt;
  }
  if (e.last_pointer && in.pointer) {
    const double d = std::hypot(in.pointer->x - e.last_pointer->x, in.pointer->y - e.last_pointer->y);
    // Faster movement gives lower pressure: 8 points in 0.01 s is 800 points per second, so the
    // target is 0.5. The floor on dt avoids dividing by zero in a very short frame.
    const double target = std::clamp(1 - d / std::max(double(in.dt), 0.001) / 1600, 0.12, 1.0);
    // Moves 30% of the way to the target, so from 1 towards 0.5 the first step gives 0.85. Call
    // this once per frame: a second call would see no movement and push the pressure up.
    e.speed_pressure += (target - e.speed_pressure) * 0.3;
  }
  if (in.pointer) e.last_pointer = in.pointer;
  // Speed is the fallback: it applies when the setting is neither fixed nor automatic, and in
  // automatic mode while no force is reported.
  double pressure = e.speed_pressure;
  const char* fr = "vitesse";
  const char* en = "speed";
  if (c.settings.pressure == PressureSource::Fixed) {
    pressure = 1, fr = "pleine", en = "full";
  } else if (c.settings.pressure == PressureSource::Auto && e.pressure_force) {
    pressure = *e.pressure_force, fr = "tablette", en = "tablet";
  }
  e.pressure_label = tr(c.lang, fr, en);
  // Clamping a NaN would return NaN, so a non-finite value is replaced by full pressure.
  return std::isfinite(pressure) ? std::clamp(pressure, 0.0, 1.0) : 1.0;
}

std::optional<Point> last_on_curve(const Contour& contour) {
  // Trailing handles are skipped; a contour without on-curve nodes gives no point.
  for (auto it = contour.nodes.rbegin(); it != contour.nodes.rend(); ++it)
    if (is_on_curve(it->kind)) return Point{it->x, it->y};
  return std::nullopt;
}

void spiro_click(CanvasContext& c, std::size_t glyph, const Hover& hit, Point pos, bool alt) {
  EditorState& e = c.editor;
  const Layer* now = layer_of(c, glyph);
  if (!now) return;
  std::optional<std::size_t> current = e.pen_contour;
  // A remembered contour that is gone or already closed cannot be extended, so the click starts a
  // new one.
  if (current && (*current >= now->contours.size() || now->contours[*current].closed)) current.reset();
  // The two handles of a segment from a to b, at its thirds.
  auto thirds = [](Contour& ct, Point a, Point b) {
    // From (0,0) to (90,30) the handles land on (30,10) and (60,20), which leaves the segment
    // straight until a seam is solved.
    for (double t : {1.0 / 3, 2.0 / 3}) ct.nodes.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, NodeKind::Off});
  };
  record_glyph(c, glyph, {"Spiro", "Spiro"});
  Layer* l = edit_layer(c, glyph);
  if (current) {
    Contour& ct = l->contours[*current];
    const auto on = std::count_if(ct.nodes.begin(), ct.nodes.end(), [](const Node& n) { return is_on_curve(n.kind); });
    const Point last = last_on_curve(ct).value_or(pos);
    // Closing takes a click on the contour's first node and at least two on-curve points.
    if (hit.kind == HoverKind::Node && hit.a == *current && hit.b == 0 && on >= 2) {
      thirds(ct, last, {ct.nodes[0].x, ct.nodes[0].y});
      // The first node was stored as Move; once closed, it is the end of the last curve.
      ct.nodes[0].kind = NodeKind::Curve;
      ct.closed = true;
      // Forgetting the contour makes the next click begin a new one.
      e.pen_contour.reset();
      touch(c);
      c.status = tr(c.lang, "Spiro fermé\u00A0: déplacez ses points, les poignées suivent.",
                    "Spiro closed: move its points, the handles follow.");
      return;
    }
    thirds(ct, last, pos);
    Node point{pos.x, pos.y, NodeKind::Curve};
    // Alt places a corner instead of a smooth point.
    point.smooth = !alt;
    ct.nodes.push_back(point);
    // A contour that is already a Spiro seam is solved again with its new
    // point; otherwise it becomes one (once it has two points).
    const bool spiro = std::any_of(ct.nodes.begin(), ct.nodes.end(), [&](const Node& n) {
      if (!n.seam()) return false;
      const Seam* seam = find_seam(*l, *n.seam());
      return seam && seam->kind == SeamKind::Spiro;
    });
    if (spiro) reapply_seams(*l, true);
    else convert_contour_to_spiro(*l, *current, next_seam_id(*c.font.glyphs[glyph]));
  } else {
    // A single point cannot form a Spiro, so the new contour gets its seam on the next click.
    Contour ct;
    Node point{pos.x, pos.y, NodeKind::Move};
    point.smooth = !alt;
    ct.nodes.push_back(point);
    l->contours.push_back(std::move(ct));
    e.pen_contour = l->contours.size() - 1;
    e.pen_pending_handle.reset();
    e.pen_start_handle.reset();
  }
  e.node_selection.clear();
  touch(c);
}

// Returns true when the tool has consumed the press, even if it had nothing to act on; false lets
// the caller handle it.
bool canvas_tool_press(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  const auto p = pointer_glyph(f, in);
  switch (f.effective) {
    case Tool::Select: return f.glyph && start_box_drag(c, f, in);
    case Tool::Rotate:
    case Tool::Scale:
      // Without an edited layer there is no snapshot and the frames do nothing.
      e.layer_snapshot.reset();
      if (f.glyph && f.layer) start_transform(c, *f.layer, f.effective == Tool::Rotate ? DragMode::Rotating : DragMode::Scaling);
      else e.drag_mode = f.effective == Tool::Rotate ? DragMode::Rotating : DragMode::Scaling;
      // The drag mode is set even without a layer. The snapshot was reset above, so
      // transform_frame returns early and leaves the glyph alone.
      return true;
    case Tool::Rect:
    case Tool::Ellipse:
    case Tool::Polygon: e.drag_mode = DragMode::DrawingShape; return true;
    case Tool::ShapeBuilder: shape_builder_click(c, f, in); return true;
    case Tool::Brush:
      // Each stroke starts at full speed pressure from the press position.
      e.brush_samples.clear();
      e.speed_pressure = 1;
      // Setting the last pointer to the press gives the first reading zero speed, so the stroke
      // does not inherit the jump from where the pointer was before.
      e.last_pointer = in.pointer;
      if (p) e.brush_samples.push_back({std::nullopt, p->x, p->y, stroke_pressure(c, in)});
      e.drag_mode = DragMode::BrushStroking;
      return true;
    case Tool::Seam:
      if (f.glyph && f.layer) seam_tool_click(c, f.hover, *f.layer);
      return true;
    case Tool::Knife:
    case Tool::Measure:
      if (!p) return true;
      e.line_active = true;
      // Both ends start at the press, so a click without movement is a zero-length line, which
      // release_knife ignores.
      e.line_start = e.line_end = *p;
      e.drag_mode = f.effective == Tool::Knife ? DragMode::Cutting : DragMode::Measuring;
      return true;
    case Tool::Lasso:
      // Shift keeps the current nodes so that the lasso extends the selection.
      if (!in.shift) clear_node_selection(e);
      [[fallthrough]];
    case Tool::Eraser:
    case Tool::Pencil:
    case Tool::Smooth:
      // Leftovers from an interrupted stroke are dropped before the press position becomes the
      // first point.
      e.stroke_points.clear();
      if (p) e.stroke_points.push_back(*p);
      e.drag_mode = f.effective == Tool::Lasso    ? DragMode::Lassoing
                    : f.effective == Tool::Eraser ? DragMode::Erasing
                    : f.effective == Tool::Pencil ? DragMode::PencilDrawing
                                                  : DragMode::SmoothStroking;
      return true;
    default: return false;
  }
}

void continue_tool_drag(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  // Shape drawing has no case here, since its contour is built on release from the press and final
  // positions.
  switch (e.drag_mode) {
    case DragMode::Rotating:
    case DragMode::Scaling:
    case DragMode::BoxRotating:
    case DragMode::BoxScaling: return transform_frame(c, f, in);
    case DragMode::PullingPenHandle: return pull_pen_handle(c, f, in);
    case DragMode::Cutting:
    case DragMode::Measuring:
      // line_active is checked so that a line already switched off is not extended.
      if (const auto p = pointer_glyph(f, in); p && e.line_active) e.line_end = *p;
      return;
    case DragMode::Erasing:
    case DragMode::Lassoing:
    case DragMode::PencilDrawing:
    case DragMode::SmoothStroking:
      if (const auto p = pointer_glyph(f, in)) extend_stroke(e, *p);
      return;
    case DragMode::BrushStroking:
      if (const auto p = pointer_glyph(f, in)) extend_brush_stroke(c, in, *p);
      return;
    default: return;
  }
}

void release_tool_drag(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  // Measuring has no case, so its line stays active after the release. A pen handle pull has none
  // either, as its frames already wrote to the layer.
  switch (c.editor.drag_mode) {
    case DragMode::Rotating:
    case DragMode::Scaling:
    case DragMode::BoxRotating:
    case DragMode::BoxScaling: return release_transform(c);
    case DragMode::DrawingShape: return release_shape(c, f, in);
    case DragMode::Cutting: return release_knife(c, f);
    case DragMode::Erasing: return release_eraser(c, f);
    case DragMode::Lassoing: return release_lasso(c, f);
    case DragMode::PencilDrawing: return finish_pencil(c, f);
    case DragMode::SmoothStroking: return finish_smooth(c, f);
    case DragMode::BrushStroking:
      // The stroke must be in the layer before its ends can be examined for the hint.
      finish_brush(c, f);
      if (f.glyph) hint_touching_ends(c, *f.glyph);
      return;
    default: return;
  }
}

void finish_stroke_on_button_up(CanvasContext& c, const CanvasFrame& f) {
  // Each finisher empties its points before doing anything else, so a later release_tool_drag for
  // the same stroke finds too few and adds nothing twice.
  switch (c.editor.drag_mode) {
    case DragMode::PencilDrawing: return finish_pencil(c, f);
    case DragMode::SmoothStroking: return finish_smooth(c, f);
    case DragMode::BrushStroking: return finish_brush(c, f);
    default: return;
  }
}

}  // namespace quillora
