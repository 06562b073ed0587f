// The italic family opened as a font (the designspace and its UFOs read into
// the model) and built by the program gives the tables fontmake builds from
// the same sources for the master that states its values: what a source
// states reaches the build through the model, as it does through the
// compiler's own reading of the sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/fontbuild/font_build.h"
#include "core/formats/load_font_file.h"
#include "formats/oracle_python.h"
#include "core/formats/ufo/ufo_sources.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;

namespace {

namespace fs = std::filesystem;
const fs::path kItalicFamily = fs::path(QUILLORA_TEST_DATA) / "italic_family";

// OS/2, hhea, post and head values, and the names, one line each.
constexpr const char* kModelTableDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
o = f['OS/2']
for k in ['usWeightClass', 'usWidthClass', 'fsType', 'ySubscriptXOffset', 'ySuperscriptXOffset',
          'yStrikeoutSize', 'yStrikeoutPosition', 'sFamilyClass', 'ulUnicodeRange1', 'ulCodePageRange1',
          'fsSelection', 'sTypoAscender', 'sTypoDescender', 'sTypoLineGap', 'usWinAscent', 'usWinDescent']:
    print('OS/2.' + k, '=', getattr(o, k))
print('OS/2.panose =', tuple(vars(o.panose).values()))
for k in ['ascent', 'descent', 'lineGap', 'caretSlopeRise', 'caretSlopeRun']:
    print('hhea.' + k, '=', getattr(f['hhea'], k))
for k in ['italicAngle', 'underlinePosition', 'underlineThickness']:
    print('post.' + k, '=', getattr(f['post'], k))
print('post.names =', f.getGlyphOrder())
print('head.macStyle =', f['head'].macStyle)
for n in f['name'].names:
    if n.platformID == 3 and n.nameID in (1, 2, 4, 6, 16, 17):
        print('name.%d = %s' % (n.nameID, n.toUnicode()))
)";

std::string dump(const std::string& python, const fs::path& font) {
  auto r = run_process({.program = python, .args = {"-c", kModelTableDump, font.string()},
                        .time_limit = std::chrono::minutes(1)});
  if (!r || !r->succeeded()) return "fontTools failed: " + (r ? r->err : std::string());
  return r->out;
}

TEST(SourceValuesModelOracle, TheFamilyOpenedAndBuiltMatchesFontmake) {
  auto python = python_with("fontTools");
  if (!python || !find_program("fontmake")) GTEST_SKIP() << "fontmake or fontTools is not installed";
  auto font = read_ufo_or_designspace(kItalicFamily / "FidelitySans.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  // The light master states its values; the bold one states no vertical
  // metrics and no selection bits, which the build works out as fontmake does.
  for (const Master& master : font->masters) {
    SCOPED_TRACE(master.name);
    std::string stem = "FidelitySans-" + master.name;
    std::erase(stem, ' ');
    const fs::path source = kItalicFamily / (stem + ".ufo");
    auto r = run_process({.program = "fontmake",
                          .args = {"-u", source.string(), "-o", "ttf", "--output-dir", dir.path().string()},
                          .time_limit = std::chrono::minutes(3)});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->succeeded()) << r->err;
    auto built = compile_master_ttf(*font, master.id);
    ASSERT_TRUE(built) << built.error().message;
    const fs::path ours = dir.path() / "ours.ttf";
    std::ofstream(ours, std::ios::binary)
        .write(reinterpret_cast<const char*>(built->bytes.data()), std::streamsize(built->bytes.size()));
    EXPECT_EQ(dump(*python, ours), dump(*python, dir.path() / (stem + ".ttf")));
  }
}

// The vertical metrics and selection bits of each master of a Glyphs source
// that states none of them.
constexpr const char* kVerticalDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
o = f['OS/2']
for k in ['fsSelection', 'sTypoAscender', 'sTypoDescender', 'sTypoLineGap', 'usWinAscent', 'usWinDescent']:
    print('OS/2.' + k, '=', getattr(o, k))
for k in ['ascent', 'descent', 'lineGap']:
    print('hhea.' + k, '=', getattr(f['hhea'], k))
)";

TEST(SourceValuesModelOracle, AGlyphsSourceStatingNoVerticalMetricsGetsFontmakes) {
  auto python = python_with("fontTools");
  if (!python || !find_program("fontmake")) GTEST_SKIP() << "fontmake or fontTools is not installed";
  const fs::path source = fs::path(QUILLORA_TEST_DATA) / "glyphs" / "HandKern.glyphs";
  auto font = load_font_file(source, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  auto r = run_process({.program = "fontmake",
                        .args = {"-g", source.string(), "-o", "ttf", "--output-dir", dir.path().string()},
                        .time_limit = std::chrono::minutes(3),
                        .working_dir = dir.path()});
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->succeeded()) << r->err;
  for (const Master& master : font->masters) {
    SCOPED_TRACE(master.name);
    auto built = compile_master_ttf(*font, master.id);
    ASSERT_TRUE(built) << built.error().message;
    const fs::path ours = dir.path() / "ours.ttf";
    std::ofstream(ours, std::ios::binary)
        .write(reinterpret_cast<const char*>(built->bytes.data()), std::streamsize(built->bytes.size()));
    const fs::path theirs = dir.path() / ("HandKern-" + master.name + ".ttf");
    EXPECT_EQ(run_python(*python, kVerticalDump, {ours.string()}), run_python(*python, kVerticalDump, {theirs.string()}));
  }
}

}  // namespace
