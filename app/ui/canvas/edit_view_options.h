#pragma once
// The Edit view's part of the options row: the liquid apply buttons while
// the Liquid tool is current outside a board drawing, otherwise the zoom
// buttons, the zoom percentage and Fit before the current tool's options.
#include <string>

#include "app/edit/editor_state.h"
#include "app/shell/settings.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

void edit_view_options(AppState& state);
void zoom_controls(AppState& state);

// The zoom as a percentage: "125%" in English, "125 %" (no-break space) in French.
std::string zoom_percent_text(float zoom, Lang lang);
// Zooms by a factor within 0.02 … 40, the font point under the canvas centre kept there.
void zoom_about_centre(EditorState& editor, float factor);

}  // namespace quillora::ui
