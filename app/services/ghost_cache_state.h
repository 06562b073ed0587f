#pragma once
// The ghosts of empty glyphs as the application state keeps them: each glyph's
// proposal with its outline and fill, cached for one edit generation and
// master, and the proposer that makes them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/shell/tessellation.h"
#include "core/glyphdata/proposals.h"
#include "core/model/path.h"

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

}  // namespace quillora
