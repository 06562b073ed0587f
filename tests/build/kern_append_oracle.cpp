// The kerning pairs of fonts built from families that keep their kerning
// beside a kern feature of their own (a designspace whose lib gives the kern
// writer's "append" mode, Glyphs sources in both formats with a kern feature
// written by hand), against fontmake's builds of the same sources: every
// pair's advance adjustment in GPOS, at each master and half-way, from the
// variable font and from each master built alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "compiler/compiler.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/load_font_file.h"
#include "formats/oracle_python.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

namespace quillora {
namespace kern_append {
namespace {

namespace fs = std::filesystem;

// Every pair of glyphs the GPOS pair adjustments move, with the sum of the
// first adjustment of each lookup that covers it, one "left right value" line
// each, sorted; a variable font at the location its arguments give (tag=value).
constexpr const char* kPairDump = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
f = TTFont(sys.argv[1])
if len(sys.argv) > 2:
    f = instancer.instantiateVariableFont(f, {a.split('=')[0]: float(a.split('=')[1]) for a in sys.argv[2:]})
order = f.getGlyphOrder()
total = {}
for lookup in f['GPOS'].table.LookupList.Lookup:
    seen = {}
    for sub in lookup.SubTable:
        if lookup.LookupType == 9:
            if sub.ExtensionLookupType != 2: continue
            sub = sub.ExtSubTable
        elif lookup.LookupType != 2:
            continue
        firsts = sub.Coverage.glyphs
        if sub.Format == 1:
            for first, pairs in zip(firsts, sub.PairSet):
                for r in pairs.PairValueRecord:
                    v = getattr(r.Value1, 'XAdvance', 0) if r.Value1 else 0
                    seen.setdefault((first, r.SecondGlyph), v)
        else:
            c1, c2 = sub.ClassDef1.classDefs, sub.ClassDef2.classDefs
            for first in firsts:
                row = sub.Class1Record[c1.get(first, 0)].Class2Record
                for second in order:
                    r = row[c2.get(second, 0)]
                    v = getattr(r.Value1, 'XAdvance', 0) if r.Value1 else 0
                    if v: seen.setdefault((first, second), v)
    for k, v in seen.items():
        total[k] = total.get(k, 0) + v
for (a, b), v in sorted(total.items()):
    if v: print(a, b, round(v))
)";

struct Tools {
  std::string python, fontmake;
};

std::optional<Tools> find_tools() {
  auto python = python_with("fontTools.varLib.instancer");
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) return std::nullopt;
  return Tools{*python, fontmake->string()};
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string pairs_of(const Tools& tools, const fs::path& font, const Location& at = {}) {
  std::vector<std::string> args = {font.string()};
  for (const auto& [tag, value] : at) args.push_back(fmt::format("{}={}", tag, value));
  return run_python(tools.python, kPairDump, args);
}

// fontmake's build of the source: the variable font, or (`masters`) each
// master's static font in `out`.
void fontmake_build(const Tools& tools, const fs::path& source, bool masters, const fs::path& out, const fs::path& work) {
  std::vector<std::string> args = {source.extension() == ".designspace" ? "-m" : "-g", source.string()};
  if (masters) args.insert(args.end(), {"-o", "ttf", "--output-dir", out.string()});
  else args.insert(args.end(), {"-o", "variable", "--output-path", out.string()});
  auto r = run_process({.program = tools.fontmake, .args = args, .time_limit = std::chrono::minutes(10), .working_dir = work});
  ASSERT_TRUE(r) << r.error().description;
  ASSERT_TRUE(r->succeeded()) << r->err;
}

class KernAppendOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(KernAppendOracle, KerningPairsAreFontmakes) {
  auto tools = find_tools();
  if (!tools) GTEST_SKIP() << "fontmake or fontTools is not installed";
  const fs::path source = fs::path(QUILLORA_TEST_DATA) / GetParam();
  auto font = load_font_file(source, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  ASSERT_EQ(font->masters.size(), 2u);
  ASSERT_EQ(font->axes.size(), 1u);
  TempDir dir;
  const std::string tag = font->axes.front().tag;

  // The variable font, at each master and half-way.
  const fs::path theirs = dir.path() / "fontmake.ttf";
  ASSERT_NO_FATAL_FAILURE(fontmake_build(*tools, source, false, theirs, dir.path()));
  auto built = compile_ttf(*font);
  ASSERT_TRUE(built) << built.error().message;
  const fs::path ours = dir.path() / "ours.ttf";
  write_bytes(ours, built->bytes);
  const double a = font->masters[0].location.at(tag), b = font->masters[1].location.at(tag);
  for (double at : {a, b, (a + b) / 2}) {
    const std::string expected = pairs_of(*tools, theirs, {{tag, at}});
    EXPECT_NE(expected.find("V A "), std::string::npos) << "fontmake's font has no V A pair at " << at << ":\n" << expected;
    EXPECT_EQ(pairs_of(*tools, ours, {{tag, at}}), expected) << "variable font at " << tag << "=" << at;
  }
  if (source.extension() == ".designspace") {
    // The compiler reading the designspace itself.
    auto input = compiler::open_compiler_input(source, Lang::Fr);
    ASSERT_TRUE(input) << input.error().display(Lang::Fr);
    auto compiled = compiler::compile_font(*input, compiler::CompileOptions::from_word(compiler::kFontBuildOptionWord));
    ASSERT_TRUE(compiled) << compiled.error().display(Lang::Fr);
    write_bytes(ours, compiled->bytes);
    EXPECT_EQ(pairs_of(*tools, ours, {{tag, b}}), pairs_of(*tools, theirs, {{tag, b}})) << "compiled from the designspace";
  }

  // Each master alone.
  const fs::path masters = dir.path() / "masters";
  ASSERT_NO_FATAL_FAILURE(fontmake_build(*tools, source, true, masters, dir.path()));
  for (const Master& m : font->masters) {
    fs::path theirs_master;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(masters, ec))
      if (e.path().stem().string().ends_with("-" + m.name)) theirs_master = e.path();
    ASSERT_FALSE(theirs_master.empty()) << "no master " << m.name << " from fontmake";
    auto alone = compile_master_ttf(*font, m.id);
    ASSERT_TRUE(alone) << alone.error().message;
    const fs::path ours_master = dir.path() / ("ours-" + m.name + ".ttf");
    write_bytes(ours_master, alone->bytes);
    EXPECT_EQ(pairs_of(*tools, ours_master), pairs_of(*tools, theirs_master)) << "master " << m.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, KernAppendOracle,
                         ::testing::Values("kern_append/KernAppend.designspace", "glyphs/HandKern.glyphs",
                                           "glyphs/HandKernAsGlyphs2.glyphs"),
                         [](const auto& info) { return std::string(fs::path(info.param).stem()); });

}  // namespace
}  // namespace kern_append
}  // namespace quillora
