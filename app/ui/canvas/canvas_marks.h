#pragma once
// The editable points of the edited layer drawn over the outline: handle
// lines, each contour's start arrow, node markers shaped by their kind, the
// dashed box of a multiple selection with its scaling handles, anchors with
// their names and notes with their text. They read the frame and change nothing.
#include <cstddef>
#include <vector>

#include "app/edit/canvas_frame.h"
#include "app/theme/palette.h"
#include "app/ui/canvas/canvas_painter.h"

namespace quillora {

struct MarkContext {
  const Layer& layer;
  const EditorState& editor;
  const ui::Palette& palette;
  const CanvasView& view;
  Hover hover;
  Tool effective = Tool::Select;
};

// The contours drawn as spiro contours: for every spiro seam in list order,
// the first contour holding a node bound to it.
std::vector<std::size_t> spiro_contours(const Layer& layer);

void paint_contour_marks(const MarkContext& ctx, ui::CanvasPainter& painter);
void paint_selection_box(const MarkContext& ctx, ui::CanvasPainter& painter);
void paint_anchor_marks(const MarkContext& ctx, ui::CanvasPainter& painter);
void paint_note_marks(const MarkContext& ctx, ui::CanvasPainter& painter);
// What the drag in progress snapped to: a node as a dashed line from it and
// a ring around it, a guide or metric as a line across the area (along the
// slant or the guide when slanted), the grid as a dot.
void paint_snap_targets(const MarkContext& ctx, const SnapResult& snapped, ui::Rect area, ui::CanvasPainter& painter);
// The snap description beside the pointer.
void paint_snap_label(const ui::Palette& palette, const SnapResult& snapped, Lang lang, ui::Point2 pointer,
                      ui::CanvasPainter& painter);
// The four in their painting order.
void paint_point_marks(const MarkContext& ctx, ui::CanvasPainter& painter);

}  // namespace quillora
