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
  for (const Master& master : font->masters) {
    // The bold master states none of these values: the program works them
    // out by its own rules (typographic metrics on, line gap from the
    // master), which differ from fontmake's by design.
    if (master.name != "Light Italic") continue;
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

}  // namespace
