/*
 * Adds derived glyphs to a font and lists which ones could be added. A ligature is composed of
 * components that refer to its letters, while an alternate is a full copy of its source. The
 * candidate functions only read the font, and the names they return can be passed straight to the
 * two building functions, which change it. Lookups go through the glyph index, so the builders
 * reindex after changing the glyph list.
 */
#include "core/glyphdata/ligatures.h"

#include <algorithm>

#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"

namespace quillora {

namespace {

const std::vector<LigatureRecipe>& recipes() {
  static const std::vector<LigatureRecipe> table = {
      {"f_f", {"f", "f"}},           {"f_i", {"f", "i"}},           {"f_l", {"f", "l"}},
      {"f_f_i", {"f", "f", "i"}}, {"f_f_l", {"f", "f", "l"}},
  };
  return table;
}

constexpr std::string_view kAlternateCandidates[] = {
    "l",     "s",      "t",     "e",      "n",     "m",     "p",      "r",           "f",
    "c",     "o",      "d",     "g",      "z",     "L",     "S",      "T",           "E",
    "N",     "M",      "P",     "R",      "F",     "C",     "O",      "D",           "G",
    "Z",     "zero",   "one",   "two",    "three", "four",  "five",   "six",         "seven",
    "eight", "nine",   "period", "hyphen", "exclam", "question", "asterisk", "equal", "underscore",
    "quotesingle", "quotedbl",
};

const LigatureRecipe* recipe_named(std::string_view name) {
  for (const LigatureRecipe& r : recipes())
    if (r.name == name) return &r;
  return nullptr;
}

// A missing glyph or layer counts as advance 0, so the next letter is then placed at the same x.
double advance_in(const Font& font, std::string_view name, std::string_view key) {
  const Glyph* glyph = glyph_by_name(font, name);
  if (!glyph) return 0;
  auto it = glyph->layers.find(key);
  return it == glyph->layers.end() ? 0 : it->second.width;
}

}  // namespace

std::span<const LigatureRecipe> ligature_recipes() { return recipes(); }

std::span<const std::string_view> alternate_candidate_names() { return kAlternateCandidates; }

std::size_t build_f_ligatures(Font& font, std::span<const std::string> names) {
  std::size_t created = 0;
  for (const std::string& name : names) {
    const LigatureRecipe* recipe = recipe_named(name);
    // Names outside the table and glyphs the font already has are skipped and not counted.
    if (!recipe || glyph_index(font, name)) continue;
    Glyph glyph = new_glyph(name);
    for (const Master& master : font.masters) {
      Layer layer;
      double x = 0;
      // With an f 300 wide and an i 250 wide, f_f_i gets components at x 0, 300 and 600 and an
      // advance of 850.
      for (std::string_view part : recipe->parts) {
        layer.components.push_back(new_component_at(std::string(part), x, 0));
        x += advance_in(font, part, master.id);
      }
      layer.width = x;
      glyph.layers[master.id] = std::move(layer);
    }
    insert_glyph(font, std::move(glyph));
    ++created;
  }
  reindex_glyphs(font);
  return created;
}

std::vector<std::string> create_glyph_alternates(Font& font, std::span<const std::string> names) {
  std::vector<std::string> created;
  for (const std::string& name : names) {
    const auto source = glyph_index(font, name);
    if (!source) continue;
    // Copies the glyph itself, not its handle, so the renaming and clearing below leave the source
    // as it was.
    Glyph copy = *font.glyphs[*source];
    std::string alt;
    // If a.alt1 exists, the copy of a becomes a.alt2. A name given twice yields two alternates,
    // because the reindexing in each round makes the first one visible to this search.
    for (unsigned n = 1;; ++n) {
      alt = name + ".alt" + std::to_string(n);
      if (!glyph_index(font, alt)) break;
    }
    copy.name = alt;
    // The source keeps its code points; left in the copy, they would have two glyphs claim the
    // same character.
    copy.unicodes.clear();
    copy.modules.clear();
    copy.liquid.clear();
    const auto at = glyph_index(font, name);
    const std::size_t position = at ? *at + 1 : font.glyphs.size();
    font.glyphs.insert(font.glyphs.begin() + static_cast<std::ptrdiff_t>(position), GlyphHandle(std::move(copy)));
    reindex_glyphs(font);  // later positions moved
    created.push_back(std::move(alt));
  }
  reindex_glyphs(font);
  return created;
}

std::vector<std::string> ligature_candidates(const Font& font, std::string_view layer_key) {
  std::vector<std::string> out;
  for (const LigatureRecipe& r : recipes()) {
    if (glyph_index(font, r.name)) continue;
    if (std::all_of(r.parts.begin(), r.parts.end(),
                    [&](std::string_view part) { return glyph_layer_drawn(font, part, layer_key); }))
      out.emplace_back(r.name);
  }
  return out;
}

std::vector<std::string> alternate_candidates(const Font& font, std::string_view layer_key) {
  std::vector<std::string> out;
  for (std::string_view name : kAlternateCandidates) {
    if (!glyph_layer_drawn(font, name, layer_key)) continue;
    // Only .alt1 is tested: a glyph that has just .alt2 is still offered, and
    // create_glyph_alternates then gives it the free .alt1.
    if (glyph_index(font, std::string(name) + ".alt1")) continue;
    out.emplace_back(name);
  }
  return out;
}

}  // namespace quillora
