// A glyph file of any content, compiled as the only glyph of a font beside a
// composite that uses it: a font or a message, never a crash.
#include <cstdint>
#include <string_view>

#include "compiler/tables/tables.h"
#include "compiler/ttf/build_static.h"
#include "compiler/ufo_input.h"
#include "ufo/glif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto glif = quillora::ufo::read_glif(std::string_view(reinterpret_cast<const char*>(data), size), quillora::Lang::Fr);
  if (!glif) return 0;
  quillora::ufo::UfoFont font;
  quillora::ufo::UfoLayer layer;
  layer.name = "public.default";
  glif->name = "a";
  quillora::ufo::Glif composite;
  composite.name = "b";
  composite.components.push_back({"a"});
  composite.components.push_back({glif->components.empty() ? "a" : glif->components.front().base, 1.5, 0, 0.3, 1, 5, 5});
  layer.glyphs.emplace("a", *glif);
  layer.glyphs.emplace("b", composite);
  font.layers.push_back(std::move(layer));
  auto input = quillora::compiler::static_input_from_ufo(font);
  (void)quillora::compiler::build_static_ttf(input, {});
  return 0;
}
