#include "app/ui/fontview/fills_ahead.h"

#include <algorithm>

#include "app/fontview/visible.h"
#include "app/shell/app_state.h"
#include "app/ui/glyph_mesh.h"
#include "core/model/font.h"

namespace quillora::ui {
namespace {

FontFillsAhead& ahead_of(AppState& s) {
  if (!doc(s).font_view.fills_ahead) doc(s).font_view.fills_ahead = std::make_shared<FontFillsAhead>();
  return *doc(s).font_view.fills_ahead;
}

// Whether the cell draws a fill of the glyph: its layer under the master has
// an outline.
bool drawn_filled(const Font& font, std::size_t glyph, const std::string& master) {
  const Layer* layer = glyph_master_layer(*font.glyphs[glyph], master);
  return layer && (!layer->contours.empty() || !layer->components.empty());
}

}  // namespace

void fill_glyphs_ahead(AppState& s, const std::shared_ptr<const std::vector<std::size_t>>& visible, std::size_t first,
                       std::size_t end, double scale) {
  FontFillsAhead& a = ahead_of(s);
  const std::vector<std::size_t>& seq = *visible;
  end = std::min(end, seq.size());
  const int level = glyph_fill_level(scale);
  const bool same = a.sequence == visible && a.document == doc(s).id && a.generation == s.edit_generation &&
                    a.master == doc(s).current_master && a.level == level;
  if (a.task) {
    auto outcome = take_task_outcome(*a.task);
    if (outcome.kind == OutcomeKind::Pending) {
      if (same) return;
      // Asked for another sequence, master or scale: its fills are not waited for.
      a.task->progress->cancel = true;
    } else if (outcome.kind == OutcomeKind::Done && *outcome.value) {
      adopt_glyph_fills(s.glyph_meshes, *doc(s).font, s.edit_generation, std::move(**outcome.value));
    }
    a.task.reset();
  }
  if (first >= end) return;
  const std::size_t screen = end - first, reach = 3 * screen;
  // Still a screen of asked fills on either side (or the sequence's end).
  if (same && (a.first == 0 || first >= a.first + screen) && (a.end >= seq.size() || end + screen <= a.end)) return;
  const std::size_t want_first = first > reach ? first - reach : 0, want_end = std::min(seq.size(), end + reach);
  // The positions to look at: those not asked for under the same key, nearest
  // to the view first; those in view are the frame's own.
  std::vector<std::size_t> glyphs;
  auto look = [&](std::size_t p) {
    if (same && p >= a.first && p < a.end) return;
    const std::size_t g = seq[p];
    if (g < doc(s).font->glyphs.size() && drawn_filled(*doc(s).font, g, doc(s).current_master) &&
        !glyph_fill_cached(s.glyph_meshes, *doc(s).font, g, doc(s).current_master, scale))
      glyphs.push_back(g);
  };
  for (std::size_t d = 0; end + d < want_end || first > want_first + d; ++d) {
    if (end + d < want_end) look(end + d);
    if (first > want_first + d) look(first - 1 - d);
  }
  a.sequence = visible;
  a.document = doc(s).id;
  a.generation = s.edit_generation;
  a.master = doc(s).current_master;
  a.level = level;
  a.first = want_first;
  a.end = want_end;
  if (glyphs.empty()) return;
  // A copy of another generation, or one whose glyphs are not those of the
  // font any more (the generation tells every edit; the glyphs, a change
  // made without one), is taken again.
  const bool copy_current = a.copy && a.copy_document == doc(s).id && a.copy_generation == s.edit_generation &&
                            a.copy->glyphs.size() == doc(s).font->glyphs.size() &&
                            std::all_of(glyphs.begin(), glyphs.end(),
                                        [&](std::size_t g) { return a.copy->glyphs[g].shares_with(doc(s).font->glyphs[g]); });
  if (!copy_current) {
    a.copy = std::make_shared<const Font>(*doc(s).font);
    a.copy_document = doc(s).id;
    a.copy_generation = s.edit_generation;
  }
  a.task.emplace(spawn_task<std::shared_ptr<GlyphFillBatch>>(
      s.edit_generation, s.active, "cases",
      [font = a.copy, glyphs = std::move(glyphs), master = doc(s).current_master, scale](TaskProgress& progress) {
        return std::make_shared<GlyphFillBatch>(make_glyph_fills(*font, glyphs, master, progress.cancel, scale));
      }));
}

bool glyph_fills_ahead_idle(const AppState& s) { return !doc(s).font_view.fills_ahead || !doc(s).font_view.fills_ahead->task; }

}  // namespace quillora::ui
