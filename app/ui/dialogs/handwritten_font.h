#pragma once
// The "Nouvelle fonte manuscrite" / "New handwritten font" window: the family,
// metrics and connection line, inking brush, character set, reference ghosts
// and joined-script options of a new brush font, and the font it creates.
#include <cstddef>

#include "app/ui/dialogs/handwritten_font_state.h"
#include "core/glyphdata/cursive.h"

namespace quillora {

struct AppState;

namespace ui {

// Drawn every frame; nothing while the window is closed.
void new_handwritten_font_dialog(AppState& state);
// Builds the font of the current settings, makes it the active document and
// opens a, b and c in the Edit view with the Brush tool in skeleton mode.
void create_handwritten_font(AppState& state);

}  // namespace ui
}  // namespace quillora
