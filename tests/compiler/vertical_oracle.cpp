// Vertical metrics built by us and by fontmake from the same sources: vhea,
// vmtx, and for the two-master family VVAR's advance-height deltas, the
// vertical phantom points of gvar and the varying vhea values of MVAR.
#include <gtest/gtest.h>

#include <fstream>

#include "compiler/compiler.h"
#include "platform/files.h"
#include "platform/process.h"
#include "compile_to_file.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::compiler;
namespace fs = std::filesystem;

namespace {

// The static test opens Static.ufo in this folder and the variable one opens Vertical.designspace.
const fs::path kSources = fs::path(QUILLORA_TEST_DATA) / "vertical";

// The dictionaries and lists are sorted or keep table order, so two equal fonts print equal text
// and a plain string comparison is enough. gvar puts four phantom points after the outline's own
// points, the last two being top and bottom, hence coordinates[-2:]. For MVAR only the value tags
// are printed, not their deltas.
constexpr const char* kVerticalDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
print(sorted(t for t in f.keys() if t in ('vhea', 'vmtx', 'VVAR', 'MVAR')))
v = f['vhea']
print({k: getattr(v, k) for k in sorted(v.__dict__) if not k.startswith('_')})
print(sorted(f['vmtx'].metrics.items()))
if 'VVAR' in f:
    t = f['VVAR'].table
    print(t.AdvHeightMap.mapping if t.AdvHeightMap else None, [list(d.Item) for d in t.VarStore.VarData])
    print({g: v[0].coordinates[-2:] for g, v in sorted(f['gvar'].variations.items())})
if 'MVAR' in f:
    print(sorted(r.ValueTag for r in f['MVAR'].table.ValueRecord))
)";

// A failed run gives its error text in parentheses instead of an empty string, so the cause
// appears in the message of the comparison that fails.
std::string dump(const std::string& python, const fs::path& font) {
  auto r = run_process({.program = python, .args = {"-c", kVerticalDump, font.string()}, .time_limit = std::chrono::minutes(1)});
  return r && r->succeeded() ? r->out : "(" + (r ? r->err : std::string("not run")) + ")";
}

class VerticalOracle : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(VerticalOracle, AgreesWithFontmake) {
  auto python = python_with("fontTools");
  auto fontmake = find_program("fontmake");
  auto ots = find_program("ots-sanitize");
  if (!python || !fontmake || !ots) GTEST_SKIP() << "fontmake, fontTools or ots-sanitize is not installed";
  TempDir dir;
  // fontmake works on a copy and runs with the temporary folder as its working directory, so files
  // it writes to relative paths stay out of the test data.
  fs::copy(kSources, dir.path() / "sources", fs::copy_options::recursive);
  const fs::path source = dir.path() / "sources" / GetParam();
  const fs::path ours = dir.path() / "ours.ttf", theirs = dir.path() / "fontmake.ttf";
  const std::string failure = test::compile_sanitized(source, ours, ots->string());
  ASSERT_TRUE(failure.empty()) << failure;
  // A designspace is built with -m into one variable font, a single UFO with -u into a static TTF.
  const bool variable = source.extension() == ".designspace";
  auto made = run_process({.program = fontmake->string(),
                           .args = {variable ? "-m" : "-u", source.string(), "-o", variable ? "variable" : "ttf",
                                    "--output-path", theirs.string()},
                           .time_limit = std::chrono::minutes(3),
                           .working_dir = dir.path()});
  ASSERT_TRUE(made && made->succeeded()) << (made ? made->err : "");
  const std::string expected = dump(*python, theirs);
  // Two dumps that both returned "(not run)" would compare equal; this line fails in that case.
  EXPECT_NE(expected.find("vmtx"), std::string::npos) << expected;
  EXPECT_EQ(dump(*python, ours), expected);
}

// The test name comes from the position in the list, so index 0 has to stay the static source. A
// third entry would also be named "Variable", and gtest requires distinct names.
INSTANTIATE_TEST_SUITE_P(Sources, VerticalOracle, ::testing::Values("Static.ufo", "Vertical.designspace"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Static" : "Variable"); });
