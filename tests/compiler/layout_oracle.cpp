// Our GSUB, GPOS and GDEF against those the installed fontTools feaLib builds
// from the same feature files, both dumped by the installed ttx.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>

#include "compiler/fea/parser.h"
#include "compiler/layout/layout_build.h"
#include "fea_testdata.h"
#include "layout_test_font.h"
#include "platform/process.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::compiler;

namespace {

// argv: base font, then pairs of feature file and output font. A failure of
// feaLib is written next to the output as OUT.error.
constexpr const char* kBuildScript = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeatures
base = sys.argv[1]
args = sys.argv[2:]
for fea, out in zip(args[0::2], args[1::2]):
    try:
        font = TTFont(base)
        addOpenTypeFeatures(font, fea, tables=['GSUB', 'GPOS', 'GDEF'])
        font.save(out)
    except Exception as e:
        open(out + '.error', 'w', encoding='utf-8').write(repr(e))
)";

// argv: fonts; each is dumped to FONT.ttx with its layout tables only.
constexpr const char* kDumpScript = R"(
import sys
from fontTools.ttLib import TTFont
for path in sys.argv[1:]:
    try:
        font = TTFont(path)
        tables = [t for t in ('GDEF', 'GSUB', 'GPOS') if t in font]
        if tables:
            font.saveXML(path + '.ttx', tables=tables)
        else:
            open(path + '.ttx', 'w').write('no layout tables')
    except Exception as e:
        open(path + '.ttx', 'w', encoding='utf-8').write('dump failed: ' + repr(e))
)";

std::optional<std::string> python_with_fonttools() {
  std::vector<std::string> candidates;
  if (auto p = find_program("python3")) candidates.push_back(p->string());
  candidates.push_back("/usr/bin/python3");
  for (const auto& c : candidates) {
    auto r = run_process({.program = c, .args = {"-c", "import fontTools.feaLib.builder"},
                          .time_limit = std::chrono::seconds(60)});
    if (r && r->succeeded()) return c;
  }
  return std::nullopt;
}

// The dump without what differs between two files of the same tables: the
// tool's version line and trailing spaces.
std::string normalise(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find("<ttFont") != std::string::npos) continue;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    bool ga = static_cast<bool>(std::getline(ia, la)), gb = static_cast<bool>(std::getline(ib, lb));
    if (!ga && !gb) return "";
    if (!ga || !gb || la != lb)
      return "line " + std::to_string(n) + ": ours «" + (ga ? la : "<end>") + "» feaLib «" + (gb ? lb : "<end>") + "»";
  }
}

void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Cases whose tables differ for a reason of their own, with that reason.
const std::map<std::string, std::string>& known_differences() {
  static const std::map<std::string, std::string> known = {
      {"useExtension",
       "the installed feaLib writes the lookups of `useExtension` blocks as plain lookups; ours are extension "
       "lookups, as in the case's own expected dump"},
  };
  return known;
}

}  // namespace

TEST(LayoutOracle, TablesOfFeatureFileCasesMatchFeaLib) {
  auto python = python_with_fonttools();
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  std::string folder = fea_testdata::folder();
  if (const char* env = std::getenv("QUILLORA_FEA_CASES"); env && *env) folder = env;
  auto names = fea_testdata::words(folder + "/glyph-order.txt");
  auto map = fea::make_glyph_map(names);
  ASSERT_TRUE(map);
  TempDir dir;
  auto base = dir.path() / "base.ttf";
  write(base, layout_test::font_with(names, {}));

  struct Outcome {
    std::string name, ours_error;
  };
  std::vector<Outcome> cases;
  std::vector<std::string> build_args = {"-c", kBuildScript, base.string()};
  std::vector<std::string> dump_args = {"-c", kDumpScript};
  for (const auto& name : fea_testdata::words(folder + "/cases.txt")) {
    Outcome o{name, ""};
    fea::ParseOptions options;
    options.glyph_map = &*map;
    auto parsed = fea::parse_feature_file(name + ".fea", fea::folder_resolver(folder), options);
    if (!parsed.document || has_errors(parsed.diagnostics)) {
      o.ours_error = "parse: " + (parsed.document ? first_error(parsed.diagnostics)->message : std::string("unread"));
    } else {
      // The base font has no name table, so feaLib gives feature parameters name ID 0.
      auto tables = layout::build_layout_tables(*parsed.document, *map, {.assign_name_ids = false});
      if (!tables) {
        o.ours_error = tables.error();
      } else {
        std::map<std::string, std::vector<uint8_t>> t;
        if (tables->gsub) t["GSUB"] = *tables->gsub;
        if (tables->gpos) t["GPOS"] = *tables->gpos;
        if (tables->gdef) t["GDEF"] = *tables->gdef;
        auto ours = dir.path() / (name + ".ours.ttf");
        write(ours, layout_test::font_with(names, t));
        dump_args.push_back(ours.string());
      }
    }
    auto ref = dir.path() / (name + ".fealib.ttf");
    build_args.push_back(folder + "/" + name + ".fea");
    build_args.push_back(ref.string());
    cases.push_back(o);
  }
  auto built = run_process({.program = *python, .args = build_args, .time_limit = std::chrono::minutes(10)});
  ASSERT_TRUE(built && built->succeeded());
  for (const auto& c : cases) {
    auto ref = dir.path() / (c.name + ".fealib.ttf");
    if (std::filesystem::exists(ref)) dump_args.push_back(ref.string());
  }
  auto dumped = run_process({.program = *python, .args = dump_args, .time_limit = std::chrono::minutes(10)});
  ASSERT_TRUE(dumped && dumped->succeeded());

  int passed = 0, skipped = 0;
  std::string report;
  for (const auto& c : cases) {
    auto ref = dir.path() / (c.name + ".fealib.ttf");
    std::string verdict;
    if (std::filesystem::exists(ref.string() + ".error")) {
      ++skipped;
      report += "  skipped " + c.name + ": feaLib cannot build it: " + fea_testdata::read(ref.string() + ".error") + "\n";
      continue;
    }
    if (!c.ours_error.empty()) {
      verdict = "we fail: " + c.ours_error;
    } else {
      auto ours = normalise(fea_testdata::read((dir.path() / (c.name + ".ours.ttf")).string() + ".ttx"));
      auto theirs = normalise(fea_testdata::read(ref.string() + ".ttx"));
      verdict = first_difference(ours, theirs);
      if (std::getenv("QUILLORA_LAYOUT_KEEP")) {
        std::filesystem::path keep = std::getenv("QUILLORA_LAYOUT_KEEP");
        std::ofstream(keep / (c.name + ".ours.ttx")) << ours;
        std::ofstream(keep / (c.name + ".fealib.ttx")) << theirs;
      }
    }
    if (verdict.empty()) {
      ++passed;
      continue;
    }
    auto known = known_differences().find(c.name);
    if (known != known_differences().end()) {
      report += "  differs " + c.name + " (known: " + known->second + "): " + verdict + "\n";
      continue;
    }
    ADD_FAILURE() << c.name << ": " << verdict;
  }
  std::cout << passed << " of " << cases.size() << " cases equal, " << skipped << " skipped\n" << report;
  EXPECT_GT(passed, 0);
}
