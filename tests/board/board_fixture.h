#pragma once
// A document with one board shown at zoom 1 in a 1000 × 800 canvas whose
// bottom-left corner is the board origin (screen x = x, screen y = 800 − y),
// so that the pick tolerance is 6 units; and the pointer driven frame by frame.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/board/board_items.h"
#include "app/board/board_pointer.h"
#include "app/shell/app_state.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {

inline Contour board_square(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) c.nodes.push_back(Node{x, y});
  return c;
}

inline Drawing board_drawing(Contour c, bool locked = false) {
  Drawing d;
  d.layer.contours.push_back(std::move(c));
  d.locked = locked;
  return d;
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto font = std::make_shared<Font>();
    Glyph a = new_glyph("a", 'a');
    Layer layer;
    layer.width = 500;
    layer.contours.push_back(board_square(0, 0, 100, 100));
    a.layers[font->masters[0].id] = layer;
    font->glyphs.push_back(std::move(a));
    reindex_glyphs(*font);
    doc(s).font = font;
    doc(s).current_master = font->masters[0].id;
    s.settings.snap_grid = false;
    ensure_board(s);
    doc(s).board.board_fit_request = false;
    doc(s).board.board_zoom = 1;
    doc(s).board.board_pan_x = 0;
    doc(s).board.board_pan_y = 800;
  }

  Board& board() { return doc(s).font->boards.edit()[doc(s).board.board_index]; }
  std::size_t add(BoardItem item) {
    board().items.push_back(std::move(item));
    return board().items.size() - 1;
  }

  static constexpr ui::Rect kCanvas{{0, 0}, {1000, 800}};
  ui::Point2 screen(double x, double y) const { return {float(x), float(800 - y)}; }

  // One frame of the canvas with the pointer at the board point.
  BoardInput input_at(double x, double y) const {
    BoardInput in;
    in.hovered = true;
    in.pointer = screen(x, y);
    return in;
  }
  std::optional<std::string> frame(BoardInput in) {
    update_viewport(s, kCanvas, in);
    return board_pointer_frame(s, kCanvas, in);
  }
  void press(double x, double y, bool shift = false) {
    BoardInput in = input_at(x, y);
    in.pressed = in.down = true;
    in.shift = shift;
    frame(in);
  }
  void drag_to(double x, double y, bool shift = false, bool ctrl = false) {
    BoardInput in = input_at(x, y);
    in.down = true;
    in.shift = shift;
    in.ctrl = ctrl;
    frame(in);
  }
  void release(double x, double y, bool shift = false) {
    BoardInput in = input_at(x, y);
    in.released = true;
    in.shift = shift;
    frame(in);
  }
  void click(double x, double y, bool shift = false) {
    press(x, y, shift);
    release(x, y, shift);
  }
  // A drag in small steps, as a hand moves.
  void slow_drag(double x0, double y0, double x1, double y1, int steps) {
    press(x0, y0);
    for (int k = 1; k <= steps; ++k) drag_to(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps);
    release(x1, y1);
  }

  AppState s;
};

}  // namespace quillora
