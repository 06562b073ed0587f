// Colour, languages, boards, SVG import and OTF export: palette,
// color_layers, add_language, board_items, import_svg and export_otf.
#include "build/font_build.h"
#include "build/otf_build.h"
#include "formats/svg/svg_document.h"
#include "formats/svg/svg_markup.h"
#include "glyphdata/add_glyphs.h"
#include "glyphdata/langues/languages.h"
#include "lua/api/bodies.h"
#include "lua/api/support.h"
#include "model/glyph_set.h"
#include "lua/host_api.h"
#include "platform/files.h"

namespace quillora::lua {

void palette_body(Call& call) {
  std::optional<std::int64_t> number;
  if (!optional_integer(call, 1, number)) return;
  const auto& palettes = call.run().font.palettes;
  const std::int64_t n = number.value_or(1);
  if (n < 1 || n > static_cast<std::int64_t>(palettes.size())) {
    lua_pushnil(call.L());
    return call.returns(1);
  }
  const Palette& palette = palettes[static_cast<std::size_t>(n - 1)];
  if (!call.new_table(static_cast<int>(palette.size()), 0)) return;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgba& c = palette[i];
    if (!call.new_table(4, 0)) return;
    const int channels[4] = {c.r, c.g, c.b, c.a};
    for (int k = 0; k < 4; ++k) {
      lua_pushinteger(call.L(), channels[k]);
      if (!call.set_index(-2, k + 1)) return;
    }
    if (!call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  }
  call.returns(1);
}

void color_layers_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  const Glyph* g = glyph_by_name(call.run().font, name);
  if (!g) {
    lua_pushnil(call.L());
    return call.returns(1);
  }
  if (!call.new_table(static_cast<int>(g->color_layers.size()), 0)) return;
  for (std::size_t i = 0; i < g->color_layers.size(); ++i) {
    const ColorLayer& layer = g->color_layers[i];
    if (!call.new_table(0, 2) || !set_text(call, "glyphe", layer.glyph) || !set_integer(call, "couleur", layer.color) ||
        !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

void add_language_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  const Language* language = language_by_name(name);
  if (!language) {
    return call.fail(bilingual("langue inconnue : « {} » (ex. polish, pl, polonais)",
                               "unknown language: \"{}\" (e.g. polish, pl, polonais)", name));
  }
  RunState& run = call.run();
  // On a copy (glyphs are shared until changed), so that a font pushed past
  // the glyph limit keeps what it had.
  Font grown = run.font;
  const std::size_t created = add_language_glyphs(grown, *language).size();
  if (grown.glyphs.size() > kMaxGlyphs && !take(call, check_glyph_room(run.font, "add_language", created))) return;
  run.font = std::move(grown);
  if (created > 0) mark_changed(run);
  lua_pushinteger(call.L(), static_cast<lua_Integer>(created));
  call.returns(1);
}

// The geometry of board items comes with the boards: until then the name is
// read and the call answers "not available".
void board_items_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  not_available(call);
}

void import_svg_body(Call& call) {
  std::string name, key, svg;
  if (!glyph_and_key_args(call, name, key) || !call.text(3, svg)) return;
  auto parsed = parse_svg(svg);
  if (const auto* error = std::get_if<SvgError>(&parsed)) {
    return call.fail(bilingual("import_svg « {} » : {}", "import_svg \"{}\": {}", svg, svg_error_text(*error, true)));
  }
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  RunState& run = call.run();
  Master fallback = default_master();
  const Master* master = master_by_id(run.font, key);
  if (!master) master = run.font.masters.empty() ? &fallback : &run.font.masters.front();
  SvgScaleMode mode = SvgScaleMode::Cap;
  double size = master->cap_height;
  lua_State* L = call.L();
  switch (call.type(4)) {
    case LUA_TNONE:
    case LUA_TNIL: break;
    case LUA_TNUMBER:
      mode = SvgScaleMode::Factor;
      if (!take(call, check_number_range(lua_tonumber(L, 4), "import_svg, facteur", 0.001, 1000), size)) return;
      break;
    case LUA_TSTRING: {
      std::string text;
      if (!call.text(4, text)) return;
      if (text == "x") {
        mode = SvgScaleMode::X;
        size = master->x_height;
      } else if (text == "units") {
        mode = SvgScaleMode::Units;
        size = 1;
      } else if (text != "cap") {
        return call.fail(bilingual("import_svg : mode inconnu « {} » (cap, x, units ou facteur)",
                                   "import_svg: unknown mode \"{}\" (cap, x, units or factor)", text));
      }
      break;
    }
    default:
      return call.fail(bilingual("import_svg : mode cap, x, units ou facteur", "import_svg: mode cap, x, units or factor"));
  }
  SvgLayerContours drawn = svg_to_layer(std::get<SvgDocument>(parsed), mode, size);
  auto& contours = layer_for_writing(run.font, index, key).contours;
  for (Contour& c : drawn.contours) contours.push_back(std::move(c));
  mark_changed(run);
  lua_pushinteger(L, static_cast<lua_Integer>(drawn.contours.size()));
  call.returns(1);
}

void export_otf_body(Call& call) {
  std::string path;
  if (!call.text(1, path)) return;
  RunState& run = call.run();
  if (run.font.masters.empty()) {
    return call.fail(bilingual("export_otf : la fonte n'a pas de master", "export_otf: the font has no master"));
  }
  // Scripts write only where they may: a refused path writes nothing.
  auto target = permitted_path(run, "export_otf", path);
  if (!target) return call.fail(target.error());
  auto built = compile_otf(font_for_master(run.font, run.font.masters.front().id));
  if (!built) return call.fail(built.error());
  const std::string_view bytes(reinterpret_cast<const char*>(built->bytes.data()), built->bytes.size());
  if (auto written = write_file_safely(*target, bytes); !written) {
    return call.fail(lua_io_error("impossible d'écrire", "cannot write", path, written.error()));
  }
  lua_pushinteger(call.L(), static_cast<lua_Integer>(bytes.size()));
  call.returns(1);
}

}  // namespace quillora::lua
