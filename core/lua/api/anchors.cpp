// Anchors, components and guides: anchors, set_anchor, components,
// set_components, align_components, guides, set_guides and set_master_guides.
#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"
#include "core/unicode/unicode.h"

namespace quillora::lua {
namespace {

// White space (Unicode White_Space) and control characters have no place in
// an anchor name.
bool is_space_or_control(char32_t c) {
  // The first range ends at the ordinary space, the second at the no-break space 0xA0. A tab
  // (0x09) is caught here, while "a" (0x61) goes on to the switch.
  if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) return true;
  switch (c) {
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: return true;
    // The run of typographic spaces. The zero width space 0x200B lies just past it, is not
    // White_Space, and passes.
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// Tests for an empty name first, because the loop would find nothing to object to in it. The first
// forbidden character ends the check with an error naming glyph and anchor.
Status check_anchor_name(std::string_view glyph, std::string_view anchor, Lang lang) {
  if (anchor.empty()) {
    return fail(bilingual(lang, {"ancre de {} : nom vide (un nom comme top, bottom, _top est obligatoire)",
                          "anchor of {}: empty name (a name such as top, bottom, _top is required)"}, glyph));
  }
  // Works on code points, not bytes: "à" is stored as C3 A0, and its second byte alone would be
  // mistaken for a no-break space.
  for (char32_t c : unicode::utf8_to_utf32(anchor)) {
    if (is_space_or_control(c)) {
      return fail(bilingual(lang, {"ancre de {} : nom « {} » invalide (non vide, sans espace)",
                            "anchor of {}: invalid name \"{}\" (not empty, no spaces)"}, glyph, anchor));
    }
  }
  return {};
}

// Compares exactly and leaves the offsets out, so a component that is merely moved counts as
// identity. components_body uses this to decide whether to write an xform.
bool is_identity_linear(const Affine& t) { return t.xx == 1 && t.xy == 0 && t.yx == 0 && t.yy == 1; }

// The doubled braces are format escapes that print as single ones; the lone {} takes the prefix.
std::string xform_error(std::string_view prefix, Lang lang) {
  return bilingual(lang, {"{}, xform : liste de six nombres attendue {{xx, xy, yx, yy, dx, dy}}, ex. {{-1, 0, 0, 1, 500, 0}}",
                   "{}, xform: list of six numbers expected {{xx, xy, yx, yy, dx, dy}}, e.g. {{-1, 0, 0, 1, 500, 0}}"},
                   prefix);
}

// The `xform` of a component entry (the table at `index`): exactly six
// numbers, the linear part within ±100, the offsets within the coordinates.
bool xform_from_lua(Call& call, int index, std::string_view prefix, Affine& out) {
  lua_State* L = call.L();
  // component_from_lua passes -1, which would point at something else after the first push, so the
  // index is made absolute.
  index = lua_absindex(L, index);
  // The raw length alone proves little: a table with an extra named key can also report 6. The
  // count below settles that.
  if (lua_type(L, index) != LUA_TTABLE || lua_rawlen(L, index) != 6) return fail_text(call, xform_error(prefix, call.lang()));
  if (!lua_checkstack(L, 3)) return fail_text(call, memory_message(call.lang()));
  // Counts the keys of every kind. Exactly six entries, together with a number found at each of 1
  // to 6 further down, mean that the table has no other key.
  int entries = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    // Drops the value and keeps the key, which lua_next needs to find the following entry.
    lua_pop(L, 1);
    if (++entries > 6) {
      // Leaving the loop early leaves the key on the stack, so it is removed by hand.
      lua_pop(L, 1);
      return fail_text(call, xform_error(prefix, call.lang()));
    }
  }
  // Catches a list with a hole, such as {1, 0, nil, 1, 0, 0}, whose length may still read as 6.
  if (entries != 6) return fail_text(call, xform_error(prefix, call.lang()));
  double v[6];
  for (int k = 0; k < 6; ++k) {
    // Asks for a real number: the string "1" is refused, although lua_tonumber would convert it.
    const bool number = lua_rawgeti(L, index, k + 1) == LUA_TNUMBER;
    v[k] = lua_tonumber(L, -1);
    lua_pop(L, 1);
    if (!number) return fail_text(call, xform_error(prefix, call.lang()));
  }
  const std::string name = std::string(prefix) + ", xform";
  for (int k = 0; k < 4; ++k)
    if (!take(call, check_number_range(v[k], name, -100, 100, call.lang()), v[k])) return false;
  // The offsets follow the coordinate rule instead of the ±100 range. In {-1, 0, 0, 1, 500, 0} the
  // 500 is tested here as dx; among the first four it would fail.
  for (int k = 4; k < 6; ++k)
    if (!take(call, check_coordinate(v[k], name, call.lang()), v[k])) return false;
  // Written after the last check, so a refused list leaves the caller's value as it was.
  out = Affine{v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

// One entry of a set_components list, the table on the top of the stack.
bool component_from_lua(Call& call, std::string_view glyph, std::string_view prefix, Component& out) {
  lua_State* L = call.L();
  // Kept as an absolute index, because the field reads below push values above the entry.
  const int entry = lua_gettop(L);
  static constexpr const char* kKeys[] = {"base", "dx", "dy", "xform", "aligned"};
  // Keys outside the list are checked for first, so a misspelt field isn't silently passed over.
  if (!check_known_fields(call, entry, kKeys, prefix) || !call.get_field(entry, "base")) return false;
  // Looks at the kind before reading the text. A base that is a table or a boolean is reported as
  // missing, like one that is absent.
  const int base_kind = lua_type(L, -1);
  lua_pop(L, 1);
  std::optional<std::string> base;
  if (base_kind == LUA_TSTRING || base_kind == LUA_TNUMBER) {
    if (!text_field(call, entry, "base", base)) return false;
  }
  if (!base) return fail_text(call, bilingual(call.lang(), {"{} : champ base manquant", "{}: field base missing"}, prefix));
  if (!glyph_index(call.run().font, *base)) {
    return fail_text(call, bilingual(call.lang(), {"{} : glyphe « {} » inconnu", "{}: unknown glyph \"{}\""}, prefix, *base));
  }
  // Catches just the direct case. Loops through other glyphs are found in set_components_body,
  // once the whole list is known.
  if (*base == glyph) {
    return fail_text(call, bilingual(call.lang(), {"{} : un glyphe ne peut pas se contenir", "{}: a glyph cannot contain itself"}, prefix));
  }
  Affine xform;
  if (!call.get_field(entry, "xform")) return false;
  const bool has_xform = !lua_isnil(L, -1);
  const bool read = !has_xform || xform_from_lua(call, -1, prefix, xform);
  // Popped before the result is tested, so the field leaves the stack on success and on failure.
  lua_pop(L, 1);
  if (!read) return false;
  std::optional<double> dx, dy;
  // Read after xform, so that it wins: with xform {1, 0, 0, 1, 500, 0} and dx = 20, the component
  // ends at dx 20. Without dx, the 500 stays.
  if (!number_field(call, entry, "dx", dx) ||
      (dx && !take(call, check_coordinate(*dx, std::string(prefix) + ", dx", call.lang()), xform.dx)))
    return false;
  if (!number_field(call, entry, "dy", dy) ||
      (dy && !take(call, check_coordinate(*dy, std::string(prefix) + ", dy", call.lang()), xform.dy)))
    return false;
  Component c = new_component(std::move(*base), xform);
  if (!boolean_field(call, entry, "aligned", true, c.aligned)) return false;
  out = std::move(c);
  return true;
}

}  // namespace

// Returns a table keyed by anchor name, holding a point table for each. When layer_of finds no
// layer the result is an empty table, not an error.
void anchors_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key)) return;
  const Layer* layer = layer_of(call.run().font, name, key);
  if (!call.new_table(0, layer ? static_cast<int>(layer->anchors.size()) : 0)) return;
  if (layer) {
    // A later anchor of the same name replaces the earlier one.
    for (const Anchor& a : layer->anchors)
      if (!point_table(call, a.x, a.y) || !call.set_field(-2, a.name)) return;
  }
  call.returns(1);
}

// Moves the anchor with this name, or adds one if the layer has none. Checks and lookup come
// before the layer is opened for writing, so a refused call changes no anchor.
void set_anchor_body(Call& call) {
  std::string name, key, anchor;
  double x = 0, y = 0;
  if (!glyph_and_key_args(call, name, key) || !call.text(3, anchor) || !call.number(4, x) || !call.number(5, y))
    return;
  if (!take(call, check_anchor_name(name, anchor, call.lang())) ||
      !take(call, check_coordinate(x, bilingual(call.lang(), {"ancre {} de {}, x", "anchor {} of {}, x"}, anchor, name), call.lang()), x) ||
      !take(call, check_coordinate(y, bilingual(call.lang(), {"ancre {} de {}, y", "anchor {} of {}, y"}, anchor, name), call.lang()), y))
    return;
  std::size_t index = 0;
  // Supplies the glyph index that layer_for_writing needs.
  if (!layer_lookup(call, name, key, index)) return;
  RunState& run = call.run();
  Layer& layer = layer_for_writing(run.font, index, key);
  bool found = false;
  for (Anchor& a : layer.anchors) {
    if (a.name == anchor) {
      a.x = x;
      a.y = y;
      found = true;
      break;
    }
  }
  if (!found) layer.anchors.push_back(Anchor{anchor, x, y});
  mark_changed(run);
  call.returns(0);
}

void components_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key)) return;
  RunState& run = call.run();
  // Brings aligned components to their current places before dx and dy are read. The layer is
  // fetched afterwards, so the pointer isn't held across a step that may alter the font.
  realign_if_stale(run);
  const Layer* layer = layer_of(run.font, name, key);
  const std::size_t n = layer ? layer->components.size() : 0;
  if (!call.new_table(static_cast<int>(n), 0)) return;
  for (std::size_t i = 0; i < n; ++i) {
    const Component& c = layer->components[i];
    const Affine& t = c.xform;
    if (!call.new_table(0, 5) || !set_text(call, "base", c.base) || !set_number(call, "dx", t.dx) ||
        !set_number(call, "dy", t.dy) || !set_bool(call, "aligned", c.aligned))
      return;
    // A component that is merely moved by 30 gives dx = 30 and no xform. A mirrored one also gets
    // the six numbers, in the order xform_from_lua reads, with the offsets repeated in the last
    // two.
    if (!is_identity_linear(t)) {
      if (!call.new_table(6, 0)) return;
      const double values[6] = {t.xx, t.xy, t.yx, t.yy, t.dx, t.dy};
      for (int k = 0; k < 6; ++k) {
        lua_pushnumber(call.L(), values[k]);
        if (!call.set_index(-2, k + 1)) return;
      }
      if (!call.set_field(-2, "xform")) return;
    }
    if (!call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  }
  call.returns(1);
}

// Replaces the whole component list of the layer. All entries are read and the cycle test is made
// before anything is written, and an empty table clears the list.
void set_components_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key) || !call.table(3)) return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  lua_State* L = call.L();
  if (!lua_checkstack(L, 4)) return call.fail(memory_message(call.lang()));
  std::vector<Component> components;
  std::vector<std::string> bases;
  // Stops at the first nil, which remains on the stack and is popped after the loop. Each entry
  // must be on top when component_from_lua reads it.
  for (lua_Integer n = 1; lua_rawgeti(L, 3, n) != LUA_TNIL; ++n) {
    if (lua_type(L, -1) != LUA_TTABLE) {
      call.fail(conversion_error(value_kind_name(L, -1, call.run()), "table"));
      return;
    }
    Component c;
    if (!component_from_lua(call, name, bilingual(call.lang(), {"composant {} de {}", "component {} of {}"}, n, name), c)) return;
    lua_pop(L, 1);
    // Copied before the component is moved into the list; the cycle test needs the bases on their
    // own.
    bases.push_back(c.base);
    components.push_back(std::move(c));
  }
  lua_pop(L, 1);
  RunState& run = call.run();
  // The font still holds the old list at this point, so the new bases are passed in separately. If
  // B already contains A, giving A the base B is refused here.
  if (auto cycle = component_cycle_through(run.font, name, bases)) {
    return call.fail(bilingual(call.lang(), {"composants de {} : cycle {} (un glyphe ne peut pas se contenir, même de proche en proche)",
                               "components of {}: cycle {} (a glyph cannot contain itself, even indirectly)"}, name,
                               component_cycle_text(*cycle)));
  }
  layer_for_writing(run.font, index, key).components = std::move(components);
  // Comes before realign_if_stale, which has to see that the font has changed.
  mark_changed(run);
  // The new aligned components take their places at once.
  realign_if_stale(run);
  call.returns(0);
}

// Turns alignment on or off for the named glyphs and returns the count from
// set_components_aligned. Argument 1 may be one name, a list of names, or absent or nil for the
// whole font.
void align_components_body(Call& call) {
  lua_State* L = call.L();
  const int kind = call.type(1);
  // LUA_TNONE is -1 and LUA_TNIL is 0, so "greater than nil" means that a real value was given. A
  // number or a boolean is refused.
  if (kind > LUA_TNIL && kind != LUA_TSTRING && kind != LUA_TTABLE) {
    return call.fail(bilingual(call.lang(), {"align_components : liste de noms attendue, pas {}",
                               "align_components: list of names expected, not {}"},
                               value_kind_name(L, 1, call.run())));
  }
  std::vector<std::string> names;
  bool all = kind <= LUA_TNIL;
  if (kind == LUA_TSTRING) {
    std::string one;
    if (!call.text(1, one)) return;
    names.push_back(std::move(one));
  } else if (kind == LUA_TTABLE) {
    if (!lua_checkstack(L, 2)) return call.fail(memory_message(call.lang()));
    for (lua_Integer i = 1;; ++i) {
      const int t = lua_rawgeti(L, 1, i);
      if (t == LUA_TNIL) {
        lua_pop(L, 1);
        break;
      }
      // Numbers in the list are refused too. The test comes before lua_tolstring, which would turn
      // a number into a string inside the script's own table slot on the stack.
      if (t != LUA_TSTRING) {
        call.fail(argument_error(1, conversion_error(value_kind_name(L, -1, call.run()), "string")));
        lua_pop(L, 1);
        return;
      }
      size_t n = 0;
      const char* s = lua_tolstring(L, -1, &n);
      // Copied with its length before the pop, since Lua guarantees the pointer just while the
      // string is still reachable.
      names.emplace_back(s, n);
      lua_pop(L, 1);
    }
  }
  // Leaving the flag out means on. Otherwise Lua's own truth applies: 0 and "" also turn alignment
  // on, and false turns it off.
  const bool on = call.is_none_or_nil(2) || lua_toboolean(L, 2) != 0;
  RunState& run = call.run();
  // Names taken from the font need no lookup. Given names are all looked up before the first
  // change, so one unknown name in a list leaves every glyph as it was.
  if (all) {
    for (const GlyphHandle& g : run.font.glyphs) names.push_back(g->name);
  } else {
    for (const std::string& n : names) {
      std::size_t index = 0;
      if (!take(call, lua_glyph_index(run.font, n, call.lang()), index)) return;
    }
  }
  const std::uint64_t count = set_components_aligned(run.font, names, on);
  if (count > 0) mark_changed(run);
  // Recorded after mark_changed, so that it matches the newest generation and realign_if_stale
  // doesn't repeat the work.
  run.aligned_generation = run.generation;  // set_components_aligned realigned the font
  lua_pushinteger(L, static_cast<lua_Integer>(count));
  call.returns(1);
}

void guides_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key)) return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  // The layer can be absent even though the lookup succeeded; the script then gets an empty list.
  const Layer* layer = find_layer(*call.run().font.glyphs[index], key);
  if (!guides_to_lua(call, layer ? layer->guides : std::vector<Guide>{})) return;
  call.returns(1);
}

// Replaces the guides of one layer. The list is converted before the layer is looked up, so a
// malformed list is reported ahead of a lookup error, and neither touches the font.
void set_guides_body(Call& call) {
  std::string name, key;
  std::vector<Guide> guides;
  if (!glyph_and_key_args(call, name, key) || !call.table(3) ||
      !guides_from_lua(call, 3, bilingual(call.lang(), {"repères de {}", "guides of {}"}, name), guides))
    return;
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  RunState& run = call.run();
  layer_for_writing(run.font, index, key).guides = std::move(guides);
  mark_changed(run);
  call.returns(0);
}

// Finds the master by exact id and replaces its guides, returning at the first match. Reaching the
// end of the loop means that no master has this id, and the font is unchanged.
void set_master_guides_body(Call& call) {
  std::string id;
  std::vector<Guide> guides;
  if (!call.text(1, id) || !call.table(2) ||
      !guides_from_lua(call, 2, bilingual(call.lang(), {"repères du master {}", "guides of master {}"}, id), guides))
    return;
  RunState& run = call.run();
  for (Master& m : run.font.masters) {
    if (m.id == id) {
      m.guides = std::move(guides);
      mark_changed(run);
      return call.returns(0);
    }
  }
  call.fail(bilingual(call.lang(), {"master « {} » inconnu", "unknown master \"{}\""}, id));
}

}  // namespace quillora::lua
