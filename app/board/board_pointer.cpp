#include "app/board/board_pointer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/board/board_hits.h"
#include "app/board/board_items.h"
#include "app/board/board_objects.h"
#include "app/shell/app_state.h"
#include "core/board/item_geometry.h"
#include "core/model/outline.h"
#include "core/outline/node_edit.h"
#include "core/outline/node_move.h"

namespace quillora {
namespace {

constexpr float kMinBoardZoom = 0.02f;
constexpr float kMaxBoardZoom = 40.0f;

float clamp_zoom(float z) { return std::clamp(z, kMinBoardZoom, kMaxBoardZoom); }

bool item_is_locked(const BoardItem& item) {
  return std::visit([](const auto& v) { return v.locked; }, item);
}

// The Shift constraint of a drag: along the axis of the larger displacement
// from the press point, the vertical one on a tie.
Point constrained(Point p, Point press, bool shift) {
  if (!shift) return p;
  if (std::abs(p.x - press.x) > std::abs(p.y - press.y)) return {p.x, press.y};
  return {press.x, p.y};
}

void scale_item(BoardItem& item, Point a, double f) {
  auto about = [&](double& x, double& y) {
    x = a.x + (x - a.x) * f;
    y = a.y + (y - a.y) * f;
  };
  if (auto* d = std::get_if<Drawing>(&item)) {
    transform_layer_outline(d->layer, Affine{f, 0, 0, f, a.x * (1 - f), a.y * (1 - f)});
  } else if (auto* t = std::get_if<TextLine>(&item)) {
    about(t->x, t->y);
    t->size = std::max(1.0, t->size * f);
  } else if (auto* p = std::get_if<Picture>(&item)) {
    about(p->image.x, p->image.y);
    p->image.scale *= f;
  } else if (auto* st = std::get_if<Staff>(&item)) {
    about(st->x, st->y);
    st->width *= f;
    st->ascender *= f;
    st->cap_height *= f;
    st->x_height *= f;
    st->descender *= f;
  } else if (auto* g = std::get_if<GlyphCopy>(&item)) {
    about(g->x, g->y);
    g->scale *= f;
  }
}

void select_alone(AppState& s, std::size_t i) {
  doc(s).board.board_selection = {i};
  doc(s).board.board_node_selection.clear();
}

void press(AppState& s, ui::Rect canvas, const BoardInput& in, const std::vector<BoardItem>& items) {
  BoardViewState& v = doc(s).board;
  const Point p = v.board_pointer;
  const double tol = board_tolerance(s);
  v.board_press = p;
  v.board_moved = false;
  const Point q = snap_board_point(s, p.x, p.y, tol, in.ctrl);
  if (v.board_tool == BoardTool::Hand || in.space) {
    v.board_drag = {};
    v.board_drag.kind = BoardDrag::Kind::Pan;
    return;
  }
  switch (v.board_tool) {
    case BoardTool::Objects: {
      std::optional<ui::Rect> box;
      if (const auto frame = board_selection_frame(s)) {
        const ui::Point2 a = board_to_screen(s, canvas, {frame->x_min, frame->y_max});
        const ui::Point2 b = board_to_screen(s, canvas, {frame->x_max, frame->y_min});
        box = ui::Rect{a, b};
      }
      objects_tool_press(s, items, p.x, p.y, tol, in.shift, box, in.pointer.value_or(ui::Point2{}));
      break;
    }
    case BoardTool::Text: {
      TextLine line;
      line.text = v.board_text_draft;
      line.master = doc(s).current_master;
      line.size = std::max<double>(1, doc(s).font->info.upm);
      line.x = q.x;
      line.y = q.y;
      add_text_line(s, {"Texte", "Text"}, std::move(line));
      if (const Board* b = current_board(std::as_const(s))) {
        select_alone(s, b->items.size() - 1);
        v.board_focus_text = true;
      }
      v.board_tool = BoardTool::Objects;
      break;
    }
    case BoardTool::Staff:
      add_staff(s, q.x, q.y);
      v.board_tool = BoardTool::Objects;
      break;
    case BoardTool::Guide: {
      Guide g;
      g.x = q.x;
      g.y = q.y;
      g.angle = (in.alt || in.shift) ? 90 : 0;
      add_board_guide(s, {"Repère", "Guide"}, g);
      if (const Board* b = current_board(std::as_const(s))) {
        select_alone(s, b->items.size() - 1);
        v.board_drag = {};
        v.board_drag.kind = BoardDrag::Kind::PlaceGuide;
        v.board_drag.guide = b->items.size() - 1;
      }
      break;
    }
    case BoardTool::Zoom:
      if (in.pointer) zoom_at(s, in.alt ? 0.625f : 1.6f, *in.pointer);
      break;
    case BoardTool::Hand: break;
  }
}

void drag(AppState& s, const BoardInput& in) {
  BoardViewState& v = doc(s).board;
  Board* b = current_board(s);
  if (!b) return;
  const Point p = v.board_pointer;
  const Point start = *v.board_press;
  const double tol = board_tolerance(s);
  if (std::hypot(p.x - start.x, p.y - start.y) > tol / 2) v.board_moved = true;
  BoardDrag& d = v.board_drag;
  if (d.kind == BoardDrag::Kind::Pan) {
    v.board_pan_x += in.pointer_delta.x;
    v.board_pan_y += in.pointer_delta.y;
    return;
  }
  if (!v.board_moved) return;
  switch (d.kind) {
    case BoardDrag::Kind::MoveItems: {
      const Point target = constrained(p, start, in.shift);
      double dx = target.x - d.last.x, dy = target.y - d.last.y;
      if (const auto bounds = board_selection_bounds(s)) {
        // What is being moved offers no snapping candidates: it would hold
        // the selection on its own lines.
        const Point c{bounds->x_min + dx, bounds->y_min + dy};
        const Point snapped = snap_board_point(s, c.x, c.y, tol, in.ctrl, v.board_selection);
        dx += snapped.x - c.x;
        dy += snapped.y - c.y;
      }
      if (dx == 0 && dy == 0) break;
      for (std::size_t i : v.board_selection)
        if (i < b->items.size() && !item_is_locked(b->items[i])) move_board_item(b->items[i], dx, dy);
      move_canvas_selection(s, dx, dy);
      d.last.x += dx;
      d.last.y += dy;
      break;
    }
    case BoardDrag::Kind::MoveNodes: {
      const auto i = sole_editable_item(s);
      if (!i) break;
      auto* drawing = std::get_if<Drawing>(&b->items[*i]);
      const Point target = constrained(p, start, in.shift);
      const Point snapped = snap_board_point(s, target.x, target.y, tol, in.ctrl);
      if (drawing) move_nodes(drawing->layer, v.board_node_selection, snapped.x - d.last.x, snapped.y - d.last.y);
      d.last = snapped;
      break;
    }
    case BoardDrag::Kind::ScaleItems: {
      const double dist = std::hypot(p.x - d.anchor.x, p.y - d.anchor.y);
      if (d.start_distance <= 1e-6 || dist <= 1e-6) break;
      const double ratio = dist / d.start_distance;
      const double f = ratio / v.board_scale_prev.value_or(1.0);
      if (std::abs(f - 1) <= 1e-4) break;
      for (std::size_t i : v.board_selection)
        if (i < b->items.size() && !item_is_locked(b->items[i])) scale_item(b->items[i], d.anchor, f);
      scale_canvas_selection(s, d.anchor, f);
      v.board_scale_prev = ratio;
      break;
    }
    case BoardDrag::Kind::PlaceGuide: {
      if (d.guide >= b->items.size()) break;
      auto* g = std::get_if<Guide>(&b->items[d.guide]);
      if (!g || g->locked) break;
      const Point snapped = snap_board_point(s, p.x, p.y, tol, in.ctrl, {d.guide});
      if (std::abs(g->angle) < 1e-6) {
        g->y = snapped.y;
      } else {
        g->x = snapped.x;
        if (std::abs(g->angle - 90) >= 1e-6) g->y = snapped.y;
      }
      break;
    }
    default: break;
  }
}

void release(AppState& s, const BoardInput& in, const std::vector<BoardItem>& items) {
  BoardViewState& v = doc(s).board;
  const Point p = v.board_pointer;
  const Point start = *v.board_press;
  const BoardDrag ended = v.board_drag;
  const double tol = board_tolerance(s);
  v.board_press.reset();
  v.board_drag = {};
  using K = BoardDrag::Kind;
  if (ended.kind == K::Marquee) {
    if (v.board_moved) {
      const Rect rect{std::min(start.x, p.x), std::min(start.y, p.y), std::max(start.x, p.x), std::max(start.y, p.y)};
      const auto sole = sole_editable_item(s);
      const Board* b = current_board(std::as_const(s));
      const Drawing* drawing = sole && b ? std::get_if<Drawing>(&b->items[*sole]) : nullptr;
      if (sole && !in.shift && drawing) {
        NodeSelection nodes = on_curve_nodes_in_rect(drawing->layer.contours, rect);
        if (!nodes.empty()) v.board_node_selection = std::move(nodes);
        else finish_marquee(s, items, rect, false);
      } else if (!sole || in.shift) {
        finish_marquee(s, items, rect, in.shift);
      }
      // A marquee without Shift over a selected glyph copy changes nothing.
    } else if (!in.shift) {
      v.board_selection.clear();
      v.board_canvas_selection.clear();
      v.board_node_selection.clear();
    }
  } else if (ended.kind != K::None && ended.kind != K::Pan) {
    v.board_scale_prev.reset();
    if (v.board_moved || (ended.kind == K::MoveNodes && ended.converted)) {
      touch(s);
    } else if ((ended.kind == K::MoveItems || ended.kind == K::ScaleItems || ended.kind == K::MoveNodes) &&
               ended.step_time) {
      // The step of the press, never applied: the gesture changed nothing. A
      // double click of the same press may have recorded a step after it.
      for (auto it = doc(s).undo.rbegin(); it != doc(s).undo.rend(); ++it)
        if (it->time == *ended.step_time) {
          doc(s).undo.erase(std::next(it).base());
          break;
        }
    }
    if (ended.kind == K::MoveItems && !v.board_moved && !in.shift) {
      if (const auto c = hit_canvas_contour(s, p.x, p.y, tol)) {
        if (v.board_selection.size() + v.board_canvas_selection.size() >= 2) {
          v.board_canvas_selection = {*c};
          v.board_selection.clear();
        }
      } else if (const auto i = hit_board_item(s, items, p.x, p.y, tol)) {
        if (v.board_selection.size() >= 2) select_alone(s, *i);
      }
    }
  }
  v.board_moved = false;
}

std::optional<std::string> double_click(AppState& s, const std::vector<BoardItem>& items) {
  BoardViewState& v = doc(s).board;
  const Point p = v.board_pointer;
  const double tol = board_tolerance(s);
  const auto hit = hit_board_item(s, items, p.x, p.y, tol);
  if (hit && std::holds_alternative<Drawing>(items[*hit])) {
    if (open_drawing_in_free_drawing(s, *hit))
      return tr(s.lang,
                "Dessin ouvert dans le dessin libre\xC2\xA0: tous les outils de tracé y travaillent (V deux fois\xC2\xA0: "
                "retour aux objets).",
                "Drawing opened in the free drawing: every drawing tool works on it (V twice: back to objects).");
    return std::nullopt;
  }
  Board* b = current_board(s);
  if (b && v.board_selection.size() == 1 && *v.board_selection.begin() < b->items.size()) {
    const std::size_t i = *v.board_selection.begin();
    if (auto* d = std::get_if<Drawing>(&b->items[i])) {
      if (const auto node = nearest_on_curve_node(d->layer.contours, p.x, p.y, tol)) {
        record_font_undo_bilingual(s, {"Lisse ou angle", "Smooth or corner"});
        toggle_smooth_nodes(std::get<Drawing>(current_board(s)->items[i]).layer, NodeSelection{*node});
        touch(s);
      }
      return std::nullopt;
    }
    if (std::holds_alternative<GlyphCopy>(b->items[i])) return std::nullopt;
  }
  if (hit) select_alone(s, *hit);
  if (hit && std::holds_alternative<TextLine>(items[*hit])) v.board_focus_text = true;
  return std::nullopt;
}

}  // namespace

ui::Point2 board_to_screen(const AppState& s, ui::Rect canvas, Point p) {
  const float z = doc(s).board.board_zoom;
  return {float(canvas.min.x + doc(s).board.board_pan_x + p.x * z), float(canvas.min.y + doc(s).board.board_pan_y - p.y * z)};
}

Point screen_to_board(const AppState& s, ui::Rect canvas, ui::Point2 p) {
  const double z = doc(s).board.board_zoom;
  return {(p.x - canvas.min.x - doc(s).board.board_pan_x) / z, -(p.y - canvas.min.y - doc(s).board.board_pan_y) / z};
}

double board_tolerance(const AppState& s) { return 6.0 / double(doc(s).board.board_zoom); }

void fit_board(AppState& s, ui::Rect canvas) {
  Rect r{-100, -300, 1100, 900};
  if (const Board* b = current_board(std::as_const(s)))
    if (const auto bounds = board_bounds(*b, *doc(s).font)) r = *bounds;
  const double w = std::max(100.0, r.x_max - r.x_min), h = std::max(100.0, r.y_max - r.y_min);
  const double cx = (r.x_min + r.x_max) / 2, cy = (r.y_min + r.y_max) / 2;
  const double gw = w * 1.16, gh = h * 1.16;
  const double z = std::min((canvas.width() - 48) / gw, (canvas.height() - 48) / gh);
  doc(s).board.board_zoom = clamp_zoom(float(z));
  doc(s).board.board_pan_x = float(canvas.width() / 2 - cx * doc(s).board.board_zoom);
  doc(s).board.board_pan_y = float(canvas.height() / 2 + cy * doc(s).board.board_zoom);
  doc(s).board.board_fit_request = false;
}

void reveal_on_board(AppState& s, ui::Rect canvas, const Rect& r) {
  BoardViewState& v = doc(s).board;
  constexpr float kEdge = 12;
  const ui::Point2 top_left = board_to_screen(s, canvas, {r.x_min, r.y_max});
  const ui::Point2 bottom_right = board_to_screen(s, canvas, {r.x_max, r.y_min});
  if (top_left.x >= canvas.min.x + kEdge && top_left.y >= canvas.min.y + kEdge &&
      bottom_right.x <= canvas.max.x - kEdge && bottom_right.y <= canvas.max.y - kEdge)
    return;
  // The margins of a fit: 8 % of the item on each side and 24 points.
  const double w = std::max(1.0, r.x_max - r.x_min) * 1.16, h = std::max(1.0, r.y_max - r.y_min) * 1.16;
  const double fits = std::min((canvas.width() - 48) / w, (canvas.height() - 48) / h);
  v.board_zoom = clamp_zoom(float(std::min(double(v.board_zoom), fits)));
  const double cx = (r.x_min + r.x_max) / 2, cy = (r.y_min + r.y_max) / 2;
  v.board_pan_x = float(canvas.width() / 2 - cx * v.board_zoom);
  v.board_pan_y = float(canvas.height() / 2 + cy * v.board_zoom);
}

void zoom_at(AppState& s, float factor, ui::Point2 screen) {
  const ui::Point2 tl = doc(s).board.board_canvas_rect ? ui::Point2{float(doc(s).board.board_canvas_rect->x_min),
                                                                float(doc(s).board.board_canvas_rect->y_min)}
                                                  : ui::Point2{};
  const float old_zoom = doc(s).board.board_zoom;
  const float new_zoom = clamp_zoom(old_zoom * factor);
  const float px = screen.x - tl.x, py = screen.y - tl.y;
  doc(s).board.board_pan_x = px - (px - doc(s).board.board_pan_x) / old_zoom * new_zoom;
  doc(s).board.board_pan_y = py - (py - doc(s).board.board_pan_y) / old_zoom * new_zoom;
  doc(s).board.board_zoom = new_zoom;
}

void update_viewport(AppState& s, ui::Rect canvas, const BoardInput& in) {
  BoardViewState& v = doc(s).board;
  v.board_canvas_rect = Rect{canvas.min.x, canvas.min.y, canvas.max.x, canvas.max.y};
  if (v.board_fit_request) fit_board(s, canvas);
  if (v.board_reveal) {
    reveal_on_board(s, canvas, *v.board_reveal);
    v.board_reveal.reset();
  }
  v.board_hovered = in.hovered;
  if (in.hovered) {
    if (in.zoom_factor == 1) {
      v.board_pan_x += in.scroll.x;
      v.board_pan_y += in.scroll.y;
    } else if (in.pointer) {
      zoom_at(s, in.zoom_factor, *in.pointer);
    }
  }
  if (in.pointer) v.board_pointer = screen_to_board(s, canvas, *in.pointer);
  v.board_view_centre = screen_to_board(s, canvas, {(canvas.min.x + canvas.max.x) / 2, (canvas.min.y + canvas.max.y) / 2});
}

Point snap_board_point(const AppState& s, double x, double y, double tol, bool bypass,
                       const std::set<std::size_t>& left_out) {
  const Settings& set = s.settings;
  if (bypass || !set.snap) return {x, y};
  std::optional<double> bx, by;
  double dx_best = 0, dy_best = 0;
  auto offer = [&](std::optional<double>& best, double& best_d, double value, double coordinate, double bias) {
    const double d = std::abs(value - coordinate) + bias;
    if (d > tol) return;
    if (!best || d < best_d) {
      best = value;
      best_d = d;
    }
  };
  if (const Board* b = current_board(s)) {
    for (std::size_t i = 0; i < b->items.size(); ++i) {
      if (left_out.count(i)) continue;
      if (const auto* st = std::get_if<Staff>(&b->items[i]); st && set.snap_metrics) {
        for (double h : {st->descender, 0.0, st->x_height, st->cap_height, st->ascender})
          offer(by, dy_best, st->y + h, y, 0);
        offer(bx, dx_best, st->x, x, 0);
        offer(bx, dx_best, st->x + st->width, x, 0);
      } else if (const auto* g = std::get_if<Guide>(&b->items[i]); g && set.snap_guides) {
        if (std::abs(g->angle) < 1e-6) offer(by, dy_best, g->y, y, 0);
        else if (std::abs(std::abs(g->angle) - 90) < 1e-6) offer(bx, dx_best, g->x, x, 0);
      }
    }
  }
  if (set.snap_grid && set.grid_step > 0) {
    const double step = set.grid_step;
    offer(bx, dx_best, std::round(x / step) * step, x, 0.25);
    offer(by, dy_best, std::round(y / step) * step, y, 0.25);
  }
  return {bx.value_or(x), by.value_or(y)};
}

std::optional<Rect> board_selection_frame(const AppState& s) {
  const Board* b = current_board(s);
  if (!b) return std::nullopt;
  const auto bounds = board_selection_bounds(s);
  if (!bounds) return std::nullopt;
  if (doc(s).board.board_canvas_selection.empty()) {
    bool only_guides = true;
    for (std::size_t i : doc(s).board.board_selection)
      if (i < b->items.size() && !std::holds_alternative<Guide>(b->items[i])) only_guides = false;
    if (only_guides) return std::nullopt;
  }
  if (!doc(s).board.board_node_selection.empty() && sole_editable_item(s)) return std::nullopt;
  return bounds;
}

std::optional<std::string> board_pointer_frame(AppState& s, ui::Rect canvas, const BoardInput& in) {
  const Board* b = current_board(std::as_const(s));
  if (!b || !doc(s).font) return std::nullopt;
  // The item list as it stood at the start of the frame, copied only in the
  // frames that read it: a frame at rest or of a drag copies no picture bytes.
  const bool reads_items = (in.hovered && in.pressed) || (in.released && doc(s).board.board_press) ||
                           (doc(s).board.board_tool == BoardTool::Objects && in.hovered && in.double_clicked);
  const std::vector<BoardItem> items = reads_items ? b->items : std::vector<BoardItem>{};
  if (in.hovered && in.pressed) press(s, canvas, in, items);
  if (in.down && doc(s).board.board_press) drag(s, in);
  if (in.released && doc(s).board.board_press) release(s, in, items);
  if (doc(s).board.board_tool == BoardTool::Objects && in.hovered && in.double_clicked) {
    const Board* now = current_board(std::as_const(s));
    return double_click(s, now ? now->items : items);
  }
  return std::nullopt;
}

}  // namespace quillora
