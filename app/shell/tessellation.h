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
