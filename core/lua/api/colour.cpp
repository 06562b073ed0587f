// Colour, languages, boards, SVG import and OTF export: set_palette,
// palette, set_color_layers, color_layers, language_coverage, add_language,
// boards, board_items, import_svg and export_otf.
#include "core/board/item_geometry.h"
#include "core/fontbuild/font_build.h"
#include "core/common/ascii_case.h"
#include "core/fontbuild/otf_build.h"
#include "core/formats/svg/svg_document.h"
#include "core/formats/svg/svg_markup.h"
#include "core/glyphdata/add_glyphs.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/langues/languages.h"
#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/model/glyph_set.h"
#include "core/lua/host_api.h"
#include "platform/files.h"
#include "core/unicode/unicode.h"

namespace quillora::lua {
namespace {

// The palette entry of a colour layer, from the value on the top of the stack:
// nil or "texte" / "foreground" for the text colour, else a whole number from
// 0 to 65535.
bool layer_colour_from_lua(Call& call, std::uint16_t& out) {
  lua_State* L = call.L();
  // Types are matched strictly with lua_type, so a string holding digits such as "3" is compared
  // with the two colour names and refused. A case that breaks instead of returning lands on the
  // shared error after the switch, with out untouched.
  switch (lua_type(L, -1)) {
    case LUA_TNIL:
      out = kTextColorEntry;
      return true;
    case LUA_TNUMBER: {
      const double v = lua_tonumber(L, -1);
      // An integer is range-checked as an integer. A float must be whole and in range: 3.0 is
      // taken as 3, while 2.5, 65536.0 and NaN fail. The check comes before the cast to 16 bits,
      // which would otherwise wrap 65536 to 0.
      const bool whole = lua_isinteger(L, -1) ? lua_tointeger(L, -1) >= 0 && lua_tointeger(L, -1) <= 65535
                                              : v >= 0 && v <= 65535 && std::trunc(v) == v;
      if (!whole) break;
      out = static_cast<std::uint16_t>(lua_isinteger(L, -1) ? lua_tointeger(L, -1) : static_cast<lua_Integer>(v));
      return true;
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, -1, &n);
      const std::string_view text(s, n);
      if (!ascii_iequals(text, "texte") && !ascii_iequals(text, "foreground")) break;
      out = kTextColorEntry;
      return true;
    }
    default: break;
  }
  return fail_text(call, bilingual(call.lang(), {"couleur de calque invalide : {} (indice de palette, ou 0xFFFF pour la couleur du texte)",
                                   "invalid layer colour: {} (palette index, or 0xFFFF for the text colour)"},
                                   describe_lua_value(call, lua_gettop(L))));
}

// One entry of a set_color_layers list, the table on the top of the stack.
bool color_layer_from_lua(Call& call, std::string_view glyph, ColorLayer& out) {
  lua_State* L = call.L();
  // The absolute index of the entry is kept because the reads below push values, after which -1
  // would no longer be the table.
  const int entry = lua_gettop(L);
  const std::string label = bilingual(call.lang(), {"calque couleur de {}", "colour layer of {}"}, glyph);
  static constexpr const char* kKeys[] = {"glyphe", "glyph", "couleur", "color"};
  if (!check_known_fields(call, entry, kKeys, label)) return false;
  std::optional<std::string> french, english;
  // Both spellings are read, and the French one wins when both are present. The English one counts
  // only when "glyphe" is absent.
  if (!text_field(call, entry, "glyphe", french) || !text_field(call, entry, "glyph", english)) return false;
  if (!french) french = english;
  if (!french) {
    return fail_text(call, bilingual(call.lang(), {"{} : champ « glyphe » manquant", "{}: field \"glyph\" missing"}, label));
  }
  // The value read here stays on the stack, where layer_colour_from_lua expects it. A nil under
  // "couleur" is popped before "color" is tried, so one value is left either way. When both are
  // nil the layer takes the text colour.
  if (!call.get_field(entry, "couleur")) return false;
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    if (!call.get_field(entry, "color")) return false;
  }
  ColorLayer layer{std::move(*french), 0};
  if (!layer_colour_from_lua(call, layer.color)) return false;
  lua_pop(L, 1);
  // The caller's layer is written only once the glyph name and the colour have both been accepted.
  out = std::move(layer);
  return true;
}

}  // namespace

// Replaces palette n or appends the next one, with n defaulting to 1. The colours are read into a
// local palette first, so a bad colour or number returns before the font is touched.
void set_palette_body(Call& call) {
  std::optional<std::int64_t> number;
  if (!call.table(1) || !optional_integer(call, 2, number)) return;
  lua_State* L = call.L();
  // lua_rawgeti pushes without checking for room, so the slots for the loop are reserved
  // beforehand.
  if (!lua_checkstack(L, 4)) return call.fail(memory_message(call.lang()));
  Palette colours;
  // The list ends at its first nil: {a, nil, b} gives one colour. The raw read bypasses
  // metamethods, and the nil that ends the loop is popped after it.
  for (lua_Integer i = 1; lua_rawgeti(L, 1, i) != LUA_TNIL; ++i) {
    Rgba c;
    if (!color_from_lua(call, -1, c)) return;
    lua_pop(L, 1);
    colours.push_back(c);
  }
  lua_pop(L, 1);
  const std::int64_t n = number.value_or(1);
  if (n < 1) {
    return call.fail(bilingual(call.lang(), {"palette {} : les palettes se comptent à partir de 1",
                               "palette {}: palettes are numbered from 1"}, n));
  }
  RunState& run = call.run();
  auto& palettes = run.font.palettes;
  const auto count = static_cast<std::int64_t>(palettes.size());
  // Palettes stay contiguous. With two in the font, 1 and 2 replace, 3 appends and 4 is refused,
  // with 3 named as the next number.
  if (n > count + 1) {
    return call.fail(bilingual(call.lang(), {"palette {} : les palettes se suivent, la suivante est la {}",
                               "palette {}: palettes follow each other, the next one is {}"}, n, count + 1));
  }
  if (n == count + 1) palettes.push_back(std::move(colours));
  else palettes[static_cast<std::size_t>(n - 1)] = std::move(colours);
  mark_changed(run);
  call.returns(0);
}

// Gives the palette as a list of {r, g, b, a} lists, or nil when the number is outside the font's
// palettes. A missing number means palette 1, which is also nil in a font without palettes.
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
      // The value on the top goes into the table just below it. The + 1 turns the C++ index into a
      // Lua one, so red is at 1 and alpha at 4.
      if (!call.set_index(-2, k + 1)) return;
    }
    if (!call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  }
  call.returns(1);
}

// An unknown glyph gives nil, while a known glyph without layers gives an empty table, so a script
// can tell the two apart.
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
    // The text colour comes back as the number kTextColorEntry rather than as nil.
    // set_color_layers accepts that number, so the returned list can be passed back to it.
    if (!call.new_table(0, 2) || !set_text(call, "glyphe", layer.glyph) || !set_integer(call, "couleur", layer.color) ||
        !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

// Works in three stages: read the whole list, check each layer against the font, then replace the
// glyph's layers in one assignment. A failure in the first two leaves the old layers in place, and
// an empty list removes them.
void set_color_layers_body(Call& call) {
  std::string name;
  if (!call.text(1, name) || !call.table(2)) return;
  lua_State* L = call.L();
  if (!lua_checkstack(L, 4)) return call.fail(memory_message(call.lang()));
  std::vector<ColorLayer> layers;
  for (lua_Integer i = 1; lua_rawgeti(L, 2, i) != LUA_TNIL; ++i) {
    // The type is tested here because color_layer_from_lua treats the top of the stack as a table
    // from the start.
    if (lua_type(L, -1) != LUA_TTABLE) {
      call.fail(conversion_error(value_kind_name(L, -1, call.run()), "table"));
      return;
    }
    ColorLayer layer;
    if (!color_layer_from_lua(call, name, layer)) return;
    lua_pop(L, 1);
    layers.push_back(std::move(layer));
  }
  lua_pop(L, 1);
  RunState& run = call.run();
  std::size_t index = 0;
  if (!take(call, lua_glyph_index(run.font, name, call.lang()), index)) return;
  // Indices are measured against the first palette only. A font without palettes counts zero
  // entries, which leaves the text colour as the one accepted value.
  const std::size_t entries = run.font.palettes.empty() ? 0 : run.font.palettes.front().size();
  for (const ColorLayer& layer : layers) {
    if (!glyph_index(run.font, layer.glyph)) {
      return call.fail(bilingual(call.lang(), {"{} : le glyphe calque « {} » n'existe pas", "{}: layer glyph \"{}\" does not exist"}, name,
                                 layer.glyph));
    }
    if (layer.glyph == name) {
      return call.fail(bilingual(call.lang(), {"{} ne peut pas être son propre calque", "{} cannot be its own layer"}, name));
    }
    // With a first palette of three colours, 0 to 2 pass and 3 is refused. The text colour is
    // tested first because its value is not an index into the palette.
    if (layer.color == kTextColorEntry || layer.color < entries) continue;
    // This case needs its own message, and it also keeps entries - 1 below from wrapping around at
    // zero.
    if (entries == 0) {
      return call.fail(bilingual(call.lang(), {"{} : couleur {} sans palette (set_palette d'abord, ou 0xFFFF pour la couleur du texte)",
                                 "{}: colour {} without a palette (set_palette first, or 0xFFFF for the text colour)"},
                                 name, layer.color));
    }
    return call.fail(bilingual(call.lang(), {"{} : couleur {} hors de la palette (indices 0 à {}, ou 0xFFFF pour la couleur du texte)",
                               "{}: colour {} outside the palette (indices 0 to {}, or 0xFFFF for the text colour)"}, name,
                               layer.color, entries - 1));
  }
  edit_glyph(run.font, index).color_layers = std::move(layers);
  mark_changed(run);
  call.returns(0);
}

// The result is keyed by language key, and each value is a list of the characters reported for
// that language, one UTF-8 string per character.
void language_coverage_body(Call& call) {
  const auto report = language_missing_report(call.run().font);
  if (!call.new_table(0, static_cast<int>(report.size()))) return;
  for (const auto& row : report) {
    std::vector<std::string> characters(row.second.size());
    for (std::size_t i = 0; i < row.second.size(); ++i) unicode::append_utf8(characters[i], char32_t(row.second[i]));
    if (!push_text_list(call, characters) || !call.set_field(-2, row.first->key)) return;
  }
  call.returns(1);
}

// Names are listed in the font's order with duplicates kept. board_items reaches only the first
// board of a repeated name.
void boards_body(Call& call) {
  std::vector<std::string> names;
  for (const Board& b : call.run().font.boards) names.push_back(b.name);
  if (!push_text_list(call, names)) return;
  call.returns(1);
}

void add_language_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  const Language* language = language_by_name(name);
  if (!language) {
    return call.fail(bilingual(call.lang(), {"langue inconnue : « {} » (ex. polish, pl, polonais)",
                               "unknown language: \"{}\" (e.g. polish, pl, polonais)"}, name));
  }
  RunState& run = call.run();
  // On a copy (glyphs are shared until changed), so that a font pushed past
  // the glyph limit keeps what it had.
  Font grown = run.font;
  const std::size_t created = add_language_glyphs(grown, *language).size();
  // The room check runs only when the grown font is over the limit. It is given the untouched font
  // and the number created, and a refusal returns before the copy replaces run.font.
  if (grown.glyphs.size() > kMaxGlyphs && !take(call, check_glyph_room(run.font, "add_language", created, call.lang()))) return;
  run.font = std::move(grown);
  // The font is marked as changed only when a glyph was really created. A language that adds
  // nothing returns 0 and leaves the mark alone.
  if (created > 0) mark_changed(run);
  lua_pushinteger(call.L(), static_cast<lua_Integer>(created));
  call.returns(1);
}

// The keys every item table has beyond its kind: the French label, the lock
// and, when the item has a rectangle, its corner and size.
bool set_item_common(Call& call, const BoardItem& item, const Font& font, bool locked) {
  if (!set_text(call, "label", board_item_label(item, font, Lang::Fr)) || !set_bool(call, "locked", locked)) return false;
  const auto box = board_item_bounds(item, font);
  // An item without bounds is not an error: its table simply lacks x, y, w and h, unless its own
  // kind adds some of them.
  if (!box) return true;
  // Bounds are turned into a corner and a size: x_min 100 and x_max 350 give x = 100 and w = 250.
  return set_number(call, "x", box->x_min) && set_number(call, "y", box->y_min) &&
         set_number(call, "w", box->x_max - box->x_min) && set_number(call, "h", box->y_max - box->y_min);
}

// Fills the table on the top of the stack according to the item's kind. std::visit needs an
// overload for each alternative of BoardItem, so a new kind of item does not compile until it has
// one here.
bool set_item_fields(Call& call, const BoardItem& item, const Font& font) {
  struct Fields {
    Call& call;
    const BoardItem& item;
    const Font& font;
    bool common(const char* kind, bool locked) const {
      return set_text(call, "kind", kind) && set_item_common(call, item, font, locked);
    }
    bool operator()(const Drawing& d) const {
      return common("drawing", d.locked) &&
             set_integer(call, "contours", static_cast<std::int64_t>(d.layer.contours.size())) &&
             set_bool(call, "inked", d.layer.ink.has_value());
    }
    bool operator()(const TextLine& t) const {
      return common("text", t.locked) && set_text(call, "text", t.text) && set_number(call, "size", t.size) &&
             set_text(call, "master", t.master);
    }
    bool operator()(const Picture& p) const { return common("image", p.locked) && set_number(call, "opacity", p.opacity); }
    bool operator()(const Staff& s) const {
      return common("staff", s.locked) && set_text(call, "master", s.master) && set_number(call, "width", s.width);
    }
    bool operator()(const Guide& g) const {
      // The guide's own x and y are set after common, so they stand even when its bounds have
      // already put a corner under the same keys.
      return common("guide", g.locked) && set_number(call, "x", g.x) && set_number(call, "y", g.y) &&
             set_number(call, "angle", g.angle);
    }
    bool operator()(const GlyphCopy& c) const {
      return common("glyph", c.locked) && set_text(call, "glyph", c.glyph) && set_text(call, "master", c.master);
    }
  };
  return std::visit(Fields{call, item, font}, item);
}

// The items of the first board of that name, in stacking order; an empty list
// when no board has the name.
void board_items_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  const Font& font = call.run().font;
  const Board* board = nullptr;
  for (const Board& b : font.boards) {
    if (b.name == name) {
      board = &b;
      break;
    }
  }
  // A missing board counts as zero items, so the loop never dereferences the null pointer.
  const std::size_t n = board ? board->items.size() : 0;
  if (!call.new_table(static_cast<int>(n), 0)) return;
  for (std::size_t i = 0; i < n; ++i) {
    // Ten is the fullest case, a text line with bounds: kind, label, locked, x, y, w, h, text,
    // size and master.
    if (!call.new_table(0, 10) || !set_item_fields(call, board->items[i], font) ||
        !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

// Reads the SVG text, picks a scale, converts to contours and appends them to the layer. The layer
// is opened for writing only after the last step that can fail or be stopped, so an abandoned
// import adds no contour.
void import_svg_body(Call& call) {
  std::string name, key, svg;
  if (!glyph_and_key_args(call, name, key) || !call.text(3, svg)) return;
  RunState& run = call.run();
  // A drawing of millions of segments takes its time: Stop and the time limit
  // end the reading, as they end the script.
  std::atomic<bool> cancel{false};
  // The lambda limits the bridge's lifetime to the parse while still initialising the result in
  // one expression.
  auto parsed = [&] {
    CancelBridge bridge(run, cancel);
    return parse_svg(svg, &cancel);
  }();
  // Tested before the result is looked at, so a stopped parse is reported as a cancellation and
  // not as a faulty drawing.
  if (cancel.load()) return fail_cancelled(call);
  if (const auto* error = std::get_if<SvgError>(&parsed)) {
    return call.fail(bilingual(call.lang(), {"import_svg « {} » : {}", "import_svg \"{}\": {}"}, svg, svg_error_text(*error, call.lang())));
  }
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  // Declared at this level because master may point to it until the scale is chosen. The metrics
  // come from the master whose id is the key, else from the first master, else from this default.
  Master fallback = default_master();
  const Master* master = master_by_id(run.font, key);
  if (!master) master = run.font.masters.empty() ? &fallback : &run.font.masters.front();
  // Without a fourth argument, or with "cap", these two values stand and the drawing is scaled by
  // the master's cap height.
  SvgScaleMode mode = SvgScaleMode::Cap;
  double size = master->cap_height;
  lua_State* L = call.L();
  // The actual Lua type decides: the number 2 is a factor, whereas the string "2" is looked up as
  // a mode name and refused.
  switch (call.type(4)) {
    case LUA_TNONE:
    case LUA_TNIL: break;
    case LUA_TNUMBER:
      mode = SvgScaleMode::Factor;
      if (!take(call, check_number_range(lua_tonumber(L, 4), "import_svg, facteur", 0.001, 1000, call.lang()), size)) return;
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
        return call.fail(bilingual(call.lang(), {"import_svg : mode inconnu « {} » (cap, x, units ou facteur)",
                                   "import_svg: unknown mode \"{}\" (cap, x, units or factor)"}, text));
      }
      break;
    }
    default:
      return call.fail(bilingual(call.lang(), {"import_svg : mode cap, x, units ou facteur", "import_svg: mode cap, x, units or factor"}));
  }
  // The cancel flag is reused without a reset, since it was still false at the check after the
  // parse.
  SvgLayerContours drawn = [&] {
    CancelBridge bridge(run, cancel);
    return svg_to_layer(std::get<SvgDocument>(parsed), mode, size, &cancel);
  }();
  if (drawn.stopped) return fail_cancelled(call);
  auto& contours = layer_for_writing(run.font, index, key).contours;
  // The new contours go after those the layer already holds; nothing is replaced.
  for (Contour& c : drawn.contours) contours.push_back(std::move(c));
  mark_changed(run);
  // Moving the contours out empties the elements but not the vector, so its size is still the
  // number of contours added.
  lua_pushinteger(L, static_cast<lua_Integer>(drawn.contours.size()));
  call.returns(1);
}

// Builds the font for its first master, writes it to a permitted path and returns the number of
// bytes. The path is checked before the build, so a refused one costs no compilation.
void export_otf_body(Call& call) {
  std::string path;
  if (!call.text(1, path)) return;
  RunState& run = call.run();
  if (run.font.masters.empty()) {
    return call.fail(bilingual(call.lang(), {"export_otf : la fonte n'a pas de master", "export_otf: the font has no master"}));
  }
  // Scripts write only where they may: a refused path writes nothing.
  auto target = writable_path(run, "export_otf", path);
  if (!target) return call.fail(target.error());
  std::atomic<bool> cancel{false};
  BuildContext context;
  context.cancel = &cancel;
  context.lang = call.lang();
  // Starts as a failure so that the variable can outlive the block below, which assigns the real
  // result while the bridge exists.
  BuildResult built = fail(std::string());
  {
    CancelBridge bridge(run, cancel);
    built = compile_otf(font_for_master(run.font, run.font.masters.front().id), context);
  }
  // Cancellation is tested before the build's own error, and before writing, so a stopped export
  // writes no file.
  if (run.cancelled()) return fail_cancelled(call);
  if (!built) return call.fail(built.error().message);
  // This is a view into built->bytes, not a copy, so built must stay alive and unchanged until the
  // write and the final count are done.
  const std::string_view bytes(reinterpret_cast<const char*>(built->bytes.data()), built->bytes.size());
  if (auto written = write_permitted(run, *target, bytes); !written) {
    // A link met while writing gets the same kind of answer as a path outside the writable places;
    // other failures are reported as input/output errors.
    if (met_a_link(written.error())) return call.fail(outside_writable("export_otf", path, run));
    return call.fail(lua_io_error({"impossible d'écrire", "cannot write"}, path, written.error(), call.lang()));
  }
  lua_pushinteger(call.L(), static_cast<lua_Integer>(bytes.size()));
  call.returns(1);
}

}  // namespace quillora::lua
