#pragma once
// The canvas tools other than Select and Note, and the Select tool's
// selection box: Rotate and Scale and the box's handles and rotation zone
// (transforms rebuilt each frame from the layer as it was at the press), the
// Rect, Ellipse and Polygon drag-out, the shape builder's click, the Knife,
// the Eraser, the measuring line, the Lasso, the Brush, the Pencil, the Smooth
// tool, the Pen's handle pull and the Spiro clicks. Each gesture records at
// most one undo step, on the first frame that changes the layer, and none
// when nothing changed.
#include "app/edit/canvas_frame.h"

namespace quillora {

// The press of the effective tool when it is one of these tools, or of the
// Select tool on a handle or the rotation zone of the selection box; false
// when the press belongs elsewhere.
bool canvas_tool_press(CanvasContext& ctx, const CanvasFrame& frame, const CanvasInput& in);
// One frame of those drags while the button is held; also the Pen's pull of
// the handles of the node its click placed.
void continue_tool_drag(CanvasContext& ctx, const CanvasFrame& frame, const CanvasInput& in);
// Their release.
void release_tool_drag(CanvasContext& ctx, const CanvasFrame& frame, const CanvasInput& in);
// A Brush, Pencil or Smooth stroke whose release the canvas did not see (the
// button went up outside it) is finished as on release.
void finish_stroke_on_button_up(CanvasContext& ctx, const CanvasFrame& frame);

// The Spiro tool's click at the (snapped) position: a point added to the open
// contour in progress, smooth unless Alt is held, or a new contour; a click
// on the first node of a contour of two points or more closes it.
void spiro_click(CanvasContext& ctx, std::size_t glyph, const Hover& hit, Point pos, bool alt);

// The pressure of this frame's stroke point, in [0, 1]: the tablet's force
// (from the frame's touch events), the pointer's speed (a fast stroke thins
// down to 0.12, smoothed by 0.3 per point) or full pressure, as the
// `pressure` setting says; names the source in `pressure_label`.
double stroke_pressure(CanvasContext& ctx, const CanvasInput& in);

// The position of the contour's last on-curve node, skipping handles at its end.
std::optional<Point> last_on_curve(const Contour& contour);

}  // namespace quillora
