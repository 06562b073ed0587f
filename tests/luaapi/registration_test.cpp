// The globals a script sees: the registration order, the font table, the
// reference page, and every function surviving calls with wrong arguments.
#include <fstream>
#include <regex>
#include <sstream>

#include "api_fixture.h"
#include "app/program/program.h"
#include "core/lua/api/bodies.h"
#include "test_support.h"

namespace quillora::lua {
namespace {

// The order in which the functions are installed, between lang and ui.
const std::vector<std::string> kOrder = {
    "print", "glyph", "layer", "set_width", "set_ink", "set_contours", "curvature_jumps", "harmonize",
    "balance_handles", "curve_to_line", "seams", "sew_bridge", "sew_tangent", "sew_edge", "make_spiro",
    "slide_node", "unsew", "space_classes", "font_info", "set_font_info", "rule_check", "rule_stems", "shape_oval",
    "shape_ring", "shape_ring_arc", "shape_band", "shape_stroke", "tangent_ovals", "zones", "zone_check", "ink_cut",
    "ink_thickness", "ink_corners", "ink_stroke_end", "add_glyph", "remove_glyph", "rename_glyph", "kern",
    "kerning", "kern_groups", "set_group", "propose_kern_groups", "compress_kerning", "set_unicode", "set_note",
    "set_mark", "set_export", "anchors", "set_anchor", "components", "set_components", "align_components",
    "set_palette", "palette", "set_color_layers", "color_layers", "language_coverage", "add_language", "batch",
    "compile", "export_ttf", "export_otf", "import_svg", "boards", "board_items", "vertical_metrics",
    "set_vertical_metrics", "save", "list_files", "guides", "set_guides", "master_guides", "set_master_guides",
    "notes", "set_notes", "axes", "add_axis", "masters", "add_master", "set_master", "remove_master", "instances",
    "add_instance", "remove_instance", "features", "set_features", "selection", "current_master"};

std::string lua_list(const std::vector<std::string>& names) {
  std::string out = "{";
  for (const auto& n : names) out += "\"" + n + "\",";
  return out + "}";
}

TEST(ApiRegistration, FunctionsAreInstalledInTheirFixedOrder) {
  std::vector<std::string> names;
  for (const Registration& r : api_registrations()) names.push_back(r.name);
  std::vector<std::string> want = kOrder;
  for (const char* ui : {"ui.ask", "ui.choose", "ui.message"}) want.push_back(ui);
  EXPECT_EQ(names, want);
}

TEST(ApiRegistration, AScriptSeesEveryGlobalAndTheFontKeys) {
  const std::string script = "for _, n in ipairs(" + lua_list(kOrder) +
                             ") do assert(type(_G[n]) == 'function', n) end\n"
                             "for _, n in ipairs({'ask', 'choose', 'message'}) do assert(type(ui[n]) == 'function') end\n"
                             "local keys = {} for k in pairs(font) do keys[#keys + 1] = k end table.sort(keys)\n"
                             "print(table.concat(keys, ' '), lang)\n"
                             "print(font.family, math.type(font.upm), #font.masters, font.masters[2].id, "
                             "font.masters[1].id == masters()[1].id, #font.axes, table.concat(font.glyphs, ' '))";
  EXPECT_EQ(output_of(api_font(), script, "fr"),
            "axes family glyphs masters upm\tfr\nEssai\tinteger\t2\tm02\ttrue\t0\tA V n acute Aacute\n");
}

TEST(ApiRegistration, TheFontTableIsASnapshotOfTheStart) {
  Font font = api_font();
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  const std::string script =
      "add_glyph('B') rename_glyph('V', 'W')\n"
      "print(#font.glyphs, font.glyphs[2], glyph('B') ~= nil, math.type(font.axes[1].min), font.axes[1].min)\n"
      "font = nil glyph = nil print(font, glyph, type(masters))";
  EXPECT_EQ(output_of(font, script), "5\tV\ttrue\tfloat\t100\nnil\tnil\tfunction\n");
  Font empty;
  empty.masters.clear();
  EXPECT_EQ(output_of(empty, "print(#font.masters, #font.axes, #font.glyphs)"), "0\t0\t0\n");
}

TEST(ApiRegistration, TheLanguageTextIsKeptAsGiven) {
  EXPECT_EQ(output_of(api_font(), "print(lang, select(2, pcall(glyph)))", "EN"),
            "EN\targument #1: wrong type: nil given, string or number expected\n");
}

// Each function with no argument and with arguments of the wrong kinds: a
// message through pcall or an answer, never a crash, and quillora --lua ends
// the run normally.
TEST(ApiRegistration, EveryFunctionAnswersWrongArgumentsWithAMessage) {
  TempDir dir;
  // The text argument is a path in the test's folder, and so is the current
  // folder: the functions that write files (permitted in the font's folder
  // and the current folder) write nothing elsewhere, whatever their argument.
  const std::string text = (dir.path() / "x").string();
  const CurrentDir here(dir.path());
  const std::string script =
      "local argsets = {{}, {true}, {{}}, {1, 2, 3}, {'" + text + "', {}, true, 0.5}, {function() end, 'm01'}, "
      "{'A', 'm01', {}, {}, {}}, {'A', 'm01', -1, -2, 1 / 0, {z = 1}}}\n"
      "local count = 0\n"
      "for _, n in ipairs(" +
      lua_list(kOrder) +
      ") do\n"
      "  if n ~= 'print' then for _, args in ipairs(argsets) do\n"
      "    local ok, e = pcall(_G[n], table.unpack(args, 1, 6))\n"
      "    assert(ok or type(e) == 'string' and #e > 0, n)\n"
      "    count = count + 1\n"
      "  end end\n"
      "end\n"
      "print(count)";
  EnvVar config{"XDG_CONFIG_HOME", (dir.path() / "config").c_str()};
  const auto font = dir.path() / "f.quillora";
  const auto file = dir.path() / "s.lua";
  ASSERT_TRUE(save_project(api_font(), font, Lang::Fr).ok());
  std::ofstream(file, std::ios::binary) << script;
  std::ostringstream out, err;
  EXPECT_EQ(run_program({"quillora", "--lua", file.string(), font.string()}, out, err, nullptr), 0) << err.str();
  const std::string printed = out.str();
  EXPECT_EQ(printed.substr(printed.rfind('\n', printed.size() - 2) + 1), std::to_string((kOrder.size() - 1) * 8) + "\n");
}

// Every registered function does its work: none is a stand-in.
TEST(ApiRegistration, EveryFunctionHasItsBody) {
  for (const Registration& r : api_registrations()) EXPECT_NE(r.body, nullptr) << r.name;
}

// The reference page documents every global, in order.
TEST(ApiRegistration, TheReferencePageFollowsTheTable) {
  std::ifstream in(QUILLORA_TEST_DATA "/../../docs/lua-api.md");
  ASSERT_TRUE(in) << "docs/lua-api.md";
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  const std::regex heading(R"(\n### `([a-z_.]+)`\n)");
  std::vector<std::string> documented;
  for (std::sregex_iterator it(page.begin(), page.end(), heading), end; it != end; ++it) {
    documented.push_back((*it)[1]);
  }
  std::vector<std::string> want = {"font", "lang"};
  for (const Registration& r : api_registrations()) want.push_back(r.name);
  EXPECT_EQ(documented, want);
}

// The fuzzing dictionary of the script target names every function.
TEST(ApiRegistration, TheFuzzDictionaryNamesEveryFunction) {
  std::ifstream in(QUILLORA_TEST_DATA "/../fuzz/dicts/lua_api.dict");
  ASSERT_TRUE(in) << "tests/fuzz/dicts/lua_api.dict";
  std::stringstream text;
  text << in.rdbuf();
  for (const Registration& r : api_registrations()) {
    const std::string name = r.name;
    EXPECT_NE(text.str().find("=\"" + name.substr(name.rfind('.') + 1) + "\"\n"), std::string::npos) << r.name;
  }
}

}  // namespace
}  // namespace quillora::lua
