#pragma once
// The ghosts the views draw: a glyph's proposal (app/services/ghost_cache.h)
// with its outline and the fill the glyph meshes make of it, kept in the
// ghost cache so that a view drawing ghosts every frame asks the proposer and
// tessellates at most once per glyph.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/services/ghost_cache.h"

namespace quillora {

// The ghost of the glyph in the master, computed once per generation, master,
// glyph and flag. Without `even_if_drawn`, a glyph already drawn in the master
// gets none.
std::shared_ptr<const Ghost> glyph_ghost(GhostCache& cache, const Font& font, uint64_t generation,
                                         std::string_view master_id, std::size_t glyph_index,
                                         const ReferenceProfile* reference, bool even_if_drawn);

}  // namespace quillora
