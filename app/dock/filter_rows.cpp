/*
 * Counts the glyphs each Font view filter keeps and turns the counts into rows for display.
 * refresh_filter_counts compares the key stored in the record with the caller's; on a mismatch it
 * clears the record and has count_font walk the glyphs once. The row builders then read the
 * finished record through filter_count and never touch the font. The caller owns both the counts
 * and the memberships and has to refresh them before asking for rows, since the row builders do
 * not test the valid flag.
 */
#include "app/dock/filter_rows.h"

#include <algorithm>

#include "app/fontview/visible.h"
#include "app/shell/lang_text.h"
#include "core/glyphdata/font_repertoire.h"

namespace quillora {
namespace {

// A script absent from this array would still be counted but get no row, because listed_scripts
// walks only the codes it is given.
constexpr std::array<CharScript, 5> kScriptOrder = {CharScript::Latin, CharScript::Greek, CharScript::Cyrillic,
                                                    CharScript::Common, CharScript::Other};

bool drawn_layer(const Layer& layer) { return !layer.contours.empty() || !layer.components.empty(); }

GlyphFilter of(GlyphFilterKind kind, uint8_t value = 0) { return GlyphFilter{uint8_t(kind), value}; }

// Adds to the counts without clearing them, so the record must come in zeroed, with the
// memberships already refreshed for the same font and master.
void count_font(FilterCounts& c, FilterMemberships& memberships, const Font& font, std::string_view master) {
  const FilterContext ctx{font, master, memberships};
  const bool several_masters = font.masters.size() >= 2;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    ++c.all;
    // The clamp keeps the index inside the eight slots: a category value of 9 is counted in slot
    // 7.
    c.category[std::min<std::size_t>(uint8_t(glyph_category(g)), 7)] += 1;
    c.scripts[glyph_script(g)] += 1;
    // A glyph without a layer for this master counts with the empty ones, so drawn plus
    // ghosts_and_empty equals all.
    const Layer* layer = glyph_master_layer(g, master);
    if (layer && drawn_layer(*layer)) ++c.drawn;
    else ++c.ghosts_and_empty;
    // This overlaps with drawn: a layer holding components is counted in both.
    if (layer && !layer->components.empty()) ++c.composites;
    if (!g.color_layers.empty()) ++c.colour;
    // The two font-wide memberships are built once, on their first test.
    if (glyph_matches_filter(ctx, i, of(GlyphFilterKind::ColourLayers))) ++c.colour_layers;
    if (several_masters && glyph_matches_filter(ctx, i, of(GlyphFilterKind::NotInterpolable))) {
      ++c.not_interpolable;
      if (g.export_) ++c.not_interpolable_exported;
    }
  }
}

}  // namespace

const FilterCounts& refresh_filter_counts(FilterCounts& c, FilterMemberships& memberships, const Font& font,
                                          uint64_t generation, uint64_t document, std::string_view master) {
  if (c.valid && c.generation == generation && c.document == document && c.master == master &&
      c.glyph_count == font.glyphs.size() && c.master_count == font.masters.size())
    return c;
  // The tally has to survive the reset on the next line, so it is saved first and put back.
  const uint64_t rebuilt = c.rebuilt + 1;
  c = FilterCounts{};
  c.rebuilt = rebuilt;
  // The memberships must match the new key before count_font tests filters against them.
  refresh_filter_memberships(memberships, font, generation, document, master);
  count_font(c, memberships, font, master);
  // Set only after the pass: if counting throws, the cleared record stays invalid and the next
  // refresh counts again.
  c.valid = true;
  c.generation = generation;
  c.document = document;
  c.master = std::string(master);
  c.glyph_count = font.glyphs.size();
  c.master_count = font.masters.size();
  return c;
}

std::size_t filter_count(const FilterCounts& c, GlyphFilter f) {
  switch (GlyphFilterKind(f.kind)) {
    case GlyphFilterKind::All: return c.all;
    case GlyphFilterKind::Script: {
      const auto it = c.scripts.find(CharScript(f.value));
      return it == c.scripts.end() ? 0 : it->second;
    }
    case GlyphFilterKind::GhostsAndEmpty: return c.ghosts_and_empty;
    case GlyphFilterKind::Drawn: return c.drawn;
    case GlyphFilterKind::Composites: return c.composites;
    case GlyphFilterKind::NotInterpolable: return c.not_interpolable;
    case GlyphFilterKind::Colour: return c.colour;
    case GlyphFilterKind::ColourLayers: return c.colour_layers;
    // Category ends up here, as does a kind without a case of its own; the remainder keeps the
    // index in range.
    default: return c.category[f.value % 8];
  }
}

bool filter_row_selected(GlyphFilter row, GlyphFilter current) {
  if (row.kind != current.kind) return false;
  const auto kind = GlyphFilterKind(row.kind);
  return !(kind == GlyphFilterKind::Category || kind == GlyphFilterKind::Script) || row.value == current.value;
}

// One row for all glyphs, eight categories and three drawing states give 12 rows; a second master
// makes 13, and the colour pair 15.
std::vector<FilterRow> glyph_filter_rows(const FilterCounts& c, GlyphFilter current, Lang lang) {
  std::vector<GlyphFilter> filters = {of(GlyphFilterKind::All)};
  for (uint8_t k = 0; k < 8; ++k) filters.push_back(of(GlyphFilterKind::Category, k));
  filters.push_back(of(GlyphFilterKind::GhostsAndEmpty));
  filters.push_back(of(GlyphFilterKind::Drawn));
  filters.push_back(of(GlyphFilterKind::Composites));
  if (c.master_count >= 2) filters.push_back(of(GlyphFilterKind::NotInterpolable));
  // The comparison takes in each kind from Colour upwards, so a current colour filter keeps its
  // row even when its count has dropped to 0.
  if (c.colour > 0 || current.kind >= uint8_t(GlyphFilterKind::Colour)) {
    filters.push_back(of(GlyphFilterKind::Colour));
    filters.push_back(of(GlyphFilterKind::ColourLayers));
  }
  std::vector<FilterRow> rows;
  rows.reserve(filters.size());
  for (const GlyphFilter f : filters) {
    const std::string_view label = f.kind == 0 ? tr(lang, "Tous", "All") : glyph_filter_name(f, lang);
    rows.push_back(FilterRow{f, label, filter_count(c, f), filter_row_selected(f, current)});
  }
  return rows;
}

std::vector<CharScript> listed_scripts(std::span<const CharScript> codes, const std::map<CharScript, std::size_t>& counts,
                                       std::optional<CharScript> active) {
  std::vector<CharScript> out;
  for (const CharScript code : codes) {
    const auto it = counts.find(code);
    // An empty optional equals no code, so without an active script only the counts decide.
    if ((it != counts.end() && it->second > 0) || active == code) out.push_back(code);
  }
  return out;
}

std::vector<FilterRow> script_filter_rows(const FilterCounts& c, GlyphFilter current, Lang lang) {
  std::optional<CharScript> active;
  // The value byte is a script code only for this kind; for a category filter it means something
  // else.
  if (current.kind == uint8_t(GlyphFilterKind::Script)) active = CharScript(current.value);
  std::vector<FilterRow> rows;
  for (const CharScript code : listed_scripts(kScriptOrder, c.scripts, active)) {
    const GlyphFilter f = of(GlyphFilterKind::Script, uint8_t(code));
    rows.push_back(FilterRow{f, glyph_filter_name(f, lang), filter_count(c, f), filter_row_selected(f, current)});
  }
  return rows;
}

}  // namespace quillora
