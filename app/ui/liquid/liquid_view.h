#pragma once
// The Liquid view, drawn in the Edit view's central area while the Liquid
// tool is current: the canvas with the glyph, its melted preview and its
// strokes, the strip of liquid glyphs under it, and the matter panel beside.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/liquid/liquid_view_state.h"
#include "app/shell/geometry.h"
#include "app/shell/settings.h"
#include "app/theme/palette.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

class CanvasPainter;
struct Palette;

// Fills a melted preview placed at (ox, oy) with `scale` points per unit,
// its curves flattened within `tolerance` units. The triangles are kept
// between frames under `key` (the hash the preview was made from, see
// liquid_preview_key) and the tolerance, so that a preview drawn unchanged
// frame after frame is cut into triangles once. With `reduced` (the small
// previews of the strip and the grid) its polygons are thinned within the
// same tolerance (tessellate_outline_reduced): fewer triangles for the
// renderer, the same pixels but for a few along the edge. A preview too large
// or crossing itself too often is filled on a thread: false, nothing drawn,
// until its fill is ready.
// The fills are kept in the view's state.
bool paint_liquid_preview(LiquidViewState& view, CanvasPainter& painter, const LiquidPreview& preview, uint64_t key,
                          float ox, float oy, float scale, double tolerance, Rgba colour, bool reduced = false);
// The end of the frame's time for rebuilding the previews of glyphs other
// than the open one: 2 ms from the view's first call of the frame, shared by
// the Glyphs grid and the strip (drawn either side of the canvas), each
// calling it once the open glyph's preview is current. A rebuild started in
// time runs to its end: about one glyph a frame while the matter is dragged,
// beside the open one. Kept in the view's state, so another window's view
// has a budget of its own.
std::chrono::steady_clock::time_point liquid_rebuild_deadline(LiquidViewState& view);
// The tolerance of the small previews of the strip and the Glyphs grid:
// half a point at the scale, far coarser in units than the canvas's fill.
double liquid_thumbnail_tolerance(double scale);

// The Edit view's central area in liquid mode: the matter panel on the
// left (300 points), the view in the rest; keeps the view's glyph and the
// editor's tab in step around the view.
void liquid_edit_area(AppState& state, Rect area);
// One frame of the view in the rectangle.
void liquid_view(AppState& state, Rect area);

// The matter panel: the shown master's matter, the masters, the help.
void liquid_matter_panel(AppState& state);

// The glyphs of the strip: those with strokes, plus the liquid glyph, in glyph order.
std::vector<std::size_t> liquid_strip_glyphs(const AppState& state, std::optional<std::size_t> liquid_glyph);

// The texts of the view that tests read.
const char* liquid_no_glyph_text(Lang lang);
const char* liquid_canvas_label(Lang lang);

}  // namespace quillora::ui
