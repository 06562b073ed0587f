#pragma once
// The ghosts of empty glyphs: the drawing proposed for a glyph (composed from
// the font, mirrored, turned, or taken from a reference font or a scanned
// specimen), cached per glyph for one edit generation and master, so that the
// views drawing ghosts every frame ask the proposer at most once per glyph.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/services/ghost_cache_state.h"
#include "app/shell/settings.h"
#include "core/glyphdata/proposals.h"
#include "core/model/path.h"

namespace quillora {

struct Font;

// One proposal from the cache's proposer and stem measurement (the glyph
// repertoire's unless a test put others in), outside the cache: adopting a
// ghost asks the same proposer the views drew it with.
std::optional<GlyphProposal> propose_for(const GhostCache& cache, const Font& font, std::string_view master_id,
                                         std::string_view glyph_name, const ReferenceProfile* reference,
                                         StemArgument stem, bool even_if_drawn);
std::optional<double> measure_stem_for(const GhostCache& cache, const Font& font, std::string_view master_id);

// Empties the cache, as loading another reference font does.
void reset_ghost_cache(GhostCache& cache);

// "miroir de d", "reference, weight 700", ...
std::string describe_ghost_source(Lang lang, const GhostSource& source);

}  // namespace quillora
