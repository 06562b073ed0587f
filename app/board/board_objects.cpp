/*
 * Decides what a press with the Objects tool takes hold of and prepares the drag that follows.
 * objects_tool_press tries its targets in a fixed order, and the first hit sets the selections,
 * records the undo step and fills board_drag; a press on nothing starts a marquee, which
 * finish_marquee later turns into a selection. The three selections (items, free-drawing contours,
 * nodes) live in the board view state and hold indexes, not pointers. The move and scale helpers
 * for contours change the board directly, and recording the undo step and calling touch are left
 * to their callers.
 */
#include "app/board/board_objects.h"

#include <cmath>
#include <utility>

#include "app/board/board_hits.h"
#include "app/board/board_items.h"
#include "app/shell/app_state.h"
#include "core/board/item_geometry.h"

namespace quillora {
namespace {

template <class T>
void toggle_in(std::set<T>& set, const T& value) {
  // erase gives the number of values removed, so 0 means the value was absent and has to be added.
  if (!set.erase(value)) set.insert(value);
}

}  // namespace

std::optional<NodeRef> nearest_on_curve_node(const std::vector<Contour>& contours, double x, double y, double tol) {
  std::optional<NodeRef> best;
  double best_d = 0;
  for (std::size_t c = 0; c < contours.size(); ++c)
    for (std::size_t n = 0; n < contours[c].nodes.size(); ++n) {
      const Node& node = contours[c].nodes[n];
      if (!is_on_curve(node.kind)) continue;
      const double d = std::hypot(node.x - x, node.y - y);
      // A node exactly at the tolerance still counts. With a tolerance of 4 and nodes at distances
      // 5, 3 and 3, the first is skipped, the second is kept and the third does not replace it, as
      // the comparison below is strict.
      if (d > tol) continue;
      if (!best || d < best_d) {
        best = NodeRef{c, n};
        best_d = d;
      }
    }
  return best;
}

NodeSelection on_curve_nodes_in_rect(const std::vector<Contour>& contours, const Rect& rect) {
  NodeSelection out;
  for (std::size_t c = 0; c < contours.size(); ++c)
    for (std::size_t n = 0; n < contours[c].nodes.size(); ++n) {
      const Node& node = contours[c].nodes[n];
      if (is_on_curve(node.kind) && board_rect_contains(rect, node.x, node.y)) out.insert({c, n});
    }
  return out;
}

std::optional<std::size_t> sole_editable_item(const AppState& s) {
  const Board* b = current_board(s);
  if (!b || doc(s).board.board_selection.size() != 1) return std::nullopt;
  const std::size_t i = *doc(s).board.board_selection.begin();
  if (i >= b->items.size()) return std::nullopt;
  if (std::holds_alternative<Drawing>(b->items[i]) || std::holds_alternative<GlyphCopy>(b->items[i])) return i;
  return std::nullopt;
}

void objects_tool_press(AppState& s, const std::vector<BoardItem>& items, double x, double y, double tol, bool shift,
                        std::optional<ui::Rect> box, ui::Point2 pointer) {
  BoardViewState& v = doc(s).board;
  // 1. A corner handle of the selection frame.
  if (box) {
    if (const auto bounds = board_selection_bounds(s)) {
      const ui::Point2 corners[4] = {box->min, {box->max.x, box->min.y}, box->max, {box->min.x, box->max.y}};
      // Each anchor is the corner opposite the handle with the same index, and it stays fixed
      // while scaling. Screen y grows downwards and board y upwards, so box->min, the top left on
      // screen, pairs with (x_max, y_min), the bottom right on the board.
      const Point anchors[4] = {{bounds->x_max, bounds->y_min},
                                {bounds->x_min, bounds->y_min},
                                {bounds->x_min, bounds->y_max},
                                {bounds->x_max, bounds->y_max}};
      for (int k = 0; k < 4; ++k) {
        // Measured in screen points, so the handles are equally easy to hit at every zoom, unlike
        // the tolerance used below, which is in board units.
        if (std::hypot(corners[k].x - pointer.x, corners[k].y - pointer.y) > 6) continue;
        record_font_undo_bilingual(s, {"Mettre à l'échelle", "Scale"});
        v.board_drag = {};
        v.board_drag.kind = BoardDrag::Kind::ScaleItems;
        v.board_drag.anchor = anchors[k];
        // The pointer's distance from the anchor in board units at the press. For bounds from (0,
        // 0) to (300, 400) and a press right on the top right corner it is 500.
        v.board_drag.start_distance = std::hypot(x - anchors[k].x, y - anchors[k].y);
        // Read after the undo step is recorded, so that it names this gesture's own step and not
        // the one before.
        v.board_drag.step_time = doc(s).undo.back().time;
        return;
      }
    }
  }
  // 2. A node of the edited drawing or glyph copy.
  if (v.board_selection.size() == 1) {
    const std::size_t i = *v.board_selection.begin();
    if (i < items.size() &&
        (std::holds_alternative<Drawing>(items[i]) || std::holds_alternative<GlyphCopy>(items[i]))) {
      const Layer layer = std::holds_alternative<Drawing>(items[i])
                              ? std::get<Drawing>(items[i]).layer
                              : glyph_copy_outline(std::get<GlyphCopy>(items[i]), *doc(s).font);
      if (const auto node = nearest_on_curve_node(layer.contours, x, y, tol)) {
        if (shift) toggle_in(v.board_node_selection, *node);
        else if (!v.board_node_selection.count(*node)) v.board_node_selection = {*node};
        record_font_undo_bilingual(s, {"Déplacer des nœuds", "Move nodes"});
        const bool copy = std::holds_alternative<GlyphCopy>(items[i]);
        // Follows the undo step, so that undoing restores the glyph copy. The node references were
        // found in the copy's outline and are used on the new drawing, so both must have the same
        // contours and nodes in the same order.
        convert_glyph_copy_to_drawing(s, i);
        v.board_drag = {};
        v.board_drag.kind = BoardDrag::Kind::MoveNodes;
        v.board_drag.converted = copy;
        v.board_drag.step_time = doc(s).undo.back().time;
        v.board_drag.last = {x, y};
        return;
      }
    }
  }
  // 3. A free-drawing contour, else 4. an item, else a marquee.
  if (const auto c = hit_canvas_contour(s, x, y, tol)) {
    if (shift) {
      toggle_in(v.board_canvas_selection, *c);
    } else if (!v.board_canvas_selection.count(*c)) {
      v.board_canvas_selection = {*c};
      v.board_selection.clear();
    }
  } else if (const auto i = hit_board_item(s, items, x, y, tol)) {
    if (shift) {
      toggle_in(v.board_selection, *i);
    } else if (!v.board_selection.count(*i)) {
      v.board_selection = {*i};
      v.board_canvas_selection.clear();
    }
  } else {
    // Leaves the selections and the undo list untouched: a marquee changes only the selection, and
    // that when it ends.
    v.board_drag = {};
    v.board_drag.kind = BoardDrag::Kind::Marquee;
    return;
  }
  v.board_node_selection.clear();
  // 5. Moving what is selected.
  record_font_undo_bilingual(s, {"Déplacer", "Move"});
  v.board_drag = {};
  v.board_drag.kind = BoardDrag::Kind::MoveItems;
  v.board_drag.last = {x, y};
  v.board_drag.step_time = doc(s).undo.back().time;
}

void finish_marquee(AppState& s, const std::vector<BoardItem>& items, const Rect& rect, bool additive) {
  std::set<std::size_t> taken_items, taken_contours;
  if (doc(s).font)
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Locked items are passed over, as in select all, so a marquee cannot pick them up.
      if (std::visit([](const auto& v) { return v.locked; }, items[i])) continue;
      if (const auto b = board_item_bounds(items[i], *doc(s).font); b && board_rect_takes(rect, *b)) taken_items.insert(i);
    }
  if (const Board* b = current_board(std::as_const(s)))
    for (std::size_t c = 0; c < b->canvas.contours.size(); ++c)
      if (const auto r = canvas_contour_bounds(*b, c); r && board_rect_takes(rect, *r)) taken_contours.insert(c);
  BoardViewState& v = doc(s).board;
  // Additive means union: what was already selected stays selected, and nothing is toggled off.
  // Otherwise the sets are replaced, so a marquee that takes nothing empties both.
  if (additive) {
    v.board_selection.insert(taken_items.begin(), taken_items.end());
    v.board_canvas_selection.insert(taken_contours.begin(), taken_contours.end());
  } else {
    v.board_selection = std::move(taken_items);
    v.board_canvas_selection = std::move(taken_contours);
  }
  v.board_node_selection.clear();
}

namespace {

// Every node of the selected free-drawing contours; indexes past the end skipped.
template <class F>
void each_selected_canvas_node(AppState& s, F&& f) {
  Board* b = current_board(s);
  if (!b) return;
  for (std::size_t i : doc(s).board.board_canvas_selection)
    if (i < b->canvas.contours.size())
      for (Node& n : b->canvas.contours[i].nodes) f(n);
}

}  // namespace

void move_canvas_selection(AppState& s, double dx, double dy) {
  each_selected_canvas_node(s, [&](Node& n) {
    n.x += dx;
    n.y += dy;
  });
}

void scale_canvas_selection(AppState& s, Point anchor, double f) {
  each_selected_canvas_node(s, [&](Node& n) {
    // Scales about the anchor, which itself stays put: with the anchor at x 100 and a factor of
    // 0.5, a node at 160 goes to 130. Off-curve nodes are scaled too, which keeps the curves in
    // shape.
    n.x = anchor.x + (n.x - anchor.x) * f;
    n.y = anchor.y + (n.y - anchor.y) * f;
  });
}

}  // namespace quillora
