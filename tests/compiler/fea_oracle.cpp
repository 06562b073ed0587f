#include <gtest/gtest.h>

#include <fstream>

#include "compiler/fea/parser.h"
#include "compiler/fea/printer.h"
#include "fea_testdata.h"
#include "platform/process.h"
#include "test_support.h"
#include "python_oracle.h"

using namespace quillora;
using namespace quillora::compiler::fea;

namespace {

// Parses each listed file with fontTools feaLib and writes str(document) next
// to it as FILE.fealib, or the failure as FILE.fealib-error.
constexpr const char* kFeaLibScript = R"(
import sys
from fontTools.feaLib.parser import Parser
names = open(sys.argv[1]).read().split() if sys.argv[1] != '-' else ()
for path in sys.argv[2:]:
    try:
        text = str(Parser(path, glyphNames=names).parse())
        open(path + '.fealib', 'w', encoding='utf-8').write(text)
    except Exception as e:
        open(path + '.fealib-error', 'w', encoding='utf-8').write(repr(e))
)";

bool run_fealib(const std::string& python, const std::string& glyph_order, const std::vector<std::string>& paths) {
  std::vector<std::string> args = {"-c", kFeaLibScript, glyph_order};
  args.insert(args.end(), paths.begin(), paths.end());
  auto r = run_process({.program = python, .args = args, .time_limit = std::chrono::minutes(5)});
  return r && r->succeeded();
}

// Text that two feaLib renderings share when they mean the same: no
// comments, white space collapsed, ranges written one way.
std::string normalise(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos || line[b] == '#') continue;
    out += line.substr(b) + " ";
  }
  std::string collapsed;
  for (char c : out) {
    if ((c == ' ' || c == '\t' || c == '\r') && (collapsed.empty() || collapsed.back() == ' ')) continue;
    collapsed += (c == '\t' || c == '\r') ? ' ' : c;
  }
  for (std::size_t p; (p = collapsed.find(" - ")) != std::string::npos;) collapsed.replace(p, 3, "-");
  return collapsed;
}

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Case {
  std::string name;
  std::string source;  // path of the original
  std::filesystem::path printed;
};

// feaLib's rendering of the original and its rendering of what our printer
// wrote must agree: the two trees hold the same rules.
void compare_round_trip(const std::vector<Case>& cases, const std::string& glyph_order, const GlyphMap* map,
                        const TempDir& dir) {
  auto python = python_with("fontTools.feaLib.parser");
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  std::vector<std::string> paths;
  for (const auto& c : cases) {
    std::filesystem::path copy = dir.path() / (c.name + ".orig.fea");
    std::filesystem::copy_file(c.source, copy, std::filesystem::copy_options::overwrite_existing);
    paths.push_back(copy.string());
    ParseOptions options;
    options.glyph_map = map;
    std::filesystem::path source(c.source);
    auto ours = parse_feature_file(source.filename().string(), folder_resolver(source.parent_path().string(), Lang::Fr), options);
    ASSERT_TRUE(ours.document) << c.name;
    ASSERT_FALSE(first_error(ours.diagnostics) != nullptr) << c.name << ": " << first_error(ours.diagnostics)->message;
    write(c.printed, to_fea(*ours.document));
    paths.push_back(c.printed.string());
  }
  ASSERT_TRUE(run_fealib(*python, glyph_order, paths));
  int compared = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string original = (dir.path() / (c.name + ".orig.fea")).string();
    if (std::filesystem::exists(original + ".fealib-error")) {
      // feaLib cannot render some of its own trees (a Macintosh Japanese
      // string, for one); nothing to compare then.
      continue;
    }
    std::string printed = c.printed.string();
    ASSERT_FALSE(std::filesystem::exists(printed + ".fealib-error"))
        << fea_testdata::read(printed + ".fealib-error") << "\n" << fea_testdata::read(printed);
    EXPECT_EQ(normalise(fea_testdata::read(printed + ".fealib")), normalise(fea_testdata::read(original + ".fealib")));
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace

TEST(FeaOracle, RoundTripOfSharedCasesMatchesFeaLib) {
  TempDir dir;
  auto map = make_glyph_map(fea_testdata::glyph_order());
  ASSERT_TRUE(map);
  std::vector<Case> cases;
  for (const auto& name : fea_testdata::cases()) {
    cases.push_back({name, fea_testdata::folder() + "/" + name + ".fea", dir.path() / (name + ".ours.fea")});
  }
  compare_round_trip(cases, fea_testdata::folder() + "/glyph-order.txt", &*map, dir);
}

// Our own fixtures of the syntax, parsed without a glyph set.
TEST(FeaOracle, RoundTripOfSyntaxFixturesMatchesFeaLib) {
  TempDir dir;
  std::vector<Case> cases;
  for (std::string name : {"tour", "contextual"}) {
    cases.push_back({name, std::string(QUILLORA_TEST_DATA) + "/fea/" + name + ".fea", dir.path() / (name + ".ours.fea")});
  }
  compare_round_trip(cases, "-", nullptr, dir);
}
