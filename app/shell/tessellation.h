#pragma once
// A fill as triangles in font units: what the glyph meshes make and the views
// paint, named here so that the caches the application state holds can keep it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillora {

// Vertices in font units (single precision) and triangles, three indices each.
struct Tessellation {
  std::vector<float> xy;  // x0, y0, x1, y1, …
  std::vector<uint32_t> indices;
  std::size_t vertex_count() const { return xy.size() / 2; }
  std::size_t triangle_count() const { return indices.size() / 3; }
};
using SharedTessellation = std::shared_ptr<const Tessellation>;

}  // namespace quillora

namespace quillora::ui {

// What the canvas painter reads of a fill before it draws it: its extent in
// its own units and whether its vertices can be sent once each (every index
// names a vertex, and there are at most 65 535). A caller that keeps a fill
// between frames keeps these with it.
struct MeshBounds {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool shared_vertices = false;
};

// One of the fills a fill was put together from (a glyph of a text line):
// its vertices and indices within the whole, and its bounds.
struct MeshPiece {
  uint32_t first_vertex = 0, vertex_count = 0;
  uint32_t first_index = 0, index_count = 0;
  MeshBounds bounds;
};

}  // namespace quillora::ui
