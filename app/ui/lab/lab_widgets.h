#pragma once
// Small widgets of the Lab panels: a slider with its range, step and suffix,
// and the spinner of a preview being computed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "app/jobs/background_jobs.h"
#include "app/theme/palette.h"
#include "app/shell/geometry.h"
#include "app/ui/glyph_mesh.h"
#include "core/model/path.h"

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

// Where a Lab outline is filled: a preview's result (the grid, the effect
// buttons), the grid's placeholder original, and the Result tab's two boxes.
enum class LabMeshPlace : std::uint8_t { Preview, Placeholder, Before, After };
// The fill of the outline drawn at `place` for `key`, tessellated at
// `tolerance` once for each `hash` (the freshness the outline was made for)
// and tolerance: the Lab draws every drawn glyph each frame. `outline` is
// called only when the fill must be made, or while it is made on a thread
// (an outline too large or crossing itself too often to be filled by a
// frame): none until then.
const Tessellation* lab_cached_mesh(const AppState& state, LabMeshPlace place, PreviewKey key, std::uint64_t hash,
                                    double tolerance, const std::function<Path()>& outline);
// Draws the fill, or while it is made the note saying so across the box.
void lab_paint_mesh(const AppState& state, CanvasPainter& painter, const Tessellation* fill, float ox, float oy,
                    float scale, Rgba colour, Rect box);

// A turning arc of the given size centred at `centre`.
void lab_spinner(CanvasPainter& painter, Point2 centre, float size, Rgba colour);

}  // namespace quillora::ui
