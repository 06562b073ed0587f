#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "compiler/compiler.h"
#include "platform/files.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::compiler;

namespace {

// Glyph order, character map, advances and every glyph's points (components
// resolved), one line each.
constexpr const char* kCompileDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
print('order', ' '.join(order))
print('cmap', ' '.join('%X:%s' % kv for kv in sorted(f.getBestCmap().items())))
print('advances', ' '.join(str(f['hmtx'][g][0]) for g in order))
glyf = f['glyf']
for g in order:
    coords, ends, flags = glyf[g].getCoordinates(glyf)
    print('glyph', g, list(ends), ' '.join('%d,%d,%d' % (c[0], c[1], fl & 1) for c, fl in zip(coords, flags)))
)";

std::map<std::string, std::string> dump(const std::string& python, const std::string& path) {
  auto r = run_process({.program = python, .args = {"-c", kCompileDump, path}, .time_limit = std::chrono::minutes(2)});
  std::map<std::string, std::string> out;
  if (!r || !r->succeeded()) return out;
  std::istringstream in(r->out);
  std::string line;
  while (std::getline(in, line)) {
    auto space = line.find(' ');
    std::string key = line.substr(0, space);
    std::string rest = line.substr(space + 1);
    if (key == "glyph") {
      auto s2 = rest.find(' ');
      key += " " + rest.substr(0, s2);
      rest = rest.substr(s2 + 1);
    }
    out[key] = rest;
  }
  return out;
}

struct P {
  int x, y, on;
};
std::vector<P> points_of(const std::string& s) {
  std::vector<P> out;
  auto bracket = s.find(']');
  std::istringstream in(s.substr(bracket + 1));
  std::string t;
  while (in >> t) {
    P p{};
    std::sscanf(t.c_str(), "%d,%d,%d", &p.x, &p.y, &p.on);
    out.push_back(p);
  }
  return out;
}

}  // namespace

// Each master of the test family, built by us and by fontmake (which keeps the
// overlaps, as our build does): the same glyph order, character map, advances,
// contour ends of straight glyphs and on-curve points. Curves are converted to
// quadratics within the same tolerance by both, but each picks its own
// off-curve points, so those are not compared (the conversion's own tests
// measure its distance from the cubic).
TEST(UfoCompileOracle, MastersAgreeWithFontmake) {
  auto python = python_with("fontTools.ttLib");
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) GTEST_SKIP() << "fontmake or python3-fonttools is not installed";
  TempDir dir;
  for (const char* master : {"MutatorSansLightCondensed", "MutatorSansBoldCondensed", "MutatorSansLightWide",
                             "MutatorSansBoldWide"}) {
    const std::string ufo = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/" + master + ".ufo";
    auto input = open_compiler_input(ufo, Lang::Fr);
    ASSERT_TRUE(input) << input.error().display(Lang::Fr);
    auto compiled = compile_font(*input, CompileOptions::from_word(132));
    ASSERT_TRUE(compiled) << compiled.error().display(Lang::Fr);
    const auto ours_path = dir.path() / (std::string(master) + "-ours.ttf");
    ASSERT_TRUE(write_file_safely(ours_path, std::string(compiled->bytes.begin(), compiled->bytes.end())));
    const auto theirs_path = dir.path() / (std::string(master) + "-fontmake.ttf");
    auto fm = run_process({.program = fontmake->string(),
                           .args = {"-u", ufo, "-o", "ttf", "--keep-overlaps", "--output-path", theirs_path.string()},
                           .time_limit = std::chrono::minutes(5),
                           .working_dir = dir.path()});
    ASSERT_TRUE(fm && fm->succeeded()) << (fm ? fm->err : "fontmake did not start");
    if (auto ots = find_program("ots-sanitize")) {
      auto o = run_process({.program = ots->string(), .args = {ours_path.string()}, .time_limit = std::chrono::minutes(1)});
      ASSERT_TRUE(o);
      EXPECT_TRUE(o->succeeded()) << master << ": " << o->out << o->err;
    }
    // Kerning reaches the font as fontmake puts it there: the same shaping.
    if (auto hb = find_program("hb-shape")) {
      for (const char* text : {"TA", "TAT", "ATA", "AV", "T,A", "VAT"}) {
        auto a = run_process({.program = hb->string(), .args = {ours_path.string(), text}});
        auto b = run_process({.program = hb->string(), .args = {theirs_path.string(), text}});
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->out, b->out) << master << " " << text;
      }
    }
    auto ours = dump(*python, ours_path.string());
    auto theirs = dump(*python, theirs_path.string());
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours["order"], theirs["order"]) << master;
    EXPECT_EQ(ours["cmap"], theirs["cmap"]) << master;
    EXPECT_EQ(ours["advances"], theirs["advances"]) << master;
    int shown = 0;
    for (const auto& [key, value] : theirs) {
      if (key.rfind("glyph ", 0) != 0) continue;
      auto on_curve = [](std::vector<P> pts) {
        pts.erase(std::remove_if(pts.begin(), pts.end(), [](const P& p) { return !p.on; }), pts.end());
        return pts;
      };
      auto all_a = points_of(ours[key]), all_b = points_of(value);
      auto a = on_curve(all_a), b = on_curve(all_b);
      const bool straight = a.size() == all_a.size() && b.size() == all_b.size();
      bool same = a.size() == b.size() && (!straight || ours[key].substr(0, ours[key].find(']')) == value.substr(0, value.find(']')));
      for (size_t i = 0; same && i < a.size(); ++i)
        same = std::abs(a[i].x - b[i].x) <= 1 && std::abs(a[i].y - b[i].y) <= 1;
      if (!same && ++shown <= 5) ADD_FAILURE() << master << " " << key << "\n ours:   " << ours[key] << "\n theirs: " << value;
    }
  }
}

// One line of shaping to compare: what it shows, the text and the language
// it is shaped in (empty: hb-shape's default).
struct ShapedCase {
  const char* label;
  const char* text;
  const char* language = "";
};

// Builds the UFO by us into `ours` and by fontmake into `theirs`, both in
// the folder `dir`.
void build_both(const std::string& ufo, const std::filesystem::path& fontmake, const std::filesystem::path& dir,
                const std::filesystem::path& ours, const std::filesystem::path& theirs) {
  auto input = open_compiler_input(ufo, Lang::Fr);
  ASSERT_TRUE(input) << input.error().display(Lang::Fr);
  auto compiled = compile_font(*input, CompileOptions::from_word(132));
  ASSERT_TRUE(compiled) << compiled.error().display(Lang::Fr);
  ASSERT_TRUE(write_file_safely(ours, std::string(compiled->bytes.begin(), compiled->bytes.end())));
  auto fm = run_process({.program = fontmake.string(),
                         .args = {"-u", ufo, "-o", "ttf", "--keep-overlaps", "--output-path", theirs.string()},
                         .time_limit = std::chrono::minutes(5),
                         .working_dir = dir});
  ASSERT_TRUE(fm && fm->succeeded()) << (fm ? fm->err : "fontmake did not start");
}

// Builds the UFO by us and by fontmake and shapes every case with both: the
// same glyphs, advances and offsets.
void expect_shaping_as_fontmake(const std::string& ufo, const std::vector<ShapedCase>& cases) {
  auto fontmake = find_program("fontmake");
  auto hb = find_program("hb-shape");
  if (!fontmake || !hb) GTEST_SKIP() << "fontmake or hb-shape is not installed";
  TempDir dir;
  const auto ours = dir.path() / "ours.ttf", theirs = dir.path() / "fontmake.ttf";
  build_both(ufo, *fontmake, dir.path(), ours, theirs);
  if (::testing::Test::HasFatalFailure()) return;
  if (auto ots = find_program("ots-sanitize")) {
    auto o = run_process({.program = ots->string(), .args = {ours.string()}, .time_limit = std::chrono::minutes(1)});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->succeeded()) << o->out << o->err;
  }
  for (const auto& c : cases) {
    std::vector<std::string> args = {ours.string(), c.text};
    if (*c.language) args.push_back(std::string("--language=") + c.language);
    auto a = run_process({.program = hb->string(), .args = args});
    args[0] = theirs.string();
    auto b = run_process({.program = hb->string(), .args = args});
    ASSERT_TRUE(a && b && a->succeeded() && b->succeeded());
    EXPECT_EQ(a->out, b->out) << c.label << ": " << c.text;
  }
}

// A fixture with stacked marks, kerning groups on both sides and exceptions,
// a composite in a group, and feature code that includes a file from the
// folder holding the package: our font shapes every string of the table as
// fontmake's does.
TEST(UfoCompileOracle, MarksAndKerningShapeAsFontmake) {
  expect_shaping_as_fontmake(std::string(QUILLORA_TEST_DATA) + "/MarksKerning.ufo", {
      {"glyph exception over group pair", "AV"},
      {"group pair through a composite", "\u00C1V"},
      {"glyph exception over group-glyph pair", "\u00C1T"},
      {"group-glyph pair", "AT"},
      {"glyph-group pair", "To"},
      {"exception inside a glyph-group pair", "Te"},
      {"glyph-group pair, third member", "Ta"},
      {"glyph exception inside two groups", "oV"},
      {"group pair, other member", "eV"},
      {"glyph-group pair onto a composite", "T\u00C1"},
      {"pairs in a row", "ToVA"},
      {"mark between a kerned pair", "T\u0301o"},
      {"mark below between a kerned pair", "V\u0323A"},
      {"mark below before a group pair", "A\u0323T"},
      {"two marks stacked above", "a\u0301\u0300"},
      {"three marks stacked above", "e\u0301\u0304\u0300"},
      {"below and above", "o\u0323\u0301"},
      {"below between two above", "a\u0304\u0323\u0301"},
      {"mark onto a composite", "\u00C1\u0300"},
      {"two-anchor mark by its second anchor", "i\u0323"},
      {"two-anchor mark by its first anchor", "o\u0323"},
      {"two-anchor mark beside one above", "i\u0301\u0323"},
      {"ligature from the included file", "fi"},
      {"no pair", "oo"},
  });
}

// Base glyphs that carry a mark's anchor ("_ogonek" on eogonek, "_top" on the
// Catalan middle dot) stay bases when the font's classes say so, whether
// its categories or, over contrary categories, its feature code's
// GlyphClassDef: they keep their advance and attach nothing. A ligature of
// the ligature class takes marks on each of its components.
TEST(UfoCompileOracle, GlyphClassesDecideTheMarksAsFontmakeDoes) {
  for (const char* fixture : {"MarkClasses-Categories.ufo", "MarkClasses-GlyphClassDef.ufo"}) {
    SCOPED_TRACE(fixture);
    expect_shaping_as_fontmake(std::string(QUILLORA_TEST_DATA) + "/" + fixture, {
        {"Polish ogonek", "\u0105 \u0119"},
        {"ogonek letters side by side", "\u0105\u0119a"},
        {"Catalan middle dot", "L\u00B7L", "ca"},
        {"middle dot outside Catalan", "L\u00B7L"},
        {"acute onto a base carrying a mark anchor", "\u0119\u0301"},
        {"letters and ogoneks the shaper composes", "a\u0328e\u0328"},
        {"acute onto the second component of a ligature", "ae\u0301"},
        {"acute onto the first component of a ligature", "a\u0301e"},
    });
    if (HasFatalFailure() || IsSkipped()) return;
  }
}

namespace {

// GDEF's glyph classes, ligature carets and mark filtering sets, one line each.
constexpr const char* kGdefDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
if 'GDEF' not in f:
    print('no GDEF')
    sys.exit(0)
g = f['GDEF'].table
classes = g.GlyphClassDef.classDefs if g.GlyphClassDef else {}
for name in sorted(classes):
    print('class', name, classes[name])
if g.LigCaretList:
    for name, lig in zip(g.LigCaretList.Coverage.glyphs, g.LigCaretList.LigGlyph):
        print('carets', name, ' '.join('%d:%d' % (c.Format, c.Coordinate) for c in lig.CaretValue))
# The sets by their glyphs: their numbers follow the order of the lookups
# that use them, which compilers choose for themselves.
sets = getattr(g, 'MarkGlyphSetsDef', None)
for members in sorted(' '.join(sorted(cov.glyphs)) for cov in (sets.Coverage if sets else [])):
    print('filtering set', members)
)";

}  // namespace

// Glyph classes from the categories or the feature code's GlyphClassDef,
// ligature carets from "caret_N" anchors, and the mark filtering sets of the
// generated mark-to-mark lookups: the same GDEF as fontmake's.
TEST(UfoCompileOracle, GdefAgreesWithFontmake) {
  auto python = python_with("fontTools.ttLib");
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) GTEST_SKIP() << "fontmake or python3-fonttools is not installed";
  TempDir dir;
  const auto script = dir.path() / "gdef_dump.py";
  ASSERT_TRUE(write_file_safely(script, kGdefDump));
  auto gdef = [&](const std::filesystem::path& font) {
    auto r = run_process({.program = *python, .args = {script.string(), font.string()}, .time_limit = std::chrono::minutes(2)});
    EXPECT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");
    return r ? r->out : std::string();
  };
  for (const char* fixture : {"MarkClasses-Categories.ufo", "MarkClasses-GlyphClassDef.ufo", "MarksKerning.ufo"}) {
    SCOPED_TRACE(fixture);
    const std::string ufo = std::string(QUILLORA_TEST_DATA) + "/" + fixture;
    const auto ours = dir.path() / "ours.ttf", theirs = dir.path() / "fontmake.ttf";
    build_both(ufo, *fontmake, dir.path(), ours, theirs);
    if (HasFatalFailure()) return;
    const std::string a = gdef(ours), b = gdef(theirs);
    EXPECT_NE(b.find("class"), std::string::npos) << b;
    EXPECT_EQ(a, b);
  }
}
