// A designspace of any content over two fixed masters (a square, a
// composite of it, kerning, a support layer), compiled as a variable font:
// a font or a message, never a crash. Sources take the masters in turn.
#include <cstdint>
#include <string_view>

#include "compiler/variable/build_variable.h"
#include "ufo/designspace.h"
#include "ufo/glif.h"

namespace {

using namespace quillora;

// Builds the glyph by parsing GLIF text, so it takes the same reader as a real glyph file. The
// left side is split at size / 3: two off-curve points lead to the curve point there, and a line
// closes the contour. The curve point at the top right has no off-curve points before it, so that
// side is straight. For size 400 the advance is 500, leaving 50 units on each side.
ufo::Glif square(const char* name, double size) {
  const std::string xml = std::string("<?xml version='1.0'?><glyph name='") + name +
                          "' format='2'><advance width='" + std::to_string(size + 100) +
                          "'/><outline><contour><point x='50' y='0' type='line'/><point x='" +
                          std::to_string(50 + size) + "' y='0' type='line'/><point x='" + std::to_string(50 + size) +
                          "' y='" + std::to_string(size) + "' type='curve'/><point x='50' y='" +
                          std::to_string(size) + "'/><point x='50' y='" + std::to_string(size / 2) +
                          "'/><point x='50' y='" + std::to_string(size / 3) + "' type='curve'/></contour></outline></glyph>";
  auto g = ufo::read_glif(xml, Lang::Fr);
  return g ? *g : ufo::Glif{};
}

// Both masters come from here, so their glyphs, point order and kerning pair match and only the
// numbers differ.
ufo::UfoFont master(double size) {
  ufo::UfoFont font;
  font.info.unitsPerEm = 1000.0;
  ufo::UfoLayer layer;
  layer.name = "public.default";
  layer.glyphs.emplace("a", square("a", size));
  ufo::Glif composite;
  composite.name = "b";
  composite.width = size + 100;
  composite.components.push_back({"a"});
  layer.glyphs.emplace("b", composite);
  ufo::UfoLayer support;
  support.name = "support";
  // This layer has no "b", and its square is 600 wide in the light master and 900 in the bold.
  support.glyphs.emplace("a", square("a", size * 1.5));
  font.layers.push_back(std::move(layer));
  font.layers.push_back(std::move(support));
  font.kerning["a"]["b"] = -size / 10;
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first call and kept, so the pointers taken below stay valid.
  static const ufo::UfoFont light = master(400), bold = master(600);
  auto doc = ufo::parse_designspace(std::string_view(reinterpret_cast<const char*>(data), size), Lang::Fr);
  // Bounded like a real family: a few axes and sources.
  if (!doc || doc->axes.empty() || doc->axes.size() > 8 || doc->sources.empty() || doc->sources.size() > 16) return 0;
  // Both lists run parallel to the sources: three sources get light, bold, light. The filename
  // serves only as a label here; no file is opened.
  std::vector<const ufo::UfoFont*> fonts;
  std::vector<std::string> labels;
  for (size_t i = 0; i < doc->sources.size(); ++i) {
    fonts.push_back(i % 2 ? &bold : &light);
    labels.push_back(doc->sources[i].filename);
  }
  auto space = compiler::var::variable_space(*doc, fonts, labels, Lang::Fr);
  if (!space) return 0;
  std::vector<std::string> warnings;
  (void)compiler::var::instance_warnings(*space, Lang::Fr);
  (void)compiler::var::build_variable_ttf(*space, {}, nullptr, &warnings);
  return 0;
}
