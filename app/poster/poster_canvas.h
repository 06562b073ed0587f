#pragma once
// The Poster view's canvas without the toolkit: the page placed on the
// screen, the handles of the selection, snapping, and what one frame's input
// does to the poster (creation, selection, moves, resizes, keys, zoom, pan).
#include <array>
#include <optional>

#include "app/poster/poster_state.h"
#include "app/shell/geometry.h"
#include "core/model/board.h"
#include "core/model/geometry.h"

namespace quillora {

struct AppState;

// One frame's input over the canvas, taken from the toolkit.
struct PosterInput {
  ui::Rect canvas;                   // the view's area right of the rail, pixels
  std::optional<ui::Point2> pointer; // none when the pointer position is unknown
  bool hovered = false;              // the pointer is over the canvas
  bool pressed = false;              // the primary button went down over the canvas
  bool down = false;                 // the primary button is held
  bool released = false;             // the primary button came up
  bool double_clicked = false;
  ui::Point2 pointer_delta;          // the pointer's movement since the last frame, pixels
  ui::Point2 scroll;                 // wheel or touchpad scroll, pixels
  float zoom_factor = 1;             // pinch, or the wheel with Ctrl: 1.1 a notch
  bool ctrl = false, shift = false, alt = false;
  bool text_focus = false;           // a text field has the keyboard
  bool left = false, right = false, up = false, down_key = false;  // pressed, repeats included
  bool delete_key = false;           // Delete or Backspace pressed
  std::array<bool, kPosterToolCount> tool_keys{};  // V, T, F, O, L, H, Z pressed
};

// The cursor the canvas asks for.
enum class PosterCursor : uint8_t { Default, ZoomIn, Grab, Crosshair, Resize };

struct PosterCanvasOutcome {
  PosterCursor cursor = PosterCursor::Default;
  bool focus_frame_text = false;  // a double-click asks for the frame text field
};

// The millimetre point under the screen point, and back.
Point poster_page_point(const PosterViewState& view, const ui::Rect& canvas, ui::Point2 screen);
ui::Point2 poster_screen_point(const PosterViewState& view, const ui::Rect& canvas, Point page);
// The screen rectangle of a page rectangle.
ui::Rect poster_screen_rect(const PosterViewState& view, const ui::Rect& canvas, const Rect& page);

// The centres of the eight handles, in handle order: top-left, top-middle,
// top-right, right-middle, bottom-right, bottom-middle, bottom-left, left-middle.
std::array<ui::Point2, 8> handle_centres(const ui::Rect& rect);
// The first handle whose centre lies within 6 pixels of the point.
std::optional<int> handle_at(const ui::Rect& rect, ui::Point2 point);
// The rectangle moved so that a vertical edge (the left one first) and a
// horizontal edge (the top one first) land on the nearest snap lines.
Rect snap_rect(const Poster& poster, const Rect& rect, double tolerance);
// The page fitted into the canvas: zoom and pan centring it.
void fit_poster_page(PosterViewState& view, const ui::Rect& canvas, const Poster& poster);

// Runs the frame's input on the current poster.
PosterCanvasOutcome poster_canvas_input(AppState& state, const PosterInput& input);

}  // namespace quillora
