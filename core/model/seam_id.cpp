#include "core/model/seam_id.h"

#include <algorithm>
#include <limits>
#include <set>

namespace quillora {

std::uint32_t next_seam_id(const Glyph& glyph) {
  std::set<std::uint32_t> used;
  for (const auto& entry : glyph.layers) {
    const Layer& layer = entry.second;
    for (const Seam& seam : layer.seams) used.insert(seam.id);
    for (const Contour& contour : layer.contours)
      for (const Node& node : contour.nodes)
        if (node.seam()) used.insert(*node.seam());
  }
  if (used.empty()) return 1;
  if (*used.rbegin() < std::numeric_limits<std::uint32_t>::max()) return *used.rbegin() + 1;
  // The largest identifier is taken: one more would wrap to 0, so the
  // smallest free one is given instead.
  std::uint32_t id = 1;
  while (used.count(id)) ++id;
  return id;
}

}  // namespace quillora
