#pragma once
// What the board canvas keeps between frames: the fills of its drawings, made
// again only when a drawing or the zoom changes, and coarser fills of glyphs
// for the small zooms where a glyph covers a few pixels.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "app/ui/glyph_mesh.h"
#include "model/layer.h"
#include "model/path.h"

namespace quillora {

// A drawing's fill and its open contours, with what they were made from.
// A drawing only moved (a drag) keeps its fill and open contours, drawn
// shifted by `offset` board units.
struct BoardDrawingMesh {
  Layer layer;
  double tolerance = 0;
  SharedTessellation fill;
  Path open;
  double offset_x = 0, offset_y = 0;
};

// A glyph fill made coarser for a small zoom; valid while the fine fill it
// stands for is alive (a changed glyph gets a new fine fill).
struct BoardCoarseFill {
  std::weak_ptr<const Tessellation> fine;
  SharedTessellation fill;
};

struct BoardMeshCache {
  // By item index; the free drawing under kBoardFreeDrawingSlot.
  std::map<std::size_t, BoardDrawingMesh> drawings;
  // By the fine fill and the power of two of the tolerance in units.
  std::map<std::pair<const Tessellation*, int>, BoardCoarseFill> coarse;
  uint64_t drawing_builds = 0;  // drawing fills tessellated so far
  uint64_t coarse_builds = 0;   // coarse glyph fills tessellated so far
};

inline constexpr std::size_t kBoardFreeDrawingSlot = ~std::size_t(0);

}  // namespace quillora
