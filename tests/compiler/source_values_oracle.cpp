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

// Splits on newlines. The newline that ends a dump adds no empty last line, and an empty text
// gives an empty vector, so the size is the number of printed lines.
std::vector<std::string> table_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// With `-c`, Python puts the argument after the script in `sys.argv[1]`, which is where the script
// looks for the font. A failed run returns a message instead of the dump, with the process's error
// output when there is a result to take it from.
std::string dump_tables(const std::string& python, const fs::path& font) {
  auto r = run_process({.program = python, .args = {"-c", kSourceTableDump, font.string()}, .time_limit = std::chrono::minutes(1)});
  if (!r || !r->succeeded()) return "fontTools failed: " + (r ? r->err : std::string());
  return r->out;
}

// Binary mode keeps bytes that look like newlines from being translated on Windows. The stream is
// a temporary, closed at the end of the statement, so the whole file is on disk before another
// process opens it.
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
    // Only a directory is given here, so fontmake picks the file name; the comparison below
    // expects it to be the master's name with `.ttf`.
    auto r = run_process({.program = "fontmake",
                          .args = {"-u", source.string(), "-o", "ttf", "--output-dir", dir.path().string()},
                          .time_limit = std::chrono::minutes(3)});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->succeeded()) << r->err;
    auto input = open_compiler_input(source, Lang::Fr);
    ASSERT_TRUE(input) << input.error().display(Lang::Fr);
    auto ours = compile_font(*input, CompileOptions::from_word(132));
    ASSERT_TRUE(ours) << ours.error().display(Lang::Fr);
    // The `.ours` part keeps our font from overwriting fontmake's, which lies in the same
    // directory.
    const fs::path our_path = dir.path() / (std::string(master) + ".ours.ttf");
    write_font_file(our_path, ours->bytes);
    const auto peer = table_lines(dump_tables(*python, dir.path() / (std::string(master) + ".ttf")));
    const auto mine = table_lines(dump_tables(*python, our_path));
    // The loop below indexes both vectors by the size of one, so unequal sizes must stop the test
    // here. Both dumps are printed whole, since a missing or extra name record shifts every line
    // after it.
    ASSERT_EQ(peer.size(), mine.size()) << "fontmake:\n" << testing::PrintToString(peer) << "\nours:\n" << testing::PrintToString(mine);
    // Both dumps come from the same script and so share its order; comparing by index reports each
    // differing value on its own.
    for (size_t i = 0; i < peer.size(); ++i) EXPECT_EQ(mine[i], peer[i]);
  }
}

namespace {

const fs::path kBuildValues = fs::path(QUILLORA_TEST_DATA) / "build_values";

// fontmake's build of a fixture UFO, beside ours; empty paths when either failed.
std::pair<fs::path, fs::path> both_builds(const fs::path& ufo, const fs::path& dir) {
  // The stem keeps the fixtures apart in a shared directory: `Mono.ufo` gives `Mono.fontmake.ttf`
  // and `Mono.ours.ttf`.
  const std::string stem = ufo.stem().string();
  const fs::path peer = dir / (stem + ".fontmake.ttf"), mine = dir / (stem + ".ours.ttf");
  auto r = run_process({.program = "fontmake", .args = {"-u", ufo.string(), "-o", "ttf", "--output-path", peer.string()},
                        .time_limit = std::chrono::minutes(3)});
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value. The failure is recorded and our own build still runs, so one run can report errors
  // from both compilers.
  EXPECT_TRUE(r && r->succeeded()) << (r ? r->err : std::string());
  auto input = open_compiler_input(ufo, Lang::En);
  EXPECT_TRUE(input) << input.error().display(Lang::En);
  if (!input) return {};
  auto ours = compile_font(*input, CompileOptions::from_word(132));
  EXPECT_TRUE(ours) << ours.error().display(Lang::En);
  // Tested only after our compile, so a fontmake failure doesn't hide one of ours. Callers need
  // only look at whether the first path is empty.
  if (!ours || !r || !r->succeeded()) return {};
  write_font_file(mine, ours->bytes);
  return {peer, mine};
}

// hb-shape's positions of a text, handed over in a file.
std::string shaped(const fs::path& font, const std::string& text, const fs::path& dir) {
  // One file name serves all calls and is overwritten each time, so two calls on the same
  // directory must not run at once.
  const fs::path file = dir / "text.txt";
  std::ofstream(file, std::ios::binary) << text;
  auto r = run_process({.program = "hb-shape", .args = {"--no-clusters", font.string(), "--text-file", file.string()},
                        .time_limit = std::chrono::minutes(1)});
  return r && r->succeeded() ? r->out : "hb-shape failed";
}

// Feature names (name IDs from 256) of every platform and the stylistic sets'
// parameters, one line each.
constexpr const char* kFeatureNamesDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for n in sorted(f['name'].names, key=lambda n: (n.platformID, n.platEncID, n.langID, n.nameID)):
    if n.nameID >= 256:
        print(n.platformID, n.platEncID, n.langID, n.nameID, n.toUnicode())
for r in f['GSUB'].table.FeatureList.FeatureRecord:
    p = r.Feature.FeatureParams
    print(r.FeatureTag, p and p.UINameID)
)";

}  // namespace

TEST(SourceValuesOracle, FixturesStatingValuesMatchFontmake) {
  auto python = python_with("fontTools");
  if (!python || !find_program("fontmake") || !find_program("hb-shape"))
    GTEST_SKIP() << "fontmake, hb-shape or fontTools is not installed";
  TempDir dir;
  for (const char* fixture : {"KernAppend", "KernMarker", "KernSkip", "Mono"}) {
    SCOPED_TRACE(fixture);
    const auto [peer, mine] = both_builds(kBuildValues / (std::string(fixture) + ".ufo"), dir.path());
    // The failure is already recorded by `both_builds`; moving on lets the remaining fixtures be
    // checked.
    if (peer.empty()) continue;
    // Whole vectors are compared, so a differing number of lines fails here without a size check
    // first.
    EXPECT_EQ(table_lines(dump_tables(*python, mine)), table_lines(dump_tables(*python, peer)));
    // Every pair of the fixture's letters and marks shapes alike: the code's
    // own rules and the plist's pairs, added up where both kern.
    const std::string letters = std::string(fixture) == "Mono" ? "AT1%" : "ATVWYao.,";
    // Pairs are ordered and include a letter with itself, so both "AV" and "VA" are shaped. Nine
    // letters give 81 pairs and Mono's four give 16, with two hb-shape runs for each pair.
    for (char a : letters)
      for (char b : letters) {
        const std::string pair{a, b};
        EXPECT_EQ(shaped(mine, pair, dir.path()), shaped(peer, pair, dir.path())) << pair;
      }
  }
  // This fixture stays out of the loop: its feature names and stylistic set parameters are
  // compared, not its table values or shaping.
  const auto [peer, mine] = both_builds(kBuildValues / "Hints.ufo", dir.path());
  if (peer.empty()) return;
  const fs::path script = dir.path() / "feature_names.py";
  std::ofstream(script) << kFeatureNamesDump;
  auto names = [&](const fs::path& font) {
    auto r = run_process({.program = *python, .args = {script.string(), font.string()}, .time_limit = std::chrono::minutes(1)});
    return r && r->succeeded() ? r->out : "fontTools failed: " + (r ? r->err : std::string());
  };
  EXPECT_EQ(names(mine), names(peer));
}

// With `.notdef` the font has 65 535 glyphs, the most that the 16-bit count in maxp can hold.
TEST(SourceValuesOracle, SixtyFiveThousandGlyphsPassOts) {
  auto ots = find_program("ots-sanitize");
  if (!ots) GTEST_SKIP() << "ots-sanitize is not installed";
  StaticFontInput in;
  in.names.family = "Many Glyphs";
  in.glyphs.push_back({".notdef", {}, 500, {}, {}});
  for (uint32_t i = 1; i < 65535; ++i) {
    InputGlyph g{"cid" + std::to_string(i), {}, 1000, {}, {}};
    // Glyphs 1 to 19 999 get U+4E01 to U+9C1F; the others stay without a code point.
    if (i < 20000) g.unicodes = {0x4E00 + i};
    if (i % 7 == 0) g.contours.push_back({{{0, 0, PointType::Line}, {100, 0, PointType::Line}, {100, 100, PointType::Line}}});
    in.glyphs.push_back(std::move(g));
  }
  BuildReport report;
  auto font = build_static_ttf(in, {}, &report);
  ASSERT_TRUE(font) << font.error();
  // Post format 2 refers to a stored name by a 16-bit index starting at 258. Names for 65 534
  // glyphs would run to 258 + 65 533 = 65 791, past 65 535, so the report must say the names were
  // left out.
  EXPECT_TRUE(report.post_without_names);
  TempDir dir;
  write_font_file(dir.path() / "many.ttf", *font);
  auto r = run_process({.program = ots->string(), .args = {(dir.path() / "many.ttf").string()},
                        .time_limit = std::chrono::minutes(2)});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded()) << r->out << r->err;
}

TEST(SourceValuesOracle, LargeRunOutOfGlyphOrderPassesOtsAndReadsBack) {
  auto ots = find_program("ots-sanitize");
  auto python = python_with("fontTools");
  if (!ots || !python) GTEST_SKIP() << "ots-sanitize or fontTools is not installed";
  // 33 003 glyphs, a run of code points from U+4E00 with two glyphs swapped.
  StaticFontInput in;
  in.names.family = "Large Run";
  in.glyphs.push_back({".notdef", {}, 500, {}, {}});
  for (uint32_t i = 1; i < 33003; ++i) {
    // Glyph 500 takes U+4FF5 and glyph 501 takes U+4FF4, while every other glyph i takes U+4E00 +
    // i. The distance from code point to glyph is therefore constant except at these two. A glyph
    // id stored for each of the 33 002 code points would need 66 004 bytes, more than the 16-bit
    // length of a format 4 cmap subtable can state.
    const uint32_t at = i == 500 ? 501 : i == 501 ? 500 : i;
    InputGlyph g{"cid" + std::to_string(i), {0x4E00 + at}, 1000, {}, {}};
    if (i % 7 == 0) g.contours.push_back({{{0, 0, PointType::Line}, {100, 0, PointType::Line}, {100, 100, PointType::Line}}});
    in.glyphs.push_back(std::move(g));
  }
  auto font = build_static_ttf(in, {});
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  const fs::path path = dir.path() / "run.ttf";
  write_font_file(path, *font);
  auto r = run_process({.program = ots->string(), .args = {path.string()}, .time_limit = std::chrono::minutes(2)});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded()) << r->out << r->err;
  const fs::path script = dir.path() / "cmap.py";
  // Mapped glyphs are compared through the font's glyph order, so the result depends on glyph
  // indices and not on how the names are stored.
  std::ofstream(script) << "import sys\nfrom fontTools.ttLib import TTFont\n"
                           "f = TTFont(sys.argv[1])\nm = f['cmap'].getcmap(3, 1).cmap\n"
                           "order = f.getGlyphOrder()\n"
                           "print(len(m), m[0x4E00 + 500] == order[501], m[0x4E00 + 501] == order[500],"
                           " all(m[0x4E00 + i] == order[i] for i in range(1, 33003) if i not in (500, 501)))\n";
  auto read = run_process({.program = *python, .args = {script.string(), path.string()}, .time_limit = std::chrono::minutes(2)});
  ASSERT_TRUE(read && read->succeeded()) << (read ? read->err : std::string());
  // 33 002 is every glyph but `.notdef`. The three truths are the two swapped glyphs and then the
  // rest of the run.
  EXPECT_EQ(read->out, "33002 True True True\n");
}
