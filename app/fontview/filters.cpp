/*
 * Decides whether a glyph belongs to a filter of the Font view, names the filter and counts its
 * members. The tests read the glyph and its layer under the current master, except two that need
 * the whole font: their answers are built on first use and kept in FilterMemberships. Call
 * refresh_filter_memberships before testing, because the tests themselves do not compare the
 * generation, document or master.
 */
#include "app/fontview/filters.h"

#include <algorithm>
#include <array>

#include "app/fontview/visible.h"
#include "core/glyphdata/categories.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/interpolation/compatibility.h"

namespace quillora {
namespace {

constexpr std::array<TextPair, 5> kScriptNames = {{
    {"Latin", "Latin"},
    {"Grec", "Greek"},
    {"Cyrillique", "Cyrillic"},
    {"Signes communs", "Common signs"},
    {"Autres écritures", "Other scripts"},
}};

// In the order of GlyphFilterKind from GhostsAndEmpty (3) to ColourLayers (8): the name is read at
// kind - 3, so Composites (5) gives entry 2. A new state needs its entry at the matching place.
constexpr std::array<TextPair, 6> kStateNames = {{
    {"Fantômes et vides", "Ghosts and empty"},
    {"Dessinés", "Drawn"},
    {"Composites", "Composites"},
    {"Non interpolables", "Not interpolable"},
    {"Couleur", "Colour"},
    {"Calques couleur", "Colour layers"},
}};

bool drawn(const Layer& layer) { return !layer.contours.empty() || !layer.components.empty(); }

void build_layer_names(FilterMemberships& m, const Font& font) {
  for (const GlyphHandle& g : font.glyphs)
    for (const ColorLayer& c : g->color_layers) m.colour_layer_names.insert(c.glyph);
  m.layers_built = true;
}

void build_interpolable(FilterMemberships& m, const Font& font) {
  m.not_interpolable.assign(font.glyphs.size(), false);
  for (size_t i = 0; i < font.glyphs.size(); ++i)
    m.not_interpolable[i] = check_compatibility(font, *font.glyphs[i], Lang::Fr).has_value();
  m.interpolable_built = true;
}

}  // namespace

// A value past the table is clamped for scripts, so 7 gives "Other scripts", and wrapped for
// categories, so 9 gives the label of category 1.
std::string_view glyph_filter_name(GlyphFilter f, Lang lang) {
  switch (GlyphFilterKind(f.kind)) {
    case GlyphFilterKind::All: return {};
    case GlyphFilterKind::Script: return kScriptNames[std::min<size_t>(f.value, 4)].in(lang);
    case GlyphFilterKind::GhostsAndEmpty:
    case GlyphFilterKind::Drawn:
    case GlyphFilterKind::Composites:
    case GlyphFilterKind::NotInterpolable:
    case GlyphFilterKind::Colour:
    case GlyphFilterKind::ColourLayers: return kStateNames[f.kind - 3].in(lang);
    default: return glyph_category_label(GlyphCategory(f.value % 8)).in(lang);
  }
}

// A change in any of the four keys resets the whole struct, built flags included, so the next test
// that needs a set builds it again.
void refresh_filter_memberships(FilterMemberships& m, const Font& font, uint64_t generation, uint64_t document,
                                std::string_view master) {
  if (m.generation == generation && m.document == document && m.master == master &&
      m.glyph_count == font.glyphs.size())
    return;
  m = FilterMemberships{};
  m.generation = generation;
  m.document = document;
  m.master = std::string(master);
  m.glyph_count = font.glyphs.size();
}

bool glyph_matches_filter(const FilterContext& ctx, size_t glyph_index, GlyphFilter filter) {
  const Glyph& glyph = *ctx.font.glyphs[glyph_index];
  switch (GlyphFilterKind(filter.kind)) {
    case GlyphFilterKind::All: return true;
    case GlyphFilterKind::Script: return uint8_t(glyph_script(glyph)) == filter.value;
    case GlyphFilterKind::GhostsAndEmpty: {
      // A glyph without a layer under the master matches here and not in Drawn, so the two filters
      // split the font between them.
      const Layer* layer = glyph_master_layer(glyph, ctx.master);
      return !layer || !drawn(*layer);
    }
    case GlyphFilterKind::Drawn: {
      const Layer* layer = glyph_master_layer(glyph, ctx.master);
      return layer && drawn(*layer);
    }
    case GlyphFilterKind::Composites: {
      const Layer* layer = glyph_master_layer(glyph, ctx.master);
      return layer && !layer->components.empty();
    }
    case GlyphFilterKind::NotInterpolable:
      // The size is checked as well as the flag, since the vector is indexed by glyph just below.
      if (!ctx.memberships.interpolable_built || ctx.memberships.not_interpolable.size() != ctx.font.glyphs.size())
        build_interpolable(ctx.memberships, ctx.font);
      return ctx.memberships.not_interpolable[glyph_index];
    case GlyphFilterKind::Colour: return !glyph.color_layers.empty();
    case GlyphFilterKind::ColourLayers:
      if (!ctx.memberships.layers_built) build_layer_names(ctx.memberships, ctx.font);
      return ctx.memberships.colour_layer_names.count(glyph.name) > 0;
    default: return uint8_t(glyph_category(glyph)) == filter.value;
  }
}

size_t filter_member_count(const FilterContext& ctx, GlyphFilter filter) {
  size_t n = 0;
  for (size_t i = 0; i < ctx.font.glyphs.size(); ++i) n += glyph_matches_filter(ctx, i, filter);
  return n;
}

}  // namespace quillora
