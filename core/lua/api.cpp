// The API globals: the font table, lang, the registration table of the host
// functions in their fixed order, and the bodies of print, the dialogs,
// selection and current_master.
#include <cmath>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/text.h"
#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/lua/host_api.h"

namespace quillora::lua {
namespace {


// Copies the selected names into a new Lua list, keeping their order and shifting the index by
// one, so names[0] lands at position 1. An empty selection gives an empty table, not nil.
void selection_body(Call& call) {
  const auto& names = call.run().selection;
  // A false from one of these Call helpers ends the body at once, with no further call to fail and
  // no result declared.
  if (!call.new_table(static_cast<int>(names.size()), 0)) return;
  for (size_t i = 0; i < names.size(); ++i) {
    // The name just pushed lies on top and the list under it, which is why the index is -2 in each
    // pass.
    if (!call.push_string(names[i]) || !call.set_index(-2, static_cast<std::int64_t>(i + 1))) return;
  }
  call.returns(1);
}

void current_master_body(Call& call) {
  if (!call.push_string(call.run().current_master)) return;
  call.returns(1);
}

// Hands a request to the dialog callback; the waiting time is paused time.
// Nothing when the run has no callback; false when the call has failed.
bool request_dialog(Call& call, UiRequest request, std::optional<UiAnswer>& answer) {
  RunState& run = call.run();
  // Cleared first, so an answer left empty tells the caller that no dialog took place.
  answer.reset();
  // Both cases count as having no callback: the pointer is null, or it points to an empty
  // function. Returning true here lets each caller choose its own fallback, such as the default
  // text in ui_ask_body.
  if (!run.dialog || !*run.dialog) return true;
  {
    // The waiting time is paused time, even when the callback throws.
    struct DialogTime {
      RunState& run;
      Clock::time_point start;
      // run is declared before start, so it is bound first and start can be handed to begin_dialog
      // at once.
      explicit DialogTime(RunState& r) : run(r), start(r.now()) { run.begin_dialog(start); }
      // Passes the same start that begin_dialog received, together with the time at which the
      // scope closes.
      ~DialogTime() { run.end_dialog(start, run.now()); }
    } waiting(run);
    answer = (*run.dialog)(std::move(request), run);
  }
  // Tested after the inner scope, so the pause is already closed when the call fails. A stop asked
  // for while the dialog was open wins over the answer, which the callers then drop.
  if (run.stop_requested()) {
    call.fail(stopped_message(call.lang()));
    return false;
  }
  return true;
}

// Returns the typed text when the answer holds a UiText, and nil for an answer of another kind,
// even if a default was given. Without a callback the default text is the result, or nil when
// there is none.
void ui_ask_body(Call& call) {
  std::optional<std::string> default_text;
  // A missing default stays distinct from an empty one: without a callback, ui.ask("Name") gives
  // nil while ui.ask("Name", "") gives an empty string.
  if (!call.is_none_or_nil(2)) default_text = call.value_text(2);
  UiAsk ask{call.value_text(1), default_text};
  std::optional<UiAnswer> answer;
  if (!request_dialog(call, std::move(ask), answer)) return;
  // The default stands in just when nobody was asked. Once there is an answer the result starts
  // empty, and the next test fills it from a text answer.
  std::optional<std::string> result = answer ? std::nullopt : default_text;
  if (answer)
    if (auto* text = std::get_if<UiText>(&*answer)) result = text->text;
  if (!result) {
    lua_pushnil(call.L());
    return call.returns(1);
  }
  if (!call.push_string(*result)) return;
  call.returns(1);
}

// Turns the list in argument 2 into texts, asks, and returns the 1-based position of the choice,
// or nil.
void ui_choose_body(Call& call) {
  if (!call.table(2)) return;
  lua_State* L = call.L();
  std::vector<std::string> items;
  // lua_rawgeti pushes without checking for room. One reservation serves the whole loop, because
  // each pass pops its entry again.
  if (!lua_checkstack(L, 2)) return call.fail(ScriptError{ErrorKind::Memory});
  for (lua_Integer i = 1;; ++i) {
    // Reading stops at the first nil, so {"a", nil, "b"} offers "a" alone. The raw read runs no
    // metamethod of the script.
    if (lua_rawgeti(L, 2, i) == LUA_TNIL) {
      lua_pop(L, 1);
      break;
    }
    items.push_back(call.value_text(lua_gettop(L)));
    lua_pop(L, 1);
  }
  if (items.empty())
    return call.fail(tr(call.lang(), "ui.choose : liste vide", "ui.choose: empty list"));
  // Taken before the list is moved into the request, since a moved-from vector can't be relied on
  // for its size.
  const size_t count = items.size();
  std::optional<UiAnswer> answer;
  if (!request_dialog(call, UiChoose{call.value_text(1), std::move(items)}, answer)) return;
  const UiChoice* choice = answer ? std::get_if<UiChoice>(&*answer) : nullptr;
  // The choice counts from 0 and Lua from 1: with three items, index 2 returns 3. An index of 3 or
  // more returns nil, as does an answer of another kind or no answer.
  if (choice && choice->index < count) lua_pushinteger(L, static_cast<lua_Integer>(choice->index + 1));
  else lua_pushnil(L);
  call.returns(1);
}

// Shows the text in a dialog, or appends it to the run's output when there is no callback. Either
// way the script gets no result.
void ui_message_body(Call& call) {
  std::string text = call.value_text(1);
  RunState& run = call.run();
  // The same test as in request_dialog, made here first because the fallback writes output instead
  // of returning an empty answer.
  if (!run.dialog || !*run.dialog) {
    if (!run.append_output(text)) return call.fail(output_limit_message(call.lang()));
    return call.returns(0);
  }
  // The shown text counts against the output cap too.
  if (run.output_overflow || text.size() > run.output_cap) {
    // A text exactly as long as the cap is still shown; one byte more ends here, before a dialog
    // opens.
    run.overflow_output();
    return call.fail(output_limit_message(call.lang()));
  }
  // Filled because request_dialog needs somewhere to put the answer; its content is not read.
  std::optional<UiAnswer> answer;
  if (!request_dialog(call, UiMessage{std::move(text)}, answer)) return;
  call.returns(0);
}

using C = Captures;
// Every global function of the API, in its fixed order.
constexpr Registration kApi[] = {
    {"print", C::Output, print_body},
    {"glyph", C::Font, glyph_body},
    {"layer", C::Font, layer_body},
    {"set_width", C::FontAndFlag, set_width_body},
    {"set_ink", C::FontAndFlag, set_ink_body},
    {"set_contours", C::FontAndFlag, set_contours_body},
    {"curvature_jumps", C::Font, curvature_jumps_body},
    {"harmonize", C::FontAndFlag, harmonize_body},
    {"balance_handles", C::FontAndFlag, balance_handles_body},
    {"curve_to_line", C::FontAndFlag, curve_to_line_body},
    {"seams", C::Font, seams_body},
    {"sew_bridge", C::FontAndFlag, sew_bridge_body},
    {"sew_tangent", C::FontAndFlag, sew_tangent_body},
    {"sew_edge", C::FontAndFlag, sew_edge_body},
    {"make_spiro", C::FontAndFlag, make_spiro_body},
    {"slide_node", C::FontAndFlag, slide_node_body},
    {"unsew", C::FontAndFlag, unsew_body},
    {"space_classes", C::FontAndFlag, space_classes_body},
    {"font_info", C::Font, font_info_body},
    {"set_font_info", C::FontAndFlag, set_font_info_body},
    {"rule_check", C::Font, rule_check_body},
    {"rule_stems", C::FontAndFlag, rule_stems_body},
    {"shape_oval", C::Nothing, shape_oval_body},
    {"shape_ring", C::Nothing, shape_ring_body},
    {"shape_ring_arc", C::Nothing, shape_ring_arc_body},
    {"shape_band", C::Nothing, shape_band_body},
    {"shape_stroke", C::Nothing, shape_stroke_body},
    {"tangent_ovals", C::Nothing, tangent_ovals_body},
    {"zones", C::Font, zones_body},
    {"zone_check", C::Font, zone_check_body},
    {"ink_cut", C::Font, ink_cut_body},
    {"ink_thickness", C::Font, ink_thickness_body},
    {"ink_corners", C::Font, ink_corners_body},
    {"ink_stroke_end", C::Font, ink_stroke_end_body},
    {"add_glyph", C::FontAndFlag, add_glyph_body},
    {"remove_glyph", C::FontAndFlag, remove_glyph_body},
    {"rename_glyph", C::FontAndFlag, rename_glyph_body},
    {"kern", C::FontAndFlag, kern_body},
    {"kerning", C::Font, kerning_body},
    {"kern_groups", C::Font, kern_groups_body},
    {"set_group", C::FontAndFlag, set_group_body},
    {"propose_kern_groups", C::FontAndFlag, propose_kern_groups_body},
    {"compress_kerning", C::FontAndFlag, compress_kerning_body},
    {"set_unicode", C::FontAndFlag, set_unicode_body},
    {"set_note", C::FontAndFlag, set_note_body},
    {"set_mark", C::FontAndFlag, set_mark_body},
    {"set_export", C::FontAndFlag, set_export_body},
    {"anchors", C::Font, anchors_body},
    {"set_anchor", C::FontAndFlag, set_anchor_body},
    {"components", C::Font, components_body},
    {"set_components", C::FontAndFlag, set_components_body},
    {"align_components", C::FontAndFlag, align_components_body},
    {"set_palette", C::FontAndFlag, set_palette_body},
    {"palette", C::Font, palette_body},
    {"set_color_layers", C::FontAndFlag, set_color_layers_body},
    {"color_layers", C::Font, color_layers_body},
    {"language_coverage", C::Font, language_coverage_body},
    {"add_language", C::FontAndFlag, add_language_body},
    {"batch", C::FontFlagBatch, batch_body},
    {"compile", C::Font, compile_body},
    {"export_ttf", C::Font, export_ttf_body},
    {"export_otf", C::Font, export_otf_body},
    {"import_svg", C::FontAndFlag, import_svg_body},
    {"boards", C::Font, boards_body},
    {"board_items", C::Font, board_items_body},
    {"vertical_metrics", C::Font, vertical_metrics_body},
    {"set_vertical_metrics", C::FontAndFlag, set_vertical_metrics_body},
    {"save", C::Font, save_body},
    {"list_files", C::Nothing, list_files_body},
    {"guides", C::Font, guides_body},
    {"set_guides", C::FontAndFlag, set_guides_body},
    {"master_guides", C::Font, master_guides_body},
    {"set_master_guides", C::FontAndFlag, set_master_guides_body},
    {"notes", C::Font, notes_body},
    {"set_notes", C::FontAndFlag, set_notes_body},
    {"axes", C::Font, axes_body},
    {"add_axis", C::FontAndFlag, add_axis_body},
    {"masters", C::Font, masters_body},
    {"add_master", C::FontAndFlag, add_master_body},
    {"set_master", C::FontAndFlag, set_master_body},
    {"remove_master", C::FontFlagMaster, remove_master_body},
    {"instances", C::Font, instances_body},
    {"add_instance", C::FontAndFlag, add_instance_body},
    {"remove_instance", C::FontAndFlag, remove_instance_body},
    {"features", C::Font, features_body},
    {"set_features", C::FontAndFlag, set_features_body},
    {"selection", C::Selection, selection_body},
    {"current_master", C::Master, current_master_body},
    // The members of the ui table, set as the last global.
    {"ui.ask", C::Dialog, ui_ask_body},
    {"ui.choose", C::Dialog, ui_choose_body},
    {"ui.message", C::DialogOutput, ui_message_body},
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
// Its order is the order in which register_api adds the functions.
std::span<const Registration> api_registrations() { return kApi; }

namespace {

// Expects the table on top of the stack. The push moves it to -2, and lua_setfield pops the value,
// so the table is on top again for the next field. The explicit length keeps zero bytes inside the
// value.
void set_string_field(lua_State* L, const char* key, const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  lua_setfield(L, -2, key);
}

// Stores a Lua float, even for a whole value; a field that must be a Lua integer, such as upm, is
// pushed separately.
void set_number_field(lua_State* L, const char* key, double value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

// The master table: id, name, the six metrics, then the location.
void push_master(lua_State* L, const Master& m) {
  // Nine named fields: two texts, six metrics and location. The finished table stays on the stack
  // for the caller to store.
  lua_createtable(L, 0, 9);
  set_string_field(L, "id", m.id);
  set_string_field(L, "name", m.name);
  set_number_field(L, "ascender", m.ascender);
  set_number_field(L, "descender", m.descender);
  set_number_field(L, "x_height", m.x_height);
  set_number_field(L, "cap_height", m.cap_height);
  set_number_field(L, "line_gap", m.line_gap);
  set_number_field(L, "italic_angle", m.italic_angle);
  // One field for each entry of the location, with the entry's first part as key and its second as
  // number. The table is attached to the master only once filled.
  lua_createtable(L, 0, static_cast<int>(m.location.size()));
  for (const auto& entry : m.location) {
    lua_pushnumber(L, entry.second);
    lua_setfield(L, -2, entry.first.c_str());
  }
  lua_setfield(L, -2, "location");
}

// The snapshot `font` table of the caller's font.
void build_font_table(lua_State* L, const Font& font) {
  // Five fields: family, upm, masters, axes and glyphs. Each list is built on top of this table
  // and then stored by lua_setfield, which pops it, so the font table alone is left for
  // register_api.
  lua_createtable(L, 0, 5);
  set_string_field(L, "family", font.info.family);
  lua_pushinteger(L, font.info.upm);
  lua_setfield(L, -2, "upm");
  lua_createtable(L, static_cast<int>(font.masters.size()), 0);
  for (size_t i = 0; i < font.masters.size(); ++i) {
    push_master(L, font.masters[i]);
    // Pops the master table and stores it one place up, so font.masters[0] becomes masters[1] in
    // the script.
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  lua_setfield(L, -2, "masters");
  lua_createtable(L, static_cast<int>(font.axes.size()), 0);
  for (size_t i = 0; i < font.axes.size(); ++i) {
    const Axis& a = font.axes[i];
    lua_createtable(L, 0, 5);
    set_string_field(L, "tag", a.tag);
    set_string_field(L, "name", a.name);
    set_number_field(L, "min", a.min);
    set_number_field(L, "default", a.default_);
    set_number_field(L, "max", a.max);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  lua_setfield(L, -2, "axes");
  lua_createtable(L, static_cast<int>(font.glyphs.size()), 0);
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    // The glyph list holds plain names, not glyph tables.
    lua_pushlstring(L, font.glyphs[i]->name.data(), font.glyphs[i]->name.size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  lua_setfield(L, -2, "glyphs");
}

}  // namespace

// Joins the texts of the arguments with tabs and appends the line in one piece, so a line that
// breaks the output limit fails as a whole. With no argument an empty line text is handed on.
void print_body(Call& call) {
  lua_State* L = call.L();
  std::string line;
  for (int i = 1; i <= call.arg_count(); ++i) {
    if (i > 1) line += '\t';
    const int t = lua_type(L, i);
    // Just these kinds go through the script's tostring. Nil, booleans, numbers and strings are
    // formatted directly, so replacing the global tostring doesn't change how they print.
    if (t == LUA_TTABLE || t == LUA_TFUNCTION || t == LUA_TTHREAD || t == LUA_TUSERDATA || t == LUA_TLIGHTUSERDATA) {
      // The script's tostring, looked up anew; any failure gives the type name.
      std::string text = value_kind_name(L, i, call.run());
      if (lua_checkstack(L, 3) && call.get_global("tostring")) {
        // The function found by get_global lies just below this copy of the argument, the layout a
        // call with one argument needs. The copy leaves the argument itself in place.
        lua_pushvalue(L, i);
        if (call.call(1)) {
          const int rt = lua_type(L, -1);
          // A tostring that returns a table or nil, for instance, is ignored and the type name
          // chosen above stays.
          if (rt == LUA_TSTRING || rt == LUA_TNUMBER) text = print_value_text(L, lua_gettop(L), call.run());
        }
      }
      // returns(0) replaces the Rethrow outcome, so the loop can go on to the next argument.
      if (call.outcome() == Call::Outcome::Rethrow) call.returns(0);  // the failure is absorbed
      // Drops whatever the lookup or the call left above the arguments. Without this, leftovers
      // would pile up with each table or function printed.
      lua_settop(L, call.arg_count());
      line += text;
    } else {
      line += print_value_text(L, i, call.run());
    }
  }
  if (!call.run().append_output(line)) return call.fail(output_limit_message(call.lang()));
  call.returns(0);
}

// Gives the text of one value, either an argument of print or the result of the script's tostring.
// An absent value reads as "nil" too.
std::string print_value_text(lua_State* L, int i, const RunState& run) {
  switch (lua_type(L, i)) {
    case LUA_TNONE:
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, i) ? "true" : "false";
    case LUA_TNUMBER: {
      // Integers are handled before the conversion to double, which would round 9007199254740993
      // to 9007199254740992.
      if (lua_isinteger(L, i)) return std::to_string(lua_tointeger(L, i));
      const double v = lua_tonumber(L, i);
      // Must precede the size test: comparisons with NaN are false, so it would otherwise reach
      // plain_number.
      if (std::isnan(v)) return "NaN";
      // The bound is 2^63. A float such as 5.0 goes to near_whole_number, while 1e300 and the
      // infinities go to plain_number.
      if (std::fabs(v) < 9223372036854775808.0) return near_whole_number(v);
      return plain_number(v);
    }
    case LUA_TSTRING: {
      size_t n = 0;
      // The length comes from Lua, so a string with a zero byte inside is read to its end.
      const char* s = lua_tolstring(L, i, &n);
      return string_text(std::string_view(s, n));
    }
    default: return value_kind_name(L, i, run);
  }
}

// Sets font and lang first, then walks the registration table and makes each entry a global or,
// for names starting with "ui.", a member of one shared table.
void register_api(lua_State* L, RunState& run) {
  build_font_table(L, run.font);
  lua_setglobal(L, "font");
  lua_pushlstring(L, run.language.data(), run.language.size());
  lua_setglobal(L, "lang");
  constexpr std::string_view kUi = "ui.";
  bool ui_open = false;
  for (const Registration& r : api_registrations()) {
    const std::string_view name = r.name;
    // substr shortens the count for names under three characters, so no length test is needed:
    // "save" compares as "sav" and isn't a member.
    const bool member = name.substr(0, kUi.size()) == kUi;
    // Created at the first member and left on the stack while the others are added. Each function
    // pushed later is popped by its own store, so the table comes back on top.
    if (member && !ui_open) {
      lua_createtable(L, 0, 3);
      ui_open = true;
    }
    push_host_function(L, add_host_function(L, run, r.name, r.body));
    // Skips the three characters of the prefix, so "ui.ask" is stored as "ask". The pointer into
    // r.name keeps the terminating zero that lua_setfield needs.
    if (member) lua_setfield(L, -2, r.name + kUi.size());
    else lua_setglobal(L, r.name);
  }
  if (ui_open) lua_setglobal(L, "ui");
}

}  // namespace quillora::lua
