// Model records as script tables, read and written on one set of rules, and
// the shared argument checks; each conversion is driven from a script through
// a host function of the test.
#include <gtest/gtest.h>

#include "core/common/text.h"
#include "core/lua/binding/run_state.h"
#include "core/lua/checks.h"
#include "core/lua/host_api.h"
#include "core/lua/records.h"

namespace quillora::lua {
namespace {

// An interpreter with the test's host functions; each case is one chunk
// whose string result (or failure text) is compared.
class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    // 256 MiB. The limit is set before the state exists because lua_newstate already allocates
    // through counting_alloc.
    allocator.limit = std::size_t(1) << 28;
    L = lua_newstate(counting_alloc, &allocator);
    *static_cast<RunState**>(lua_getextraspace(L)) = &run;
    luaL_openlibs(L);
    create_error_metatable(L, run);
    // Room is reserved before the first registration, so adding functions within this capacity
    // does not reallocate the container.
    run.functions.reserve(kHostFunctionCapacity);
    // One axis from 100 to 900 with 400 as its default; the location tests rely on these three
    // numbers.
    run.font.axes.push_back(Axis{"wght", "Weight", 100, 400, 900, {}});
    // The pattern for the conversions below: read the Lua argument into a C++ value, write that
    // value back as a new table, return it. A false from a step ends the body at once without
    // declaring a result, and the script then sees the failure as a Lua error, which eval catches.
    add("contours", [](Call& c) {
      std::vector<Contour> v;
      if (!c.table(1) || !contours_from_lua(c, 1, v) || !contours_to_lua(c, v)) return;
      c.returns(1);
    });
    add("brush", [](Call& c) {
      Brush b;
      if (!c.table(1) || !brush_from_lua(c, 1, b) || !brush_to_lua(c, b)) return;
      c.returns(1);
    });
    // The "a" is the name that opens the messages about guides, as in "a, guide #1".
    add("guides", [](Call& c) {
      std::vector<Guide> v;
      if (!c.table(1) || !guides_from_lua(c, 1, "a", v) || !guides_to_lua(c, v)) return;
      c.returns(1);
    });
    add("mark", [](Call& c) {
      std::optional<int> m;
      if (!mark_label_from_lua(c, 1, m)) return;
      // An empty optional goes back as nil, which keeps "no label" apart from label 0.
      if (m) lua_pushinteger(c.L(), *m);
      else lua_pushnil(c.L());
      c.returns(1);
    });
    // No table check comes first, because a colour may also be a string such as "#f80".
    add("color", [](Call& c) {
      Rgba rgba;
      if (!color_from_lua(c, 1, rgba)) return;
      for (int v : {rgba.r, rgba.g, rgba.b, rgba.a}) lua_pushinteger(c.L(), v);
      c.returns(4);
    });
    add("location", [](Call& c) {
      // The axes are read from the run's font at each call, so a test can change them between two
      // chunks.
      Location l;
      if (!location_from_lua(c, c.run().font, 1, "add_master", l) || !location_to_lua(c, l)) return;
      c.returns(1);
    });
    // The argument may be nil, which stands for the default options. The continuity goes back as
    // the number of its enum value, so the expected texts show 0 or 2.
    add("seam", [](Call& c) {
      SeamParams p;
      if (!seam_options_from_lua(c, 1, p)) return;
      lua_pushinteger(c.L(), static_cast<int>(p.continuity));
      lua_pushnumber(c.L(), p.tension);
      lua_pushnumber(c.L(), p.ease);
      lua_pushboolean(c.L(), p.live);
      c.returns(4);
    });
    add("oval", [](Call& c) {
      OvalParams o;
      if (!c.table(1) || !oval_from_lua(c, 1, "shape_oval", o)) return;
      for (double v : {o.cx, o.cy, o.rx, o.ry, o.k}) lua_pushnumber(c.L(), v);
      c.returns(5);
    });
    // Checks keys alone and returns nothing, so a returned call that passes reads "nil" in eval.
    add("fields", [](Call& c) {
      static constexpr const char* kAccepted[] = {"x", "y"};
      if (!check_known_fields(c, 1, kAccepted, "f")) return;
      c.returns(0);
    });
    add("required", [](Call& c) {
      double v = 0;
      if (!required_number_field(c, 1, "cx", "shape_oval", v)) return;
      lua_pushnumber(c.L(), v);
      c.returns(1);
    });
    add("describe", [](Call& c) {
      if (!c.push_string(describe_lua_value(c, 1))) return;
      c.returns(1);
    });
  }
  // Closing the state frees its memory through `allocator`, which is still alive here: members are
  // destroyed after TearDown.
  void TearDown() override { lua_close(L); }

  void add(const char* name, Body body) {
    push_host_function(L, add_host_function(L, run, name, body));
    lua_setglobal(L, name);
  }

  // The chunk's result as a string, or "error: " and the caught text.
  std::string eval(const std::string& chunk, bool english = true) {
    run.lang = lang_of(english);
    // The previous chunk's result is still on the stack, since eval does not pop it; clearing here
    // starts each chunk from an empty stack.
    lua_settop(L, 0);
    // "t" accepts source text and refuses precompiled chunks. A chunk that fails to load returns
    // its message without the "error: " prefix, unlike one that fails while running.
    if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "case", "t") != LUA_OK) return lua_tostring(L, -1);
    const int status = lua_pcall(L, 0, 1, 0);
    if (status != LUA_OK) return "error: " + caught_error_text(error_from_value(L, -1, status, run), run.lang);
    size_t n = 0;
    // Gives text for any type of value, such as "nil" or "510.0"; the length is kept so that a
    // zero byte would not cut the string.
    const char* s = luaL_tolstring(L, -1, &n);
    return std::string(s, n);
  }

  AllocatorState allocator;
  RunState run;
  lua_State* L = nullptr;
};

TEST_F(Records, ContoursRoundTripAndRefusals) {
  // Shows what reading normalises: the string "6" becomes 6.0, and smooth = 0 is true because 0
  // counts as true in Lua. A contour without `closed` is closed, a node without `kind` is a line,
  // and a width that was not given stays nil.
  EXPECT_EQ(eval(R"(
    local c = contours({{closed = false, nodes = {{x = 1, y = 2, kind = "move"}, {x = 3, y = 4, kind = "off", w = 0.5,
      cap = -10, seam = 7, a = 1.25}, {x = 5, y = "6", kind = "curve", smooth = 0, star = true}}}, {nodes = {{x = 0, y = 0}}}})
    local n = c[1].nodes
    return table.concat({tostring(c[1].closed), n[1].kind, n[2].w, n[2].cap, n[2].seam, n[2].a, n[3].y, tostring(n[3].smooth),
      tostring(n[3].star), tostring(n[1].w), tostring(c[2].closed), c[2].nodes[1].kind}, " ")
  )"), "false move 0.5 -10.0 7 1.25 6.0 true true nil true line");
  // Some rows fix the order of the checks. A bad ink is reported before the missing nodes, and w =
  // 1.5 before the missing x and y. A `nodes` table with named keys alone has no list part and
  // counts as empty.
  struct Case {
    const char* table;
    const char* message;
  } cases[] = {
      {"{{}}", "contour #1: no node"},
      {"{{nodes = {}}}", "contour #1: no node"},
      {"{{nodes = {x = 1, y = 2}}}", "contour #1: no node"},
      {"{{nodes = {}, ink = {width = 0}}}", "brush, field width: 0 must be positive"},
      {"{{nodes = {{x = 0, y = 0, kind = 'off'}}}}", "contour #1: no on-curve node (only \"off\" nodes)"},
      {"{{nodes = {{x = 10}}}}", "contour #1, node #1: fields x and y are required"},
      {"{{nodes = {{w = 1.5}}}}", "contour #1, node #1, w: 1.5 outside 0 to 1"},
      {"{{nodes = {{x = 0, y = 0, color = 1}}}}", "contour #1, node #1: unknown field \"color\" (x, y, kind, smooth, star, w, cap, seam, a)"},
      {"{{nodes = {{x = 0, y = 0, kind = 'Line'}}}}", "unknown node kind \"Line\": line, curve, off or move"},
      {"{{nodes = {{x = 40000, y = 0}}}}", "contour #1, node #1, x: 40000 outside −32767 to 32767"},
      {"{{nodes = {{x = 0/0, y = 0}}}}", "contour #1, node #1, x: non-finite value (NaN)"},
      {"{{nodes = {{x = {}, y = 0}}}}", "wrong type: table given, number or string coercible to number expected"},
      {"{{closed = true, shape = 1}}", "contour #1: unknown field \"shape\" (closed, nodes, ink)"},
      {"{5}", "wrong type: integer given, table expected"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(std::string("contours(") + c.table + ")"), std::string("error: ") + c.message) << c.table;
  EXPECT_EQ(eval("contours({{nodes = {}}})", false), "error: contour n° 1 : aucun nœud");
  EXPECT_EQ(eval("contours({{nodes = {{x = 10}}}})", false), "error: contour n° 1, nœud n° 1 : champs x et y obligatoires");
}

TEST_F(Records, Brushes) {
  // An empty table gives the default brush: min and max are both 60, and `width` reads back as
  // nil.
  EXPECT_EQ(eval("local b = brush({}) return table.concat({b.name, b.nib, b.min, b.max, b.gamma, b.taper, b.angle, "
                 "b.edge, b.smoothing, b.melt, tostring(b.soft_pressure), tostring(b.width)}, ' ')"),
            "Script round 60.0 60.0 1.0 0.0 0.0 0.0 0.0 0.0 false nil");
  // A min of 0.5 is raised to 1, while max keeps its default.
  EXPECT_EQ(eval("local b = brush({min = 0.5}) return b.min .. ' ' .. b.max"), "1.0 60.0");
  // Width 10 with max 5 comes back as 10 and 10, so max does not end below min; the nib name is
  // read without regard to case.
  EXPECT_EQ(eval("local b = brush({width = 10, max = 5, nib = 'BROAD'}) return b.min .. ' ' .. b.max .. ' ' .. b.nib"),
            "10.0 10.0 broad");
  EXPECT_EQ(eval("brush({gamma = 0})"), "error: brush, field gamma: 0 outside 0.05 to 10");
  EXPECT_EQ(eval("brush({nib = 'flat'})"), "error: brush: unknown nib \"flat\" (round or broad)");
  EXPECT_EQ(eval("brush({width = 0})", false), "error: pinceau, champ width : 0 doit être positif");
}

TEST_F(Records, GuidesMarksAndColours) {
  // Angles are brought into the range from 0 up to but not including 360: -90 becomes 270, 450
  // becomes 90 and 360 becomes 0.
  EXPECT_EQ(eval("local g = guides({{}, {x = 1, angle = -90, locked = 1}, {angle = 450}, {angle = 360}}) return "
                 "table.concat({g[1].x, g[1].angle, tostring(g[1].locked), g[2].angle, tostring(g[2].locked), g[3].angle, "
                 "g[4].angle}, ' ')"),
            "0.0 0.0 false 270.0 true 90.0 0.0");
  EXPECT_EQ(eval("guides({{}, 5})"), "error: a: guide #2 is not a table {x=, y=, angle=}");
  EXPECT_EQ(eval("guides({{color = 1}})"), "error: a, guide #1: unknown field \"color\" (x, y, angle, locked)");
  EXPECT_EQ(eval("guides({{angle = math.huge}})"), "error: a, guide #1, angle: non-finite value (inf)");

  // Colour names are accepted in French and English, in any of the letter cases tried, and "Grey"
  // as well as "gray". The float 7.0 passes because it has an integer value; 2.5 below does not.
  EXPECT_EQ(eval("return table.concat({mark('ROUGE'), mark('Red'), mark('Grey'), mark(7.0), mark(3)}, ' ')"), "0 0 7 7 3");
  EXPECT_EQ(eval("return tostring(mark(nil))"), "nil");
  EXPECT_EQ(eval("mark('Pink')"),
            "error: unknown label \"pink\": red, orange, yellow, green, cyan, blue, purple, gray (or 0 to 7)");
  for (const char* v : {"8", "-1", "2.5", "true"})
    EXPECT_EQ(eval(std::string("mark(") + v + ")"), std::string("error: label ") + v + ": expected 0 to 7, a colour name, or nil");

  // Short notation doubles each digit, so "f80" is ff, 88, 00, or 255, 136, 0. Eight digits carry
  // alpha: 80 is 128. In a table the list position wins over the name, so {10, r = 20} has red 10,
  // and 127.5 rounds to 128.
  struct Colour {
    const char* value;
    const char* rgba;
  } colours[] = {
      {"'#FF8000'", "255 128 0 255"}, {"'  ##ff8000 '", "255 128 0 255"}, {"'#f80'", "255 136 0 255"},
      {"'#ff800080'", "255 128 0 128"}, {"{255, 0, 0}", "255 0 0 255"}, {"{r = 255, g = 0, b = 0}", "255 0 0 255"},
      {"{10, r = 20, g = 1, b = 2}", "10 1 2 255"}, {"{127.5, 0, 0}", "128 0 0 255"},
  };
  for (const auto& c : colours)
    EXPECT_EQ(eval(std::string("return table.concat({color(") + c.value + ")}, ' ')"), c.rgba) << c.value;
  EXPECT_EQ(eval("color('#ff80')"), "error: invalid colour: \"#ff80\" (expected {r, g, b, a} from 0 to 255, or \"#rrggbb\")");
  // A component out of range and a missing component give the same message, which describes the
  // value as "a table" without naming the component.
  EXPECT_EQ(eval("color({300, 0, 0})"), "error: invalid colour: a table (expected {r, g, b, a} from 0 to 255, or \"#rrggbb\")");
  EXPECT_EQ(eval("color({1, 2})"), "error: invalid colour: a table (expected {r, g, b, a} from 0 to 255, or \"#rrggbb\")");
  EXPECT_EQ(eval("color(true)"), "error: invalid colour: true (expected {r, g, b, a} from 0 to 255, or \"#rrggbb\")");
}

TEST_F(Records, LocationsSeamOptionsAndOvals) {
  EXPECT_EQ(eval("return location(nil).wght .. ' ' .. location({wght = 700}).wght"), "400.0 700.0");
  EXPECT_EQ(eval("location({wght = 950})"), "error: add_master: wght = 950 outside the axis (100 to 900)");
  EXPECT_EQ(eval("location({wdth = 100})"), "error: add_master: unknown axis \"wdth\" (axes wght)");
  // A value that is not a number and, in the next check, a key that is not a string both get the
  // message that shows the expected form.
  EXPECT_EQ(eval("location({wght = 'x'})"), "error: add_master: position expected as {wght = 700}");
  EXPECT_EQ(eval("location({[{}] = 1})"), "error: add_master: position expected as {wght = 700}");
  // From here on the font has no axis: the message about an unknown axis then advises adding one,
  // and the default location is an empty table. The checks above need the axis, so they come
  // first.
  run.font.axes.clear();
  EXPECT_EQ(eval("location({wght = 1})", false),
            "error: add_master : axe « wght » inconnu (la fonte n'a pas d'axe : add_axis d'abord)");
  EXPECT_EQ(eval("return next(location(nil)) == nil"), "true");

  EXPECT_EQ(eval("local a, b, c, d = seam(nil) local e, f, g, h = seam({}) "
                 "return table.concat({a, b, c, tostring(d), e, f, g, tostring(h)}, ' ')"),
            "2 0.45 0.2 true 2 0.45 0.2 true");
  // "corner" is accepted and gives value 0, the fields left out keep their defaults, and the next
  // check shows that continuity names are case-sensitive.
  EXPECT_EQ(eval("local c, t, e, l = seam({continuity = 'corner', live = false}) return c .. ' ' .. tostring(l)"), "0 false");
  EXPECT_EQ(eval("seam({continuity = 'Tangent'})"), "error: unknown continuity \u201cTangent\u201d (angle, tangent, curvature)");
  EXPECT_EQ(eval("seam({tension = 1.2})"), "error: tension: 1.2 outside 0 to 1");
  EXPECT_EQ(eval("seam({smooth = true})"), "error: options de couture: unknown field \"smooth\" (continuity, tension, ease, live)");

  // A missing ry takes the value of rx, and k has its own default; the centre has none, so leaving
  // out cy is an error.
  EXPECT_EQ(eval("return table.concat({oval({rx = 100, cx = 0, cy = 0})}, ' ')"), "0.0 0.0 100.0 100.0 0.5523");
  EXPECT_EQ(eval("oval({rx = 1, cx = 0})"), "error: shape_oval: cy is missing");
  EXPECT_EQ(eval("oval({rx = 1, ry = 40000, cx = 0, cy = 0})"), "error: shape_oval: 40000 outside −32767 to 32767");
}

TEST_F(Records, EveryRefusedAllocationDuringAConversionFailsCleanly) {
  const std::string chunk = R"(
    local c = contours({{nodes = {{x = 1, y = 2, kind = "move"}, {x = 3, y = 4, w = 0.5}}, ink = {width = 4}}})
    local g = guides({{x = 1}, {y = 2, angle = 45}})
    local l = location({wght = 500})
    return #c + #g + l.wght + select(4, color({1, 2, 3, 4})) + select(2, oval({rx = 1, cx = 2, cy = 3}))
  )";
  // The sum touches every conversion in the chunk: 1 contour + 2 guides + 500 + alpha 4 + cy 3 =
  // 510, a float because the position is one.
  ASSERT_EQ(eval(chunk), "510.0");
  const std::uint64_t before = allocator.count;
  eval(chunk);
  // The number of allocations one evaluation makes, loading the chunk included; it sets how many
  // places the loop has to try.
  const std::uint64_t used = allocator.count - before;
  for (std::uint64_t n = 1; n <= used; ++n) {
    // The counter keeps running across evaluations, so the nth allocation of the next one is the
    // current count plus n.
    allocator.refuse_at = allocator.count + n;
    const std::string r = eval(chunk);
    // Three outcomes are right: the normal result, since Lua collects garbage and retries after a
    // refused allocation; a caught error; or the bare memory message when loading the chunk
    // failed.
    EXPECT_TRUE(r == "510.0" || r.rfind("error: ", 0) == 0 || r == "not enough memory") << n << ": " << r;
  }
  // Refusals end here, and the same chunk must still give its result: the failures have left the
  // interpreter usable.
  allocator.refuse_at = 0;
  EXPECT_EQ(eval(chunk), "510.0");
}

TEST_F(Records, SharedChecks) {
  EXPECT_EQ(eval("return required({cx = '12'})"), "12.0");
  EXPECT_EQ(eval("required({cx = {}})"), "error: wrong type: table given, number or string coercible to number expected");
  EXPECT_EQ(eval("required({})"), "error: shape_oval: cx is missing");
  EXPECT_EQ(eval("required({cx = 1e6})"), "error: shape_oval cx: 1000000 outside −32767 to 32767");
  // An unknown key is shown by its value when it is a number, here "1", and by its type name when
  // it is a boolean.
  EXPECT_EQ(eval("fields({x = 1, [1] = 2})"), "error: f: unknown field \"1\" (x, y)");
  EXPECT_EQ(eval("fields({[true] = 1})"), "error: f: unknown field \"boolean\" (x, y)");
  EXPECT_EQ(eval("fields({})"), "nil");
  // The five descriptions are joined without a separator: 3, 0.1, 1 followed by 15 zeros, "abc" in
  // quotes, and "a table". Whole floats lose their ".0", and 1e15 is written out in full.
  EXPECT_EQ(eval("return describe(3.0) .. describe(0.1) .. describe(1e15) .. describe('abc') .. describe({})"),
            "30.11000000000000000\"abc\"a table");
  EXPECT_EQ(eval("return describe('abc')", false), "« abc »");

  Font font;
  // One master is added, yet the message lists m01 and m02: the first master counts without an
  // entry in this list.
  font.masters.push_back(Master{});
  font.masters.back().id = "m02";
  EXPECT_EQ(lua_master_index(font, "Regular", Lang::En).error(), "unknown master \"Regular\": masters m01, m02");
  EXPECT_TRUE(lua_master_index(font, "{wght=700}", Lang::En).ok());
  EXPECT_FALSE(lua_master_index(font, "{x}", Lang::En).ok());
  for (const char* ok : {"a.sc", "uni00E9", "_part", ".notdef", ".null"}) EXPECT_TRUE(check_glyph_name(ok, Lang::En).ok()) << ok;
  for (const char* bad : {"", "1a", ".alt", "a b", "é", "a+b"}) EXPECT_FALSE(check_glyph_name(bad, Lang::En).ok()) << bad;
  // 63 characters is the longest name accepted, 64 the first refused.
  EXPECT_TRUE(check_glyph_name(std::string(63, 'a'), Lang::En).ok());
  EXPECT_FALSE(check_glyph_name(std::string(64, 'a'), Lang::En).ok());
  // The code point checks sit on the edges: DFFF is the last surrogate, 0x110000 the first number
  // past Unicode, and 0x10FFFF the last one accepted.
  EXPECT_EQ(check_code_point(0xDFFF, Lang::En).error(), "code point U+DFFF: surrogate (D800 to DFFF), not a character");
  EXPECT_EQ(check_code_point(0x110000, Lang::En).error(), "code point 1114112 outside Unicode (0 to 0x10FFFF)");
  EXPECT_EQ(check_code_point(-1, Lang::En).error(), "code point -1 outside Unicode (0 to 0x10FFFF)");
  EXPECT_EQ(*check_code_point(0x10FFFF, Lang::En).value(), U'\U0010FFFF');
  Glyph a, alpha;
  a.name = "A";
  a.unicodes = {0x41};
  alpha.name = "Alpha";
  alpha.unicodes = {0x41};
  font.glyphs = {GlyphHandle(a), GlyphHandle(alpha)};
  // Both glyphs carry U+0041. The glyph being checked, "A", is not in conflict with itself, so the
  // message names "Alpha"; with "A" alone the character is free.
  EXPECT_EQ(check_unicode_free(font, 0x41, "A", Lang::En).error(), "U+0041 is already the character of glyph \"Alpha\"");
  font.glyphs = {GlyphHandle(a)};
  EXPECT_TRUE(check_unicode_free(font, 0x41, "A", Lang::En).ok());
  // The coordinate range includes its ends: -32767 passes, and 32767.5, half a unit too far, does
  // not.
  EXPECT_EQ(check_coordinate(32767.5, "x", Lang::En).error(), "x: 32767.5 outside −32767 to 32767");
  EXPECT_TRUE(check_coordinate(-32767, "x", Lang::En).ok());
  EXPECT_EQ(check_number_range(1.5, "t", 0, 1, Lang::En).error(), "t: 1.5 outside 0 to 1");
  EXPECT_EQ(check_number_range(0, "t", 0.1, 1.2, Lang::En).error(), "t: 0 outside 0.1 to 1.2");
}

}  // namespace
}  // namespace quillora::lua
