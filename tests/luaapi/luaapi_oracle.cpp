// The script API against outside tools: result types as Debian's lua5.4 sees
// its own literals, a kerning pair shaped by HarfBuzz in a font fontmake built
// from our sources, designspaceLib reading the axes and instances a script
// added, and exported OTF and TTF files passing the OpenType sanitiser.
#include "api_fixture.h"
#include "core/formats/ufo/ufo_sources.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

namespace quillora::lua {
namespace {
namespace fs = std::filesystem;

// One serialiser for both interpreters: kinds with math.type, texts with %q,
// keys sorted, so integer 65 and float 65.0 differ.
const char* kSerialise = R"(
local function ser(v)
  local t = type(v)
  if t == 'number' then return math.type(v) .. ':' .. string.format('%q', v)
  elseif t == 'string' then return string.format('%q', v)
  elseif t ~= 'table' then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = ser(k) .. '=' .. ser(v[k]) end
  return '{' .. table.concat(parts, ',') .. '}'
end
)";

// The expected side is a Lua literal evaluated by lua5.4, so the two texts agree only if each
// number has the same subtype: the code point, upm and handle count are integers, while axis
// limits, kerning and positions are floats.
TEST(ApiOracle, ResultTypesMatchTheLuaLiterals) {
  if (!find_program("lua5.4")) GTEST_SKIP() << "lua5.4 is not installed";
  Font font = api_font();
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  // The pair is set first so that kerning('m01') has something to show. The same serialiser stands
  // in front of both scripts, so a difference in the output comes from the values.
  const std::string got =
      output_of(font, std::string(kSerialise) +
                          "kern('m01', 'A', 'V', -40)\n"
                          "print(ser({glyph('A').unicode, font.upm, font_info().upm, axes()[1], font.axes[1], "
                          "kerning('m01'), anchors('A', 'm01'), components('Aacute', 'm01')[2], "
                          "balance_handles('A', 'm01'), glyph('V').layers}))");
  // The pair was passed as the integer -40 and is expected as -40.0. An axis from axes() has a map
  // field, empty here, and the same axis read through font.axes has none.
  const std::string expected =
      "{65, 1000, 1000, {tag = 'wght', name = 'Weight', min = 100.0, default = 400.0, max = 900.0, map = {}}, "
      "{tag = 'wght', name = 'Weight', min = 100.0, default = 400.0, max = 900.0}, {A = {V = -40.0}}, "
      "{top = {x = 300.0, y = 700.0}}, {base = 'acute', dx = 300.0, dy = 700.0, aligned = true}, 0, {'m01', 'm02'}}";
  auto reference = run_process({.program = "lua5.4",
                                .args = {"-e", std::string(kSerialise) + "print(ser(" + expected + "))"},
                                .time_limit = std::chrono::seconds(20)});
  // The message reads err only if there is a result, as an empty one must not be dereferenced.
  ASSERT_TRUE(reference && reference->succeeded()) << (reference ? reference->err : "");
  EXPECT_EQ(got, reference->out);
}

TEST(ApiOracle, AKernedPairShapesWithItsValue) {
  const auto python = python_with("fontTools");
  // Python itself is not run in this test. It is looked up because fontmake is built on fontTools.
  if (!python || !find_program("fontmake") || !find_program("hb-shape")) GTEST_SKIP() << "fontmake or hb-shape missing";
  Font font = api_font();
  // fontmake gets a single UFO through -u, so the font is cut down to one master. The m02 layers
  // go too, or the glyphs would keep outlines for a master that is gone.
  font.masters.pop_back();
  for (GlyphHandle& g : font.glyphs) g.edit().layers.erase("m02");
  const ScriptOutcome o = run_on(font, "kern('m01', 'A', 'V', -40)");
  ASSERT_TRUE(o.ok()) << o.message;
  TempDir dir;
  // The pair set by the script is in the outcome's font, so that is the one to write.
  auto ufo = write_ufo_sources(*o.font, dir.path() / "src");
  ASSERT_TRUE(ufo) << ufo.error();
  auto built = run_process({.program = "fontmake",
                            .args = {"-u", ufo->string(), "-o", "ttf", "--output-path", (dir.path() / "k.ttf").string()},
                            .time_limit = std::chrono::minutes(5),
                            .working_dir = dir.path()});
  ASSERT_TRUE(built && built->succeeded()) << (built ? built->err : "");
  // Without glyph names and clusters, hb-shape prints a glyph id and an advance for each glyph,
  // with a bar between glyphs. The bar in the text searched for below therefore ties the advance
  // to a glyph that another one follows, here A before V.
  auto shaped = run_process({.program = "hb-shape",
                             .args = {"--no-glyph-names", "--no-clusters", (dir.path() / "k.ttf").string(), "AV"},
                             .time_limit = std::chrono::seconds(20)});
  ASSERT_TRUE(shaped && shaped->succeeded());
  // The first glyph's advance is its width, 600, with the pair's −40.
  EXPECT_NE(shaped->out.find("+560|"), std::string::npos) << shaped->out;
}

TEST(ApiOracle, AddedAxesAndInstancesLoadInDesignspaceLib) {
  const auto python = python_with("fontTools.designspaceLib");
  if (!python) GTEST_SKIP() << "fontTools is not installed";
  Font font = api_font();
  // The second master has its place on the axis before the script adds that axis. The first one is
  // expected at 400, the default value.
  font.masters[1].location["wght"] = 700;
  const ScriptOutcome o = run_on(font,
                                 "add_axis{tag = 'wght', name = 'Weight', min = 100, default = 400, max = 900}\n"
                                 "add_instance{name = 'Semibold', position = {wght = 600}}");
  ASSERT_TRUE(o.ok()) << o.message;
  TempDir dir;
  // With two masters the path returned is the designspace that Python opens below. With a single
  // master, in the test above, the same call gave the UFO for fontmake.
  auto ds = write_ufo_sources(*o.font, dir.path() / "src");
  ASSERT_TRUE(ds) << ds.error();
  auto r = run_process({.program = *python,
                        .args = {"-c",
                                 "import sys\nfrom fontTools.designspaceLib import DesignSpaceDocument\n"
                                 "d = DesignSpaceDocument.fromfile(sys.argv[1])\n"
                                 "print([(a.tag, a.minimum, a.default, a.maximum) for a in d.axes])\n"
                                 "print([(i.styleName, dict(i.location)) for i in d.instances])\n"
                                 "print(sorted(dict(s.location)['Weight'] for s in d.sources))",
                                 ds->string()},
                        .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "");
  // The script gives positions by tag, wght, while a designspace keys its locations by axis name,
  // Weight. The source locations are sorted in the Python code, so the order of the sources does
  // not matter.
  EXPECT_EQ(r->out, "[('wght', 100.0, 400.0, 900.0)]\n[('Semibold', {'Weight': 600.0})]\n[400.0, 700.0]\n");
}

TEST(ApiOracle, AnExportedOtfPassesTheSanitiser) {
  const auto python = python_with("fontTools.ttLib");
  if (!python || !find_program("ots-sanitize")) GTEST_SKIP() << "ots-sanitize or fontTools missing";
  TempDir dir;
  ScriptContext context;
  // The script is given the temporary folder to write in, and the export path lies inside it.
  context.write_folders = {dir.path()};
  const fs::path otf = dir.path() / "e.otf";
  const ScriptOutcome o =
      run_lua_script(api_font(), "print(export_otf('" + otf.string() + "'))", "en", ScriptLimit{}, context);
  ASSERT_TRUE(o.ok()) << o.message;
  // export_otf returns the number of bytes written, which has to equal the size on disk.
  EXPECT_EQ(o.output, std::to_string(fs::file_size(otf)) + "\n");
  auto ots = run_process({.program = "ots-sanitize", .args = {otf.string()}, .time_limit = std::chrono::seconds(30)});
  ASSERT_TRUE(ots);
  // A complaint from the sanitiser does not end the test, so the tables are still listed and
  // checked.
  EXPECT_TRUE(ots->succeeded()) << ots->out << ots->err;
  auto tables = run_process({.program = *python,
                             .args = {"-c", "import sys\nfrom fontTools.ttLib import TTFont\nprint(sorted(TTFont(sys.argv[1]).keys()))",
                                      otf.string()},
                             .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(tables && tables->succeeded()) << (tables ? tables->err : "");
  // The quotes are those of a printed Python list. The tag 'CFF ' ends in a space because table
  // tags are four characters long. Finding it, and no glyf table, shows that the outlines are
  // PostScript ones.
  EXPECT_NE(tables->out.find("'CFF '"), std::string::npos) << tables->out;
  EXPECT_EQ(tables->out.find("'glyf'"), std::string::npos) << tables->out;
}

TEST(ApiOracle, ACompiledTtfPassesTheSanitiserAndLoadsInFontTools) {
  const auto python = python_with("fontTools.ttLib");
  if (!python || !find_program("ots-sanitize")) GTEST_SKIP() << "ots-sanitize or fontTools missing";
  TempDir dir;
  ScriptContext context;
  context.write_folders = {dir.path()};
  const fs::path ttf = dir.path() / "e.ttf";
  // compile returns the font as a Lua string, and # counts its bytes, so the second value says
  // that the font in memory and the one on disk have the same size. Their contents are not
  // compared.
  const ScriptOutcome o = run_lua_script(
      api_font(), "local n = export_ttf('" + ttf.string() + "') print(n, #compile() == n)", "en", ScriptLimit{}, context);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, std::to_string(fs::file_size(ttf)) + "\ttrue\n");
  auto ots = run_process({.program = "ots-sanitize", .args = {ttf.string()}, .time_limit = std::chrono::seconds(30)});
  ASSERT_TRUE(ots);
  EXPECT_TRUE(ots->succeeded()) << ots->out << ots->err;
  // An hmtx entry holds the advance and the left side bearing, so index 0 is the width of A, 600.
  // The glyf table marks TrueType outlines.
  auto read = run_process({.program = *python,
                           .args = {"-c",
                                    "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                                    "print('glyf' in f, f['hmtx']['A'][0], sorted(f.getBestCmap().values())[:2])",
                                    ttf.string()},
                           .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(read && read->succeeded()) << (read ? read->err : "");
  // getBestCmap goes from code point to glyph name, so A standing twice at the head of the sorted
  // names means that two code points lead to the one glyph. Aacute sorts after both.
  EXPECT_EQ(read->out, "True 600 ['A', 'A']\n");
}

}  // namespace
}  // namespace quillora::lua
