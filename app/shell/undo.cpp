/*
 * Keeps a document's undo and redo lists and moves the font back and forth along them. An entry
 * holds an earlier state of one layer or of the whole font; applying it swaps that state with the
 * present one, so the same object then serves the other direction. Commands either record the
 * state before they edit, or open a step with begin_font_step or begin_glyph_step and let end_step
 * record it if something changed. undo and redo leave the touch to their callers, whereas end_step
 * touches by itself.
 */
#include "app/shell/undo.h"

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/last_action.h"
#include "app/shell/filter_preview.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/project/board_canvas.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;

// Applies one entry of `from` and moves its inverse onto `to`.
bool move_step(AppState& s, std::vector<HistoryEntry>& from, std::vector<HistoryEntry>& to) {
  if (from.empty()) return false;
  HistoryEntry entry = std::move(from.back());
  from.pop_back();
  // A change that no longer finds its glyph, layer or board gives no inverse: the entry is then
  // gone from both lists, yet the move counts as made. Otherwise the label and the time travel
  // with it.
  if (auto inverse = apply_change(s, std::move(entry.change)))
    to.push_back(HistoryEntry{std::move(*inverse), std::move(entry.label), entry.time});
  return true;
}

void after_history_move(AppState& s) {
  // The outline swapped in may lack the nodes that were selected.
  clear_node_selection(doc(s).editor);
  touch(s);
}

// A board canvas's pseudo-glyph that no real glyph shadows: the board index.
std::optional<std::uint64_t> board_of(const Font& font, const std::string& name) {
  const auto board = canvas_glyph_board_index(name);
  if (!board || glyph_index(font, name)) return std::nullopt;
  return board;
}

// A step recorded while a filter's live preview is shown is taken on the
// drawing itself: the preview goes back first, so that the edit lands on the
// real outline, and the dialog previews it afresh on its next frame.
void settle_filter_preview(AppState& s) {
  if (!s.filter_preview) return;
  revert_filter_preview(s);
  s.filters.preview_key.clear();
}

}  // namespace

Font& active_font(AppState& s) { return *doc(s).font; }

std::string default_undo_label(Lang lang) { return tr(lang, "Modification", "Edit"); }

std::optional<std::string> frame_action_label(const AppState& s) { return last_action_label(s.frame_started); }

std::string action_undo_label(const AppState& s) {
  return frame_action_label(s).value_or(default_undo_label(s.lang));
}

void push_history(std::vector<HistoryEntry>& undo, std::vector<HistoryEntry>& redo, std::string label,
                  HistoryChange change) {
  // Over the limit the oldest entry goes. The redo list is emptied because its entries continue
  // from a state that the new edit has left.
  undo.push_back(HistoryEntry{std::move(change), std::move(label), Clock::now()});
  if (undo.size() > kUndoLimit) undo.erase(undo.begin());
  redo.clear();
}

void push_undo(AppState& s, std::string label, HistoryChange change) {
  push_history(doc(s).undo, doc(s).redo, std::move(label), std::move(change));
}

// Must run before the edit, since it copies the layer as it stands. Nothing is recorded when the
// glyph or the layer is missing.
void push_layer_undo(AppState& s, std::size_t glyph_index, const std::string& key, const std::string& label) {
  settle_filter_preview(s);
  if (!doc(s).font || glyph_index >= doc(s).font->glyphs.size()) return;
  const Glyph& g = *doc(s).font->glyphs[glyph_index];
  const auto it = g.layers.find(key);
  if (it == g.layers.end()) return;
  push_undo(s, label + " \xC2\xB7 " + g.name, LayerChange{it->second, g.name, key});
}

void record_glyph_undo(AppState& s, std::size_t glyph_index) {
  push_layer_undo(s, glyph_index, edited_layer_key(s), action_undo_label(s));
}

std::string font_undo_label(const AppState& s) {
  return font_undo_label(action_undo_label(s), target_glyphs(s).size(), s.lang);
}

// "Edit" with 3 glyphs gives "Edit · 3 glyphs", the number tied to its word by a no-break space; 0
// or 1 leaves the label alone.
std::string font_undo_label(std::string label, std::size_t n, Lang lang) {
  if (n > 1) label += fmt::format(" \xC2\xB7 {}\xC2\xA0{}", n, tr(lang, "glyphes", "glyphs"));
  return label;
}

void record_font_undo(AppState& s) { record_font_undo_labelled(s, font_undo_label(s)); }

void record_font_undo_labelled(AppState& s, std::string label) {
  settle_filter_preview(s);
  push_undo(s, std::move(label), WholeFontChange{std::make_shared<Font>(*doc(s).font)});
}

std::optional<HistoryChange> apply_change(AppState& s, HistoryChange change) {
  if (auto* whole = std::get_if<WholeFontChange>(&change)) {
    if (!whole->font) return std::nullopt;
    std::swap(doc(s).font, whole->font);
    reindex_glyphs(*doc(s).font);
    // The font brought in may not have the current master, for instance when the step being undone
    // had added it; its first master then takes over.
    if (!doc(s).font->masters.empty() && !master_by_id(*doc(s).font, doc(s).current_master))
      doc(s).current_master = doc(s).font->masters.front().id;
    mark_font_edited(s);
    return change;  // now holding the font it replaced
  }
  auto& layer = std::get<LayerChange>(change);
  Font& font = *doc(s).font;
  // The target is found again by name, not by index, so the entry still applies after glyphs have
  // changed places.
  if (const auto board = board_of(font, layer.glyph)) {
    if (*board >= font.boards.size()) return std::nullopt;
    std::swap(font.boards.edit()[*board].canvas, layer.layer);
    return change;
  }
  const auto index = glyph_index(font, layer.glyph);
  if (!index) return std::nullopt;
  Glyph& glyph = edit_glyph(font, *index);
  const auto it = glyph.layers.find(layer.key);
  if (it == glyph.layers.end()) return std::nullopt;
  std::swap(it->second, layer.layer);
  mark_glyph_edited(s, *index);
  return change;
}

bool undo(AppState& s) {
  settle_filter_preview(s);
  return move_step(s, doc(s).undo, doc(s).redo);
}
bool redo(AppState& s) {
  settle_filter_preview(s);
  return move_step(s, doc(s).redo, doc(s).undo);
}

void undo_command(AppState& s) {
  if (undo(s)) after_history_move(s);
}

void redo_command(AppState& s) {
  if (redo(s)) after_history_move(s);
}

void go_to_history(AppState& s, std::size_t n) {
  // With 5 entries to undo and 2 to redo, all of them applicable, n = 3 undoes twice, while n = 9
  // redoes twice and stops at 7, where redo returns false. However many steps are taken, their
  // marks gather for one touch at the end.
  bool moved = false;
  while (doc(s).undo.size() > n && undo(s)) moved = true;
  while (doc(s).undo.size() < n && redo(s)) moved = true;
  if (moved) after_history_move(s);
}

std::vector<std::string> history_lines(const AppState& s) {
  std::vector<std::string> out;
  // Newest first, numbered as go_to_history counts: with two entries on each list the lines run 4
  // and 3 (undone), 2 (current), 1.
  const std::size_t k = doc(s).undo.size(), m = doc(s).redo.size();
  // The redo list's last entry is the next to redo: position k + 1.
  for (std::size_t j = 0; j < m; ++j)
    out.push_back(fmt::format(fmt::runtime(tr(s.lang, "historique {} (annulé) : {}", "history {} (undone): {}")), k + m - j,
                              doc(s).redo[j].label));
  for (std::size_t i = k; i-- > 0;)
    out.push_back(fmt::format(fmt::runtime(tr(s.lang, "historique {}{} : {}", "history {}{}: {}")), i + 1,
                              i + 1 == k ? tr(s.lang, " (courant)", " (current)") : "", doc(s).undo[i].label));
  return out;
}

// Must be called before the edit and needs a loaded font. The copy waits in the step, and the
// history is not written to until end_step.
PendingStep begin_font_step(AppState& s, std::optional<std::string> label) {
  settle_filter_preview(s);
  PendingStep step;
  step.label_ = label ? std::move(*label) : font_undo_label(s);
  step.font_ = std::make_shared<Font>(*doc(s).font);
  step.generation_ = s.edit_generation;
  return step;
}

std::optional<PendingStep> begin_glyph_step(AppState& s, std::size_t glyph_index, std::optional<std::string> label) {
  settle_filter_preview(s);
  if (!doc(s).font || glyph_index >= doc(s).font->glyphs.size()) return std::nullopt;
  const Glyph& g = *doc(s).font->glyphs[glyph_index];
  const std::string key = edited_layer_key(s);
  const auto it = g.layers.find(key);
  if (it == g.layers.end()) return std::nullopt;
  PendingStep step;
  step.label_ = (label ? std::move(*label) : action_undo_label(s)) + " \xC2\xB7 " + g.name;
  step.layer_ = LayerChange{it->second, g.name, key};
  step.glyph_index_ = glyph_index;
  step.generation_ = s.edit_generation;
  return step;
}

bool end_step(AppState& s, PendingStep&& step) {
  Font& font = *doc(s).font;
  if (step.layer_) {
    const LayerChange& before = *step.layer_;
    const auto index = step.glyph_index_;
    // The index alone proves nothing if glyphs were moved or renamed during the step. Such a step
    // counts as changed, and its touch covers the whole font.
    const bool same_glyph = index < font.glyphs.size() && font.glyphs[index]->name == before.glyph;
    // The conditional makes a temporary copy in both cases; the const reference keeps it alive, so
    // `it` stays valid for the comparison.
    const auto& layers = same_glyph ? font.glyphs[index]->layers : decltype(font.glyphs[0]->layers){};
    const auto it = layers.find(before.key);
    if (same_glyph && it != layers.end() && it->second == before.layer) return false;
    push_undo(s, std::move(step.label_), std::move(*step.layer_));
    if (same_glyph) mark_glyph_edited(s, index);
    else mark_font_edited(s);
    touch(s);
    return true;
  }
  const Font& before = *step.font_;
  bool glyphs_same = before.glyphs.size() == font.glyphs.size();
  // Names are compared position by position: two glyphs trading places keep the count but clear
  // this flag.
  bool names_same = glyphs_same;
  std::vector<std::size_t> changed;
  if (glyphs_same) {
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
      GlyphHandle& now = font.glyphs[i];
      // Handles that still share one glyph cannot differ, which spares the full comparison for
      // glyphs that were not written to.
      if (now.shares_with(before.glyphs[i])) continue;
      // Written to but left as it was: share the step's glyph again.
      if (*now == *before.glyphs[i]) now = before.glyphs[i];
      else changed.push_back(i);
      names_same = names_same && now->name == before.glyphs[i]->name;
    }
  }
  const bool rest_same = same_fields_besides_glyphs(before, font);
  // Without a change there is no entry and no touch, so the redo list, the modified mark and the
  // edit generation stay as they are.
  if (glyphs_same && changed.empty() && rest_same) return false;
  push_undo(s, std::move(step.label_), WholeFontChange{std::move(step.font_)});
  // Only edits inside glyphs narrow the passes of touch; renamed or moved
  // glyphs and anything font-wide widen them.
  if (names_same && rest_same) {
    for (std::size_t i : changed) mark_glyph_edited(s, i);
  } else {
    mark_font_edited(s);
  }
  touch(s);
  return true;
}

}  // namespace quillora
