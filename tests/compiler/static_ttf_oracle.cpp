/*
 * Builds the fixture's small font, writes it to a temporary directory and lets fontTools read it
 * back in a separate Python process, whose printed lines are compared with fixed strings. Where
 * ots-sanitize is found, the same file must pass it too. Without fontTools the whole test is
 * skipped, while a missing ots-sanitize only prints a note.
 */
#include <gtest/gtest.h>

#include "compiler/static_ttf_fixture.h"
#include "compiler/ttf/build_static.h"
#include "platform/files.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::compiler;

namespace {

// fontTools loads tables lazily, so the bare f[t] is what forces each one to be parsed. Run with
// -c, the script finds the font path in sys.argv[1]. The strings expected below follow its print
// formats exactly.
constexpr const char* kDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], checkChecksums=2)
for t in sorted(f.keys()):
    if t != 'GlyphOrder': f[t]  # decompile every table
print(' '.join(f.getGlyphOrder()))
print(' '.join('%X:%s' % kv for kv in sorted(f.getBestCmap().items())))
print(' '.join(str(f['hmtx'][g][0]) for g in f.getGlyphOrder()))
glyf = f['glyf']
for g in f.getGlyphOrder():
    gl = glyf[g]
    coords, ends, flags = gl.getCoordinates(glyf)
    print(g, ' '.join('%d,%d' % c for c in coords))
print(f['name'].getDebugName(1), '|', f['name'].getDebugName(2), '|', f['name'].getDebugName(6))
print(f['OS/2'].version, f['OS/2'].achVendID, f['post'].formatType, f['head'].unitsPerEm)
)";

}  // namespace

TEST(StaticTtfOracle, FontToolsAndOtsAcceptTheFont) {
  auto python = python_with("fontTools.ttLib");
  if (!python) GTEST_SKIP() << "python3-fonttools is not installed";
  BuildOptions options;
  options.timestamp = 0;
  auto bytes = build_static_ttf(fixtures::small_font(), options);
  ASSERT_TRUE(bytes) << bytes.error();
  TempDir dir;
  auto path = dir.path() / "Test.ttf";
  ASSERT_TRUE(write_file_safely(path, std::string(bytes->begin(), bytes->end())));
  auto r = run_process({.program = *python, .args = {"-c", kDump, path.string()}, .time_limit = std::chrono::minutes(2)});
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->succeeded()) << r->err;
  EXPECT_EQ(r->err, "");  // no warning of any kind
  const std::string& out = r->out;
  EXPECT_NE(out.find(".notdef space A O acute Aacute Abar B smile\n"), std::string::npos) << out;
  EXPECT_NE(out.find("20:space 41:A 42:B 4F:O B4:acute C1:Aacute 100:Abar 1F600:smile\n"), std::string::npos) << out;
  EXPECT_NE(out.find("A 50,0 50,700 550,700 550,0\n"), std::string::npos) << out;
  // getCoordinates resolves components: A's four points come first, then acute's square, its x of
  // 100 to 200 moved by the component's 150 to 250 to 350.
  EXPECT_NE(out.find("Aacute 50,0 50,700 550,700 550,0 250,720 250,800 350,800 350,720\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Test Sans | Regular | TestSans-Regular\n"), std::string::npos) << out;
  EXPECT_NE(out.find("4 QLRA 2.0 1000\n"), std::string::npos) << out;

  if (auto ots = find_program("ots-sanitize")) {
    auto s = run_process({.program = ots->string(), .args = {path.string()}, .time_limit = std::chrono::minutes(1)});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->succeeded()) << s->out << s->err;
  } else {
    std::cout << "[ NOTE ] ots-sanitize is not installed; not checked\n";
  }
}
