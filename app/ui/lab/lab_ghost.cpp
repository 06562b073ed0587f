/*
 * Looks up and paints a glyph's ghost, after checks on the settings, the glyph index and the
 * current master's layer, so that the lookup runs only when a ghost may be shown; what comes back
 * is painted from back to front, fill, outline, then label.
 */
#include "app/ui/lab/lab_ghost.h"

#include "app/ui/ghost_fill.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_painter.h"

namespace quillora::ui {

void lab_ghost_drawing(AppState& s, CanvasPainter& painter, std::size_t glyph, float origin_x, float baseline_y,
                       float scale, float label_x, float label_y) {
  if (!s.settings.show_ghost || !doc(s).font || glyph >= doc(s).font->glyphs.size()) return;
  const auto& layers = doc(s).font->glyphs[glyph]->layers;
  const auto it = layers.find(doc(s).current_master);
  // A layer that exists but holds neither contours nor components counts as not drawn, the same as
  // a missing layer.
  const bool drawn = it != layers.end() && (!it->second.contours.empty() || !it->second.components.empty());
  if (drawn && !s.settings.ghost_always) return;
  const auto ghost = glyph_ghost(s.ghosts, *doc(s).font, s.edit_generation, doc(s).current_master, glyph,
                                 s.reference_profile.get(), drawn);
  if (!ghost) return;
  const Palette& p = s.palette;
  painter.mesh(ghost->fill, origin_x, baseline_y, scale, faded(p.text_strong, 0.1f));
  painter.stroke_path(ghost->outline, origin_x, baseline_y, scale, {1, p.text_faint});
  const std::string label =
      std::string(tr(s.lang, "fantôme", "ghost")) + " \u00b7 " + describe_ghost_source(s.lang, ghost->proposal.source);
  painter.text({label_x, label_y}, TextAnchor::LeftTop, monospace(9.5f), p.warning, label);
}

}  // namespace quillora::ui
