/*
 * Brings a font's derived data back in line after an edit, and works out which glyphs and which
 * layer an action applies to. Commands leave marks in the state's TouchScope and then call touch,
 * which runs its passes over every glyph or only over the marked ones and the known dependants. A
 * whole-font run records the dependants that later narrow runs start from. Raising the edit
 * generation also retires the layer cached by inked_layer.
 */
#include "app/shell/touch.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "app/shell/app_state.h"
#include "core/features/feature_assembly.h"
#include "core/model/align.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "core/outline/metric_keys.h"
#include "core/seam/seams.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// Whether the glyph's derived data follows other glyphs.
bool is_dependant(const Glyph& glyph) {
  for (const auto& [key, layer] : glyph.layers) {
    if (layer.lsb_key || layer.rsb_key || layer.width_key) return true;
    for (const Component& c : layer.components)
      if (c.aligned) return true;
  }
  return false;
}

// Repeats because an aligned component can follow a glyph that is itself realigned. With glyph 3
// built on 5 and 5 on the edited 8, ascending order handles 3 before 5 has moved, so 3 settles in
// the second pass. The first pass without an update ends the loop; kMaxAlignPasses bounds it when
// components never settle.
void realign_glyphs(Font& font, const std::set<std::size_t>& glyphs) {
  for (int pass = 0; pass < kMaxAlignPasses; ++pass) {
    std::uint64_t updates = 0;
    for (std::size_t g : glyphs) {
      if (g >= font.glyphs.size()) continue;
      // The keys are gathered first, so that the walk over the layers is finished before
      // realign_layer gets the font to write to.
      std::vector<std::string> keys;
      for (const auto& [key, layer] : font.glyphs[g]->layers)
        for (const Component& c : layer.components)
          if (c.aligned) {
            keys.push_back(key);
            break;
          }
      for (const std::string& key : keys)
        if (realign_layer(font, g, key)) ++updates;
    }
    if (updates == 0) break;
  }
}

void whole_font_passes(AppState& s, Font& font) {
  update_metrics_from_keys(font, doc(s).current_master);
  realign_components(font);
  std::set<std::size_t> dependants;
  for (std::size_t g = 0; g < font.glyphs.size(); ++g) {
    refresh_glyph_after_edit(font, g);
    if (is_dependant(*font.glyphs[g])) dependants.insert(g);
  }
  s.touch_scope.dependants = std::move(dependants);
  s.touch_scope.glyph_count = font.glyphs.size();
}

void glyph_passes(AppState& s, Font& font) {
  auto& dependants = *s.touch_scope.dependants;
  // With dependants {4, 9} and marked glyphs {2, 4}, where 2 follows nothing and 4 has just lost
  // its last key, `involved` becomes {2, 4, 9} and `dependants` {9}. The set must hold a value on
  // entry, which touch checks.
  std::set<std::size_t> involved = dependants;
  for (std::size_t g : s.touch_scope.glyphs) {
    if (g >= font.glyphs.size()) continue;
    involved.insert(g);
    if (is_dependant(*font.glyphs[g])) dependants.insert(g);
    else dependants.erase(g);
  }
  // The order of the whole-font passes: keys, components, then star nodes
  // and live seams.
  update_metrics_from_keys(font, doc(s).current_master, std::vector<std::size_t>(involved.begin(), involved.end()));
  realign_glyphs(font, involved);
  // Unmarked dependants had their metrics and components run again above, but get no refresh here.
  for (std::size_t g : s.touch_scope.glyphs)
    if (g < font.glyphs.size()) refresh_glyph_after_edit(font, g);
}

}  // namespace

void touch(AppState& s) {
  s.edit_generation += 1;
  doc(s).modified = true;
  const auto start = std::chrono::steady_clock::now();
  if (doc(s).font) {
    Font& font = *doc(s).font;
    TouchScope& scope = s.touch_scope;
    // A touch without any mark looks at the whole font, and so does one after the glyph count
    // changed, when the stored indices may no longer fit.
    const bool known =
        scope.narrowed && !scope.widened && scope.dependants && scope.glyph_count == font.glyphs.size();
    if (known) glyph_passes(s, font);
    else whole_font_passes(s, font);
    if (font.auto_features) {
      if (!scope.feature_cache) scope.feature_cache = std::make_shared<AutoFeatureCache>();
      assemble_feature_code(font, *scope.feature_cache);
    }
  }
  // The marks go even without a font, or they would steer the passes of the next edit; the
  // dependants and the feature cache stay for reuse.
  s.touch_scope.narrowed = s.touch_scope.widened = false;
  s.touch_scope.glyphs.clear();
  if (std::getenv("QUILLORA_PROFILE")) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cerr << tr(s.lang, "touch · features et clés : ", "touch · features and keys: ") << ms.count() << " ms\n";
  }
}

void mark_glyph_edited(AppState& s, std::size_t glyph_index) {
  s.touch_scope.narrowed = true;
  s.touch_scope.glyphs.insert(glyph_index);
}

void mark_font_edited(AppState& s) { s.touch_scope.widened = true; }

std::optional<std::size_t> edited_glyph(const AppState& s) {
  if (!doc(s).font || doc(s).editor.active_tab >= doc(s).editor.tabs.size()) return std::nullopt;
  return glyph_index(*doc(s).font, doc(s).editor.tabs[doc(s).editor.active_tab]);
}

std::vector<std::size_t> target_glyphs(const AppState& s) {
  std::vector<std::size_t> out;
  // Zero without a font, so the range tests below drop every index, as they do a selected index
  // past the end.
  const std::size_t n = doc(s).font ? doc(s).font->glyphs.size() : 0;
  switch (doc(s).view) {
    case View::Font:
      for (std::size_t g : doc(s).font_view.selection)
        if (g < n) out.push_back(g);
      break;
    case View::Lab:
      if (s.lab_glyph && *s.lab_glyph < n) out.push_back(*s.lab_glyph);
      break;
    case View::Poster: break;
    case View::Board:
      if (!doc(s).editor.board_drawing) break;
      [[fallthrough]];
    default:
      if (auto g = edited_glyph(s)) out.push_back(*g);
  }
  return out;
}

std::string edited_layer_key(const AppState& s) {
  if (doc(s).view == View::Edit && doc(s).selected_layer) {
    if (auto g = edited_glyph(s); g && doc(s).font->glyphs[*g]->layers.count(*doc(s).selected_layer)) return *doc(s).selected_layer;
  }
  return doc(s).current_master;
}

// Holds a single entry, good for one key, glyph and edit generation, so a change to the layer
// shows only after touch. A missing glyph or layer gives null and leaves the cache as it was.
std::shared_ptr<const Layer> inked_layer(AppState& s, std::size_t glyph_index) {
  const std::string key = edited_layer_key(s);
  const InkedCache& c = s.inked_cache;
  if (c.layer && c.key == key && c.generation == s.edit_generation && c.glyph == glyph_index) return c.layer;
  if (!doc(s).font || glyph_index >= doc(s).font->glyphs.size()) return nullptr;
  const auto& layers = doc(s).font->glyphs[glyph_index]->layers;
  const auto it = layers.find(key);
  if (it == layers.end()) return nullptr;
  // Inking a brush layer joins with the brush tools; until then the layer's
  // own contours are its inked view.
  auto layer = std::make_shared<const Layer>(it->second);
  s.inked_cache = InkedCache{key, s.edit_generation, glyph_index, layer};
  return layer;
}

std::optional<Rect> inked_bounds(AppState& s, std::size_t glyph_index) {
  const auto layer = inked_layer(s, glyph_index);
  if (!layer) return std::nullopt;
  Path path;
  // Only the layer's own contours count; its components add nothing to the bounds.
  for (const Contour& c : layer->contours) append_contour_path(c, path);
  return path_bounds(path);
}

// Indices past the end are dropped, so positions in the result need not match those of the input;
// repeats are kept.
std::vector<std::string> glyph_names_at(const std::vector<std::size_t>& indices, const Font& font) {
  std::vector<std::string> out;
  for (std::size_t i : indices)
    if (i < font.glyphs.size()) out.push_back(font.glyphs[i]->name);
  return out;
}

std::vector<std::size_t> glyph_indices_of(const std::vector<std::string>& names, const Font& font) {
  std::vector<std::size_t> out;
  for (const auto& n : names)
    if (auto i = glyph_index(font, n)) out.push_back(*i);
  return out;
}

void open_glyphs_in_editor(AppState& s, const std::vector<std::size_t>& indices) {
  const auto names = glyph_names_at(indices, *doc(s).font);
  if (names.empty()) return;
  open_glyph_tab(doc(s).editor, names);
  doc(s).view = View::Edit;
}

// Repeated characters give repeated names, in the order of the text. next_utf8_char moves `i` on,
// which ends the loop.
std::vector<std::string> glyph_names_for_text(std::string_view text, const Font& font) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = unicode::next_utf8_char(text, i);
    if (auto g = glyph_index_by_unicode(font, uint32_t(c))) out.push_back(font.glyphs[*g]->name);
  }
  return out;
}

}  // namespace quillora
