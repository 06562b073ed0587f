#pragma once
// The small floating editor of a guide on the glyph canvas, opened by a
// double-click on it: its position, angle, scope (this glyph or the whole
// master) and lock, a one-click italic angle, Close and Delete. The panel
// edits a working copy for one frame and raises flags; the canvas places the
// panel beside the guide and writes the answers back with their undo steps.
#include <cstdint>
#include <optional>

#include "app/edit/canvas_frame.h"
#include "app/theme/palette.h"
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

enum class GuideScope : uint8_t { None, ThisGlyph, Global };

// What the canvas lends the panel for one frame, and the panel's answers.
struct GuidePanel {
  double x = 0, y = 0, angle = 0;
  bool locked = false;
  bool global = false;                // held by the master
  std::optional<double> italic_angle;  // the angle the Italic button offers
  Lang lang = Lang::Fr;
  // Answers.
  bool edited = false;  // a change begins (drag start, focus, click) or was made
  bool close = false;
  bool remove = false;
  GuideScope scope_request = GuideScope::None;
};

// The panel's rows, 230 points wide, in the current window.
void guide_editor_body(const Palette& palette, GuidePanel& panel);

// The angle a guide's angle field shows: modulo 180, in [0, 180).
double guide_angle_shown(double angle);

// The angle offered for the master's italic angle: 90 − |angle| for a slant
// of 0.05° to 60°, none otherwise.
std::optional<double> offered_italic_angle(double italic_angle);

// The panel's top-left corner beside the guide whose point lies at `at` on
// screen: right of the area's left edge below a horizontal guide, below the
// area's top beside a vertical one, below and right of the point otherwise;
// kept 20 points inside the area's top-left corner and 260 × 170 points from
// its far edges, or at the near bounds in an area too small for both.
Point2 guide_editor_corner(double angle, Point2 at, Rect area);

// Writes the panel's answers back: the changed values (with the session's
// step), a scope change (one whole-font step), a deletion or a close.
void apply_guide_panel(CanvasContext& ctx, std::size_t glyph, GuideRef ref, const GuidePanel& panel,
                       GuideEditSession& session);

// The panel for the editor state's open guide, when a glyph is edited: found,
// placed, shown above the canvas and applied. Closes it when the guide is gone.
void guide_editor_popup(AppState& state, CanvasContext& ctx, const CanvasFrame& frame);

}  // namespace quillora::ui
