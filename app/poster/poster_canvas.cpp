/*
 * Turns one frame of pointer, wheel and key input into changes of the current poster and of its
 * view state. poster_canvas_input fits the page when needed, zooms or scrolls, then runs press,
 * drag and release in that order, and after them the double-click, the keys and the cursor. A
 * press picks a drag mode and stores its start in PosterViewState; later frames read them back in
 * drag, and release clears the mode. Pointer positions arrive in pixels and are turned into page
 * millimetres through the view's pan and zoom. Changes to items take an undo step before they
 * touch the poster.
 */
#include "app/poster/poster_canvas.h"

#include <algorithm>
#include <cmath>

#include "app/poster/poster_ops.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/poster/poster_geometry.h"

namespace quillora {
namespace {

// Pixels per page millimetre: a page 210 mm wide is 42 pixels wide at the lower limit and 8400 at
// the upper.
constexpr float kMinPosterZoom = 0.2f;
constexpr float kMaxPosterZoom = 40.0f;

float clamp_zoom(float z) { return std::clamp(z, kMinPosterZoom, kMaxPosterZoom); }

// Sets the zoom keeping the page point under the screen point where it is.
void zoom_about(PosterViewState& v, const ui::Rect& canvas, ui::Point2 screen, float zoom) {
  // Must be read before the zoom changes. With the canvas at 0, pan 0, zoom 2 and the pointer at
  // 100, the page point is 50; at zoom 4 the pan becomes 100 - 50 * 4 = -100.
  const Point page = poster_page_point(v, canvas, screen);
  v.zoom = clamp_zoom(zoom);
  // Uses the clamped v.zoom, not the argument, so the point also stays put when a limit is hit.
  v.pan = {float(screen.x - canvas.min.x - page.x * v.zoom), float(screen.y - canvas.min.y - page.y * v.zoom)};
}

bool snapping(const AppState& s, const PosterInput& in) { return s.settings.snap && !in.ctrl; }

// The axes snap independently: one that finds no line within the tolerance keeps its own
// coordinate.
Point snapped_point(const Poster& poster, Point p, double tol) {
  return {vertical_snap_lines(poster, p.x, tol).value_or(p.x), horizontal_snap_lines(poster, p.y, tol).value_or(p.y)};
}

// A text frame is widened to at least 5 by 5 mm, so a flat drag still leaves room for text; shapes
// keep the band's exact size, which lets a rule be perfectly flat.
PosterItem new_created_item(AppState& s, PosterTool tool, const Rect& band) {
  const double w = band.x_max - band.x_min, h = band.y_max - band.y_min;
  if (tool == PosterTool::TextFrame) {
    TextFrame frame;
    frame.text = tr(s.lang, "Texte", "Text");
    frame.master = doc(s).current_master;
    frame.vars = master_location(s, doc(s).current_master);
    frame.x = band.x_min;
    frame.y = band.y_min;
    frame.w = std::max(w, 5.0);
    frame.h = std::max(h, 5.0);
    frame.size = 12;
    frame.leading = 0;
    frame.tracking = 0;
    frame.face = Face::Font;
    frame.align = Align::Left;
    frame.color = {17, 17, 17};
    return frame;
  }
  ShapeItem shape;
  shape.kind = tool == PosterTool::Ellipse ? ShapeKind::Ellipse : tool == PosterTool::Rule ? ShapeKind::Line : ShapeKind::Rect;
  shape.x = band.x_min;
  shape.y = band.y_min;
  shape.w = w;
  shape.h = h;
  shape.stroke_width = 0.3;
  if (tool == PosterTool::Rule) {
    shape.fill.reset();
    shape.stroke = Rgb{17, 17, 17};
  } else {
    shape.fill = Rgb{17, 17, 17};
    shape.stroke.reset();
  }
  return shape;
}

// Takes no undo step itself: callers record one first. Without a selection that is in range it
// does nothing and leaves the generation alone.
void place_selected(AppState& s, const Rect& r) {
  Poster* p = current_poster(s);
  if (!p || !doc(s).poster.selection || *doc(s).poster.selection >= p->items.size()) return;
  set_item_rect(p->items[*doc(s).poster.selection], {r.x_min, r.y_min}, {r.x_max, r.y_max});
  touch_poster(s);
}

// One step for a whole gesture, however many frames it lasts: press clears the flag, and the first
// frame that really moves something sets it.
void take_drag_undo(AppState& s) {
  if (doc(s).poster.undo_taken) return;
  record_font_undo_labelled(s, std::string(tr(s.lang, "Déplacer", "Move")));
  doc(s).poster.undo_taken = true;
}

Rect moved_rect(const Rect& r, double dx, double dy) { return {r.x_min + dx, r.y_min + dy, r.x_max + dx, r.y_max + dy}; }

void press(AppState& s, const PosterInput& in, Point pp, double tol) {
  PosterViewState& v = doc(s).poster;
  const Poster* poster = current_poster(s);
  v.press_pos = pp;
  // Forgetting the nudge step makes the next arrow key open an undo step of its own after any
  // press.
  v.nudge_step.reset();
  v.undo_taken = false;
  v.dragged = false;
  switch (v.tool) {
    case PosterTool::Select: {
      // Handles are tried before items, so a handle lying over another item still resizes the
      // selection.
      if (v.selection && *v.selection < poster->items.size() && in.pointer) {
        const Rect r = poster_item_rect(poster->items[*v.selection]);
        if (auto h = handle_at(poster_screen_rect(v, in.canvas, r), *in.pointer)) {
          v.drag = PosterDrag::Resize;
          v.drag_handle = *h;
          v.drag_rect = r;
          return;
        }
      }
      // Runs from the last item down, so the later one wins where items overlap. The unsigned
      // counter is tested before it is lowered, which also covers an empty poster.
      for (std::size_t i = poster->items.size(); i-- > 0;) {
        const Rect r = poster_item_rect(poster->items[i]);
        // The tolerance is 6 pixels in page units, so this margin is 3 pixels: 1.5 mm at zoom 2.
        // It lets a rule of no height be hit.
        const double g = tol / 2;
        if (pp.x >= r.x_min - g && pp.x <= r.x_max + g && pp.y >= r.y_min - g && pp.y <= r.y_max + g) {
          v.selection = i;
          v.drag = PosterDrag::Move;
          v.drag_start = pp;
          v.drag_rect = r;
          return;
        }
      }
      v.selection.reset();
      return;
    }
    case PosterTool::Hand: v.drag = PosterDrag::Pan; return;
    case PosterTool::Zoom:
      // 0.625 is 1 / 1.6, so an Alt click takes back a plain click unless a zoom limit came in
      // between.
      if (in.pointer) zoom_about(v, in.canvas, *in.pointer, v.zoom * (in.alt ? 0.625f : 1.6f));
      return;
    default:
      v.drag = PosterDrag::Create;
      v.drag_start = pp;
      v.rubber_band.reset();
      return;
  }
}

void drag(AppState& s, const PosterInput& in, Point pp, double tol) {
  PosterViewState& v = doc(s).poster;
  const Poster& poster = *current_poster(s);
  // The pointer has to travel 3 pixels before a press counts as a drag. The flag then stays set,
  // so coming back to the start does not turn the gesture into a click again.
  if (std::hypot(pp.x - v.press_pos->x, pp.y - v.press_pos->y) > tol / 2) v.dragged = true;
  const bool has_item = v.selection && *v.selection < poster.items.size();
  switch (v.drag) {
    case PosterDrag::Move: {
      if (!v.dragged || !has_item) return;
      const Rect candidate = moved_rect(v.drag_rect, pp.x - v.drag_start.x, pp.y - v.drag_start.y);
      take_drag_undo(s);
      place_selected(s, snapping(s, in) ? snap_rect(*current_poster(s), candidate, tol) : candidate);
      // The unsnapped rectangle is kept as the reference. With a line at 10 and a tolerance of 2,
      // a left edge at 9 shows at 10, and 4 mm more brings it to 13, free of the line; keeping the
      // snapped one would hold slow drags on the line.
      v.drag_rect = candidate;
      v.drag_start = pp;
      return;
    }
    case PosterDrag::Resize: {
      if (!v.dragged || !has_item) return;
      const Point p = snapping(s, in) ? snapped_point(poster, pp, tol) : pp;
      take_drag_undo(s);
      // Starts again from the rectangle at the press, so each frame's result depends on the
      // pointer's place alone. Corners set two edges, middles one: handle 3 pulled to x 70 on a
      // rectangle from 10 to 50 gives 10 to 70.
      Rect r = v.drag_rect;
      switch (v.drag_handle) {
        case 0: r.x_min = p.x; r.y_min = p.y; break;
        case 1: r.y_min = p.y; break;
        case 2: r.x_max = p.x; r.y_min = p.y; break;
        case 3: r.x_max = p.x; break;
        case 4: r.x_max = p.x; r.y_max = p.y; break;
        case 5: r.y_max = p.y; break;
        case 6: r.x_min = p.x; r.y_max = p.y; break;
        default: r.x_min = p.x; break;
      }
      place_selected(s, r);
      return;
    }
    case PosterDrag::Create: {
      const bool snap = snapping(s, in);
      const Point a = snap ? snapped_point(poster, v.drag_start, tol) : v.drag_start;
      const Point b = snap ? snapped_point(poster, pp, tol) : pp;
      // Ordering the corners gives a proper band whichever way the pointer was dragged.
      v.rubber_band = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      return;
    }
    case PosterDrag::Pan:
      v.pan.x += in.pointer_delta.x;
      v.pan.y += in.pointer_delta.y;
      return;
    case PosterDrag::None: return;
  }
}

// Only creation is completed here; moves and resizes were already written to the poster frame by
// frame.
void release(AppState& s) {
  PosterViewState& v = doc(s).poster;
  if (v.drag == PosterDrag::Create && v.rubber_band && v.dragged) {
    const Rect band = *v.rubber_band;
    // One side over 1 mm is enough, so a rule of 30 by 0 is made while a tiny twitch makes
    // nothing.
    if (band.x_max - band.x_min > 1 || band.y_max - band.y_min > 1) {
      PosterItem item = new_created_item(s, v.tool, band);
      record_font_undo_labelled(s, std::string(tr(s.lang, "Nouvel objet", "New item")));
      Poster* p = current_poster(s);
      p->items.push_back(std::move(item));
      touch_poster(s);
      v.selection = p->items.size() - 1;
      v.tool = PosterTool::Select;
    }
  }
  v.drag = PosterDrag::None;
  v.press_pos.reset();
  v.rubber_band.reset();
}

// Needs a current poster. Delete takes precedence over arrows in the same frame, and opposite
// arrows cancel out without an undo step.
void keys(AppState& s, const PosterInput& in) {
  PosterViewState& v = doc(s).poster;
  const Poster* p = current_poster(s);
  if (v.selection && *v.selection < p->items.size()) {
    if (in.delete_key) {
      delete_poster_item(s, *v.selection);
    } else {
      const int dx = int(in.right) - int(in.left), dy = int(in.down_key) - int(in.up);
      if (dx != 0 || dy != 0) {
        const double step = in.shift ? 10 : 1;
        // A held key's repeats and the presses that follow join the step
        // the first nudge of the item opened, while that step is still the
        // last one taken and no press came in between.
        if (!v.nudge_step || v.nudge_item != *v.selection || doc(s).undo.empty() ||
            doc(s).undo.back().time != *v.nudge_step) {
          record_font_undo_labelled(s, tr(s.lang, "Déplacer", "Move"));
          // The step's time identifies it: once another step is last in the list, the times differ
          // and the next nudge records afresh.
          v.nudge_step = doc(s).undo.empty() ? std::nullopt : std::optional(doc(s).undo.back().time);
          v.nudge_item = *v.selection;
        }
        const Rect r = poster_item_rect(current_poster(s)->items[*v.selection]);
        place_selected(s, moved_rect(r, dx * step, dy * step));
      }
    }
  }
  // When several tool keys go down in one frame, the last in tool order wins.
  for (std::size_t t = 0; t < kPosterToolCount; ++t)
    if (in.tool_keys[t]) v.tool = PosterTool(t);
}

}  // namespace

Point poster_page_point(const PosterViewState& v, const ui::Rect& canvas, ui::Point2 screen) {
  // Guards the division; for a positive zoom this is the exact inverse of poster_screen_point.
  const double z = v.zoom > 0 ? v.zoom : 1;
  return {(screen.x - canvas.min.x - v.pan.x) / z, (screen.y - canvas.min.y - v.pan.y) / z};
}

ui::Point2 poster_screen_point(const PosterViewState& v, const ui::Rect& canvas, Point page) {
  return {float(canvas.min.x + v.pan.x + v.zoom * page.x), float(canvas.min.y + v.pan.y + v.zoom * page.y)};
}

ui::Rect poster_screen_rect(const PosterViewState& v, const ui::Rect& canvas, const Rect& page) {
  return {poster_screen_point(v, canvas, {page.x_min, page.y_min}), poster_screen_point(v, canvas, {page.x_max, page.y_max})};
}

// A handle's index here is the number drag switches on, so both orders have to change together.
std::array<ui::Point2, 8> handle_centres(const ui::Rect& r) {
  const float mx = (r.min.x + r.max.x) / 2, my = (r.min.y + r.max.y) / 2;
  return {{{r.min.x, r.min.y}, {mx, r.min.y}, {r.max.x, r.min.y}, {r.max.x, my},
           {r.max.x, r.max.y}, {mx, r.max.y}, {r.min.x, r.max.y}, {r.min.x, my}}};
}

std::optional<int> handle_at(const ui::Rect& rect, ui::Point2 point) {
  const auto centres = handle_centres(rect);
  // On a small rectangle the handles' reaches overlap, and the lowest index wins.
  for (int i = 0; i < 8; ++i)
    if (std::hypot(double(centres[i].x) - point.x, double(centres[i].y) - point.y) <= 6.0) return i;
  return std::nullopt;
}

Rect snap_rect(const Poster& poster, const Rect& r, double tol) {
  Rect out = r;
  const auto sx0 = vertical_snap_lines(poster, r.x_min, tol), sx1 = vertical_snap_lines(poster, r.x_max, tol);
  if (sx0 || sx1) {
    // Both edges shift by the same amount, so the size is kept. For edges 9 and 49.5 with lines at
    // 10 and 50 the left one decides: the result is 10 to 50.5.
    const double dx = sx0 ? *sx0 - r.x_min : *sx1 - r.x_max;
    out.x_min += dx;
    out.x_max += dx;
  }
  const auto sy0 = horizontal_snap_lines(poster, r.y_min, tol), sy1 = horizontal_snap_lines(poster, r.y_max, tol);
  if (sy0 || sy1) {
    const double dy = sy0 ? *sy0 - r.y_min : *sy1 - r.y_max;
    out.y_min += dy;
    out.y_max += dy;
  }
  return out;
}

void fit_poster_page(PosterViewState& v, const ui::Rect& canvas, const Poster& poster) {
  const double w = std::max(poster.width, 1e-6), h = std::max(poster.height, 1e-6);
  // Leaves 40 pixels on each side of the tighter axis. A canvas of 880 by 680 and a page of 210 by
  // 297 give min(3.81, 2.02) = 2.02. A canvas under 80 pixels gives a negative value, which the
  // clamp raises to the minimum.
  v.zoom = clamp_zoom(float(std::min((canvas.width() - 80) / w, (canvas.height() - 80) / h)));
  v.pan = {float((canvas.width() - v.zoom * w) / 2), float((canvas.height() - v.zoom * h) / 2)};
  v.fitted = true;
}

PosterCanvasOutcome poster_canvas_input(AppState& s, const PosterInput& in) {
  PosterCanvasOutcome out;
  PosterViewState& v = doc(s).poster;
  const Poster* poster = current_poster(s);
  // press, drag, release and keys use the current poster without testing it, so they rely on this
  // return.
  if (!poster) return out;
  if (!v.fitted || v.zoom <= 0) fit_poster_page(v, in.canvas, *poster);
  // Wheel and pinch.
  if (in.hovered) {
    if (in.zoom_factor != 1 && in.pointer) zoom_about(v, in.canvas, *in.pointer, v.zoom * in.zoom_factor);
    else if (in.scroll.x != 0 || in.scroll.y != 0) {
      v.pan.x += in.scroll.x;
      v.pan.y += in.scroll.y;
    }
  }
  // Computed after the wheel has acted, so that it matches the zoom the pointer is converted with.
  const double tol = 6.0 / v.zoom;
  const std::optional<Point> pp =
      in.pointer ? std::optional<Point>(poster_page_point(v, in.canvas, *in.pointer)) : std::nullopt;
  if (in.pressed && pp) press(s, in, *pp, tol);
  // press_pos is set by a press on the canvas, so a button held since elsewhere drags nothing;
  // hovering is not asked for, so a drag goes on outside the canvas.
  if (in.down && v.press_pos && pp) drag(s, in, *pp, tol);
  if (in.released) release(s);
  if (in.double_clicked && v.tool == PosterTool::Select && v.selection) {
    const Poster* p = current_poster(s);
    if (*v.selection < p->items.size() && std::holds_alternative<TextFrame>(p->items[*v.selection])) {
      v.export_open = false;
      v.focus_frame_text = true;
      out.focus_frame_text = true;
    }
  }
  if (!in.text_focus) keys(s, in);
  if (in.hovered) {
    switch (v.tool) {
      case PosterTool::Zoom: out.cursor = PosterCursor::ZoomIn; break;
      case PosterTool::Hand: out.cursor = PosterCursor::Grab; break;
      case PosterTool::Select: {
        // Looked up again because release and keys may have added or deleted an item in this same
        // frame.
        const Poster* p = current_poster(s);
        if (in.pointer && v.selection && *v.selection < p->items.size() &&
            handle_at(poster_screen_rect(v, in.canvas, poster_item_rect(p->items[*v.selection])), *in.pointer))
          out.cursor = PosterCursor::Resize;
        break;
      }
      default: out.cursor = PosterCursor::Crosshair; break;
    }
  }
  return out;
}

}  // namespace quillora
