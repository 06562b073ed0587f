#include "model/seam_id.h"

#include <algorithm>

namespace quillora {

std::uint32_t next_seam_id(const Glyph& glyph) {
  std::uint32_t largest = 0;
  for (const auto& entry : glyph.layers) {
    const Layer& layer = entry.second;
    for (const Seam& seam : layer.seams) largest = std::max(largest, seam.id);
    for (const Contour& contour : layer.contours)
      for (const Node& node : contour.nodes)
        if (node.seam) largest = std::max(largest, *node.seam);
  }
  return largest + 1;
}

}  // namespace quillora
