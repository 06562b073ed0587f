#include "app/board/board_hits.h"

#include <algorithm>
#include <cmath>

#include "app/board/board_items.h"
#include "app/shell/app_state.h"
#include "core/board/item_geometry.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "core/outline/path.h"

namespace quillora {
namespace {

// Distance from p to the segment a–b.
double segment_distance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Whether p lies within d of the path. Curves are flattened to min(0.5, d / 4)
// units so that hits stay right at high zooms, where half a unit is more than
// the tolerance.
bool within_path(const Path& path, Point p, double d) {
  if (path.empty()) return false;
  if (const auto box = path_bounds(path)) {
    if (p.x < box->x_min - d || p.x > box->x_max + d || p.y < box->y_min - d || p.y > box->y_max + d) return false;
  }
  const double accuracy = std::max(1e-6, std::min(0.5, d / 4));
  for (const auto& line : geom::flatten_path(path, accuracy)) {
    const auto& pts = line.points;
    if (pts.size() == 1 && std::hypot(p.x - pts[0].x, p.y - pts[0].y) <= d) return true;
    for (std::size_t i = 1; i < pts.size(); ++i)
      if (segment_distance(p, pts[i - 1], pts[i]) <= d) return true;
    if (line.closed && pts.size() > 2 && segment_distance(p, pts.back(), pts.front()) <= d) return true;
  }
  return false;
}

bool inside_path(const Path& path, Point p) { return !path.empty() && geom::path_winding(path, p) != 0; }

Rect widened(Rect r, double w) { return {r.x_min - w, r.y_min - w, r.x_max + w, r.y_max + w}; }

Rect united(const Rect& a, const Rect& b) {
  return {std::min(a.x_min, b.x_min), std::min(a.y_min, b.y_min), std::max(a.x_max, b.x_max),
          std::max(a.y_max, b.y_max)};
}

bool drawing_hit(const Drawing& d, const Font& font, Point p, double tol) {
  const Path outline = layer_outline_path(d.layer);
  if (inside_path(outline, p) || within_path(outline, p, tol)) return true;
  if (within_path(contours_path(d.layer), p, tol)) return true;
  const auto b = board_item_bounds(BoardItem{d}, font);
  if (!b) return false;
  const double area = (b->x_max - b->x_min) * (b->y_max - b->y_min);
  return area < (4 * tol) * (4 * tol) && board_rect_contains(widened(*b, tol), p.x, p.y);
}

bool staff_hit(const Staff& st, Point p, double tol) {
  if (p.x < st.x - tol || p.x > st.x + st.width + tol) return false;
  for (double h : {0.0, st.ascender, st.cap_height, st.x_height, st.descender})
    if (std::abs(p.y - (st.y + h)) <= tol) return true;
  return false;
}

bool guide_hit(const Guide& g, Point p, double tol) {
  const double a = g.angle * M_PI / 180;
  return std::abs(std::sin(a) * (p.x - g.x) - std::cos(a) * (p.y - g.y)) <= tol;
}

bool item_locked(const BoardItem& item) {
  return std::visit([](const auto& v) { return v.locked; }, item);
}

}  // namespace

bool board_rect_contains(const Rect& r, double x, double y) {
  return r.x_min <= x && x < r.x_max && r.y_min <= y && y < r.y_max;
}

bool board_rect_takes(const Rect& r, const Rect& b) {
  const double w = std::min(r.x_max, b.x_max) - std::max(r.x_min, b.x_min);
  const double h = std::min(r.y_max, b.y_max) - std::max(r.y_min, b.y_min);
  if (w > 0 && h > 0 && w * h > 0) return true;
  return board_rect_contains(r, (b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
}

double contour_ink_half_width(const Contour& c, const Layer& layer) {
  if (c.closed) return 0;
  const auto& brush = c.ink ? c.ink : layer.ink;
  if (!brush) return 0;
  return std::max(1.0, brush->max) / 2;
}

std::optional<std::size_t> hit_board_item(const AppState& s, const std::vector<BoardItem>& items, double x, double y,
                                          double tol) {
  if (!doc(s).font) return std::nullopt;
  const Point p{x, y};
  for (std::size_t k = items.size(); k-- > 0;) {
    const BoardItem& item = items[k];
    if (item_locked(item)) continue;
    bool hit = false;
    if (const auto* d = std::get_if<Drawing>(&item)) {
      hit = drawing_hit(*d, *doc(s).font, p, tol);
    } else if (const auto* st = std::get_if<Staff>(&item)) {
      hit = staff_hit(*st, p, tol);
    } else if (const auto* g = std::get_if<Guide>(&item)) {
      hit = guide_hit(*g, p, tol);
    } else if (const auto b = board_item_extent(s, item)) {
      hit = board_rect_contains(widened(*b, tol / 2), x, y);
    }
    if (hit) return k;
  }
  return std::nullopt;
}

std::optional<std::size_t> hit_canvas_contour(const AppState& s, double x, double y, double tol) {
  const Board* b = current_board(s);
  if (!b) return std::nullopt;
  const auto& contours = b->canvas.contours;
  for (std::size_t k = contours.size(); k-- > 0;) {
    const Path path = contour_path(contours[k]);
    if (contours[k].closed) {
      if (inside_path(path, {x, y}) || within_path(path, {x, y}, tol)) return k;
    } else if (within_path(path, {x, y}, tol + contour_ink_half_width(contours[k], b->canvas))) {
      return k;
    }
  }
  return std::nullopt;
}

std::optional<Rect> canvas_contour_bounds(const Board& board, std::size_t index) {
  if (index >= board.canvas.contours.size()) return std::nullopt;
  const Contour& c = board.canvas.contours[index];
  const auto box = path_bounds(contour_path(c));
  if (!box) return std::nullopt;
  return widened(*box, contour_ink_half_width(c, board.canvas));
}

std::optional<Rect> board_item_extent(const AppState& s, const BoardItem& item) {
  if (!doc(s).font) return std::nullopt;
  if (const auto* text = std::get_if<TextLine>(&item))
    return doc(s).board.board_text_extents.bounds(*text, *doc(s).font, s.edit_generation);
  if (const auto* copy = std::get_if<GlyphCopy>(&item))
    return doc(s).board.board_text_extents.copy_bounds(*copy, *doc(s).font, s.edit_generation);
  return board_item_bounds(item, *doc(s).font);
}

std::optional<Rect> board_selection_bounds(const AppState& s) {
  const Board* b = current_board(s);
  if (!b) return std::nullopt;
  std::optional<Rect> out;
  auto add = [&](const std::optional<Rect>& r) {
    if (r) out = out ? united(*out, *r) : *r;
  };
  doc(s).board.board_drawing_extents.keep_below(b->items.size());
  const auto stamp = current_board_stamp(s);
  for (std::size_t i : doc(s).board.board_selection) {
    if (i >= b->items.size()) continue;
    if (const auto* d = std::get_if<Drawing>(&b->items[i])) add(doc(s).board.board_drawing_extents.bounds(i, *d, stamp));
    else add(board_item_extent(s, b->items[i]));
  }
  for (std::size_t i : doc(s).board.board_canvas_selection) add(canvas_contour_bounds(*b, i));
  return out;
}

std::optional<Staff> staff_under_selection(const AppState& s) {
  const auto sel = board_selection_bounds(s);
  const Board* b = current_board(s);
  if (!sel || !b) return std::nullopt;
  for (std::size_t k = b->items.size(); k-- > 0;) {
    const auto* st = std::get_if<Staff>(&b->items[k]);
    if (!st || doc(s).board.board_selection.count(k)) continue;
    const Rect box{st->x, st->y + std::min(st->descender, 0.0), st->x + std::max(st->width, 1.0),
                   st->y + std::max(std::max(st->ascender, st->cap_height), 1.0)};
    if (board_rect_takes(box, *sel)) return *st;
  }
  return std::nullopt;
}

}  // namespace quillora
