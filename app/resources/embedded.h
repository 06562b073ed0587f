#pragma once
// Files built into the program (the arrays are generated at build time).
#include <cstddef>
#include <string_view>

namespace quillora::resources {

struct EmbeddedFile {
  const unsigned char* data;
  size_t size;
  std::string_view bytes() const { return {reinterpret_cast<const char*>(data), size}; }
};

extern const EmbeddedFile window_icon_png;  // 512 x 512 RGBA
extern const EmbeddedFile font_sans;
extern const EmbeddedFile font_sans_semibold;
extern const EmbeddedFile font_mono;
extern const EmbeddedFile font_mono_bold;
extern const EmbeddedFile font_sans_fallback;

}  // namespace quillora::resources
