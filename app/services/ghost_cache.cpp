/*
 * Asks for glyph proposals and stem widths through the functions a GhostCache carries, falling
 * back on propose_glyph and measure_stem_width where none is set, and puts a ghost's source into
 * words. The two requests take the cache as const and store nothing in it; filling the entries is
 * left to the caller.
 */
#include "app/services/ghost_cache.h"
#include "app/shell/lang_text.h"

#include <cmath>

#include <fmt/format.h>

#include "core/glyphdata/stems.h"
#include "core/model/font.h"
#include "core/model/outline.h"

namespace quillora {

void reset_ghost_cache(GhostCache& c) {
  c.entries.clear();
  // Back to the outer none, not yet measured; an inner none would instead record a measurement
  // that gave no width.
  c.stem.reset();
  c.generation = 0;
}

std::optional<GlyphProposal> propose_for(const GhostCache& c, const Font& font, std::string_view master_id,
                                         std::string_view glyph_name, const ReferenceProfile* reference,
                                         StemArgument stem, bool even_if_drawn) {
  return c.proposer ? c.proposer(font, master_id, glyph_name, reference, stem, even_if_drawn)
                    : propose_glyph(font, master_id, glyph_name, reference, stem, even_if_drawn);
}

std::optional<double> measure_stem_for(const GhostCache& c, const Font& font, std::string_view master_id) {
  return c.measure_stem ? c.measure_stem(font, master_id) : measure_stem_width(font, master_id);
}

std::string describe_ghost_source(Lang lang, const GhostSource& s) {
  switch (s.kind) {
    case GhostSource::Kind::Composed: return tr(lang, "composé depuis la fonte", "composed from the font");
    case GhostSource::Kind::Mirror: return (tr(lang, "miroir de ", "mirror of ")) + s.glyph;
    case GhostSource::Kind::Rotated: return s.glyph + (tr(lang, " retourné", " rotated"));
    case GhostSource::Kind::Reference:
      // The weight is rounded to a whole number: 399.6 reads "reference, weight 400".
      return fmt::format("{} {:.0f}", tr(lang, "référence, graisse", "reference, weight"), s.weight);
    case GhostSource::Kind::SpecimenScan: return tr(lang, "scan du spécimen", "specimen scan");
  }
  return {};
}

}  // namespace quillora
