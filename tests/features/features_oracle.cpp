// The generated feature code against outside tools: feaLib parses every
// generated text with its glyph names, and fontmake builds the UFO sources we
// write into a font that shapes as ours does.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/features/feature_assembly.h"
#include "core/fontbuild/font_build.h"
#include "feature_fonts.h"
#include "core/formats/ufo/ufo_sources.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

namespace quillora {
namespace {

using namespace std::chrono_literals;

// Binary mode because a compiled font goes through here as well as text. The stream is a
// temporary, closed at the end of the statement, so the file is complete before another program
// opens it.
void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, on which the later searches for expected
// text fail.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FeaturesOracle, FeaLibParsesEveryGeneratedText) {
  auto python = python_with("fontTools.feaLib.parser");
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  std::vector<Font> fonts = {test::every_family_font(true)};
  const std::vector<std::vector<std::string>> name_sets = {
      {"a", "a.sc", "ka@304B", "alpha@3B1", "be@431", "ka-deva@915", "beh-ar@628", "beh-ar.init", "ko@E81"},
      {"f", "i", "f_i", "f_f_i", "T", "h", "T_h", "T_h.dlig", "a", "A", "a.sc", "A.sc", "a.c2sc", "i.loclTRK",
       "a.ss03", "e", "acutecomb@301", "eacute@E9", "ringcomb@30A", "Angstrom@212B", "Aring@C5", "a.salt", "a.alt",
       "sub", "sub.ss01", "by", "by.short"},
      {"one", "one.osf", "one.tf", "one.tosf", "two", "two.osf", "ordfeminine", "ordmasculine", "a", "o"},
      {"a", "a.alt+2", "a.alt01", "a.alt1", "b", "b.isol", "b.medi", "b.fina", "b.init", "x.init"},
  };
  for (const auto& names : name_sets) {
    Font f = test::letters_font(names);
    f.auto_features = true;
    // The same three fixes go to every set; where a set lacks the glyphs, as the last one lacks T,
    // h and f, they add no rule.
    f.fixes = {{"T", "h", FixKind::Ligature}, {"f", "i", FixKind::Ligature}, {"by", "a", FixKind::Alternate}};
    f.features = "languagesystem DFLT dflt;\nfeature kern { pos a a -10; } kern;";
    fonts.push_back(f);
  }
  TempDir dir;
  std::string list;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    // From here on features holds the whole assembled text. compile_ttf assembles again on its own
    // copy, which replaces the generated blocks and does not double them.
    assemble_feature_code(fonts[i]);
    const auto fea = dir.path() / (std::to_string(i) + ".fea");
    const auto glyphs = dir.path() / (std::to_string(i) + ".txt");
    write_file(fea, fonts[i].features);
    std::string names;
    for (const auto& g : fonts[i].glyphs) names += g->name + "\n";
    write_file(glyphs, names);
    // Two lines for each font, code then names, which the script pairs up by even and odd
    // position. The closing line feed leaves one empty entry without a partner, and zip drops it.
    list += fea.string() + "\n" + glyphs.string() + "\n";
  }
  // A refusal is printed and the loop goes on, so the script still exits with success; comparing
  // its output with one ok per font is what catches it.
  const char* script = R"(
import sys
from fontTools.feaLib.parser import Parser
paths = sys.stdin.read().split("\n")
for fea, names in zip(paths[0::2], paths[1::2]):
    if not fea: continue
    try:
        Parser(fea, glyphNames=open(names).read().split("\n")).parse()
        print("ok")
    except Exception as e:
        print("refused", fea, e)
)";
  auto r = run_process({.program = *python, .args = {"-c", script}, .stdin_data = list, .time_limit = 120s});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : r.error().description);
  std::string expected;
  for (std::size_t i = 0; i < fonts.size(); ++i) expected += "ok\n";
  EXPECT_EQ(r->out, expected);
  // Our compiler builds the same texts.
  for (const Font& f : fonts) {
    // every_family_font has 79 glyphs and the largest name set 27, so 30 tells them apart. A name
    // set grown to 30 would be sent to the compiler.
    if (f.glyphs.size() < 30) continue;  // the name sets have no outlines to build
    auto built = compile_ttf(f);
    EXPECT_TRUE(built) << built.error().message;
  }
}

// hb-shape's glyph names for the text with the features.
std::string shaped(const std::filesystem::path& font, const std::string& text) {
  // All these features are on at once, while the build tests name one at most. Without positions
  // and clusters hb-shape prints bare names such as [f_i].
  auto r = run_process({.program = "hb-shape",
                        .args = {"--features=smcp,frac,onum,calt,liga,ccmp,c2sc,ordn,locl", "--no-positions",
                                 "--no-clusters", font.string(), text},
                        .time_limit = 60s});
  // Returned as text so that the caller's comparison fails and shows it.
  if (!r || !r->succeeded()) return "hb-shape failed";
  std::string out = r->out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(FeaturesOracle, FontmakeBuildsOurSourcesIntoTheSameShaping) {
  auto python = python_with("fontTools.ttLib");
  if (!python || !find_program("fontmake") || !find_program("hb-shape"))
    GTEST_SKIP() << "fontmake, hb-shape or python3 with fontTools is not installed";
  const Font f = test::every_family_font(true);
  TempDir dir;
  auto designspace = write_ufo_sources(f, dir.path() / "sources");
  ASSERT_TRUE(designspace) << designspace.error();
  const auto theirs = dir.path() / "fontmake.ttf";
  // Production names would rename glyphs in the built font, and the names compared below would no
  // longer match.
  auto made = run_process({.program = "fontmake",
                           .args = {"-m", designspace->string(), "-o", "variable", "--no-production-names",
                                    "--output-path", theirs.string()},
                           .time_limit = 600s,
                           .working_dir = dir.path()});
  ASSERT_TRUE(made && made->succeeded()) << (made ? made->err : made.error().description);
  auto built = compile_ttf(f);
  ASSERT_TRUE(built) << built.error().message;
  const auto ours = dir.path() / "ours.ttf";
  write_file(ours, std::string_view(reinterpret_cast<const char*>(built->bytes.data()), built->bytes.size()));
  // In ra the r still meets a plain a: the collisions block comes first in the code, so its calt
  // rule runs before smcp. In 1a the a is a small capital before ordn can match it, so no
  // ordfeminine appears. In 1/2 the figures are already one.numr and two.dnom, which have no
  // old-style form.
  const struct {
    const char* text;
    const char* glyphs;
  } cases[] = {
      // Small capitals come before the contextual lookups, so a small a
      // takes no alternate or positional form.
      {"a", "[a.sc]"},
      {"1/2", "[one.numr|fraction|two.dnom]"},
      {"1", "[one.osf]"},
      {"fi", "[f_i]"},
      {"ffi", "[f_f_i]"},
      {"fr", "[f_r]"},
      {"ra", "[r.short|a.sc]"},
      {"aaa", "[a.sc|a.sc|a.sc]"},
      {"1a", "[one.osf|a.sc]"},
      {"aba", "[a.sc|b.medi|a.sc]"},
      {"b", "[b.isol]"},
      {"é", "[eacute]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shaped(ours, c.text), c.glyphs) << c.text;
    EXPECT_EQ(shaped(theirs, c.text), c.glyphs) << c.text;
  }
  // fontmake's variable build keeps the STAT table varLib makes from the
  // designspace; feaLib builds the generated block into the axis values.
  std::filesystem::path fea;
  // Entries without a features.fea are passed over; if several have one, the last visited is used.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "sources"))
    if (std::filesystem::exists(entry.path() / "features.fea")) fea = entry.path() / "features.fea";
  ASSERT_FALSE(fea.empty());
  const auto stat = dir.path() / "stat.ttx";
  // The STAT table already in the font is deleted first, so the values in the dump come from the
  // generated code.
  const char* script = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeatures
font = TTFont(sys.argv[1])
del font["STAT"]
addOpenTypeFeatures(font, sys.argv[2], tables=["STAT"])
font.saveXML(sys.argv[3], tables=["STAT"])
)";
  auto dumped = run_process({.program = *python,
                             .args = {"-c", script, theirs.string(), fea.string(), stat.string()},
                             .time_limit = 120s});
  ASSERT_TRUE(dumped && dumped->succeeded()) << (dumped ? dumped->err : dumped.error().description);
  const std::string ttx = read_file(stat);
  // One axis value for each master's weight, 400 and 900.
  EXPECT_NE(ttx.find("<!-- AxisValueCount=2 -->"), std::string::npos) << ttx;
  EXPECT_NE(ttx.find("<Value value=\"900.0\"/>"), std::string::npos) << ttx;
  EXPECT_NE(ttx.find("<Flags value=\"2\"/>"), std::string::npos) << ttx;  // 400 is elidable
}

}  // namespace
}  // namespace quillora
