#pragma once
// The Lab view: its two modes in the central area, the Lab bar in the strip
// under the view tabs, and the bodies of its dock tabs.
#include "app/shell/geometry.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

// The start of a Lab frame, once per frame whichever of the bar and the view
// comes first: the Lab glyph repaired, the apply job and (Generative mode)
// the preview job driven. The drawn glyphs of the current master.
void lab_frame_start(AppState& state);

// The whole central area of the Lab for this frame.
void lab_view(AppState& state, Rect area);
// The Lab bar: mode, master, the mode's controls and the apply buttons.
void lab_apply_panel(AppState& state);
// The dock tabs "Résultat"/"Result" and "Glyphes"/"Glyphs".
void lab_before_after_forward(AppState& state, const Palette& palette);
void lab_glyph_list_forward(AppState& state, const Palette& palette);

}  // namespace quillora::ui
