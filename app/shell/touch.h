#pragma once
// The call after every edit (`touch`) and the glyphs an action applies to.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/model/geometry.h"

namespace quillora {

struct AppState;
struct AutoFeatureCache;
struct Font;
struct Layer;

// What `touch` must look at again. Commands that know which glyphs they
// changed say so (mark_glyph_edited); otherwise the next touch runs its
// passes over the whole font.
struct TouchScope {
  bool narrowed = false;  // only `glyphs` changed since the last touch
  bool widened = false;   // something font-wide changed: every glyph is looked at
  std::set<std::size_t> glyphs;
  // Glyphs whose derived data follows other glyphs (metric keys, aligned
  // components): run again after any edit. Valid for `glyph_count` glyphs.
  std::optional<std::set<std::size_t>> dependants;
  std::size_t glyph_count = 0;
  // The last automatic feature block and what it was made from: an edit that
  // changes no name, code point or other input of the block reuses it.
  std::shared_ptr<AutoFeatureCache> feature_cache;
};

struct InkedCache {
  std::string key;
  uint64_t generation = 0;
  std::size_t glyph = 0;
  std::shared_ptr<const Layer> layer;
};

// Raises the edit generation, marks the document modified, and brings the
// derived data in line: metric keys, aligned components, star nodes and live
// seams, and the generated feature code when the font's automatic features
// are on.
void touch(AppState& state);
// Limits the passes of the next touch to this glyph (and the dependants).
void mark_glyph_edited(AppState& state, std::size_t glyph_index);
// The next touch looks at every glyph.
void mark_font_edited(AppState& state);

// The glyph of the editor's active tab.
std::optional<std::size_t> edited_glyph(const AppState& state);
std::vector<std::size_t> target_glyphs(const AppState& state);
// The intermediate layer chosen in the Edit view when the edited glyph has
// it, else the current master.
std::string edited_layer_key(const AppState& state);

std::shared_ptr<const Layer> inked_layer(AppState& state, std::size_t glyph_index);
std::optional<Rect> inked_bounds(AppState& state, std::size_t glyph_index);

std::vector<std::string> glyph_names_at(const std::vector<std::size_t>& indices, const Font& font);
std::vector<std::size_t> glyph_indices_of(const std::vector<std::string>& names, const Font& font);
void open_glyphs_in_editor(AppState& state, const std::vector<std::size_t>& indices);

// The glyphs the characters of the text map to, characters without one skipped.
std::vector<std::string> glyph_names_for_text(std::string_view text, const Font& font);

}  // namespace quillora
