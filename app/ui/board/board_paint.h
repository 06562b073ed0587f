#pragma once
// Painting the board canvas: background, grid or origin cross, the items in
// stacking order, the free drawing, the selection frame with its scale
// handles, the marquee and the empty-board hint; and the node markers of the
// drawing being edited.
#include <vector>

#include "app/shell/geometry.h"
#include "app/theme/palette.h"
#include "app/ui/canvas/canvas_painter.h"
#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

class TextureUploader;

// Where the board lies on screen: its origin and the points per board unit.
struct BoardScreen {
  Point2 origin;
  float zoom = 1;
};

// The on-curve nodes of the contours with their handles; selected nodes in the accent.
void paint_board_nodes(CanvasPainter& painter, const Palette& palette, const std::vector<Contour>& contours,
                       BoardScreen view, const NodeSelection& selection);

// The whole board canvas for one frame; pictures are uploaded through
// `uploader` (none: pictures are left out).
void paint_board(CanvasPainter& painter, AppState& state, Rect canvas, TextureUploader* uploader);

}  // namespace quillora::ui
