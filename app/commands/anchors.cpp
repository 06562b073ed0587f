// The connection anchors of joined scripts, and the aligned flag of components.
#include <cmath>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "core/glyphdata/cursive.h"

namespace quillora {
namespace {

// The text ends at "height" because add_connection_anchors passes the number as the tail that
// anchor_command appends.
constexpr TextPair kPlaced{"glyphe avec ancres entry et exit à la hauteur", "glyph with entry and exit anchors at height"};
constexpr TextPair kPlacedMany{"glyphes avec ancres entry et exit à la hauteur",
                               "glyphs with entry and exit anchors at height"};
constexpr TextPair kRemoved{"glyphe sans ancres de liaison", "glyph without connection anchors"};
constexpr TextPair kRemovedMany{"glyphes sans ancres de liaison", "glyphs without connection anchors"};
constexpr TextPair kRefitted{"glyphe aux ancres de liaison recalculées", "glyph with recomputed connection anchors"};
constexpr TextPair kRefittedMany{"glyphes aux ancres de liaison recalculées",
                                 "glyphs with recomputed connection anchors"};
constexpr TextPair kAlignComponent{"Aligner un composant", "Align component"};
constexpr TextPair kUnalignComponent{"Désaligner un composant", "Unalign component"};

// One whole-font step around a font-wide anchor operation, then its count.
void anchor_command(AppState& s, const std::function<std::size_t(Font&)>& operation, TextPair singular,
                    TextPair plural, const std::string& tail = {}) {
  if (!doc(s).font) return;
  // Filled by the operation inside the recorded edit and read after it, so the status can only be
  // written once the edit has returned.
  std::size_t count = 0;
  recorded_font_edit(s, [&](Font& font) { count = operation(font); });
  set_status(s, counted(count, singular, plural, s.lang) + tail);
}

}  // namespace

void add_connection_anchors(AppState& s) {
  // Tested here as well as in anchor_command, because connection_height reads the font before that
  // call.
  if (!doc(s).font) return;
  const double height = connection_height(*doc(s).font, doc(s).current_master);
  const std::string master = doc(s).current_master;
  // Only the message rounds the height: 249.6 is shown as 250, while the anchors are placed with
  // the exact value.
  anchor_command(
      s, [&](Font& font) { return place_connection_anchors(font, master, height); }, kPlaced, kPlacedMany,
      " " + std::to_string(static_cast<long long>(std::round(height))));
}

void remove_connection_anchors(AppState& s) {
  anchor_command(s, clear_connection_anchors, kRemoved, kRemovedMany);
}

void recompute_connection_anchors(AppState& s) {
  anchor_command(s, refit_connection_anchors, kRefitted, kRefittedMany);
}

// Changes the flag in the current master's layer, for one component or for all of them when none
// is given, and returns how many changed. A missing glyph or layer, or an index past the last
// component, gives 0.
std::size_t set_component_alignment(AppState& s, std::size_t glyph_index, std::optional<std::size_t> component,
                                    bool aligned) {
  if (!doc(s).font || glyph_index >= doc(s).font->glyphs.size()) return 0;
  const std::string key = doc(s).current_master;
  const auto& layers = doc(s).font->glyphs[glyph_index]->layers;
  const auto it = layers.find(key);
  if (it == layers.end()) return 0;
  // The components that differ are collected before any step begins, so a call that changes
  // nothing leaves no undo step. Flags on, off, on with aligned set list only component 1.
  std::vector<std::size_t> listed;
  const std::vector<Component>& components = it->second.components;
  for (std::size_t c = 0; c < components.size(); ++c)
    if ((!component || *component == c) && components[c].aligned != aligned) listed.push_back(c);
  if (listed.empty()) return 0;
  const std::string label((aligned ? kAlignComponent : kUnalignComponent).in(s.lang));
  std::optional<PendingStep> step;
  // A glyph step is used only when the edited layer is the master's own layer, the one changed
  // here; otherwise the step covers the font.
  if (edited_layer_key(s) == key) step = begin_glyph_step(s, glyph_index, label);
  else step = begin_font_step(s, label);
  // The lookup above was read-only, so the layer is fetched again through edit_glyph. The key is
  // known to exist, so the brackets add no layer.
  Layer& layer = edit_glyph(*doc(s).font, glyph_index).layers[key];
  for (std::size_t c : listed) layer.components[c].aligned = aligned;
  if (step) end_step(s, std::move(*step));
  return listed.size();
}

}  // namespace quillora
