/*
 * Forwards the Font view's requests to the application shell, and tells whether the view's
 * background work has finished.
 */
#include "app/fontview/shell_link.h"

#include "app/shell/app_state.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/font.h"

namespace quillora {

Font& font_view_font(AppState& s) { return active_font(s); }

void font_view_record_font_step(AppState& s, const std::string& label) { record_font_undo_labelled(s, label); }

void font_view_record_action_step(AppState& s) { record_font_undo(s); }

// Unlike the whole-font steps, this one also marks the glyph as edited.
void font_view_record_layer_step(AppState& s, size_t glyph, const std::string& key, const std::string& label) {
  push_layer_undo(s, glyph, key, label);
  mark_glyph_edited(s, glyph);
}

void font_view_touch(AppState& s) { touch(s); }

void font_view_open_glyphs(AppState& s, const std::vector<size_t>& glyphs) { open_glyphs_in_editor(s, glyphs); }

// Not idle while a document is opening; without a font there is nothing to compute, so idle.
// Otherwise the suggestions must match the current master, generation and document, and no
// measuring task may remain.
bool font_view_background_idle(const AppState& s) {
  if (s.opening) return false;
  if (!doc(s).font) return true;
  const FontViewState& v = doc(s).font_view;
  return suggestion_lists_current(v.suggestions, doc(s).current_master, s.edit_generation, doc(s).id) && !v.measuring;
}

}  // namespace quillora
