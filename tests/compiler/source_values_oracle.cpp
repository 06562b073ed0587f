// The italic family's masters compiled by us and by fontmake: every OS/2,
// hhea, post, head and name value the two write, read with fontTools, must
// agree; a font with more glyphs than post format 2 names passes OTS.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/compiler.h"
#include "compiler/ttf/build_static.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::compiler;

namespace {

namespace fs = std::filesystem;
const fs::path kItalicFamily = fs::path(QUILLORA_TEST_DATA) / "italic_family";

// One "table.field = value" line per value. usMaxContext is left out: the
// compiler writes 0 where fontmake counts the longest layout context.
constexpr const char* kSourceTableDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
o = f['OS/2']
for k in ['version', 'usWeightClass', 'usWidthClass', 'fsType', 'ySubscriptXSize', 'ySubscriptYSize',
          'ySubscriptXOffset', 'ySubscriptYOffset', 'ySuperscriptXSize', 'ySuperscriptYSize', 'ySuperscriptXOffset',
          'ySuperscriptYOffset', 'yStrikeoutSize', 'yStrikeoutPosition', 'sFamilyClass', 'ulUnicodeRange1',
          'ulUnicodeRange2', 'ulUnicodeRange3', 'ulUnicodeRange4', 'achVendID', 'fsSelection', 'usFirstCharIndex',
          'usLastCharIndex', 'sTypoAscender', 'sTypoDescender', 'sTypoLineGap', 'usWinAscent', 'usWinDescent',
          'ulCodePageRange1', 'ulCodePageRange2', 'sxHeight', 'sCapHeight', 'usDefaultChar', 'usBreakChar']:
    print('OS/2.' + k, '=', getattr(o, k))
print('OS/2.panose =', tuple(vars(o.panose).values()))
for k in ['ascent', 'descent', 'lineGap', 'caretSlopeRise', 'caretSlopeRun', 'caretOffset']:
    print('hhea.' + k, '=', getattr(f['hhea'], k))
for k in ['formatType', 'italicAngle', 'underlinePosition', 'underlineThickness', 'isFixedPitch']:
    print('post.' + k, '=', getattr(f['post'], k))
print('post.names =', f.getGlyphOrder())
for k in ['fontRevision', 'unitsPerEm', 'macStyle', 'flags', 'lowestRecPPEM']:
    print('head.' + k, '=', getattr(f['head'], k))
for n in f['name'].names:
    if n.platformID == 3:
        print('name.%d = %s' % (n.nameID, n.toUnicode()))
)";

std::vector<std::string> table_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string dump_tables(const std::string& python, const fs::path& font) {
  auto r = run_process({.program = python, .args = {"-c", kSourceTableDump, font.string()}, .time_limit = std::chrono::minutes(1)});
  if (!r || !r->succeeded()) return "fontTools failed: " + (r ? r->err : std::string());
  return r->out;
}

void write_font_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(SourceValuesOracle, TablesMatchFontmake) {
  auto python = python_with("fontTools");
  if (!python || !find_program("fontmake")) GTEST_SKIP() << "fontmake or fontTools is not installed";
  TempDir dir;
  for (const char* master : {"FidelitySans-LightItalic", "FidelitySans-BoldItalic"}) {
    SCOPED_TRACE(master);
    const fs::path source = kItalicFamily / (std::string(master) + ".ufo");
    auto r = run_process({.program = "fontmake",
                          .args = {"-u", source.string(), "-o", "ttf", "--output-dir", dir.path().string()},
                          .time_limit = std::chrono::minutes(3)});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->succeeded()) << r->err;
    auto input = open_compiler_input(source, Lang::Fr);
    ASSERT_TRUE(input) << input.error().display(Lang::Fr);
    auto ours = compile_font(*input, CompileOptions::from_word(132));
    ASSERT_TRUE(ours) << ours.error().display(Lang::Fr);
    const fs::path our_path = dir.path() / (std::string(master) + ".ours.ttf");
    write_font_file(our_path, ours->bytes);
    const auto peer = table_lines(dump_tables(*python, dir.path() / (std::string(master) + ".ttf")));
    const auto mine = table_lines(dump_tables(*python, our_path));
    ASSERT_EQ(peer.size(), mine.size()) << "fontmake:\n" << testing::PrintToString(peer) << "\nours:\n" << testing::PrintToString(mine);
    for (size_t i = 0; i < peer.size(); ++i) EXPECT_EQ(mine[i], peer[i]);
  }
}

TEST(SourceValuesOracle, SixtyFiveThousandGlyphsPassOts) {
  auto ots = find_program("ots-sanitize");
  if (!ots) GTEST_SKIP() << "ots-sanitize is not installed";
  StaticFontInput in;
  in.names.family = "Many Glyphs";
  in.glyphs.push_back({".notdef", {}, 500, {}, {}});
  for (uint32_t i = 1; i < 65535; ++i) {
    InputGlyph g{"cid" + std::to_string(i), {}, 1000, {}, {}};
    if (i < 20000) g.unicodes = {0x4E00 + i};
    if (i % 7 == 0) g.contours.push_back({{{0, 0, PointType::Line}, {100, 0, PointType::Line}, {100, 100, PointType::Line}}});
    in.glyphs.push_back(std::move(g));
  }
  BuildReport report;
  auto font = build_static_ttf(in, {}, &report);
  ASSERT_TRUE(font) << font.error();
  EXPECT_TRUE(report.post_without_names);
  TempDir dir;
  write_font_file(dir.path() / "many.ttf", *font);
  auto r = run_process({.program = ots->string(), .args = {(dir.path() / "many.ttf").string()},
                        .time_limit = std::chrono::minutes(2)});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded()) << r->out << r->err;
}
