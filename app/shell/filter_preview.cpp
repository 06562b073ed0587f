/*
 * Undoes a filter's live preview from the snapshot in the state, either in the document itself or
 * in a copy of its font.
 */
#include "app/shell/filter_preview.h"

#include "app/shell/app_state.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {

void revert_filter_preview(AppState& s) {
  // Emptying the state first lets the snapshot's parts be moved out and makes a second call do
  // nothing.
  auto snapshot = std::exchange(s.filter_preview, std::nullopt);
  if (!snapshot) return;
  if (doc(s).font)
    if (auto g = glyph_index(*doc(s).font, snapshot->glyph))
      edit_glyph(*doc(s).font, *g).layers[snapshot->layer_key] = std::move(snapshot->layer);
  doc(s).editor.node_selection = std::move(snapshot->selection);
  s.edit_generation += 1;
  doc(s).modified = snapshot->modified;
}

std::shared_ptr<const Font> font_without_filter_preview(const AppState& s) {
  // The document must hold a font here.
  auto copy = std::make_shared<Font>(*doc(s).font);
  if (s.filter_preview)
    if (auto g = glyph_index(*copy, s.filter_preview->glyph))
      edit_glyph(*copy, *g).layers[s.filter_preview->layer_key] = s.filter_preview->layer;
  return copy;
}

}  // namespace quillora
