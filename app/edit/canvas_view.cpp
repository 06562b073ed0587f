/*
 * Maps font units to screen points and back, and moves the pan and zoom that this mapping rests
 * on. Pan is measured from the drawing area's top-left corner, so canvas_area settles the
 * rectangle first and may shift pan with it. fit_view, zoom_at, pan_by and follow_box then write
 * pan or zoom into the editor state. make_view copies the result into a CanvasView, so a view
 * built before such a change still maps with the old values.
 */
#include "app/edit/canvas_view.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {

bool CanvasInput::key_pressed(CanvasKey key) const {
  for (const auto& e : events)
    if (e.kind == CanvasEvent::Kind::Key && e.key == key) return true;
  return false;
}

// An unknown master id leaves the struct's default metrics and a null `master`, which is how a
// caller tells them from real ones.
MasterMetrics master_metrics(const Font& font, std::string_view master_id) {
  MasterMetrics m;
  if (const Master* master = master_by_id(font, master_id)) {
    m.ascender = master->ascender;
    m.descender = master->descender;
    m.x_height = master->x_height;
    m.cap_height = master->cap_height;
    m.italic_angle = master->italic_angle;
    m.master = master;
  }
  return m;
}

ui::Point2 CanvasView::to_screen(double x, double y) const { return line_to_screen(x + offset.x, y + offset.y); }

ui::Point2 CanvasView::line_to_screen(double x, double y) const {
  return {float(origin.x + x * zoom), float(origin.y - y * zoom)};
}

// The inverse of line_to_screen, y flipped again because screen y grows downwards. It divides by
// zoom, which must not be zero; clamp_zoom keeps it at kMinZoom or more.
Point CanvasView::to_line(ui::Point2 p) const {
  return {(double(p.x) - origin.x) / zoom, (double(origin.y) - p.y) / zoom};
}

Point CanvasView::to_glyph(ui::Point2 p) const {
  const Point l = to_line(p);
  return {l.x - offset.x, l.y - offset.y};
}

CanvasView make_view(const EditorState& e, ui::Rect area, Point offset) {
  CanvasView v;
  v.area = area;
  v.origin = {area.min.x + e.pan.x, area.min.y + e.pan.y};
  v.zoom = e.zoom;
  v.offset = offset;
  return v;
}

ui::Rect canvas_area(EditorState& e, ui::Rect available) {
  ui::Rect r = available;
  if (!e.board_drawing) {
    r.max.y = std::max(r.min.y + 100, r.max.y - kReadingStripHeight);
    // Pan counts from the area's top, so a top edge going from 40 to 70 takes 30 off pan.y and the
    // drawing keeps its screen position.
    if (e.last_canvas_top && *e.last_canvas_top != r.min.y) e.pan.y -= r.min.y - *e.last_canvas_top;
    e.last_canvas_top = r.min.y;
  }
  e.canvas_half_size = {r.width() / 2, r.height() / 2};
  return r;
}

ui::Rect strip_rect(ui::Rect available, ui::Rect area) {
  return {{available.min.x, area.max.y}, {available.max.x, area.max.y + kReadingStripHeight}};
}

namespace {

float clamp_zoom(double z) {
  // Tested before the clamp because std::clamp would let a NaN through.
  if (!std::isfinite(z)) return 0.5f;
  return std::clamp(float(z), kMinZoom, kMaxZoom);
}

// The zoom that shows a box of w × h units in W × H points, 24 points of margin.
double box_zoom(double W, double H, double w, double h) {
  // The 1e-9 floor avoids a division by zero: a box without width leaves the choice to its height.
  // An area under 48 points gives a negative zoom, which clamp_zoom raises to kMinZoom.
  return std::min((W - 48) / std::max(w, 1e-9), (H - 48) / std::max(h, 1e-9));
}

}  // namespace

void fit_view(EditorState& e, const FitInput& in) {
  if (!e.fit_requested) return;
  const double W = in.width, H = in.height;
  double cx = 0, cy = 0, zoom = 0.5;
  bool have_box = false;
  if (in.cells && !in.boxes.empty()) {
    LineBox u = in.boxes.front();
    for (const auto& b : in.boxes) {
      u.x0 = std::min(u.x0, b.x0), u.y0 = std::min(u.y0, b.y0);
      u.x1 = std::max(u.x1, b.x1), u.y1 = std::max(u.y1, b.y1);
    }
    zoom = box_zoom(W, H, u.x1 - u.x0, u.y1 - u.y0);
    cx = (u.x0 + u.x1) / 2, cy = (u.y0 + u.y1) / 2;
    have_box = true;
  }
  if (!have_box) {
    const double a = in.advance ? std::max(*in.advance, 200.0) : 600.0;
    const double extent = in.metrics.ascender - in.metrics.descender;
    // With the default metrics, no advance and a 960 × 750 area, this is min(750 / 1500, 960 /
    // 960) = 0.5.
    zoom = std::min(H / (extent * 1.5), W / (a * 1.6));
    cx = in.offset.x + a / 2;
    cy = in.offset.y + (in.metrics.ascender + in.metrics.descender) / 2;
  }
  e.zoom = clamp_zoom(zoom);
  // Uses the clamped zoom, so the centre holds even at a zoom limit. In the same example the
  // centre is (300, 300) and pan becomes (330, 525).
  const double px = W / 2 - e.zoom * cx, py = H / 2 + e.zoom * cy;
  if (std::isfinite(px) && std::isfinite(py)) e.pan = {float(px), float(py)};
  e.fit_requested = false;
}

void zoom_at(EditorState& e, float factor, ui::Point2 p) {
  if (!(std::isfinite(factor) && factor > 0 && std::isfinite(p.x) && std::isfinite(p.y))) return;
  const float old = e.zoom;
  const float z = clamp_zoom(double(old) * factor);
  // Keeps the font point under the pointer in place, so it needs the old zoom and the clamped new
  // one. From zoom 0.5 to 1 with p.x 100 and pan.x 20, pan.x becomes -60, and the pointer stays on
  // x = 160.
  e.pan = {p.x - (p.x - e.pan.x) / old * z, p.y - (p.y - e.pan.y) / old * z};
  e.zoom = z;
}

void pan_by(EditorState& e, ui::Point2 d) {
  if (!(std::isfinite(d.x) && std::isfinite(d.y))) return;
  e.pan.x += d.x;
  e.pan.y += d.y;
}

void follow_box(EditorState& e, ui::Rect area, ui::Rect box) {
  const ui::Rect inner{{area.min.x + 24, area.min.y + 24}, {area.max.x - 24, area.max.y - 24}};
  auto axis = [](float lo, float hi, float in_lo, float in_hi) -> float {
    // A box larger than the inner area cannot fit, so it is centred; otherwise only the edge that
    // sticks out moves the view.
    if (hi - lo > in_hi - in_lo) return (in_lo + in_hi) / 2 - (lo + hi) / 2;
    if (lo < in_lo) return in_lo - lo;
    if (hi > in_hi) return in_hi - hi;
    return 0;
  };
  e.pan.x += axis(box.min.x, box.max.x, inner.min.x, inner.max.x);
  e.pan.y += axis(box.min.y, box.max.y, inner.min.y, inner.max.y);
}

double coordinate_step(bool int_coords, bool ctrl) { return int_coords && !ctrl ? 1.0 : 0.1; }

Point round_to_step(Point p, double step) {
  if (step >= 1) return {std::round(p.x), std::round(p.y)};
  // Any step below 1 means tenths. Dividing by 10 gives the double nearest the decimal, which
  // multiplying by 0.1 may miss.
  return {std::round(p.x * 10) / 10, std::round(p.y * 10) / 10};
}

Tool effective_tool(Tool tool, bool space_held) {
  return space_held && tool != Tool::Text ? Tool::Hand : tool;
}

std::string canvas_report_line(const EditorState& e, ui::Rect area, Lang lang) {
  // The text is chosen at run time, so placeholders are not checked when compiling: both languages
  // must take the same seven values in the same order.
  return fmt::format(fmt::runtime(tr(lang, "canevas zoom {:.2f} origine {:.2f},{:.2f} zone {:.2f},{:.2f} {:.2f},{:.2f}",
                                     "canvas zoom {:.2f} origin {:.2f},{:.2f} area {:.2f},{:.2f} {:.2f},{:.2f}")),
                     e.zoom, area.min.x + e.pan.x, area.min.y + e.pan.y, area.min.x, area.min.y, area.max.x, area.max.y);
}

}  // namespace quillora
