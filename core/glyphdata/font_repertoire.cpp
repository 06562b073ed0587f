/*
 * Connects an open font to the repertoire functions that work on plain names, code points and
 * facts. Most calls here gather those values from the font and hand them over; the rules for
 * scripts, categories and languages are applied by the functions called. Only
 * add_glyphs_for_code_points changes the font.
 */
#include "core/glyphdata/font_repertoire.h"

#include <algorithm>

#include "core/glyphdata/glyph_list.h"
#include "core/model/glyph_set.h"

namespace quillora {

// A component counts by its presence alone; whether the glyph it refers to has an outline is not
// checked.
bool layer_is_drawn(const Layer& layer) { return !layer.contours.empty() || !layer.components.empty(); }

bool glyph_is_drawn(const Glyph& glyph) {
  return std::any_of(glyph.layers.begin(), glyph.layers.end(),
                     [](const auto& entry) { return layer_is_drawn(entry.second); });
}

// An unknown glyph name and a missing layer both give false, just like an empty layer.
bool glyph_layer_drawn(const Font& font, std::string_view name, std::string_view layer_key) {
  const Glyph* glyph = glyph_by_name(font, name);
  if (!glyph) return false;
  auto it = glyph->layers.find(layer_key);
  return it != glyph->layers.end() && layer_is_drawn(it->second);
}

std::vector<GlyphFacts> glyph_facts(const Font& font) {
  std::vector<GlyphFacts> facts;
  facts.reserve(font.glyphs.size());
  for (const GlyphHandle& g : font.glyphs) facts.push_back({g->name, g->unicodes, glyph_is_drawn(*g)});
  return facts;
}

CharScript glyph_script(const Glyph& glyph) { return glyph_script_of(glyph.name, glyph.unicodes); }

GlyphCategory glyph_category(const Glyph& glyph) {
  return glyph_category_of(glyph.name, glyph.unicodes, glyph.category);
}

bool glyph_is_letter(const Glyph& glyph) {
  const GlyphCategory category = glyph_category(glyph);
  // Caselessness is asked only for category Other, so a glyph classed as anything else but Upper
  // or Lower is refused without that test.
  return category == GlyphCategory::Upper || category == GlyphCategory::Lower ||
         (category == GlyphCategory::Other && is_caseless_letter_of(glyph.name, glyph.unicodes));
}

std::optional<std::string> resolve_glyph_name(const Font& font, std::string_view name) {
  // The shared resolver knows no font, so it gets two lookups: one telling whether a name exists,
  // one giving the name of the glyph that carries a code point.
  return resolve_glyph_name_with(
      name, [&](std::string_view n) { return glyph_index(font, n).has_value(); },
      [&](uint32_t cp) -> std::optional<std::string> {
        if (auto index = glyph_index_by_unicode(font, cp)) return font.glyphs[*index]->name;
        return std::nullopt;
      });
}

std::size_t add_glyphs_for_code_points(Font& font, std::span<const uint32_t> code_points) {
  // The facts borrow from the font, so the full list of additions is worked out before the first
  // insertion. The index is rebuilt once, after the last one.
  const std::vector<GlyphSpec> entries = new_glyphs_for_code_points(glyph_facts(font), code_points);
  for (const GlyphSpec& entry : entries) insert_glyph(font, new_glyph(entry.name, entry.code_point));
  reindex_glyphs(font);
  return entries.size();
}

// This and the reports below gather the facts anew on each call, so they follow the font's current
// state at the cost of a walk over its glyphs.
std::vector<uint32_t> font_missing_language_chars(const Font& font, const Language& language) {
  return missing_language_chars(code_point_set_of(glyph_facts(font)), language);
}

std::vector<uint32_t> undrawn_language_chars(const Font& font, const Language& language) {
  return undrawn_language_chars_of(glyph_facts(font), language);
}

std::vector<LanguageCoverage> language_coverage_report(const Font& font) {
  return language_coverage_report_of(glyph_facts(font));
}

std::vector<std::pair<const Language*, std::vector<uint32_t>>> language_missing_report(const Font& font) {
  return language_missing_report_of(glyph_facts(font));
}

}  // namespace quillora
