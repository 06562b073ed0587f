// Variable fonts built by us and by fontmake in one run, from MutatorSans's
// designspaces, from the UFO sources we write for Lexend (read from its
// Glyphs file), and from sources of rules and bracket layers, fontmake then
// building the original designspace or Glyphs file: ots-sanitize accepts ours, fvar holds the same axes and
// instances, cmap the same glyphs, and fontTools' instancer gives the same
// points and advances for every glyph at the sources, between them and at the
// instances; HarfBuzz shapes the same glyphs, kerning and marks at each
// location. Glyphs are compared by their place in the glyph order, which both
// builds keep: fontmake renames them to production names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "compiler/compiler.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "platform/files.h"
#include "platform/process.h"
#include "compile_to_file.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::compiler;
namespace fs = std::filesystem;

namespace {

const fs::path kFamily = fs::path(QUILLORA_TEST_DATA) / "third_party" / "mutatorsans";

// Axes and instances of fvar, then per location every glyph's points
// (components resolved) and advance of the instance, one line each.
constexpr const char* kVariableDump = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
path = sys.argv[1]
f = TTFont(path)
for a in f['fvar'].axes:
    print('axis', a.axisTag, a.minValue, a.defaultValue, a.maxValue)
for i in f['fvar'].instances:
    print('instance', ' '.join('%s=%.3f' % kv for kv in sorted(i.coordinates.items())))
order = {g: i for i, g in enumerate(f.getGlyphOrder())}
for code, g in sorted(f.getBestCmap().items()):
    print('cmap', code, order[g])
for loc in sys.argv[2:]:
    where = {k: float(v) for k, v in (kv.split('=') for kv in loc.split(','))}
    inst = instancer.instantiateVariableFont(TTFont(path), where)
    glyf = inst['glyf']
    for i, g in enumerate(inst.getGlyphOrder()):
        coords, ends, flags = glyf[g].getCoordinates(glyf)
        print(loc, i, inst['hmtx'][g][0], list(ends), ' '.join('%d,%d' % (round(x), round(y)) for x, y in coords))
)";

std::vector<std::string> dump(const std::string& python, const fs::path& font, const std::vector<std::string>& locations) {
  std::vector<std::string> args = {"-c", kVariableDump, font.string()};
  args.insert(args.end(), locations.begin(), locations.end());
  auto r = run_process({.program = python, .args = args, .time_limit = std::chrono::minutes(2)});
  std::vector<std::string> out;
  if (!r || !r->succeeded()) return out;
  std::istringstream in(r->out);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Whether two dump lines agree within one unit on every number.
bool within_one_unit(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string ta, tb;
  while (true) {
    const bool more_a = static_cast<bool>(ia >> ta), more_b = static_cast<bool>(ib >> tb);
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (ta == tb) continue;
    int ax, ay, bx, by;
    if (std::sscanf(ta.c_str(), "%d,%d", &ax, &ay) != 2 || std::sscanf(tb.c_str(), "%d,%d", &bx, &by) != 2) {
      char* end_a = nullptr;
      char* end_b = nullptr;
      const double va = std::strtod(ta.c_str(), &end_a), vb = std::strtod(tb.c_str(), &end_b);
      if (*end_a || *end_b || std::abs(va - vb) > 1) return false;
      continue;
    }
    if (std::abs(ax - bx) > 1 || std::abs(ay - by) > 1) return false;
  }
}

struct Set {
  const char* name;
  // A designspace of MutatorSans, a Glyphs file whose UFO sources we write,
  // or a designspace in a folder of the test data ("folder/name.designspace").
  const char* source;
  std::vector<std::string> locations;
  std::vector<std::string> texts;  // shaped at each location: glyphs, then glyphs and positions
  // The designspace read into a font and its sources written again, as the
  // program builds an opened family, rather than handed to the compiler.
  bool through_model = false;
};

// The set's name in test listings (the default prints its bytes, pointers included).
void PrintTo(const Set& set, std::ostream* os) { *os << set.name; }

// A Glyphs file of the test data ("glyphs/name.glyphs"), or a third party's.
fs::path glyphs_source(const fs::path& source) {
  return source.has_parent_path() ? fs::path(QUILLORA_TEST_DATA) / source
                                  : fs::path(QUILLORA_TEST_DATA) / "third_party" / "glyphs" / source;
}

// The designspace both builds read: MutatorSans's own (without the
// <variable-fonts> list, which the installed fontmake refuses), or the one we
// write for a Glyphs file with its UFO sources.
fs::path prepared_designspace(const Set& set, const fs::path& folder) {
  const fs::path source = set.source;
  if (source.extension() == ".glyphs") {
    auto font = load_font_file(glyphs_source(source), Lang::Fr);
    if (!font) return {};
    auto written = write_ufo_sources(*font, folder);
    return written ? *written : fs::path{};
  }
  if (set.through_model) {
    auto font = load_font_file(fs::path(QUILLORA_TEST_DATA) / source, Lang::Fr);
    if (!font) return {};
    auto written = write_ufo_sources(*font, folder);
    return written ? *written : fs::path{};
  }
  const bool own = source.has_parent_path();
  fs::copy(own ? fs::path(QUILLORA_TEST_DATA) / source.parent_path() : kFamily, folder, fs::copy_options::recursive);
  const fs::path ds = folder / source.filename();
  std::ifstream in(ds);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto a = text.find("<variable-fonts>"), b = text.find("</variable-fonts>");
  if (a != std::string::npos && b != std::string::npos) text.erase(a, b + 17 - a);
  std::ofstream(ds, std::ios::trunc) << text;
  return ds;
}

class VariableOracle : public ::testing::TestWithParam<Set> {};

// Builds the designspace by us into `ours` (which ots-sanitize accepts) and
// by fontmake into `theirs`, in the folder `dir`.
void build_both(const fs::path& ds, const fs::path& fontmake, const fs::path& ots, const fs::path& dir,
                const fs::path& ours, const fs::path& theirs) {
  const std::string failure = test::compile_sanitized(ds, ours, ots.string());
  ASSERT_TRUE(failure.empty()) << failure;
  auto made = run_process({.program = fontmake.string(),
                           .args = {"-m", ds.string(), "-o", "variable", "--output-path", theirs.string()},
                           .time_limit = std::chrono::minutes(3),
                           .working_dir = dir});
  ASSERT_TRUE(made && made->succeeded()) << (made ? made->err : "");
}

}  // namespace

TEST_P(VariableOracle, AgreesWithFontmake) {
  const Set& set = GetParam();
  auto python = python_with("fontTools.varLib.instancer");
  auto fontmake = find_program("fontmake");
  auto ots = find_program("ots-sanitize");
  if (!python || !fontmake || !ots) GTEST_SKIP() << "fontmake, fontTools or ots-sanitize is not installed";
  TempDir dir;
  const fs::path ds = prepared_designspace(set, dir.path() / "family");
  ASSERT_FALSE(ds.empty()) << set.source;
  const fs::path ours = dir.path() / "ours.ttf", theirs = dir.path() / "fontmake.ttf";
  const std::string failure = test::compile_sanitized(ds, ours, ots->string());
  ASSERT_TRUE(failure.empty()) << failure;
  // Through the model, fontmake builds the original (a Glyphs file through
  // glyphsLib): what the written sources lose shows.
  Set original = set;
  original.through_model = false;
  const bool glyphs = fs::path(set.source).extension() == ".glyphs";
  const fs::path theirs_source = !set.through_model ? ds
                                 : glyphs           ? glyphs_source(set.source)
                                                    : prepared_designspace(original, dir.path() / "original");
  auto made = run_process({.program = fontmake->string(),
                           .args = {set.through_model && glyphs ? "-g" : "-m", theirs_source.string(), "-o", "variable",
                                    "--output-path", theirs.string()},
                           .time_limit = std::chrono::minutes(3),
                           .working_dir = dir.path()});
  ASSERT_TRUE(made && made->succeeded()) << (made ? made->err : "");

  const auto a = dump(*python, ours, set.locations), b = dump(*python, theirs, set.locations);
  ASSERT_FALSE(b.empty());
  ASSERT_EQ(a.size(), b.size());
  size_t differences = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (!within_one_unit(a[i], b[i]) && ++differences <= 10) ADD_FAILURE() << "ours:     " << a[i] << "\nfontmake: " << b[i];
  EXPECT_EQ(differences, 0u);

  // Shaped by HarfBuzz at each location: the glyphs alone (MutatorSans's
  // rules swap I and S in parts of its space), then with their positions
  // (kerning of glyphs and groups, some pairs written in only a few sources,
  // marks on their bases).
  if (auto hb = find_program("hb-shape")) {
    for (const auto& loc : set.locations)
      for (const auto& text : set.texts)
        for (const bool positions : {false, true}) {
          const fs::path text_file = dir.path() / "text.txt";
          ASSERT_TRUE(write_file_safely(text_file, text));
          auto shape = [&](const fs::path& font) {
            std::vector<std::string> args = {"--variations=" + loc, "--no-clusters", "--no-glyph-names"};
            if (!positions) args.push_back("--no-positions");
            args.push_back(font.string());
            args.push_back("--text-file=" + text_file.string());
            auto r = run_process({.program = hb->string(), .args = args, .time_limit = std::chrono::minutes(1)});
            return r && r->succeeded() ? r->out : std::string("failed");
          };
          EXPECT_EQ(shape(ours), shape(theirs)) << loc << " " << text;
        }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, VariableOracle,
    ::testing::Values(Set{"weight",
                          "MutatorSans-weight-only.designspace",
                          {"wght=0", "wght=1000", "wght=250", "wght=500", "wght=777"},
                          {"IS AVA", "BHBJCVCAEJLTAVOTPA"}},
                      Set{"two_axes",
                          "MutatorSans.designspace",
                          {"wdth=0,wght=0", "wdth=1000,wght=0", "wdth=0,wght=1000", "wdth=1000,wght=1000",
                           "wdth=0,wght=700", "wdth=1000,wght=700", "wdth=569.078,wght=700", "wdth=327,wght=500",
                           "wdth=500,wght=200", "wdth=700,wght=775.609", "wdth=850,wght=333"},
                          {"IS AVA", "BHBJCVCAEJLTAVOTPA"}},
                      // Lexend: its seven masters, three instances (Light, Medium,
                      // SemiBold) and a place between masters, in user values.
                      Set{"lexend",
                          "Lexend.glyphs",
                          {"HEXP=0,wght=100", "HEXP=0,wght=200", "HEXP=0,wght=400", "HEXP=0,wght=900",
                           "HEXP=100,wght=100", "HEXP=100,wght=400", "HEXP=100,wght=900", "HEXP=0,wght=300",
                           "HEXP=0,wght=500", "HEXP=0,wght=600", "HEXP=40,wght=650"},
                          {"AVATAR Type LTA fiord", "ắ Ǎ é ñ", "a᷄ ŏ̧ Tȯ"}},
                      // Base glyphs carrying a mark's anchor stay bases by the
                      // masters' categories; a ligature takes marks by component.
                      Set{"mark_classes",
                          "MarkClassesVariable/MarkClasses.designspace",
                          {"wght=400", "wght=700", "wght=550"},
                          {"ą ę", "ąęa", "ę́", "L·L", "aé", "ąé"}},
                      // Rules of several conditions, of two condition sets and
                      // of sixteen overlapping boxes, under a weight map: each
                      // location picks the alternates fontmake picks, whether
                      // the designspace is compiled as it is or read into a
                      // font whose sources are written again.
                      Set{"rules",
                          "RulesVariable/Rules.designspace",
                          {"wght=100,wdth=75", "wght=180,wdth=90", "wght=250,wdth=110", "wght=300,wdth=105",
                           "wght=400,wdth=100", "wght=400,wdth=87.5", "wght=500,wdth=115", "wght=550,wdth=120",
                           "wght=700,wdth=112.5", "wght=800,wdth=95", "wght=900,wdth=125", "wght=640,wdth=85"},
                          {"abcdefghij"}},
                      Set{"rules_through_model",
                          "RulesVariable/Rules.designspace",
                          {"wght=100,wdth=75", "wght=180,wdth=90", "wght=250,wdth=110", "wght=300,wdth=105",
                           "wght=400,wdth=100", "wght=400,wdth=87.5", "wght=500,wdth=115", "wght=550,wdth=120",
                           "wght=700,wdth=112.5", "wght=800,wdth=95", "wght=900,wdth=125", "wght=640,wdth=85"},
                          {"abcdefghij"},
                          true},
                      // Bracket layers of Glyphs 3 and Glyphs 2, built by us
                      // from the source and by fontmake through glyphsLib:
                      // the alternates at each side of every crossover.
                      Set{"brackets_glyphs3",
                          "glyphs/BracketLayers3.glyphs",
                          {"wght=100", "wght=299", "wght=300", "wght=399", "wght=400", "wght=450", "wght=500",
                           "wght=599", "wght=600", "wght=900"},
                          {"abcd"},
                          true},
                      Set{"brackets_glyphs2",
                          "glyphs/BracketLayers2.glyphs",
                          {"wght=100", "wght=299", "wght=300", "wght=399", "wght=400", "wght=450", "wght=500",
                           "wght=599", "wght=600", "wght=900"},
                          {"abcd"},
                          true}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// The name, fvar, STAT and ltag tables as fontTools writes them in XML.
constexpr const char* kNameTablesDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
f.saveXML(sys.stdout, tables=[t for t in ('name', 'fvar', 'STAT', 'ltag') if t in f])
)";

}  // namespace

// Axes with label names in six languages (one the Macintosh has no code for,
// one it has no encoding for), an axis named as a registered one, one named
// otherwise, instances with and without PostScript names: the name, fvar,
// STAT and ltag tables are fontmake's, record for record: each name on
// Windows and on the Macintosh, STAT's own records of the axes whose
// designspace name is not their fvar name, the Unicode records the ltag table
// names the languages of.
TEST(VariableOracle, AxisAndInstanceNamesAgreeWithFontmake) {
  auto python = python_with("fontTools.ttLib");
  auto fontmake = find_program("fontmake");
  auto ots = find_program("ots-sanitize");
  if (!python || !fontmake || !ots) GTEST_SKIP() << "fontmake, fontTools or ots-sanitize is not installed";
  TempDir dir;
  fs::copy(fs::path(QUILLORA_TEST_DATA) / "MarkClassesVariable", dir.path() / "family", fs::copy_options::recursive);
  const fs::path ds = dir.path() / "family" / "LabelNames.designspace";
  const fs::path ours = dir.path() / "ours.ttf", theirs = dir.path() / "fontmake.ttf";
  build_both(ds, *fontmake, *ots, dir.path(), ours, theirs);
  if (HasFatalFailure()) return;
  const fs::path script = dir.path() / "name_tables.py";
  ASSERT_TRUE(write_file_safely(script, kNameTablesDump));
  auto tables = [&](const fs::path& font) {
    auto r = run_process({.program = *python, .args = {script.string(), font.string()}, .time_limit = std::chrono::minutes(1)});
    EXPECT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");
    return r ? r->out : std::string();
  };
  const std::string theirs_tables = tables(theirs);
  ASSERT_NE(theirs_tables.find("<ltag>"), std::string::npos) << theirs_tables;
  EXPECT_EQ(tables(ours), theirs_tables);
}
