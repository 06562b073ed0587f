#pragma once
// Recipes of accented and look-alike letters (a base glyph and its marks, or
// the one glyph whose shape a letter shares), the plain decomposition used by
// the feature generator, and the default anchors of letters and marks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"

namespace quillora {

// Glyph names, the base first, then the marks in decomposition order. One part:
// the letter is that glyph placed unchanged.
using Recipe = std::vector<std::string>;

struct LookalikeRow {
  uint32_t code_point;
  uint32_t reuses;  // the code point of the glyph it is drawn as
};

// The 40 letters drawn as another ("Α" as "A", "Đ" as "Eth").
std::span<const LookalikeRow> lookalike_bases();

std::optional<Recipe> composite_recipe(uint32_t cp);

// The recipe with every part replaced by the font's glyph playing its role;
// none when there is no recipe or a part has no glyph.
std::optional<Recipe> font_recipe(const Font& font, uint32_t cp);

// The canonical decomposition of a Latin, Greek or Cyrillic letter (or of the
// spacing dieresis, psili or dasia) followed only by combining diacritics.
std::optional<std::vector<uint32_t>> accent_decomposition(uint32_t cp);

Anchor new_anchor(std::string name, double x, double y);

// The extra anchors ("ogonek", "topright", "topleft") that accented letters
// ask of a base glyph, by base name; empty for other names.
std::span<const std::string> extra_anchor_names(std::string_view base_name);

// The extra anchors of the glyph's name placed on its edges: "topright" at
// (right, height), "ogonek" at (right, 0), "topleft" at (left, height).
std::vector<Anchor> extra_anchors(const Glyph& glyph, double left, double right, double height);

// The anchors a glyph's layer for the master gets by default: "top"/"bottom"
// on letters, "_top"/"top" or "_bottom"/"bottom" and the special ones on
// marks; empty for other categories, or without that layer or master.
std::vector<Anchor> default_anchors(const Font& font, const Glyph& glyph, std::string_view master_id);

}  // namespace quillora
