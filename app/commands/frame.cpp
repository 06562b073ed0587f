/*
 * Applies an operation to copies of glyph layers and writes back the copies that differ, with an
 * undo step opened before the first write and closed after the last. The targets or the active
 * glyph are settled before a step is opened, so an early return leaves no step pending. The
 * smaller functions decide which layer, masters and node selection an operation sees, and all of
 * them read the current document held in AppState.
 */
#include "app/commands/frame.h"

#include <cmath>

#include "app/shell/app_state.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {

void set_status(AppState& s, std::string message) { s.status_text = std::move(message); }

std::optional<std::size_t> active_glyph(const AppState& s) {
  // Tested first because the next line dereferences the font.
  if (!doc(s).font) return std::nullopt;
  return active_tab_glyph_index(doc(s).editor, *doc(s).font);
}

std::vector<std::string> master_ids(const Font& font) {
  std::vector<std::string> ids;
  ids.reserve(font.masters.size());
  for (const Master& m : font.masters) ids.push_back(m.id);
  return ids;
}

bool editing_drawing(const AppState& s) {
  return doc(s).view == View::Edit || (doc(s).view == View::Board && doc(s).editor.board_drawing);
}

const NodeSelection& selection_for_edited_layer(const AppState& s) {
  // Static because a reference is returned: an empty local would be gone before the caller could
  // read it.
  static const NodeSelection none;
  return editing_drawing(s) ? doc(s).editor.node_selection : none;
}

std::set<std::size_t> contours_of(const NodeSelection& selection) {
  std::set<std::size_t> out;
  for (const NodeRef& r : selection) out.insert(r.contour);
  return out;
}

double round_coordinate(double v, bool whole_units) {
  // With 12.34, whole units give 12; tenths go through 123.4 and 123 to give 12.3.
  return whole_units ? std::round(v) : std::round(v * 10) / 10;
}

void round_layer_nodes(Layer& layer, bool whole_units) {
  for (Contour& c : layer.contours)
    for (Node& n : c.nodes) {
      n.x = round_coordinate(n.x, whole_units);
      n.y = round_coordinate(n.y, whole_units);
    }
}

void record_glyph_undo_labelled(AppState& s, std::size_t glyph_index, const std::string& label) {
  push_layer_undo(s, glyph_index, edited_layer_key(s), label);
}

FrameResult apply_to_target_layers(AppState& s, LayerScope scope, bool keep_selection,
                                   const LayerOperation& operation, std::optional<std::string> label) {
  FrameResult result;
  // Copied by value, since the editor's selection is cleared below and may have to be put back.
  const NodeSelection kept = doc(s).editor.node_selection;
  const std::vector<std::size_t> targets = target_glyphs(s);
  result.targets = targets.size();
  if (targets.empty()) return result;

  std::optional<PendingStep> step;
  // A glyph step covers one glyph only, so several targets, or one target in all masters, take a
  // font step.
  if (targets.size() == 1 && scope == LayerScope::Edited)
    step = begin_glyph_step(s, targets.front(), std::move(label));
  else
    step = begin_font_step(s, std::move(label));

  Font& font = *doc(s).font;
  const std::string key = edited_layer_key(s);
  const std::vector<std::string> keys = scope == LayerScope::Edited ? std::vector<std::string>{key} : master_ids(font);
  const NodeSelection empty;
  for (std::size_t g : targets) {
    for (const std::string& k : keys) {
      const auto& layers = font.glyphs[g]->layers;
      const auto it = layers.find(k);
      // A target without this layer is skipped, not given one, though it still counts in
      // `targets`.
      if (it == layers.end()) continue;
      Layer copy = it->second;
      // Node references index the contours of the edited layer and mean nothing in another master,
      // which therefore gets the empty selection.
      const NodeSelection& selection = k == key ? selection_for_edited_layer(s) : empty;
      result.total += operation(copy, selection);
      // Only changed layers are written, so unchanged glyphs stay shared with the step.
      if (!(copy == it->second)) edit_glyph(font, g).layers[k] = std::move(copy);
    }
  }
  clear_node_selection(doc(s).editor);
  if (step) result.changed = end_step(s, std::move(*step));
  if (keep_selection) doc(s).editor.node_selection = kept;
  return result;
}

std::optional<ActiveLayerResult> edit_active_layer(AppState& s, const LayerOperation& operation,
                                                   std::optional<std::string> label) {
  const auto g = active_glyph(s);
  if (!g) return std::nullopt;
  auto step = begin_glyph_step(s, *g, std::move(label));
  if (!step) return std::nullopt;
  const std::string key = edited_layer_key(s);
  // at() relies on begin_glyph_step having returned no step for a glyph that lacks this layer.
  Layer copy = doc(s).font->glyphs[*g]->layers.at(key);
  ActiveLayerResult result;
  result.count = operation(copy, doc(s).editor.node_selection);
  if (!(copy == doc(s).font->glyphs[*g]->layers.at(key))) edit_glyph(*doc(s).font, *g).layers[key] = std::move(copy);
  result.changed = end_step(s, std::move(*step));
  return result;
}

}  // namespace quillora
