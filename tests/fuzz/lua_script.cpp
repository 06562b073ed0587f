// Any script text runs to an outcome within its limits (50 ms, 64 MiB): the
// host never crashes, hangs or leaks, whatever the script does. The font has
// two masters and a few glyphs (outline, anchors, an aligned composite,
// kerning, groups), so the API functions reach real records.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/lua/script_run.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"

using namespace quillora;

namespace {

Font fuzz_font() {
  Font font;
  Master bold;
  bold.id = "m02";
  font.masters.push_back(bold);
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  for (const char* name : {"A", "V", "n", "acute", "Aacute"}) {
    Glyph g = new_glyph(name, static_cast<std::uint32_t>(name[0]) + (name[1] ? 0x100 : 0));
    for (const Master& m : font.masters) {
      Layer& layer = g.layers[m.id];
      layer.width = 600;
      Contour c;
      c.closed = true;
      c.nodes = {Node{0, 0}, Node{500, 0}, Node{500, 700, NodeKind::Curve, true}, Node{400, 750, NodeKind::Off},
                 Node{100, 750, NodeKind::Off}, Node{0, 700, NodeKind::Curve, true}};
      if (std::string_view(name) == "Aacute") {
        layer.components = {new_component_at("A", 0, 0), new_component_at("acute", 0, 0)};
        layer.components[1].aligned = true;
      } else {
        layer.contours.push_back(c);
      }
      layer.anchors.push_back(Anchor{std::string_view(name) == "acute" ? "_top" : "top", 250, 700});
    }
    insert_glyph(font, std::move(g));
  }
  reindex_glyphs(font);
  set_kerning_pair(font, "m01", "A", "V", -40);
  font.groups["public.kern1.A"] = {"A", "Aacute"};
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Font font = fuzz_font();
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  lua::ScriptLimits limits;
  limits.memory_bytes = std::size_t(64) << 20;
  limits.output_bytes = std::size_t(1) << 20;
  auto outcome = lua::run_lua_script(font, script, size % 2 ? "en" : "fr", {0, 50'000'000}, {}, limits);
  if (!outcome.ok() && outcome.message.empty()) std::abort();
  return 0;
}
