/*
 * Grows a font in a fixed order: the recipes of the entries show which combining marks are wanted,
 * the marks are made, the entries are inserted, and the composites are built last, when their
 * parts can be found. The language path turns missing characters into entries for the same
 * routine, except where a glyph of the right name only needs the code point.
 */
#include "core/glyphdata/add_glyphs.h"

#include <numeric>
#include <string>

#include "core/glyphdata/composites.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/recipes.h"
#include "core/model/glyph_set.h"

namespace quillora {

std::vector<std::size_t> add_glyphs_from_specs(Font& font, std::span<const GlyphSpec> entries) {
  const std::size_t before = font.glyphs.size();
  std::vector<std::string> needed;
  for (const GlyphSpec& entry : entries) {
    const auto cp = entry.code_point ? entry.code_point : char_of_glyph_name(entry.name);
    if (!cp) continue;
    if (auto recipe = composite_recipe(*cp)) needed.insert(needed.end(), recipe->begin(), recipe->end());
  }
  marks_from_spacing_accents(font, needed);
  for (const GlyphSpec& entry : entries) {
    if (glyph_index(font, entry.name)) continue;
    if (entry.code_point && glyph_index_by_unicode(font, *entry.code_point)) continue;
    insert_glyph(font, new_glyph(entry.name, entry.code_point));
  }
  reindex_glyphs(font);
  // New glyphs go to the end of the list: with 200 glyphs before and 203 now, the result is 200,
  // 201, 202, marks first.
  std::vector<std::size_t> appended(font.glyphs.size() - before);
  std::iota(appended.begin(), appended.end(), before);
  build_composites_in_order(font, appended);
  return appended;
}

std::vector<std::size_t> add_language_glyphs(Font& font, const Language& language) {
  std::vector<GlyphSpec> entries;
  for (uint32_t cp : font_missing_language_chars(font, language)) {
    std::string name = glyph_name_for_char(cp);
    if (auto index = glyph_index(font, name)) {
      edit_glyph(font, *index).unicodes.push_back(cp);
      continue;
    }
    entries.push_back({std::move(name), cp});
  }
  if (entries.empty()) return {};
  return add_glyphs_from_specs(font, entries);
}

}  // namespace quillora
