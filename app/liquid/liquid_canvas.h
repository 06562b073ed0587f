#pragma once
// The Liquid view's pointer, wheel and keys turned into edits of the liquid
// glyph's strokes, on a per-frame snapshot of the input so that tests drive
// it without a window.
#include <optional>
#include <vector>

#include "app/edit/canvas_view.h"
#include "app/liquid/liquid_matter.h"
#include "app/shell/geometry.h"

namespace quillora {

struct AppState;

// What the view reads of the toolkit's input in one frame.
struct LiquidInput {
  // The pointer interacting with the canvas, else the one hovering it.
  std::optional<ui::Point2> pointer;
  std::optional<ui::Point2> press_origin;  // where the button went down
  bool drag_started = false, dragging = false, drag_stopped = false;
  bool clicked = false, double_clicked = false;
  float scroll_y = 0;  // vertical wheel delta in points
  bool shift = false, alt = false, command = false;
  bool over_canvas = false;   // the pointer is over the canvas
  bool keyboard_free = true;  // no widget has the keyboard
  std::vector<CanvasKey> keys;        // pressed this frame (repeats included)
  std::vector<CanvasEvent> touches;   // pen and finger contacts, in order
};

// The node within max(8 / s, r·mass) of the font point, nearest first, earliest on ties.
std::optional<LiquidRef> liquid_hovered_node(const std::vector<LiquidStroke>& strokes, Point at, double scale, double mass);

// One frame of interaction with the liquid glyph: the tool's gestures, the
// wheel on radii and the single-key commands. `strokes` is the frame's copy.
void liquid_canvas_interaction(AppState& state, std::size_t glyph, const LiquidFit& fit,
                               const std::vector<LiquidStroke>& strokes, const LiquidInput& input);

}  // namespace quillora
