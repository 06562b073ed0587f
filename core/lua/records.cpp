/*
 * Carries the model's values to Lua tables and back. The writers leave a new table on top of the
 * stack, and the setters they chain store into the table that is on top when they start, so the
 * order of the pushes matters. The table readers refuse unknown fields where they have a fixed
 * list, check each value, build a local result and assign the output only once the whole has
 * passed. A false return means the call has failed: the caller must return at once, as the stack
 * may still hold half-read values.
 */
#include "core/lua/records.h"

#include <cmath>

#include "core/lua/binding/run_state.h"
#include "core/lua/checks.h"
#include "core/model/color.h"
#include "core/model/outline.h"
#include "core/unicode/unicode.h"

namespace quillora::lua {
namespace {

constexpr const char* kNumberExpected = "expected number or string coercible to number";

// Pushes table[key]; false when the read failed.
bool push_field(Call& call, int table, const char* key) { return call.get_field(table, key); }

// Gives the text of a table key for messages. lua_tolstring is called on strings only: on a number
// it would convert the stack's own value, and a key changed that way breaks lua_next.
std::string key_text(Call& call, int index) {
  lua_State* L = call.L();
  switch (lua_type(L, index)) {
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      return string_text(std::string_view(s, n));
    }
    case LUA_TNUMBER:
      return lua_isinteger(L, index) ? std::to_string(lua_tointeger(L, index)) : whole_number(lua_tonumber(L, index));
    default: return value_kind_name(L, index, call.run());
  }
}

// Reads the value on the top as a number (rule 4) and pops it.
bool top_number(Call& call, std::optional<double>& out) {
  lua_State* L = call.L();
  const int t = lua_type(L, -1);
  // Nil is not an error but an empty `out`, which leaves the caller to choose a default or refuse
  // the absence.
  if (t == LUA_TNIL) {
    lua_pop(L, 1);
    out.reset();
    return true;
  }
  int ok = 0;
  // Lua's own conversion applies, so the string "12" is read as 12.
  const double v = lua_tonumberx(L, -1, &ok);
  if (!ok) {
    // The message is made while the value is still on the stack, as it names the value's kind.
    call.fail(conversion_error(value_kind_name(L, -1, call.run()), "number", kNumberExpected));
    lua_pop(L, 1);
    return false;
  }
  lua_pop(L, 1);
  out = v;
  return true;
}

}  // namespace

// Gives false so that a reader can fail and return in one statement.
bool fail_text(Call& call, std::string text) {
  call.fail(std::move(text));
  return false;
}

// Needs the table on top: after the push the table is at -2, and storing the value leaves the
// table on top for the next setter.
bool set_number(Call& call, const char* key, double v) {
  lua_pushnumber(call.L(), v);
  return call.set_field(-2, key);
}
bool set_integer(Call& call, const char* key, std::int64_t v) {
  lua_pushinteger(call.L(), v);
  return call.set_field(-2, key);
}
bool set_bool(Call& call, const char* key, bool v) {
  lua_pushboolean(call.L(), v);
  return call.set_field(-2, key);
}
bool set_text(Call& call, const char* key, std::string_view v) {
  return call.push_string(v) && call.set_field(-2, key);
}

// An absent field succeeds with `out` empty; only a failed read or a value that is no number gives
// false.
bool number_field(Call& call, int table, const char* key, std::optional<double>& out) {
  if (!push_field(call, table, key)) return false;
  return top_number(call, out);
}

// Reads a string or a number as text, and leaves `out` empty when the field is absent. Numbers are
// formatted here rather than by lua_tolstring: 3 gives "3", while floats go through
// lua_float_text.
bool text_field(Call& call, int table, const char* key, std::optional<std::string>& out) {
  if (!push_field(call, table, key)) return false;
  lua_State* L = call.L();
  out.reset();
  const int t = lua_type(L, -1);
  if (t == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    const std::string_view bytes(s, n);
    // Lua strings are arbitrary bytes, so text is checked before it enters the model.
    if (!unicode::is_valid_utf8(bytes)) {
      lua_pop(L, 1);
      call.fail(conversion_error("string", "string", "invalid utf-8"));
      return false;
    }
    // Copied before the pop, since the view points into Lua's string.
    out = std::string(bytes);
  } else if (t == LUA_TNUMBER) {
    out = lua_isinteger(L, -1) ? std::to_string(lua_tointeger(L, -1)) : lua_float_text(lua_tonumber(L, -1));
  } else if (t != LUA_TNIL) {
    call.fail(conversion_error(value_kind_name(L, -1, call.run()), "string", "expected string or number"));
    lua_pop(L, 1);
    return false;
  }
  lua_pop(L, 1);
  return true;
}

bool boolean_field(Call& call, int table, const char* key, bool fallback, bool& out) {
  if (!push_field(call, table, key)) return false;
  // Any value but nil goes by Lua's truth, where 0 and "" count as true; the fallback serves only
  // an absent field.
  out = lua_isnil(call.L(), -1) ? fallback : lua_toboolean(call.L(), -1) != 0;
  lua_pop(call.L(), 1);
  return true;
}

// Refuses a table holding any key outside `accepted`, so that a misspelt field is reported instead
// of ignored. Numeric keys are refused too.
bool check_known_fields(Call& call, int table, std::span<const char* const> accepted, std::string_view label) {
  lua_State* L = call.L();
  // A relative index would point elsewhere once keys and values are pushed.
  table = lua_absindex(L, table);
  if (!lua_checkstack(L, 3)) return fail_text(call, memory_message(call.lang()));
  lua_pushnil(L);
  while (lua_next(L, table)) {
    // Only the value is popped: lua_next needs the key to find the next one.
    lua_pop(L, 1);
    bool known = false;
    if (lua_type(L, -1) == LUA_TSTRING) {
      size_t n = 0;
      const char* s = lua_tolstring(L, -1, &n);
      for (const char* a : accepted) known = known || std::string_view(s, n) == a;
    }
    if (!known) {
      // The text is taken before the key leaves the stack.
      const std::string shown = key_text(call, -1);
      lua_pop(L, 1);
      std::string list;
      for (const char* a : accepted) {
        if (!list.empty()) list += ", ";
        list += a;
      }
      return fail_text(call, bilingual(call.lang(), {"{} : champ « {} » inconnu ({})", "{}: unknown field \"{}\" ({})"}, label, shown, list));
    }
  }
  return true;
}

std::string describe_lua_value(Call& call, int index) {
  lua_State* L = call.L();
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER:
      return lua_isinteger(L, index) ? std::to_string(lua_tointeger(L, index)) : whole_number(lua_tonumber(L, index));
    case LUA_TSTRING: return bilingual(call.lang(), {"« {} »", "\"{}\""}, key_text(call, index));
    case LUA_TTABLE: return bilingual(call.lang(), {"une table", "a table"});
    default: return value_kind_name(L, index, call.run());
  }
}

// For fields without a default: absence is refused by name, and a value present must also fit the
// coordinate limit.
bool required_number_field(Call& call, int table, const char* key, std::string_view fn, double& out) {
  std::optional<double> v;
  if (!number_field(call, table, key, v)) return false;
  if (!v) return fail_text(call, bilingual(call.lang(), {"{} : il manque {}", "{}: {} is missing"}, fn, key));
  return take(call, check_coordinate(*v, std::string(fn) + " " + key, call.lang()), out);
}

// No width is written: it only serves brush_from_lua as the default of min and max, and both of
// those are given here.
bool brush_to_lua(Call& call, const Brush& b) {
  return call.new_table(0, 11) && set_text(call, "name", b.name) &&
         set_text(call, "nib", b.nib == Nib::Broad ? "broad" : "round") && set_number(call, "min", b.min) &&
         set_number(call, "max", b.max) && set_number(call, "gamma", b.gamma) && set_number(call, "taper", b.taper) &&
         set_number(call, "angle", b.angle) && set_number(call, "edge", b.edge) &&
         set_number(call, "smoothing", b.smoothing) && set_number(call, "melt", b.melt) &&
         set_bool(call, "soft_pressure", b.soft_pressure);
}

bool contours_to_lua(Call& call, const std::vector<Contour>& contours) {
  // Indexed by the node kind's number, so the order must follow the enumeration; the mask below
  // keeps the index within these four.
  static constexpr const char* kKinds[] = {"move", "line", "curve", "off"};
  if (!call.new_table(static_cast<int>(contours.size()), 0)) return false;
  for (size_t c = 0; c < contours.size(); ++c) {
    const Contour& contour = contours[c];
    if (!call.new_table(0, 3) || !set_bool(call, "closed", contour.closed)) return false;
    if (!call.new_table(static_cast<int>(contour.nodes.size()), 0)) return false;
    for (size_t n = 0; n < contour.nodes.size(); ++n) {
      const Node& node = contour.nodes[n];
      if (!call.new_table(0, 9) || !set_number(call, "x", node.x) || !set_number(call, "y", node.y) ||
          !set_text(call, "kind", kKinds[static_cast<int>(node.kind) & 3]) || !set_bool(call, "smooth", node.smooth) ||
          !set_bool(call, "star", node.star))
        return false;
      // The optional values are written only when set, so that an absent field reads back as unset
      // rather than as zero.
      if (node.w() && !set_number(call, "w", *node.w())) return false;
      if (node.cap() && !set_number(call, "cap", *node.cap())) return false;
      if (node.seam()) {
        // Pushed as an integer, so a script sees 3 and not 3.0.
        lua_pushinteger(call.L(), *node.seam());
        if (!call.set_field(-2, "seam")) return false;
      }
      if (node.a() && !set_number(call, "a", *node.a())) return false;
      // Lua lists count from 1. Storing the node leaves the node list on top, ready for the next
      // one.
      if (!call.set_index(-2, static_cast<std::int64_t>(n + 1))) return false;
    }
    if (!call.set_field(-2, "nodes")) return false;
    // The contour's table is on top again here, with its nodes already stored, so "ink" lands
    // beside them.
    if (contour.ink && !(brush_to_lua(call, *contour.ink) && call.set_field(-2, "ink"))) return false;
    if (!call.set_index(-2, static_cast<std::int64_t>(c + 1))) return false;
  }
  return true;
}

namespace {

// A numeric brush field with its accepted range, both ends included.
struct BrushBound {
  const char* key;
  double min, max;
};

bool brush_number_field(Call& call, int table, std::string_view label, const BrushBound& bound, std::optional<double>& out) {
  if (!number_field(call, table, bound.key, out)) return false;
  if (!out) return true;
  const std::string name = bilingual(call.lang(), {"{}, champ {}", "{}, field {}"}, label, bound.key);
  double v = 0;
  if (!take(call, check_number_range(*out, name, bound.min, bound.max, call.lang()), v)) return false;
  const std::string_view key = bound.key;
  // These three have a range starting at 0, so 0 passes the check above and is refused here with a
  // clearer message.
  if ((key == "width" || key == "min" || key == "max") && v <= 0) {
    return fail_text(call, bilingual(call.lang(), {"{} : {} doit être positif", "{}: {} must be positive"}, name, whole_number(v)));
  }
  return true;
}

// Pushes list[i] with raw access; false (nothing pushed) at the first nil.
bool push_entry(lua_State* L, int list, lua_Integer i) {
  // The raw read calls no metamethod, and a list ends at its first hole: {a, nil, b} holds one
  // entry.
  if (lua_rawgeti(L, list, i) != LUA_TNIL) return true;
  lua_pop(L, 1);
  return false;
}

// Looks at the value on top and leaves it there when it is a table.
bool entry_must_be_table(Call& call) {
  if (lua_type(call.L(), -1) == LUA_TTABLE) return true;
  call.fail(conversion_error(value_kind_name(call.L(), -1, call.run()), "table"));
  return false;
}

}  // namespace

bool brush_from_lua(Call& call, int table, Brush& out) {
  // The caller may pass -1, which the field reads below would shift.
  table = lua_absindex(call.L(), table);
  const std::string label = bilingual(call.lang(), {"pinceau", "brush"});
  static constexpr const char* kKeys[] = {"name", "nib", "width", "min", "max", "gamma", "taper", "angle",
                                          "edge", "smoothing", "melt", "soft_pressure"};
  if (!check_known_fields(call, table, kKeys, label)) return false;
  Brush b;
  std::optional<std::string> name, nib;
  if (!text_field(call, table, "name", name) || !text_field(call, table, "nib", nib)) return false;
  b.name = name.value_or("Script");
  b.nib = Nib::Round;
  if (nib) {
    // Only ASCII capitals are folded, so "Broad" is accepted; a refusal shows the word as the
    // script wrote it.
    std::string lower = *nib;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "broad") b.nib = Nib::Broad;
    else if (lower != "round")
      return fail_text(call, bilingual(call.lang(), {"{} : bec « {} » inconnu (round ou broad)", "{}: unknown nib \"{}\" (round or broad)"},
                                       label, *nib));
  }
  // The order fixes what v[0] to v[8] mean below, so an entry added or moved here must be matched
  // there.
  static constexpr BrushBound kBounds[] = {{"width", 0, 32767}, {"min", 0, 32767},       {"max", 0, 32767},
                                           {"gamma", 0.05, 10}, {"taper", 0, 32767},     {"angle", -360, 360},
                                           {"edge", 0, 32767},  {"smoothing", 0, 1},     {"melt", 0, 1}};
  std::optional<double> v[9];
  for (int i = 0; i < 9; ++i)
    if (!brush_number_field(call, table, label, kBounds[i], v[i])) return false;
  const double width = v[0].value_or(60);
  // The width stands in for whichever limit is absent: {width = 80, min = 20} gives 20 and 80, and
  // {} gives 60 and 60.
  const double min = v[1].value_or(width), max = v[2].value_or(width);
  b.gamma = v[3].value_or(1);
  b.taper = v[4].value_or(0);
  b.angle = v[5].value_or(0);
  b.edge = v[6].value_or(0);
  b.smoothing = v[7].value_or(0);
  b.melt = v[8].value_or(0);
  if (!boolean_field(call, table, "soft_pressure", false, b.soft_pressure)) return false;
  // Keeps 1 <= min <= max whatever was given: min = 50 with max = 30 becomes 50 and 50, and a
  // width of 0.5 becomes 1 and 1.
  b.min = std::max(min, 1.0);
  b.max = std::max(max, b.min);
  out = std::move(b);
  return true;
}

// Reads a list of contours up to its first nil. The stack grows as the tables nest (contour,
// nodes, node, field), and each level is popped as its entry ends, so the list is what lies below
// the next entry.
bool contours_from_lua(Call& call, int list, std::vector<Contour>& out) {
  lua_State* L = call.L();
  list = lua_absindex(L, list);
  if (!lua_checkstack(L, 6)) return fail_text(call, memory_message(call.lang()));
  std::vector<Contour> result;
  static constexpr const char* kContourKeys[] = {"closed", "nodes", "ink"};
  static constexpr const char* kNodeKeys[] = {"x", "y", "kind", "smooth", "star", "w", "cap", "seam", "a"};
  for (lua_Integer n = 1; push_entry(L, list, n); ++n) {
    if (!entry_must_be_table(call)) return false;
    // The index is kept as an absolute one, which stays right while nodes and fields are pushed
    // above it.
    const int ct = lua_gettop(L);
    const std::string label = bilingual(call.lang(), {"contour n° {}", "contour #{}"}, n);
    if (!check_known_fields(call, ct, kContourKeys, label)) return false;
    Contour contour;
    if (!boolean_field(call, ct, "closed", true, contour.closed)) return false;
    if (!push_field(call, ct, "nodes")) return false;
    const int nodes = lua_gettop(L);
    // Absent nodes pass here and meet the "no node" refusal further down, which names the contour.
    if (!lua_isnil(L, nodes) && !entry_must_be_table(call)) return false;
    for (lua_Integer m = 1; !lua_isnil(L, nodes) && push_entry(L, nodes, m); ++m) {
      if (!entry_must_be_table(call)) return false;
      const int nt = lua_gettop(L);
      const std::string node_label = bilingual(call.lang(), {"contour n° {}, nœud n° {}", "contour #{}, node #{}"}, n, m);
      if (!check_known_fields(call, nt, kNodeKeys, node_label)) return false;
      Node node;
      std::optional<double> w, cap, x, y, seam, a;
      // The fields are read in a set order, so a node with several mistakes is refused for the
      // same one each time: w, cap, then x and y.
      if (!number_field(call, nt, "w", w)) return false;
      if (w && !take(call, check_number_range(*w, node_label + ", w", 0, 1, call.lang()), *w)) return false;
      if (!number_field(call, nt, "cap", cap)) return false;
      if (cap && !take(call, check_number_range(*cap, node_label + ", cap", -360, 360, call.lang()), *cap)) return false;
      if (!number_field(call, nt, "x", x) || !number_field(call, nt, "y", y)) return false;
      // A node has no default position, unlike a guide, whose missing x or y becomes 0.
      if (!x || !y)
        return fail_text(call, bilingual(call.lang(), {"{} : champs x et y obligatoires", "{}: fields x and y are required"}, node_label));
      if (!take(call, check_coordinate(*x, node_label + ", x", call.lang()), node.x) ||
          !take(call, check_coordinate(*y, node_label + ", y", call.lang()), node.y))
        return false;
      std::optional<std::string> kind;
      if (!text_field(call, nt, "kind", kind)) return false;
      // A node without a kind is a line node, so a polygon needs only x and y.
      const std::string k = kind.value_or("line");
      if (k == "move") node.kind = NodeKind::Move;
      else if (k == "line") node.kind = NodeKind::Line;
      else if (k == "curve") node.kind = NodeKind::Curve;
      else if (k == "off") node.kind = NodeKind::Off;
      else
        return fail_text(call, bilingual(call.lang(), {"type de nœud inconnu « {} » : line, curve, off ou move",
                                         "unknown node kind \"{}\": line, curve, off or move"}, k));
      if (!boolean_field(call, nt, "smooth", false, node.smooth) || !boolean_field(call, nt, "star", false, node.star))
        return false;
      if (!number_field(call, nt, "seam", seam)) return false;
      if (seam) {
        // Tested before the cast, which is undefined for a number outside the type. Written as a
        // negated acceptance so that NaN is refused too; 4294967295 passes, 1.5 and 4294967296 do
        // not.
        if (!(*seam >= 0 && *seam <= 4294967295.0 && std::trunc(*seam) == *seam)) {
          call.fail(conversion_error("number", "u32", "out of range"));
          return false;
        }
        node.set_seam(static_cast<std::uint32_t>(*seam));
      }
      if (!number_field(call, nt, "a", a)) return false;
      // The optionals are handed over as they are, so an absent field leaves the value unset.
      node.set_a(a);
      node.set_w(w);
      node.set_cap(cap);
      contour.nodes.push_back(node);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);  // nodes
    // The font holds the nodes as long as the run: no slack left by growing
    // the list, which the memory limit would count and the process never uses.
    contour.nodes.shrink_to_fit();
    if (!push_field(call, ct, "ink")) return false;
    // Without "ink" the contour keeps no brush; an empty table, by contrast, gives it a brush made
    // of the defaults.
    if (!lua_isnil(L, -1)) {
      if (!entry_must_be_table(call)) return false;
      Brush brush;
      if (!brush_from_lua(call, -1, brush)) return false;
      contour.ink = std::move(brush);
    }
    lua_pop(L, 1);
    if (contour.nodes.empty()) return fail_text(call, bilingual(call.lang(), {"contour n° {} : aucun nœud", "contour #{}: no node"}, n));
    bool on_curve = false;
    // One node of any kind but "off" is enough.
    for (const Node& node : contour.nodes) on_curve = on_curve || node.kind != NodeKind::Off;
    if (!on_curve)
      return fail_text(call, bilingual(call.lang(), {"contour n° {} : aucun nœud sur la courbe (que des nœuds « off »)",
                                       "contour #{}: no on-curve node (only \"off\" nodes)"}, n));
    result.push_back(std::move(contour));
    lua_pop(L, 1);  // the contour table
  }
  // Trimmed for the same reason as each node list.
  result.shrink_to_fit();
  out = std::move(result);
  return true;
}

bool point_table(Call& call, double x, double y) {
  return call.new_table(0, 2) && set_number(call, "x", x) && set_number(call, "y", y);
}

bool guides_to_lua(Call& call, const std::vector<Guide>& guides) {
  if (!call.new_table(static_cast<int>(guides.size()), 0)) return false;
  for (size_t i = 0; i < guides.size(); ++i) {
    const Guide& g = guides[i];
    if (!call.new_table(0, 4) || !set_number(call, "x", g.x) || !set_number(call, "y", g.y) ||
        !set_number(call, "angle", g.angle) || !set_bool(call, "locked", g.locked) ||
        !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return false;
  }
  return true;
}

// Reads guides up to the first nil. `owner` only begins the messages, which then number the guide
// from 1.
bool guides_from_lua(Call& call, int list, std::string_view owner, std::vector<Guide>& out) {
  lua_State* L = call.L();
  list = lua_absindex(L, list);
  if (!lua_checkstack(L, 4)) return fail_text(call, memory_message(call.lang()));
  static constexpr const char* kKeys[] = {"x", "y", "angle", "locked"};
  std::vector<Guide> result;
  for (lua_Integer n = 1; push_entry(L, list, n); ++n) {
    // Checked here rather than with entry_must_be_table, so that the refusal can show the expected
    // form and the guide's number.
    if (lua_type(L, -1) != LUA_TTABLE) {
      return fail_text(call, bilingual(call.lang(), {"{} : le repère n° {} n'est pas une table {{x=, y=, angle=}}",
                                       "{}: guide #{} is not a table {{x=, y=, angle=}}"}, owner, n));
    }
    const int t = lua_gettop(L);
    const std::string label = bilingual(call.lang(), {"{}, repère n° {}", "{}, guide #{}"}, owner, n);
    if (!check_known_fields(call, t, kKeys, label)) return false;
    Guide g;
    std::optional<double> x, y, angle;
    if (!number_field(call, t, "x", x) || !take(call, check_coordinate(x.value_or(0), label + ", x", call.lang()), g.x)) return false;
    if (!number_field(call, t, "y", y) || !take(call, check_coordinate(y.value_or(0), label + ", y", call.lang()), g.y)) return false;
    double a = 0;
    // The angle has no range of its own, as it is wrapped below, but it must be finite: fmod of an
    // infinity is NaN.
    if (!number_field(call, t, "angle", angle) || !take(call, check_finite(angle.value_or(0), label + ", angle", call.lang()), a))
      return false;
    // fmod keeps the sign of its first argument, so a turn is added to negative results: 450 gives
    // 90, and -90 gives 270.
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360;
    // Replaces the negative zero that -360 leaves with a plain 0.
    g.angle = a == 0 ? 0 : a;
    if (!boolean_field(call, t, "locked", false, g.locked)) return false;
    result.push_back(g);
    lua_pop(L, 1);
  }
  out = std::move(result);
  return true;
}

// Nil or no argument succeeds with `out` empty, which means no label; a refusal leaves it empty as
// well.
bool mark_label_from_lua(Call& call, int index, std::optional<int>& out) {
  lua_State* L = call.L();
  out.reset();
  auto refuse = [&] {
    return fail_text(call, bilingual(call.lang(), {"étiquette {} : attendue entre 0 et 7, un nom de couleur, ou nil",
                                     "label {}: expected 0 to 7, a colour name, or nil"}, call.value_text(index)));
  };
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: return true;
    case LUA_TNUMBER: {
      const double v = lua_tonumber(L, index);
      // Integers are compared as integers. A float must be whole, so 3.0 is accepted, and 3.5 and
      // NaN are refused.
      if (lua_isinteger(L, index) ? (lua_tointeger(L, index) < 0 || lua_tointeger(L, index) > 7)
                                  : !(v >= 0 && v <= 7 && std::trunc(v) == v))
        return refuse();
      out = static_cast<int>(v);
      return true;
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      std::u32string lowered;
      // Lowered by Unicode's rules so that "Rouge" and "RED" are found; the refusal then shows the
      // lowered word. A numeral in a string, such as "3", is looked up as a word and refused.
      for (char32_t c : unicode::utf8_to_utf32(std::string_view(s, n))) lowered += unicode::to_lower(c);
      const std::string word = unicode::utf32_to_utf8(lowered);
      // Both languages are accepted whatever the run's language: "rouge" and "red" are both 0.
      static constexpr std::pair<const char*, int> kWords[] = {
          {"rouge", 0}, {"red", 0},   {"orange", 1}, {"jaune", 2}, {"yellow", 2}, {"vert", 3},
          {"green", 3}, {"cyan", 4},  {"bleu", 5},   {"blue", 5},  {"violet", 6}, {"purple", 6},
          {"gris", 7},  {"gray", 7},  {"grey", 7}};
      for (const auto& [w, label] : kWords) {
        if (word == w) {
          out = label;
          return true;
        }
      }
      return fail_text(call, bilingual(call.lang(), {"étiquette « {} » inconnue : rouge, orange, jaune, vert, cyan, bleu, violet, gris (ou 0 à 7)",
                                       "unknown label \"{}\": red, orange, yellow, green, cyan, blue, purple, gray (or 0 to 7)"},
                                       word));
    }
    default: return refuse();
  }
}

bool color_from_lua(Call& call, int index, Rgba& out) {
  lua_State* L = call.L();
  // Made absolute because the refusal and the channel reads use it with other values above it.
  index = lua_absindex(L, index);
  auto refuse = [&] {
    return fail_text(call, bilingual(call.lang(), {"couleur invalide : {} (attendu {{r, g, b, a}} de 0 à 255, ou \"#rrggbb\")",
                                     "invalid colour: {} (expected {{r, g, b, a}} from 0 to 255, or \"#rrggbb\")"},
                                     describe_lua_value(call, index)));
  };
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    if (auto c = parse_hex_color(std::string_view(s, n))) {
      out = *c;
      return true;
    }
    return refuse();
  }
  if (lua_type(L, index) != LUA_TTABLE) return refuse();
  if (!lua_checkstack(L, 3)) return fail_text(call, memory_message(call.lang()));
  // Alpha starts at 255, so a colour given without it is opaque.
  std::uint8_t channels[4] = {0, 0, 0, 255};
  static constexpr const char* kKeys[] = {"r", "g", "b", "a"};
  for (int i = 0; i < 4; ++i) {
    // Each channel is looked up by position first and by name only when that is nil, so {255, 0,
    // 0} and {r = 255, g = 0, b = 0} give the same red.
    lua_rawgeti(L, index, i + 1);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      if (!push_field(call, index, kKeys[i])) return false;
    }
    std::optional<double> v;
    if (!top_number(call, v)) return false;
    if (!v) {
      // Only alpha may be missing.
      if (i == 3) continue;
      return refuse();
    }
    // Refuses NaN as well, and comes before the cast to a byte, which needs a number in range.
    // Fractions are then rounded: 127.5 gives 128.
    if (!(*v >= 0 && *v <= 255)) return refuse();
    channels[i] = static_cast<std::uint8_t>(std::round(*v));
  }
  out = Rgba{channels[0], channels[1], channels[2], channels[3]};
  return true;
}

// One field for each axis tag, with its value; the new table stays on top.
bool location_to_lua(Call& call, const Location& location) {
  if (!call.new_table(0, static_cast<int>(location.size()))) return false;
  for (const auto& [tag, value] : location)
    if (!set_number(call, tag.c_str(), value)) return false;
  return true;
}

bool master_to_lua(Call& call, const Master& m) {
  // The && chain runs from left to right, so the master's table is just below the location's when
  // the last step stores it.
  return call.new_table(0, 9) && set_text(call, "id", m.id) && set_text(call, "name", m.name) &&
         set_number(call, "ascender", m.ascender) && set_number(call, "descender", m.descender) &&
         set_number(call, "x_height", m.x_height) && set_number(call, "cap_height", m.cap_height) &&
         set_number(call, "line_gap", m.line_gap) && set_number(call, "italic_angle", m.italic_angle) &&
         location_to_lua(call, m.location) && call.set_field(-2, "location");
}

// Gives a complete location: the axes named in the table take its values, and the font's other
// axes take their defaults. With wght defaulting to 400 and wdth to 100, {wght = 700} gives 700
// and 100.
bool location_from_lua(Call& call, const Font& font, int index, std::string_view label, Location& out) {
  lua_State* L = call.L();
  Location result;
  // Index 0 is no stack position; callers pass it to say that there is no argument, and the result
  // is then the default location.
  if (index != 0 && !lua_isnoneornil(L, index)) {
    index = lua_absindex(L, index);
    if (lua_type(L, index) != LUA_TTABLE || !lua_checkstack(L, 3))
      return fail_text(call, bilingual(call.lang(), {"{} : position attendue sous la forme {{wght = 700}}", "{}: position expected as {{wght = 700}}"}, label));
    lua_pushnil(L);
    while (lua_next(L, index)) {
      int is_number = 0;
      const double v = lua_tonumberx(L, -1, &is_number);
      // Asking for the key's type leaves it unchanged. A value may be a numeric string, but a list
      // such as {700} is refused for its numeric key.
      if (lua_type(L, -2) != LUA_TSTRING || !is_number) {
        lua_pop(L, 2);
        return fail_text(call, bilingual(call.lang(), {"{} : position attendue sous la forme {{wght = 700}}",
                                         "{}: position expected as {{wght = 700}}"}, label));
      }
      const std::string key = key_text(call, -2);
      // The key stays for lua_next; each refusal below therefore has just one value to pop.
      lua_pop(L, 1);
      const Axis* axis = nullptr;
      for (const Axis& a : font.axes)
        if (a.tag == key) axis = &a;
      if (!axis) {
        lua_pop(L, 1);
        std::string axes;
        for (const Axis& a : font.axes) axes += (axes.empty() ? "axes " : ", ") + a.tag;
        if (font.axes.empty()) axes = bilingual(call.lang(), {"la fonte n'a pas d'axe : add_axis d'abord", "the font has no axis: add_axis first"});
        return fail_text(call, bilingual(call.lang(), {"{} : axe « {} » inconnu ({})", "{}: unknown axis \"{}\" ({})"}, label, key, axes));
      }
      double value = 0;
      // Done before the range test, which NaN would pass since both of its comparisons are false.
      if (!take(call, check_finite(v, std::string(label) + ", " + key, call.lang()), value)) {
        lua_pop(L, 1);
        return false;
      }
      // The axis ends themselves are accepted.
      if (value < axis->min || value > axis->max) {
        lua_pop(L, 1);
        return fail_text(call, bilingual(call.lang(), {"{} : {} = {} hors de l'axe ({} à {})", "{}: {} = {} outside the axis ({} to {})"},
                                         label, key, plain_number(value), plain_number(axis->min), plain_number(axis->max)));
      }
      result[key] = value;
    }
  }
  for (const Axis& a : font.axes)
    if (!result.count(a.tag)) result[a.tag] = a.default_;
  out = std::move(result);
  return true;
}

// Starts from the defaults and lets the table replace them one by one, so with index 0, nil or {}
// the output is the defaults.
bool seam_options_from_lua(Call& call, int index, SeamParams& out) {
  SeamParams p{Continuity::Curvature, 0.45, 0.2, true};
  lua_State* L = call.L();
  if (index != 0 && !lua_isnoneornil(L, index)) {
    index = lua_absindex(L, index);
    if (lua_type(L, index) != LUA_TTABLE) {
      call.fail(conversion_error(value_kind_name(L, index, call.run()), "table"));
      return false;
    }
    static constexpr const char* kKeys[] = {"continuity", "tension", "ease", "live"};
    if (!check_known_fields(call, index, kKeys, "options de couture")) return false;
    std::optional<std::string> continuity;
    if (!text_field(call, index, "continuity", continuity)) return false;
    if (continuity) {
      // English and French words are both accepted, in lower case only.
      const std::string& c = *continuity;
      if (c == "angle" || c == "corner") p.continuity = Continuity::Angle;
      else if (c == "tangent" || c == "tangente") p.continuity = Continuity::Tangent;
      else if (c == "curvature" || c == "courbure") p.continuity = Continuity::Curvature;
      else
        return fail_text(call, bilingual(call.lang(), {"continuité « {} » inconnue (angle, tangent, curvature)",
                                         "unknown continuity \u201c{}\u201d (angle, tangent, curvature)"}, c));
    }
    std::optional<double> tension, ease;
    if (!number_field(call, index, "tension", tension)) return false;
    // take writes straight into the local `p`; a later refusal leaves `out` untouched.
    if (tension && !take(call, check_number_range(*tension, "tension", 0, 1, call.lang()), p.tension)) return false;
    if (!number_field(call, index, "ease", ease)) return false;
    if (ease && !take(call, check_number_range(*ease, "ease", 0, 1, call.lang()), p.ease)) return false;
    if (!boolean_field(call, index, "live", true, p.live)) return false;
  }
  out = p;
  return true;
}

// Requires rx, cx and cy, each within the coordinate limit; `fn` begins the messages.
bool oval_from_lua(Call& call, int table, std::string_view fn, OvalParams& out) {
  table = lua_absindex(call.L(), table);
  OvalParams o;
  std::optional<double> ry, k;
  if (!required_number_field(call, table, "rx", fn, o.rx)) return false;
  if (!number_field(call, table, "ry", ry)) return false;
  if (!required_number_field(call, table, "cx", fn, o.cx) || !required_number_field(call, table, "cy", fn, o.cy))
    return false;
  // Without ry the vertical radius is the horizontal one, so {rx = 50, cx = 0, cy = 0} describes a
  // circle.
  if (!take(call, check_coordinate(ry.value_or(o.rx), fn, call.lang()), o.ry)) return false;
  if (!number_field(call, table, "k", k)) return false;
  o.k = k.value_or(0.5523);
  out = o;
  return true;
}

// Checks the glyph's name, then the layer key, and returns the first refusal, so an unknown key is
// reported even when the glyph has no layers.
Result<Path> ink_of_glyph(const Font& font, std::string_view glyph, std::string_view layer_key, Lang lang) {
  auto index = lua_glyph_index(font, glyph, lang);
  if (!index) return fail(index.error());
  if (auto known = lua_master_index(font, layer_key, lang); !known) return fail(known.error());
  const Glyph& g = *font.glyphs[*index];
  const auto layer = g.layers.find(layer_key);
  // The key is valid but the glyph has no such layer: an empty path, not an error.
  if (layer == g.layers.end()) return Path{};
  // A brushed layer is inked by the stroke tools when they are installed,
  // and measures as its skeleton contours until then.
  return decomposed_outline(font, layer->second, layer_key);
}

}  // namespace quillora::lua
