#pragma once
// What the canvas shows behind the edited glyph, under its fill: the layer's
// background image, the scan piece read from paper for a glyph of the same
// name, and the ghost of an empty glyph with a caption naming its source.
#include <array>
#include <optional>
#include <string>

#include "app/services/ghost_cache.h"
#include "core/model/board.h"
#include "app/ui/canvas/canvas_paint.h"

namespace quillora {

// The picture's corners (top-left, top-right, bottom-right, bottom-left) in
// glyph units, through its own transform and then `then` when given.
std::array<Point, 4> picture_corners(const ScanImage& image, const std::optional<Affine>& then = std::nullopt);

// "ghost: miroir de d · width 480", the source named from the reference font
// (family, weight and, unless commercial, its licence) when the ghost comes from it.
std::string ghost_caption(Lang lang, const Ghost& ghost, const ReferenceProfile* reference);

// The other items of the board whose drawing is edited, behind it: the
// origin cross, guides, drawings, pictures, staves and glyph copies (board
// units, the canvas origin without the glyph's place on the line).
void paint_board_items(const PaintContext& ctx, const CanvasFrame& frame, const Board& board,
                       ui::CanvasPainter& painter);

void paint_backdrops(const PaintContext& ctx, const CanvasFrame& frame, const Layer& layer, std::size_t glyph,
                     ui::CanvasPainter& painter);

}  // namespace quillora
