#pragma once
// Small widgets of the Lab panels: a slider with its range, step and suffix,
// and the spinner of a preview being computed.
#include <cstddef>
#include <string_view>

#include "app/theme/palette.h"
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

class CanvasPainter;

// A horizontal slider over `value`, rounded to `step` from `lo`, its number
// shown with the suffix; recorded under `label`. Whether it changed. A drag
// opens one undo gesture at its start (begin_lab_gesture) and closes it at
// its end, so that the writes in between make a single step.
bool lab_slider(AppState& state, std::string_view id, std::string_view label, double& value, double lo, double hi,
                double step, std::string_view suffix, float width, std::string_view hover = {});
// A glyph fitted into a box inset by `margin`: the current master's
// ascender to descender (800, −200 when it is missing) high, its advance
// (500 without a layer there, at least half the height) wide, centred.
struct LabGlyphFit {
  float ox = 0, baseline = 0, scale = 1;
};
LabGlyphFit lab_glyph_fit(const AppState& state, std::size_t glyph, Rect box, float margin);

// A turning arc of the given size centred at `centre`.
void lab_spinner(CanvasPainter& painter, Point2 centre, float size, Rgba colour);

}  // namespace quillora::ui
