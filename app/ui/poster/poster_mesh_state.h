#pragma once
// The Poster canvas's tessellated glyphs, shared between frames and between
// text frames; those of the compiled font are dropped when another build of
// it comes in, those of the caption faces stay.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/ui/glyph_mesh.h"
#include "binary/byte_io.h"

namespace quillora {

struct PosterMeshCache {
  // (glyph id, face and variation key) → fill in font units.
  std::map<std::pair<uint32_t, std::string>, SharedTessellation> meshes;
  // The build the meshes were made from: the compiled font's bytes.
  std::shared_ptr<const Bytes> source;
};

}  // namespace quillora
