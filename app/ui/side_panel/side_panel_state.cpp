/*
 * Folds a drag or typing run in one value field into a single undo step: the first change claims
 * the one shared slot, and the field holding it frees it once it goes inactive.
 */
#include "app/ui/side_panel/side_panel_state.h"

#include "app/shell/app_state.h"
#include "app/shell/undo.h"

namespace quillora {

void record_field_undo(AppState& s, uint32_t field, const ui::Response& r, std::size_t glyph_index,
                       const std::string& key, const std::string& label) {
  if (!r.changed) return;
  if (s.side_panel.undo_field == field) return;
  push_layer_undo(s, glyph_index, key, label);
  s.side_panel.undo_field = field;
}

void release_field_undo(AppState& s, const ui::Response& r) {
  if (s.side_panel.undo_field == r.id && !r.active) s.side_panel.undo_field.reset();
}

void reset_cached_label(AppState& s) { s.side_panel.synced_glyph.reset(); }

}  // namespace quillora
