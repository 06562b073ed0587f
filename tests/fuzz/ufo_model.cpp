// Glyph files and designspace documents from arbitrary bytes mapped into the
// font model and back: the mapping never crashes, and a layer read from a
// glyph file converts back into UFO points.
#include <cstdint>
#include <string_view>

#include "core/formats/ufo/ufo_convert.h"
#include "core/model/location.h"
#include "ufo/designspace.h"
#include "ufo/glif.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto glif = ufo::read_glif(text, Lang::Fr)) {
    Layer layer = layer_from_glif(*glif);
    Glyph glyph = new_glyph("a");
    glyph.unicodes = glif->unicodes;
    std::vector<std::string> fallbacks;
    for (bool for_build : {false, true})
      (void)ufo::write_glif(ufo_glyph(glyph, layer, for_build, false, fallbacks), Lang::Fr);
  }
  if (auto doc = ufo::parse_designspace(text, Lang::Fr)) {
    auto axes = axes_from_designspace(doc->axes);
    for (const auto& s : doc->sources) (void)format_location_key(location_from_designspace(doc->axes, s.location));
    for (const auto& i : doc->instances) (void)designspace_location(axes, designspace_instance_to_model(i, doc->axes).location);
  }
  return 0;
}
