#pragma once
// Read-outs of positions and distances over the canvas: the coordinates of
// the single selected node, the Measure tool's line with its label, and the
// rulers along the top and left edges of the drawing area. Numbers are font
// units; the rulers count from the start of the text line.
#include "app/edit/canvas_frame.h"
#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "app/ui/canvas/canvas_painter.h"

namespace quillora {

struct ReadoutContext {
  const Settings& settings;
  const EditorState& editor;
  const ui::Palette& palette;
  const CanvasView& view;
  ui::Rect area;
  const Layer* layer = nullptr;  // the edited layer, when there is one
  Tool effective = Tool::Select;
};

// The first of 10, 20, 50 … 10000 font units at least 56 points long at
// `scale` points per unit; 10000 when none is.
double ruler_major_step(double scale);

// The label of a measuring line: "100.0  (Δx 0, Δy 100, 90.0°)".
std::string measure_line_label(Point start, Point end);

void paint_node_coordinates(const ReadoutContext& ctx, ui::CanvasPainter& painter);
void paint_measure_and_rulers(const ReadoutContext& ctx, ui::CanvasPainter& painter);

}  // namespace quillora
