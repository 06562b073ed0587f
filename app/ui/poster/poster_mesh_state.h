#pragma once
// The Poster canvas's tessellated glyphs, shared between frames and between
// text frames; those of the compiled font are dropped when another build of
// it comes in, those of the caption faces stay. Each text frame's glyphs are
// also kept put together in one fill, and each shape's fill, while the frame's
// layout, the shape and the zoom stay the same.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/tessellation.h"
#include "app/ui/glyph_mesh_state.h"
#include "core/binary/byte_io.h"
#include "core/model/board.h"

namespace quillora {

struct CachedFrameLayout;

// A text frame's glyph fills in one, in page millimetres (y upwards, so that
// the fill is drawn as a glyph is), a piece a glyph; made from that layout
// (held: its address is not taken again while kept) at that zoom.
struct PosterFrameMesh {
  std::shared_ptr<const CachedFrameLayout> layout;
  float zoom = 0;
  Tessellation fill;
  std::vector<ui::MeshPiece> pieces;
  ui::MeshBounds bounds;  // of `fill`
  bool pending = false;  // some glyph's fill is still made on a thread: made again next frame
};

// A shape's fill at that zoom, with the shape it was made from.
struct PosterShapeFill {
  ShapeItem shape;
  float zoom = 0;
  Tessellation fill;
  ui::MeshBounds bounds;  // of `fill`
};

struct PosterMeshCache {
  // (glyph id, face and variation key) → fill in font units.
  std::map<std::pair<uint32_t, std::string>, SharedTessellation> meshes;
  // The build the meshes were made from: the compiled font's bytes.
  std::shared_ptr<const Bytes> source;
  // By item index.
  std::map<std::size_t, PosterFrameMesh> frames;
  std::map<std::size_t, PosterShapeFill> shapes;
  // The fills of glyphs too large or crossing themselves too often to be
  // filled by a frame, made on threads.
  OutlineFillJobs jobs;
  uint64_t frame_builds = 0;  // text frames' fills put together so far
  uint64_t shape_builds = 0;  // shape fills tessellated so far
};

}  // namespace quillora
