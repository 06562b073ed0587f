#pragma once
// What the repertoire operations need to know of each glyph of a font, so they
// can be used with any glyph list.
#include <cstdint>
#include <span>
#include <string_view>

namespace quillora {

struct GlyphFacts {
  std::string_view name;
  std::span<const uint32_t> unicodes;
  bool drawn = false;  // some layer holds a contour or a component
};

}  // namespace quillora
