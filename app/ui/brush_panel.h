#pragma once
// The compact editor of an inking brush's numbers: thin and thick widths, the
// nib's own settings, optional smoothing, melt and the smooth-pressure switch.
// It edits the record it is handed and reports what happened; the caller
// decides what an edit means (re-inking, undo).
#include "app/theme/palette.h"
#include "app/theme/theme.h"
#include "core/model/brush.h"
#include "base/lang_text.h"

namespace quillora::ui {

struct BrushPanelResult {
  bool changed = false;  // a widget changed the brush in this frame
  bool editing = false;  // a drag started or a field took the keyboard in this frame
};

// Draws its rows into the current layout; `in_row` lays them out side by side
// (the tool options bar), otherwise one under the other.
BrushPanelResult brush_settings_panel(const Palette& palette, Lang lang, Brush& brush, bool show_smoothing,
                                      bool in_row = true);

}  // namespace quillora::ui
