#pragma once
// The proof band of the Edit view (the edited glyph set between proof
// letters of its class, at one scale, with kerning) and the spacing table
// under it (sidebearings and widths of the band's letters, typed or stepped
// with the arrow keys). Both are drawn into a child window of the strips the
// Edit view places above the canvas and keep nothing between frames beyond
// the focused cell's draft.
#include "app/proofs/proof_texts.h"
#include "app/shell/geometry.h"
#include "app/shell/settings.h"
#include "app/theme/palette.h"

namespace quillora {
struct AppState;
namespace ui {

// "Témoins des capitales" / "Capital proofs", …
const char* proof_title(ProofClass klass, Lang lang);

// The header (title, the class and word texts, "Approches" / "Spacing", the
// close button) and the proof rows, filling `area`. Saves the settings once
// per finished edit of the header.
void witness_rows(AppState& state, Rect area);
// The row labels, the scrolling cells and the closing line, filling `area`.
void witness_spacing_table(AppState& state, Rect area);

}  // namespace ui
}  // namespace quillora
