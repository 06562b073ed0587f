#pragma once
// The Select tool on the canvas: what a press picks (nodes, anchors,
// components, segments, guides, notes, Tunni points, whole contours, or the
// start of a selection rectangle), the drags that follow it frame by frame,
// their release, the double-click, and deleting what is selected.
#include <cstddef>

#include "app/edit/canvas_frame.h"

namespace quillora {

// The press at the rounded glyph-local position `pos` on the hit `hit`.
void select_tool_press(CanvasContext& ctx, std::size_t glyph, const Hover& hit, Point pos, const CanvasInput& in,
                       const Layer& layer);
// One frame of the drag in progress while the button is held: moving the
// selection, a guide, a note or a Tunni point.
void continue_select_drag(CanvasContext& ctx, const CanvasFrame& frame, const CanvasInput& in);
// The release of those drags and of the selection rectangle.
void release_select_drag(CanvasContext& ctx, const CanvasFrame& frame, const CanvasInput& in);
// When two open ends of the edited layer lie within 4 units, raises the
// join hint and says so in the status line.
void hint_touching_ends(CanvasContext& ctx, std::size_t glyph);
// A double-click of the Select tool on what the frame's hover hit names.
void select_double_click(CanvasContext& ctx, const CanvasFrame& frame);
// Removes the selected nodes, anchors and components of the edited layer in
// one undo step "Supprimer" / "Delete" and leaves nothing selected and no
// drag; a selection that names nothing (or no edited layer) records nothing.
void delete_canvas_selection(CanvasContext& ctx, std::size_t glyph);

}  // namespace quillora
