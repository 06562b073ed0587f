// Kerning and spacing: kern, kerning, kern_groups, set_group,
// propose_kern_groups, compress_kerning and space_classes.
#include <map>

#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/spacing/kern_compression.h"
#include "core/spacing/kern_groups.h"
#include "core/spacing/side_classes.h"
#include "core/unicode/unicode.h"

namespace quillora::lua {
namespace {

// Accepts ids alone. The commands that go on to use the text directly as a master id test it with
// this first.
bool is_master_id(const Font& font, std::string_view id) { return master_by_id(font, id) != nullptr; }

// The text of a sequence element: a string or a number, else a conversion
// error of the argument.
bool element_text(Call& call, int arg, std::string& out) {
  lua_State* L = call.L();
  const int t = lua_type(L, -1);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) {
    size_t n = 0;
    // A number is formatted here instead of by lua_tolstring, which would also turn the value on
    // the stack into a string. Integers go through to_string, so 10 gives "10", and floats through
    // lua_float_text. Passing n keeps zero bytes inside a string.
    const char* s = t == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
    out = s ? std::string(s, n) : (lua_isinteger(L, -1) ? std::to_string(lua_tointeger(L, -1)) : lua_float_text(lua_tonumber(L, -1)));
    return true;
  }
  call.fail(argument_error(arg, conversion_error(value_kind_name(L, -1, call.run()), "string", "expected string or number")));
  return false;
}

// A sequence of texts from index 1 up to the first nil.
bool text_sequence(Call& call, int arg, std::vector<std::string>& out) {
  lua_State* L = call.L();
  if (!lua_checkstack(L, 2)) return fail_text(call, memory_message(call.lang()));
  // Raw reads, so metamethods are not called. arg must be an absolute index, because the element
  // just pushed shifts the relative ones. On each way out of the loop the pushed value is popped,
  // which leaves the stack at its starting height.
  for (lua_Integer i = 1; lua_rawgeti(L, arg, i) != LUA_TNIL; ++i) {
    std::string text;
    if (!element_text(call, arg, text)) {
      lua_pop(L, 1);
      return false;
    }
    out.push_back(std::move(text));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return true;
}

// The shared group shape: {kern1 = {short = {members}}, kern2 = {...}}, from
// the groups of each side by short name.
using GroupList = std::vector<std::pair<std::string, std::vector<std::string>>>;
bool push_group_shape(Call& call, const GroupList& first, const GroupList& second) {
  if (!call.new_table(0, 2)) return false;
  // The pairs hold pointers so that the group lists are not copied. A side without groups still
  // gets its empty table, so a script can walk kern1 and kern2 without testing for nil.
  for (const auto& [side, groups] : {std::pair{"kern1", &first}, std::pair{"kern2", &second}}) {
    if (!call.new_table(0, 0)) return false;
    for (const auto& [short_name, members] : *groups)
      if (!push_text_list(call, members) || !call.set_field(-2, short_name)) return false;
    if (!call.set_field(-2, side)) return false;
  }
  return true;
}

}  // namespace

// Sets one pair in one master. The value is checked before the font is read, and its message names
// the pair, since a script often sets many in a loop.
void kern_body(Call& call) {
  std::string master, left, right;
  double value = 0;
  if (!call.text(1, master) || !call.text(2, left) || !call.text(3, right) || !call.number(4, value) ||
      !take(call, check_coordinate(value, bilingual(call.lang(), {"crénage {} {}", "kerning {} {}"}, left, right), call.lang()), value))
    return;
  RunState& run = call.run();
  if (!is_master_id(run.font, master)) {
    // Two different errors: a key that lua_master_index cannot resolve fails with that function's
    // message, and one that it accepts but that is not an id gets the message below.
    if (!take(call, lua_master_index(run.font, master, call.lang()))) return;
    return call.fail(bilingual(call.lang(), {"crénage : « {} » n'est pas un master", "kerning: \"{}\" is not a master"}, master));
  }
  set_kerning_pair(run.font, master, left, right, value);
  mark_changed(run);
  call.returns(0);
}

void kerning_body(Call& call) {
  std::string id;
  if (!call.text(1, id)) return;
  const Master* master = master_by_id(call.run().font, id);
  // An unknown master gives an empty table, not an error, unlike in kern_body.
  if (!call.new_table(0, master ? static_cast<int>(master->kerning.size()) : 0)) return;
  if (master) {
    // The result is nested like the model, so a script reads a value as t[first][second].
    for (const auto& first : master->kerning) {
      if (!call.new_table(0, static_cast<int>(first.second.size()))) return;
      for (const auto& second : first.second)
        if (!set_number(call, second.first.c_str(), second.second)) return;
      if (!call.set_field(-2, first.first)) return;
    }
  }
  call.returns(1);
}

void kern_groups_body(Call& call) {
  // The argument is checked for its type but has no effect: the groups belong to the font, not to
  // one master.
  std::optional<std::string> ignored;
  if (!call.optional_text(1, ignored)) return;
  const Font& font = call.run().font;
  if (!push_group_shape(call, side_groups(font, kKern1Prefix), side_groups(font, kKern2Prefix))) return;
  call.returns(1);
}

void set_group_body(Call& call) {
  std::string name;
  std::vector<std::string> members;
  if (!call.text(1, name) || !call.table(2) || !text_sequence(call, 2, members)) return;
  RunState& run = call.run();
  Font& font = run.font;
  // An empty list means removal: the group's entry is erased, not kept with no members.
  if (members.empty()) {
    font.groups.erase(name);
  } else {
    // For a name with a side prefix, each member is first assigned through set_kern_group, which
    // takes the short name, hence the substr. Other names skip this step.
    for (std::string_view prefix : {kKern1Prefix, kKern2Prefix}) {
      if (!is_side_group(name, prefix)) continue;
      for (const std::string& m : members) set_kern_group(font, m, prefix, name.substr(prefix.size()));
    }
    // Written last, so the group ends up with exactly the given list in the given order, whatever
    // the assignments above left there.
    font.groups[name] = members;
  }
  mark_changed(run);
  call.returns(0);
}

// Plans kerning groups and returns them in the shape of kern_groups. The font changes only if the
// third argument is true; without it the call is a preview.
void propose_kern_groups_body(Call& call) {
  std::string master;
  std::optional<double> threshold;
  if (!call.text(1, master) || !optional_number(call, 2, threshold)) return;
  // Lua truth applies here, so 0 or any text counts as true; absent, nil and false mean no.
  const bool apply = !call.is_none_or_nil(3) && lua_toboolean(call.L(), 3) != 0;
  double t = threshold.value_or(0.1);
  if (!take(call, check_number_range(t, bilingual(call.lang(), {"propose_kern_groups, seuil", "propose_kern_groups, threshold"}), 0, 1, call.lang()), t))
    return;
  RunState& run = call.run();
  if (!is_master_id(run.font, master)) {
    return call.fail(bilingual(call.lang(), {"groupes de crénage : « {} » n'est pas un master",
                               "kerning groups: \"{}\" is not a master"}, master));
  }
  TaskProgress progress;
  KernGroupPlan plan;
  {
    // The block ends the bridge as soon as planning returns. progress is declared outside because
    // the bridge works on its cancel flag, which therefore has to outlive it.
    CancelBridge bridge(run, progress.cancel);
    plan = plan_kern_groups(run.font, master, t, &progress);
  }
  // Tested before the plan is used, so a cancelled run neither applies nor returns a partial plan.
  if (plan.cancelled) return fail_cancelled(call);
  GroupList first, second;
  for (const KernGroupProposal& p : plan.proposals) {
    // Present members come first, then the proposed ones not yet listed: {A, B} with {B, C}
    // proposed gives {A, B, C}.
    std::vector<std::string> members = p.existing_members;
    for (const std::string& m : p.members)
      if (std::find(members.begin(), members.end(), m) == members.end()) members.push_back(m);
    if (is_side_group(p.name, kKern1Prefix)) first.emplace_back(short_group_name(p.name), std::move(members));
    else if (is_side_group(p.name, kKern2Prefix)) second.emplace_back(short_group_name(p.name), std::move(members));
  }
  // The lists to return were built from the plan beforehand, so the script sees the same shape
  // with or without applying.
  if (apply) {
    auto applied = apply_kern_groups(run.font, plan, call.lang());
    if (!applied) return call.fail(applied.error());
    mark_changed(run);
  }
  if (!push_group_shape(call, first, second)) return;
  call.returns(1);
}

void compress_kerning_body(Call& call) {
  std::string master;
  std::optional<double> threshold;
  if (!call.text(1, master) || !optional_number(call, 2, threshold)) return;
  double t = 0;
  // A missing threshold becomes 5. The range check runs before the master test, so a bad number is
  // reported first when both are wrong.
  if (!take(call,
            check_number_range(threshold.value_or(5),
                               bilingual(call.lang(), {"compress_kerning, seuil", "compress_kerning, threshold"}), 0, 32767, call.lang()),
            t))
    return;
  RunState& run = call.run();
  if (!is_master_id(run.font, master)) {
    return call.fail(bilingual(call.lang(), {"compression du crénage : « {} » n'est pas un master",
                               "kerning compression: \"{}\" is not a master"}, master));
  }
  std::atomic<bool> cancel{false};
  KerningCompressionPlan plan;
  {
    CancelBridge bridge(run, cancel);
    plan = plan_kerning_compression(run.font, master, t, &cancel);
  }
  // Both flags are read because a cancel can arrive after the planner last looked: plan.cancelled
  // would then be false while cancel is already set. This is the last stop before the kerning is
  // rewritten.
  if (plan.cancelled || cancel.load()) return fail_cancelled(call);
  KerningCompression report;
  if (!take(call, apply_kerning_compression(run.font, master, plan, call.lang()), report)) return;
  mark_changed(run);
  // The two arrays are matched by position, so a new count needs its key at the same place, and
  // the loop bound and table size have to follow.
  const std::size_t counts[] = {report.before, report.classes, report.exceptions, report.removed, report.after};
  const char* keys[] = {"before", "classes", "exceptions", "removed", "after"};
  if (!call.new_table(0, 5)) return;
  for (int i = 0; i < 5; ++i)
    if (!set_integer(call, keys[i], static_cast<std::int64_t>(counts[i]))) return;
  call.returns(1);
}

namespace {

// Reads one side of a {left, right} pair. Errors are reported against argument 2, the options
// table of space_classes.
bool side_class_field(Call& call, int table, int position, SideClass& out) {
  lua_State* L = call.L();
  lua_rawgeti(L, table, position);
  std::string text;
  const bool ok = element_text(call, 2, text);
  // Popped before the result is tested, so the stack is level on failure too and the caller's own
  // pops stay right.
  lua_pop(L, 1);
  if (!ok) return false;
  const int c = parse_side_class(text);
  // Results 0 to 3 are the four known classes and can be cast to SideClass; anything above means
  // the word was not recognised.
  if (c > 3) {
    return fail_text(call, bilingual(call.lang(), {"space_classes : classe « {} » inconnue (stem, round, arm, oblique)",
                                     "space_classes: unknown class \"{}\" (stem, round, arm, oblique)"}, text));
  }
  out = static_cast<SideClass>(c);
  return true;
}

// Reads the `values` table: text keys, coordinate values.
bool given_values(Call& call, int table, std::map<std::string, double>& out) {
  lua_State* L = call.L();
  // lua_next takes the previous key from the stack and nil starts the walk. Each round therefore
  // pops the value and keeps the key, while an early exit pops both.
  lua_pushnil(L);
  while (lua_next(L, table)) {
    // Tested before lua_tolstring is called on the key, because that call would change a numeric
    // key in place and confuse lua_next.
    if (lua_type(L, -2) != LUA_TSTRING) {
      call.fail(conversion_error(value_kind_name(L, -2, call.run()), "string"));
      lua_pop(L, 2);
      return false;
    }
    int ok = 0;
    // Numeric text is accepted as well, so "12" counts as 12. The ok flag is needed because a
    // failed conversion also returns 0.
    double v = lua_tonumberx(L, -1, &ok);
    if (!ok) {
      call.fail(conversion_error(value_kind_name(L, -1, call.run()), "number"));
      lua_pop(L, 2);
      return false;
    }
    size_t n = 0;
    const char* s = lua_tolstring(L, -2, &n);
    std::string key(s, n);
    if (!take(call, check_coordinate(v, "space_classes " + key, call.lang()), v)) {
      lua_pop(L, 2);
      return false;
    }
    out[key] = v;
    lua_pop(L, 1);
  }
  return true;
}

// Reads the classes table, from one character to its pair of side classes. Entries go into out as
// they are read, so on failure it may be partly filled; space_classes_body then returns without
// using it.
bool class_overrides(Call& call, int table, std::map<std::uint32_t, std::pair<SideClass, SideClass>>& out) {
  lua_State* L = call.L();
  lua_pushnil(L);
  while (lua_next(L, table)) {
    std::string key;
    if (lua_type(L, -2) == LUA_TSTRING) {
      size_t n = 0;
      const char* s = lua_tolstring(L, -2, &n);
      key.assign(s, n);
    } else {
      // A key that is not a string is turned into text just for the message, since the test below
      // refuses it: [5] fails where ["5"] is accepted.
      key = call.value_text(lua_gettop(L) - 1);
    }
    // Counted in code points, not bytes: a precomposed "é" is one, while a letter followed by a
    // combining accent is two and is refused.
    const std::u32string chars = unicode::utf8_to_utf32(key);
    if (lua_type(L, -2) != LUA_TSTRING || chars.size() != 1) {
      lua_pop(L, 2);
      return fail_text(call, bilingual(call.lang(), {"space_classes : « {} » n'est pas un caractère",
                                       "space_classes: \"{}\" is not a character"}, key));
    }
    if (lua_type(L, -1) != LUA_TTABLE) {
      call.fail(conversion_error(value_kind_name(L, -1, call.run()), "table"));
      lua_pop(L, 2);
      return false;
    }
    // Fixed as an absolute index because side_class_field pushes onto the stack.
    const int pair = lua_gettop(L);
    SideClass left{}, right{};
    if (!side_class_field(call, pair, 1, left) || !side_class_field(call, pair, 2, right)) {
      lua_pop(L, 2);
      return false;
    }
    out[static_cast<std::uint32_t>(chars.front())] = {left, right};
    lua_pop(L, 1);
  }
  return true;
}

}  // namespace

void space_classes_body(Call& call) {
  std::string master;
  if (!call.text(1, master)) return;
  std::map<std::string, double> values;
  std::map<std::uint32_t, std::pair<SideClass, SideClass>> classes;
  lua_State* L = call.L();
  // Without options both maps stay empty and go to the spacing as they are.
  if (!call.is_none_or_nil(2)) {
    if (!call.table(2)) return;
    static constexpr const char* kKeys[] = {"values", "classes"};
    if (!check_known_fields(call, 2, kKeys, "space_classes")) return;
    if (!lua_checkstack(L, 6)) return call.fail(memory_message(call.lang()));
    // Either field may be absent: a nil is popped and skipped. values is read before classes, so
    // its error is the one reported if both are wrong.
    for (const char* key : kKeys) {
      if (!call.get_field(2, key)) return;
      const int field = lua_gettop(L);
      if (!lua_isnil(L, field)) {
        if (lua_type(L, field) != LUA_TTABLE) {
          call.fail(conversion_error(value_kind_name(L, field, call.run()), "table"));
          return;
        }
        const bool ok = std::string_view(key) == "values" ? given_values(call, field, values)
                                                          : class_overrides(call, field, classes);
        if (!ok) return;
      }
      lua_pop(L, 1);
    }
  }
  // The options have been read in full by now, so a mistake in them fails before the font is
  // touched.
  RunState& run = call.run();
  if (!take(call, lua_master_index(run.font, master, call.lang()))) return;
  const SideClassSpacing spacing = space_by_side_classes(run.font, master, classes, values);
  mark_changed(run);
  // Two tables are pushed, the result and then values on top of it. The loop fills the inner one,
  // and set_field at -2 closes it, after which spaced goes into the outer one.
  if (!call.new_table(0, 2) || !call.new_table(0, static_cast<int>(spacing.values.size()))) return;
  for (const auto& entry : spacing.values)
    if (!set_number(call, entry.first.c_str(), entry.second)) return;
  if (!call.set_field(-2, "values") || !set_integer(call, "spaced", static_cast<std::int64_t>(spacing.spaced))) return;
  call.returns(1);
}

}  // namespace quillora::lua
