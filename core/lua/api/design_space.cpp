// Axes, masters and instances: axes, add_axis, masters, remove_master,
// instances and add_instance.
#include "lua/api/bodies.h"
#include "lua/api/support.h"
#include "model/glyph_set.h"

namespace quillora::lua {
namespace {


// One number of add_axis: the key, else its alias, through the coordinate check.
bool axis_number_field(Call& call, int table, std::string_view tag, const char* key, const char* alias, double& out) {
  std::optional<double> value, other;
  if (!number_field(call, table, key, value)) return false;
  if (alias && !number_field(call, table, alias, other)) return false;
  if (!value) value = other;
  if (!value) {
    return fail_text(call, bilingual("add_axis {} : champ {} manquant", "add_axis {}: field {} missing", tag, key));
  }
  return take(call, check_coordinate(*value, fmt::format("add_axis {}, {}", tag, key)), out);
}

}  // namespace

void axes_body(Call& call) {
  const auto& axes = call.run().font.axes;
  if (!call.new_table(static_cast<int>(axes.size()), 0)) return;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    const Axis& a = axes[i];
    if (!call.new_table(0, 6) || !set_text(call, "tag", a.tag) || !set_text(call, "name", a.name) ||
        !set_number(call, "min", a.min) || !set_number(call, "default", a.default_) || !set_number(call, "max", a.max) ||
        !call.new_table(static_cast<int>(a.map.size()), 0))
      return;
    for (std::size_t k = 0; k < a.map.size(); ++k) {
      if (!call.new_table(2, 0)) return;
      lua_pushnumber(call.L(), a.map[k].first);
      if (!call.set_index(-2, 1)) return;
      lua_pushnumber(call.L(), a.map[k].second);
      if (!call.set_index(-2, 2) || !call.set_index(-2, static_cast<std::int64_t>(k + 1))) return;
    }
    if (!call.set_field(-2, "map") || !call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  }
  call.returns(1);
}

void add_axis_body(Call& call) {
  if (!call.table(1)) return;
  static constexpr const char* kKeys[] = {"tag", "name", "nom", "min", "default", "defaut", "max"};
  if (!check_known_fields(call, 1, kKeys, "add_axis")) return;
  std::optional<std::string> tag, name, nom;
  if (!text_field(call, 1, "tag", tag)) return;
  if (!tag) {
    return call.fail(bilingual("add_axis : champ tag manquant (ex. \"wght\")", "add_axis: field tag missing (e.g. \"wght\")"));
  }
  bool valid = !tag->empty() && tag->size() <= 4;
  for (unsigned char c : *tag) valid = valid && c >= 0x21 && c <= 0x7E;
  if (!valid) {
    return call.fail(bilingual("add_axis : étiquette « {} » invalide (1 à 4 caractères ASCII, ex. wght, wdth, opsz)",
                               "add_axis: invalid tag \"{}\" (1 to 4 ASCII characters, e.g. wght, wdth, opsz)", *tag));
  }
  if (!text_field(call, 1, "name", name) || !text_field(call, 1, "nom", nom)) return;
  double min = 0, def = 0, max = 0;
  if (!axis_number_field(call, 1, *tag, "min", nullptr, min) ||
      !axis_number_field(call, 1, *tag, "default", "defaut", def) ||
      !axis_number_field(call, 1, *tag, "max", nullptr, max))
    return;
  if (!(min <= def && def <= max && min < max)) {
    return call.fail(bilingual("add_axis {} : min ≤ défaut ≤ max et min < max attendus (reçu {}, {}, {})",
                               "add_axis {}: min ≤ default ≤ max and min < max expected (got {}, {}, {})", *tag,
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
  font.axes.push_back(new_axis(*tag, name ? *name : nom ? *nom : *tag, min, def, max));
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

void remove_master_body(Call& call) {
  std::string id;
  if (!call.text(1, id)) return;
  RunState& run = call.run();
  Font& font = run.font;
  if (!master_by_id(font, id)) {
    lua_pushboolean(call.L(), false);
    return call.returns(1);
  }
  if (font.masters.size() == 1) {
    return call.fail(bilingual("remove_master : « {} » est le seul master de la fonte",
                               "remove_master: \"{}\" is the font's only master", id));
  }
  delete_master(font, id);
  if (run.current_master == id) run.current_master = font.masters.front().id;
  mark_changed(run);
  lua_pushboolean(call.L(), true);
  call.returns(1);
}

void instances_body(Call& call) {
  const auto& instances = call.run().font.instances;
  if (!call.new_table(static_cast<int>(instances.size()), 0)) return;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    if (!call.new_table(0, 2) || !set_text(call, "name", instances[i].name) ||
        !location_to_lua(call, instances[i].location) || !call.set_field(-2, "location") ||
        !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

void add_instance_body(Call& call) {
  if (!call.table(1)) return;
  static constexpr const char* kKeys[] = {"name", "nom", "position", "location"};
  if (!check_known_fields(call, 1, kKeys, "add_instance")) return;
  std::optional<std::string> name, nom;
  if (!text_field(call, 1, "name", name) || !text_field(call, 1, "nom", nom)) return;
  if (!name) name = nom;
  if (!name) return call.fail(bilingual("add_instance : champ name manquant", "add_instance: field name missing"));
  if (is_blank(*name)) return call.fail(bilingual("add_instance : nom vide", "add_instance: empty name"));
  RunState& run = call.run();
  Font& font = run.font;
  if (font.axes.empty()) {
    return call.fail(bilingual("add_instance : la fonte n'a pas d'axe (les instances sont des styles interpolés : add_axis d'abord)",
                               "add_instance: the font has no axis (instances are interpolated styles: add_axis first)"));
  }
  for (const Instance& i : font.instances) {
    if (i.name == *name) {
      lua_pushboolean(call.L(), false);
      return call.returns(1);
    }
  }
  lua_State* L = call.L();
  if (!lua_checkstack(L, 2) || !call.get_field(1, "position")) return;
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    if (!call.get_field(1, "location")) return;
  }
  Location location;
  if (!location_from_lua(call, font, lua_gettop(L), "add_instance " + *name, location)) return;
  lua_pop(L, 1);
  font.instances.push_back(Instance{*name, std::move(location)});
  mark_changed(run);
  lua_pushboolean(L, true);
  call.returns(1);
}

}  // namespace quillora::lua
