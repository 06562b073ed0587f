#pragma once
// What the Font view asks of the application shell: undo steps, `touch`,
// opening glyphs in the editor. Kept to these few calls so that the view
// follows the shell's history and edit passes as they grow.
#include <cstddef>
#include <string>
#include <vector>

namespace quillora {

struct AppState;
struct Font;

// The active document's font (created empty when there is none).
Font& font_view_font(AppState& state);
// A whole-font step with exactly this label, or with the running action's.
void font_view_record_font_step(AppState& state, const std::string& label);
void font_view_record_action_step(AppState& state);
// A step holding the glyph's layer under the key.
void font_view_record_layer_step(AppState& state, size_t glyph, const std::string& key, const std::string& label);
// After every change: a new edit generation, the document modified, the
// derived data brought in line.
void font_view_touch(AppState& state);
// Replaces the Edit view's glyph tabs by these glyphs and shows the Edit view.
void font_view_open_glyphs(AppState& state, const std::vector<size_t>& glyphs);
// Whether the analyses the Font view runs after an import or an edit (the
// suggestion lines, the sidebearing measures) have all answered for the
// active document: nothing of the view is still computed in the background.
bool font_view_background_idle(const AppState& state);

}  // namespace quillora
