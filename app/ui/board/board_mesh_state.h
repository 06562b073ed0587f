#pragma once
// What the board canvas keeps between frames: the fills of its drawings, made
// again only when a drawing or the zoom changes, coarser fills of glyphs for
// the small zooms where a glyph covers a few pixels, and each text line's
// glyphs with their fills, laid out again only when the line, the font or the
// zoom's fills change.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/tessellation.h"
#include "app/ui/glyph_mesh_state.h"
#include "core/model/board.h"
#include "core/model/glyph.h"
#include "core/model/layer.h"
#include "core/model/path.h"

namespace quillora {

struct Font;

// A drawing's fill and its open contours, with what they were made from.
// A drawing only moved (a drag) keeps its fill and open contours, drawn
// shifted by `offset` board units.
struct BoardDrawingMesh {
  Layer layer;
  std::optional<BoardStamp> stamp;  // of the board last seen holding `layer`
  double tolerance = 0;
  SharedTessellation fill;
  ui::MeshBounds bounds;  // of `fill`
  Path open;
  double offset_x = 0, offset_y = 0;
};

// A glyph fill made coarser for a small zoom; valid while the fine fill it
// stands for is alive (a changed glyph gets a new fine fill).
struct BoardCoarseFill {
  std::weak_ptr<const Tessellation> fine;
  SharedTessellation fill;
};

// A text line's glyphs as painted, laid out with the line at the origin:
// each glyph's place (board units from the line's point), scale and drawn
// fill, and those fills put together in one (board units from the line's
// point, a piece a glyph) when they fit the toolkit's 16-bit indices. Valid for the same text, size and master, the same drawn master, the
// same state of the font (its address and edit generation) and the same
// coarse level, while every glyph the fills were made from is the one held;
// a line only moved keeps it.
struct BoardLineMesh {
  struct Placed {
    double x = 0, y = 0, scale = 1;
    SharedTessellation fill;
    ui::MeshBounds bounds;  // of `fill`
  };
  std::string text;
  double size = 0;
  std::string line_master;  // the line's own master field
  std::string master;       // the master it is drawn in
  const Font* font = nullptr;
  uint64_t generation = 0;
  double scale = 1;  // of every glyph
  std::optional<int> level;
  std::vector<std::pair<std::size_t, GlyphHandle>> held;
  std::vector<Placed> glyphs;
  bool joined = false;  // `fill` holds every glyph
  Tessellation fill;
  std::vector<ui::MeshPiece> pieces;
  ui::MeshBounds bounds;  // of `fill`
};

struct BoardMeshCache {
  // By item index; the free drawing under kBoardFreeDrawingSlot.
  std::map<std::size_t, BoardDrawingMesh> drawings;
  // By item index.
  std::map<std::size_t, BoardLineMesh> lines;
  // By the fine fill and the power of two of the tolerance in units.
  std::map<std::pair<const Tessellation*, int>, BoardCoarseFill> coarse;
  uint64_t drawing_builds = 0;  // drawing fills tessellated so far
  uint64_t coarse_builds = 0;   // coarse glyph fills tessellated so far
  uint64_t line_layouts = 0;    // text lines laid out for painting so far
};

inline constexpr std::size_t kBoardFreeDrawingSlot = ~std::size_t(0);

}  // namespace quillora
