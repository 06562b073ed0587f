#pragma once
// What the active tool is about to do, drawn over the edited layer while it
// hovers or drags: the Seam tool's first pick and the Spiro rubber line (A);
// the Pen rubber band, the brush ink and nib, the shape being dragged out,
// the eraser, lasso, pencil and smooth paths and the transform pivot (B); the
// text caret, the selection rectangle and the knife line (C). They read the
// frame and change nothing.
#include <optional>
#include <vector>

#include "app/edit/canvas_frame.h"
#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "app/ui/canvas/canvas_painter.h"

namespace quillora {

struct PreviewContext {
  const Layer* layer = nullptr;  // the edited layer, when there is one
  const EditorState& editor;
  const Settings& settings;
  const ui::Palette& palette;
  const CanvasView& view;
  const MasterMetrics& metrics;
  const std::vector<LineItem>& items;
  std::optional<ui::Point2> pointer;  // screen points, when known
  bool hovered = false;               // the pointer is over the canvas
  Tool effective = Tool::Select;
  bool shift = false;
};

PreviewContext preview_context(const CanvasFrame& frame, const EditorState& editor, const Settings& settings,
                               const ui::Palette& palette);

// The brush ink being drawn, as screen discs (centre, radius) after the
// stroke's smoothing and even resampling at the view's scale.
struct InkDisc {
  ui::Point2 centre;
  float radius = 0;
};
std::vector<InkDisc> brush_preview_discs(const std::vector<BrushSample>& samples, const Brush& brush,
                                         const CanvasView& view);

void paint_tool_previews_a(const PreviewContext& ctx, ui::CanvasPainter& painter);
void paint_tool_previews_b(const PreviewContext& ctx, ui::CanvasPainter& painter);
void paint_tool_previews_c(const PreviewContext& ctx, ui::CanvasPainter& painter);

}  // namespace quillora
