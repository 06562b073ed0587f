#pragma once
// The board canvas's viewport (board units to screen points, fit, scroll and
// zoom), its point snapping and the press / drag / release machine of its
// pointer, all over one snapshot of the frame's input.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/geometry.h"
#include "core/model/geometry.h"

namespace quillora {

struct AppState;

// Keys the board canvas reacts to, as the snapshot gives them.
enum class BoardKey : unsigned char {
  Digit0, A, B, C, D, E, F, G, H, J, L, M, N, O, P, Q, R, S, T, V, Z,
  Escape, Delete, Backspace, Left, Right, Up, Down,
};

// A clipboard event of the frame: copy, cut, or paste with the pasted text.
struct BoardClipEvent {
  enum class Kind : unsigned char { Copy, Cut, Paste } kind = Kind::Copy;
  std::string text;
};

// What the board canvas reads of one frame's input.
struct BoardInput {
  bool hovered = false;
  bool pressed = false;   // primary button went down this frame
  bool down = false;      // primary button held
  bool released = false;  // primary button came up this frame
  bool double_clicked = false;
  bool alt = false, ctrl = false, shift = false;  // ctrl: Ctrl or Cmd
  bool space = false;
  bool text_field_focused = false;
  ui::Point2 scroll;        // wheel or touchpad, in points
  float zoom_factor = 1;    // pinch or Ctrl+wheel
  std::optional<ui::Point2> pointer;
  ui::Point2 pointer_delta;
  std::vector<BoardKey> keys;  // pressed this frame, in order
  std::vector<BoardClipEvent> clipboard;
};

// Screen points from board units and back, with the state's pan and zoom in
// the canvas rectangle.
ui::Point2 board_to_screen(const AppState& state, ui::Rect canvas, Point p);
Point screen_to_board(const AppState& state, ui::Rect canvas, ui::Point2 p);
// 6 screen points in board units.
double board_tolerance(const AppState& state);

// Fits the current board into the canvas and clears the request.
void fit_board(AppState& state, ui::Rect canvas);
// Brings the rectangle (board units) whole into the canvas: nothing when it
// shows whole already; otherwise the view is centred on it, zoomed out as far
// as it needs to hold it with the fit's margins (never zoomed in).
void reveal_on_board(AppState& state, ui::Rect canvas, const Rect& shown);
// Zooms by the factor about the screen point (the board point under it stays).
void zoom_at(AppState& state, float factor, ui::Point2 screen);
// Fit on request, scroll and zoom; refreshes the hovered flag, the pointer and
// the view centre.
void update_viewport(AppState& state, ui::Rect canvas, const BoardInput& input);

// Snaps to staff lines, horizontal and vertical guides and the grid, as the
// settings allow; items in `left_out` offer nothing.
Point snap_board_point(const AppState& state, double x, double y, double tolerance, bool bypass,
                       const std::set<std::size_t>& left_out = {});

// The selection frame drawn around the selection, in board units: none when
// nothing is selected, when only guides are, or when nodes of the edited item are.
std::optional<Rect> board_selection_frame(const AppState& state);

// The pointer's press, drag, release and double click for one frame. Gives a
// message for the status line, if any.
std::optional<std::string> board_pointer_frame(AppState& state, ui::Rect canvas, const BoardInput& input);

}  // namespace quillora
