#pragma once
// The overlays that show how smoothly the outline flows, painted over the
// edited layer: the curvature comb, the marks where the curvature jumps at a
// smooth join, and the Tunni lines of cubic segments.
#include "app/edit/canvas_frame.h"
#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "app/ui/canvas/canvas_painter.h"
#include "core/outline/curve_measures.h"

namespace quillora {

struct OverlayContext {
  const Layer& layer;
  const EditorState& editor;
  const Settings& settings;
  const ui::Palette& palette;
  const CanvasView& view;
  double units_per_em = 1000;
  Lang lang = Lang::Fr;
  Hover hover;
  std::optional<ui::Point2> pointer;  // over the canvas
};

// The layer's live seams: a bridge as its dashed cubic with a ring at each
// end, a tangent seam as a ring with a short dashed line along the tangent.
void paint_seam_markers(const OverlayContext& ctx, ui::CanvasPainter& painter);

// The signed length of a comb tooth in font units for curvature `k`.
double comb_tooth_length(double k, double units_per_em, double comb_scale);

void paint_curvature_comb(const OverlayContext& ctx, ui::CanvasPainter& painter);
void paint_curvature_marks(const OverlayContext& ctx, ui::CanvasPainter& painter);
// The layer's continuity report (as layer_continuity_report gives it), each
// contour's part kept in the document's editor state from the last layer
// asked while the contour is unchanged: the marks and the side panel's counts
// ask it every frame, and a drag changes a contour or two, not the others.
// Interface thread only.
std::vector<ContinuityJump> layer_report_reusing_contours(const EditorState& editor, const Layer& layer);
void paint_tunni_lines(const OverlayContext& ctx, ui::CanvasPainter& painter);
// The three in their order, each behind its setting.
void paint_flow_overlays(const OverlayContext& ctx, ui::CanvasPainter& painter);

}  // namespace quillora
