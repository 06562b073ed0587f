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

#include "app/shell/settings.h"
#include "app/ui/glyph_mesh.h"
#include "glyphdata/proposals.h"
#include "model/path.h"

namespace quillora {

struct Font;

// A proposal with its outline (components resolved) and its fill.
struct Ghost {
  GlyphProposal proposal;
  Path outline;
  Tessellation fill;
};

using GhostProposer = std::function<std::optional<GlyphProposal>(
    const Font& font, std::string_view master_id, std::string_view glyph_name, const ReferenceProfile* reference,
    StemArgument stem, bool even_if_drawn)>;
using StemMeasure = std::function<std::optional<double>(const Font& font, std::string_view master_id)>;

struct GhostCache {
  std::optional<std::optional<double>> stem;  // outer none: not yet measured
  std::string master;
  uint64_t generation = 0;
  std::map<std::pair<std::size_t, bool>, std::shared_ptr<const Ghost>> entries;  // null: no ghost
  // The proposer and the stem measurement: the glyph repertoire's, unless a
  // test puts others in.
  GhostProposer proposer;
  StemMeasure measure_stem;
};

// The ghost of the glyph in the master, computed once per generation, master,
// glyph and flag. Without `even_if_drawn`, a glyph already drawn in the master
// gets none.
std::shared_ptr<const Ghost> glyph_ghost(GhostCache& cache, const Font& font, uint64_t generation,
                                         std::string_view master_id, std::size_t glyph_index,
                                         const ReferenceProfile* reference, bool even_if_drawn);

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
