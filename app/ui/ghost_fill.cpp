#include "app/ui/ghost_fill.h"

#include "app/ui/glyph_mesh.h"
#include "core/model/font.h"
#include "core/model/outline.h"

namespace quillora {

std::shared_ptr<const Ghost> glyph_ghost(GhostCache& c, const Font& font, uint64_t generation,
                                         std::string_view master_id, std::size_t glyph_index,
                                         const ReferenceProfile* reference, bool even_if_drawn) {
  if (c.generation != generation || c.master != master_id) {
    c.entries.clear();
    c.stem.reset();
    c.generation = generation;
    c.master = std::string(master_id);
  }
  const auto key = std::pair{glyph_index, even_if_drawn};
  if (const auto it = c.entries.find(key); it != c.entries.end()) return it->second;
  std::shared_ptr<const Ghost> answer;
  if (glyph_index < font.glyphs.size()) {
    if (!c.stem) c.stem = measure_stem_for(c, font, master_id);
    const StemArgument stem = *c.stem ? StemArgument::known(**c.stem) : StemArgument{};
    const std::string& name = font.glyphs[glyph_index]->name;
    auto proposal = propose_for(c, font, master_id, name, reference, stem, even_if_drawn);
    if (proposal) {
      auto ghost = std::make_shared<Ghost>();
      ghost->proposal = std::move(*proposal);
      ComponentBudget budget;
      append_decomposed_outline(font, ghost->proposal.layer, master_id, Affine{}, 0, ghost->outline, budget);
      // The faint fill under the ghost's outline is made only when it is
      // quick; a large or self-crossing ghost is drawn as its outline alone,
      // so that no frame waits for its tessellation.
      if (fill_is_quick(ghost->outline)) ghost->fill = tessellate_outline(ghost->outline, 0.25);
      answer = std::move(ghost);
    }
  }
  c.entries.emplace(key, answer);
  return answer;
}

}  // namespace quillora
