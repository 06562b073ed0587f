// Axes, masters and instances: axes, add_axis, masters, add_master,
// set_master, master_guides, remove_master, instances, add_instance and
// remove_instance. A master is always named by its id, never by its name.
#include <cmath>

#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/model/glyph_set.h"

namespace quillora::lua {
namespace {


// One number of add_axis: the key, else its alias, through the coordinate check.
bool axis_number_field(Call& call, int table, std::string_view tag, const char* key, const char* alias, double& out) {
  // The main key wins over its alias when both are given. An alias of nullptr means there is none,
  // and the error for a missing field names the main key.
  std::optional<double> value, other;
  if (!number_field(call, table, key, value)) return false;
  if (alias && !number_field(call, table, alias, other)) return false;
  if (!value) value = other;
  if (!value) {
    return fail_text(call, bilingual(call.lang(), {"add_axis {} : champ {} manquant", "add_axis {}: field {} missing"}, tag, key));
  }
  return take(call, check_coordinate(*value, fmt::format("add_axis {}, {}", tag, key), call.lang()), out);
}

// The location of the table argument's `position` key, else its `location`
// key; every axis at its default without either.
bool position_field(Call& call, const Font& font, std::string_view label, Location& out) {
  lua_State* L = call.L();
  // Only the table argument at index 1 is read. "location" is tried when "position" is nil, and
  // the first nil is popped so that a single value is on the stack for location_from_lua.
  if (!lua_checkstack(L, 2) || !call.get_field(1, "position")) return false;
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    if (!call.get_field(1, "location")) return false;
  }
  // A nil from both keys is passed on as well; location_from_lua is what turns it into a location.
  if (!location_from_lua(call, font, lua_gettop(L), label, out)) return false;
  lua_pop(L, 1);
  return true;
}

// The pointer leads into font.masters, so adding or removing a master can invalidate it. Look the
// id up again after such a change. The result is null when no master has the id.
Master* master_with_id(Font& font, std::string_view id) {
  for (Master& m : font.masters)
    if (m.id == id) return &m;
  return nullptr;
}

// The text of a settings key: a string as it is, other keys by their text.
std::string key_of(Call& call, int index) {
  lua_State* L = call.L();
  // lua_tolstring is kept for real strings: on a numeric key it would convert the key in place and
  // confuse the lua_next loop of set_master_body.
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    return std::string(s, n);
  }
  return call.value_text(index);
}

// A metric of set_master: a number, finite, within the TrueType limit.
bool master_number_field(Call& call, int index, std::string_view id, std::string_view key, double& out) {
  // A strict type test: the string "700" is refused even though Lua could convert it.
  if (lua_type(call.L(), index) != LUA_TNUMBER) {
    return fail_text(call, bilingual(call.lang(), {"set_master {} : {} doit être un nombre", "set_master {}: {} must be a number"}, id, key));
  }
  double v = 0;
  // Finiteness is checked first because NaN would slip through the comparison below, which is
  // false for it.
  if (!take(call, check_finite(lua_tonumber(call.L(), index), fmt::format("set_master {}, {}", id, key), call.lang()), v)) return false;
  // The limit applies to both signs and is inclusive: -32767 and 32767 pass, 32768 does not.
  if (std::fabs(v) > 32767) {
    return fail_text(call, bilingual(call.lang(), {"set_master {} : {} = {} dépasse 32767 (limite TrueType)",
                                     "set_master {}: {} = {} exceeds 32767 (TrueType limit)"}, id, key, plain_number(v)));
  }
  out = v;
  return true;
}

// One key of the settings table (the key below the value on the top of the
// stack) applied to the copy of the master.
bool apply_master_setting(Call& call, const Font& font, std::string_view id, Master& copy) {
  lua_State* L = call.L();
  // lua_next leaves the value on the top and its key just below. Both positions are absolute, so
  // they hold while the code below pushes.
  const int value = lua_gettop(L);
  const std::string key = key_of(call, value - 1);
  if (key == "name" || key == "nom") {
    // The name is taken as text whatever the type of the value, and only a blank result is
    // refused.
    std::string text = call.value_text(value);
    if (is_blank(text)) return fail_text(call, bilingual(call.lang(), {"set_master {} : nom vide", "set_master {}: empty name"}, id));
    copy.name = std::move(text);
    return true;
  }
  // Pairs each key with a member of Master, so one loop serves the plain metrics. A new metric
  // needs a row here and its key in the error text at the end.
  struct Metric {
    const char* key;
    double Master::*field;
  };
  static constexpr Metric kMetrics[] = {{"ascender", &Master::ascender},   {"descender", &Master::descender},
                                        {"x_height", &Master::x_height},   {"cap_height", &Master::cap_height},
                                        {"line_gap", &Master::line_gap},   {"italic_angle", &Master::italic_angle}};
  for (const Metric& m : kMetrics) {
    if (key != m.key) continue;
    double v = 0;
    if (!master_number_field(call, value, id, key, v)) return false;
    // Ninety degrees itself is excluded: 89.5 and -89.5 pass, 90 does not. This comes on top of
    // the general limit already applied.
    if (m.field == &Master::italic_angle && std::fabs(v) >= 90) {
      return fail_text(call, bilingual(call.lang(), {"set_master {} : angle d'italique {} hors de −90° à 90°",
                                       "set_master {}: italic angle {} outside −90° to 90°"}, id, plain_number(v)));
    }
    copy.*m.field = v;
    return true;
  }
  if (key == "position" || key == "location") {
    const std::string label = "set_master " + std::string(id);
    if (lua_type(L, value) != LUA_TTABLE) {
      return fail_text(call, bilingual(call.lang(), {"{} : position attendue sous la forme {{wght = 700}}",
                                       "{}: position expected as {{wght = 700}}"}, label));
    }
    Location location;
    if (!location_from_lua(call, font, value, label, location)) return false;
    // Only the axes the table names move; the others keep their values.
    for (const auto& entry : location) {
      // The axis tag is looked up in the script's own table to see whether it was named. With
      // {wght = 700}, a wdth entry in location finds nil there, so the master's wdth is left as it
      // was.
      if (!call.push_string(entry.first)) return false;
      const bool named = lua_rawget(L, value) != LUA_TNIL;
      // lua_rawget replaced the pushed tag with the value found. Popping it leaves the key and
      // value of the outer lua_next loop where they were.
      lua_pop(L, 1);
      if (named) copy.location[entry.first] = entry.second;
    }
    return true;
  }
  return fail_text(call, bilingual(call.lang(), {"set_master {} : champ « {} » inconnu (name, ascender, descender, x_height, cap_height, "
                                   "line_gap, italic_angle, position)",
                                   "set_master {}: unknown field \"{}\" (name, ascender, descender, x_height, cap_height, "
                                   "line_gap, italic_angle, position)"},
                                   id, key));
}

}  // namespace

// Lists the axes in the font's order, each with its tag, name, range and map. The map is a list of
// pairs, empty when the axis has none.
void axes_body(Call& call) {
  const auto& axes = call.run().font.axes;
  if (!call.new_table(static_cast<int>(axes.size()), 0)) return;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    const Axis& a = axes[i];
    // The last new_table leaves the map above the axis table. The pairs are added to it there, and
    // set_field then stores it under "map".
    if (!call.new_table(0, 6) || !set_text(call, "tag", a.tag) || !set_text(call, "name", a.name) ||
        !set_number(call, "min", a.min) || !set_number(call, "default", a.default_) || !set_number(call, "max", a.max) ||
        !call.new_table(static_cast<int>(a.map.size()), 0))
      return;
    for (std::size_t k = 0; k < a.map.size(); ++k) {
      if (!call.new_table(2, 0)) return;
      lua_pushnumber(call.L(), a.map[k].first);
      if (!call.set_index(-2, 1)) return;
      lua_pushnumber(call.L(), a.map[k].second);
      // The first call completes the pair, the second stores the finished pair in the map list.
      if (!call.set_index(-2, 2) || !call.set_index(-2, static_cast<std::int64_t>(k + 1))) return;
    }
    if (!call.set_field(-2, "map") || !call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  }
  call.returns(1);
}

// Returns true when the axis is added and false when its tag is already taken. The arguments are
// validated before the tag is looked up, so an invalid range is an error even for an existing tag.
void add_axis_body(Call& call) {
  if (!call.table(1)) return;
  static constexpr const char* kKeys[] = {"tag", "name", "nom", "min", "default", "defaut", "max"};
  if (!check_known_fields(call, 1, kKeys, "add_axis")) return;
  std::optional<std::string> tag, name, nom;
  if (!text_field(call, 1, "tag", tag)) return;
  if (!tag) {
    return call.fail(bilingual(call.lang(), {"add_axis : champ tag manquant (ex. \"wght\")", "add_axis: field tag missing (e.g. \"wght\")"}));
  }
  bool valid = !tag->empty() && tag->size() <= 4;
  // Accepts the printable ASCII range without the space: "wght" passes, "wg t" does not. Reading
  // each byte as unsigned keeps bytes above 0x7F from turning negative in the comparisons.
  for (unsigned char c : *tag) valid = valid && c >= 0x21 && c <= 0x7E;
  if (!valid) {
    return call.fail(bilingual(call.lang(), {"add_axis : étiquette « {} » invalide (1 à 4 caractères ASCII, ex. wght, wdth, opsz)",
                               "add_axis: invalid tag \"{}\" (1 to 4 ASCII characters, e.g. wght, wdth, opsz)"}, *tag));
  }
  if (!text_field(call, 1, "name", name) || !text_field(call, 1, "nom", nom)) return;
  double min = 0, def = 0, max = 0;
  if (!axis_number_field(call, 1, *tag, "min", nullptr, min) ||
      !axis_number_field(call, 1, *tag, "default", "defaut", def) ||
      !axis_number_field(call, 1, *tag, "max", nullptr, max))
    return;
  // The default may sit on either end, but the range may not be empty: 400, 400, 900 is accepted
  // and 400, 400, 400 is refused.
  if (!(min <= def && def <= max && min < max)) {
    return call.fail(bilingual(call.lang(), {"add_axis {} : min ≤ défaut ≤ max et min < max attendus (reçu {}, {}, {})",
                               "add_axis {}: min ≤ default ≤ max and min < max expected (got {}, {}, {})"}, *tag,
                               plain_number(min), plain_number(def), plain_number(max)));
  }
  RunState& run = call.run();
  Font& font = run.font;
  for (const Axis& a : font.axes) {
    if (a.tag == *tag) {
      lua_pushboolean(call.L(), false);
      return call.returns(1);
    }
  }
  // The name falls back from "name" to "nom" and then to the tag itself.
  font.axes.push_back(new_axis(*tag, name ? *name : nom ? *nom : *tag, min, def, max));
  // Existing masters and instances are placed at the new axis's default. emplace leaves a value
  // alone if the location already holds one for this tag.
  for (Master& m : font.masters) m.location.emplace(*tag, def);
  for (Instance& i : font.instances) i.location.emplace(*tag, def);
  mark_changed(run);
  lua_pushboolean(call.L(), true);
  call.returns(1);
}

void masters_body(Call& call) {
  const auto& masters = call.run().font.masters;
  if (!call.new_table(static_cast<int>(masters.size()), 0)) return;
  for (std::size_t i = 0; i < masters.size(); ++i)
    if (!master_to_lua(call, masters[i]) || !call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  call.returns(1);
}

// Creates a master from a source and returns its id, which is what the other master functions
// take. Fields, source and position are all checked before create_master changes the font.
void add_master_body(Call& call) {
  if (!call.table(1)) return;
  static constexpr const char* kKeys[] = {"name", "nom", "position", "location", "from"};
  if (!check_known_fields(call, 1, kKeys, "add_master")) return;
  std::optional<std::string> name, nom, from;
  if (!text_field(call, 1, "name", name) || !text_field(call, 1, "nom", nom)) return;
  // "name" wins over "nom" when both are given.
  if (!name) name = nom;
  if (!name) return call.fail(bilingual(call.lang(), {"add_master : champ name manquant", "add_master: field name missing"}));
  if (is_blank(*name)) return call.fail(bilingual(call.lang(), {"add_master : nom vide", "add_master: empty name"}));
  RunState& run = call.run();
  Font& font = run.font;
  if (!text_field(call, 1, "from", from)) return;
  if (from && !master_by_id(font, *from)) {
    return call.fail(bilingual(call.lang(), {"add_master : master source « {} » inconnu", "add_master: unknown source master \"{}\""}, *from));
  }
  // Without "from" the first master is the source. In a font with no master the source is an empty
  // string.
  const std::string source = from ? *from : font.masters.empty() ? std::string() : font.masters.front().id;
  Location location;
  if (!position_field(call, font, "add_master " + *name, location)) return;
  const std::string id = create_master(font, *name, source);
  // The master is looked up by id after its creation, since create_master gives back only the id.
  // The location read above then replaces the one it was created with.
  master_with_id(font, id)->location = std::move(location);
  mark_changed(run);
  if (!call.push_string(id)) return;
  call.returns(1);
}

void set_master_body(Call& call) {
  std::string id;
  if (!call.text(1, id) || !call.table(2)) return;
  RunState& run = call.run();
  const Master* master = master_by_id(run.font, id);
  if (!master) return call.fail(bilingual(call.lang(), {"set_master : master « {} » inconnu", "set_master: unknown master \"{}\""}, id));
  // Settings are applied to a copy, so an error on any key leaves the master exactly as it was,
  // even if earlier keys were accepted.
  Master copy = *master;
  lua_State* L = call.L();
  if (!lua_checkstack(L, 4)) return call.fail(memory_message(call.lang()));
  lua_pushnil(L);
  // Each turn pops the value and keeps the key, which lua_next needs to find the following entry.
  // The order of the keys is unspecified, so no setting may depend on another having been applied.
  while (lua_next(L, 2)) {
    if (!apply_master_setting(call, run.font, id, copy)) return;
    lua_pop(L, 1);
  }
  // The limits are checked once the loop is over and on the whole copy, including metrics the
  // table did not name. An ascender of 800 with a descender of -200 passes; a descender of 200 is
  // refused.
  if (!(copy.ascender > 0 && copy.descender <= 0 && copy.line_gap >= 0 && copy.x_height >= 0 && copy.cap_height >= 0)) {
    return call.fail(bilingual(call.lang(), 
        {"set_master {} : ascendante > 0, descendante ≤ 0, interligne, hauteur d'x et hauteur de capitale ≥ 0 attendus "
        "(reçu {}, {}, {}, {}, {})",
        "set_master {}: ascender > 0, descender ≤ 0, line gap, x-height and cap height ≥ 0 expected (got {}, {}, {}, {}, {})"},
        id, plain_number(copy.ascender), plain_number(copy.descender), plain_number(copy.line_gap),
        plain_number(copy.x_height), plain_number(copy.cap_height)));
  }
  *master_with_id(run.font, id) = std::move(copy);
  // Reached for an empty settings table too, so such a call still marks the font as changed.
  mark_changed(run);
  call.returns(0);
}

// Only reads. An unknown id is an error here, whereas remove_master answers false to one.
void master_guides_body(Call& call) {
  std::string id;
  if (!call.text(1, id)) return;
  const Master* master = master_by_id(call.run().font, id);
  if (!master) return call.fail(bilingual(call.lang(), {"master « {} » inconnu", "unknown master \"{}\""}, id));
  if (!guides_to_lua(call, master->guides)) return;
  call.returns(1);
}

void remove_master_body(Call& call) {
  std::string id;
  if (!call.text(1, id)) return;
  RunState& run = call.run();
  Font& font = run.font;
  if (!master_by_id(font, id)) {
    lua_pushboolean(call.L(), false);
    return call.returns(1);
  }
  // The id is known to exist here, so a count of one means it is the last master. Refusing it
  // keeps at least one master in the font, which the front() call below relies on.
  if (font.masters.size() == 1) {
    return call.fail(bilingual(call.lang(), {"remove_master : « {} » est le seul master de la fonte",
                               "remove_master: \"{}\" is the font's only master"}, id));
  }
  delete_master(font, id);
  // If the run was working on the removed master, it moves to the first one left, so
  // current_master does not keep a deleted id.
  if (run.current_master == id) run.current_master = font.masters.front().id;
  mark_changed(run);
  lua_pushboolean(call.L(), true);
  call.returns(1);
}

// Lists the instances in the font's order, each as a table with its name and location.
void instances_body(Call& call) {
  const auto& instances = call.run().font.instances;
  if (!call.new_table(static_cast<int>(instances.size()), 0)) return;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    // location_to_lua leaves the location on the top of the stack, and set_field moves it into the
    // instance table below.
    if (!call.new_table(0, 2) || !set_text(call, "name", instances[i].name) ||
        !location_to_lua(call, instances[i].location) || !call.set_field(-2, "location") ||
        !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

void remove_instance_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  RunState& run = call.run();
  // Removes each instance with exactly this name, not just the first. The result is false, and the
  // font is not marked, when there was none.
  const bool removed = std::erase_if(run.font.instances, [&name](const Instance& i) { return i.name == name; }) > 0;
  if (removed) mark_changed(run);
  lua_pushboolean(call.L(), removed);
  call.returns(1);
}

// Returns true when the instance is added and false when the name is taken. Names are compared
// exactly, so two that differ only in case can coexist.
void add_instance_body(Call& call) {
  if (!call.table(1)) return;
  static constexpr const char* kKeys[] = {"name", "nom", "position", "location"};
  if (!check_known_fields(call, 1, kKeys, "add_instance")) return;
  std::optional<std::string> name, nom;
  if (!text_field(call, 1, "name", name) || !text_field(call, 1, "nom", nom)) return;
  if (!name) name = nom;
  if (!name) return call.fail(bilingual(call.lang(), {"add_instance : champ name manquant", "add_instance: field name missing"}));
  if (is_blank(*name)) return call.fail(bilingual(call.lang(), {"add_instance : nom vide", "add_instance: empty name"}));
  RunState& run = call.run();
  Font& font = run.font;
  if (font.axes.empty()) {
    return call.fail(bilingual(call.lang(), {"add_instance : la fonte n'a pas d'axe (les instances sont des styles interpolés : add_axis d'abord)",
                               "add_instance: the font has no axis (instances are interpolated styles: add_axis first)"}));
  }
  // The name is looked up before the position is read, so a repeated name gives false even if its
  // position is invalid.
  for (const Instance& i : font.instances) {
    if (i.name == *name) {
      lua_pushboolean(call.L(), false);
      return call.returns(1);
    }
  }
  Location location;
  // The position is fully read before the push, so an error in it leaves the list of instances
  // unchanged.
  if (!position_field(call, font, "add_instance " + *name, location)) return;
  font.instances.push_back(Instance{*name, std::move(location)});
  mark_changed(run);
  lua_pushboolean(call.L(), true);
  call.returns(1);
}

}  // namespace quillora::lua
