#pragma once
// The Liquid view, drawn in the Edit view's central area while the Liquid
// tool is current: the canvas with the glyph, its melted preview and its
// strokes, the strip of liquid glyphs under it, and the matter panel beside.
#include <cstddef>
#include <optional>
#include <vector>

#include "app/shell/geometry.h"
#include "app/shell/settings.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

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
