// Our GSUB, GPOS and GDEF against those the installed fontTools feaLib builds
// from the same feature files, both dumped by the installed ttx.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>

#include "compiler/fea/parser.h"
#include "compiler/layout/layout_build.h"
#include "compiler/ttf/build_static.h"
#include "compiler/variable/layout_values.h"
#include "compiler/variable/var_tables.h"
#include "fea_testdata.h"
#include "layout_test_font.h"
#include "split_cases.h"
#include "platform/process.h"
#include "test_support.h"
#include "python_oracle.h"

using namespace quillora;
using namespace quillora::compiler;

namespace fea_testdata {
// A path that cannot be opened gives an empty vector, since read returns an empty string for it.
// sfnt_tables would then throw at its first header read.
inline std::vector<uint8_t> read_bytes(const std::string& path) {
  auto s = read(path);
  return {s.begin(), s.end()};
}
}  // namespace fea_testdata

namespace {

// argv: base font, the same with axes (for the cases named variable_*), then
// pairs of feature file and output font. A failure of feaLib is written next
// to the output as OUT.error.
constexpr const char* kBuildScript = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeatures
import os
base, variable_base = sys.argv[1], sys.argv[2]
args = sys.argv[3:]
for fea, out in zip(args[0::2], args[1::2]):
    try:
        font = TTFont(variable_base if os.path.basename(fea).startswith('variable_') else base)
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

// The dump without what differs between two files of the same tables: the
// tool's version line and trailing spaces.
std::string normalise_layout(const std::string& text) {
  // The whole opening ttFont line is dropped because it carries the version. The closing tag does
  // not contain the searched text and stays. Removing '\r' lets dumps with CRLF and LF line ends
  // compare equal.
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find("<ttFont") != std::string::npos) continue;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    // getline strips the line end, so each kept line gets one back. A last line with or without a
    // newline comes out the same.
    out += line + "\n";
  }
  return out;
}

std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    // Both streams are read before either result is tested, so they stay on the same line number
    // even when one ends first.
    bool ga = static_cast<bool>(std::getline(ia, la)), gb = static_cast<bool>(std::getline(ib, lb));
    if (!ga && !gb) return "";
    if (!ga || !gb || la != lb)
      return "line " + std::to_string(n) + ": ours «" + (ga ? la : "<end>") + "» feaLib «" + (gb ? lb : "<end>") + "»";
  }
}

// The stream is a temporary, closed at the end of the statement, so a process started afterwards
// finds the complete file.
void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The tables of a font file by tag (the directory is trusted: our own output).
std::map<std::string, std::vector<uint8_t>> sfnt_tables(const std::vector<uint8_t>& font) {
  // Header reads go through at(), so a file too short for its directory throws. The uint32_t
  // result matters to u32: shifting a high half of 0x8000 or more left by 16 stays in unsigned
  // arithmetic.
  auto u16 = [&](std::size_t at) { return static_cast<uint32_t>(font.at(at) << 8 | font.at(at + 1)); };
  auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  std::map<std::string, std::vector<uint8_t>> out;
  for (uint32_t i = 0; i < u16(4); ++i) {
    // The sfnt header takes 12 bytes, with the table count at byte 4, and each record takes 16:
    // tag, checksum, offset, length. Record 2 thus starts at byte 44, with its offset at 52 and
    // its length at 56.
    std::size_t rec = 12 + 16 * i;
    std::string tag(font.begin() + static_cast<long>(rec), font.begin() + static_cast<long>(rec + 4));
    std::size_t off = u32(rec + 8), len = u32(rec + 12);
    // Offset and length must lie inside the font, because these iterators are not range-checked as
    // the reads above are. The copy has the length from the directory, without the padding that
    // follows a table.
    out[tag] = std::vector<uint8_t>(font.begin() + static_cast<long>(off), font.begin() + static_cast<long>(off + len));
  }
  return out;
}

// Cases whose tables differ for a reason of their own, with that reason.
const std::map<std::string, std::string>& known_differences() {
  // Keys are case names as cases.txt spells them. A listed case is still built and compared: if it
  // matches it counts as passed, and if it differs, or we cannot build it, the verdict goes to the
  // printed report instead of failing the test.
  static const std::map<std::string, std::string> known = {
      {"variable_mark_anchor",
       "the installed feaLib drops the variation of a mark class's anchor in its second lookup (format 1 "
       "there); ours keeps it in both, as in the case's own expected dump"},
      {"useExtension",
       "the installed feaLib writes the lookups of `useExtension` blocks as plain lookups; ours are extension "
       "lookups, as in the case's own expected dump"},
  };
  return known;
}

// Builds every case of `folder` (its cases.txt, glyph-order.txt and NAME.fea
// files) with us and with feaLib, and expects the same tables.
void expect_cases_match_fealib(const std::string& folder) {
  // The skip returns from this helper only, so a calling test should do nothing after the call
  // that depends on the comparison.
  auto python = python_with("fontTools.feaLib.builder");
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  auto names = fea_testdata::words(folder + "/glyph-order.txt");
  const auto case_names = fea_testdata::words(folder + "/cases.txt");
  ASSERT_FALSE(names.empty()) << "no glyph order in " << folder;
  ASSERT_FALSE(case_names.empty()) << "no cases listed in " << folder;
  auto map = fea::make_glyph_map(names);
  ASSERT_TRUE(map);
  TempDir dir;
  auto base = dir.path() / "base.ttf", variable_base = dir.path() / "base-variable.ttf";
  write(base, layout_test::font_with(names, {}));
  // The axes the variable cases are written for: weight 200 to 1000 from 200,
  // width 100 to 200 from 100.
  const std::vector<var::AxisSpace> axes = {{"Weight", "wght", false, 200, 200, 1000, 200, 200, 1000, {}},
                                            {"Width", "wdth", false, 100, 100, 200, 100, 100, 200, {}}};
  // These ranges must stay in step with `axes`. feaLib takes the axes from the fvar table of the
  // base font, while our builder gets them through the LayoutValueStore.
  const std::vector<uint8_t> fvar = var::build_fvar({{"wght", 200, 200, 1000, false, 256}, {"wdth", 100, 100, 200, false, 257}}, {}, Lang::Fr);
  write(variable_base, layout_test::font_with(names, {{"fvar", fvar}}));

  struct Outcome {
    // An empty ours_error means that NAME.ours.ttf was written and will be dumped. Otherwise it
    // holds the parse or build message that becomes the verdict.
    std::string name, ours_error;
  };
  std::vector<Outcome> cases;
  // With -c, Python puts "-c" itself in sys.argv[0] and leaves the script out, so the base font is
  // argv[1]. The loop appends the pairs, and one process then builds all the cases.
  std::vector<std::string> build_args = {"-c", kBuildScript, base.string(), variable_base.string()};
  std::vector<std::string> dump_args = {"-c", kDumpScript};
  for (const auto& name : case_names) {
    Outcome o{name, ""};
    fea::ParseOptions options;
    // The options hold a pointer, so the map has to outlive the parse.
    options.glyph_map = &*map;
    auto parsed = fea::parse_feature_file(name + ".fea", fea::folder_resolver(folder, Lang::Fr), options);
    // A document can come back together with errors, and that counts as a failure too. If there is
    // a document here, first_error is not null, which the message below depends on.
    if (!parsed.document || first_error(parsed.diagnostics) != nullptr) {
      o.ours_error = "parse: " + (parsed.document ? first_error(parsed.diagnostics)->message : std::string("unread"));
    } else {
      // The base font has no name table, so feaLib gives feature parameters name ID 0.
      var::LayoutValueStore values(axes, Lang::Fr);
      layout::LayoutOptions layout_options{.assign_name_ids = false};
      // This is the same prefix test as the startswith in kBuildScript. If the two disagreed, one
      // side would build a case with axes and the other without. The store is created anew for
      // each case, so no values carry over.
      if (name.rfind("variable_", 0) == 0) layout_options.variable_values = &values;
      auto tables = layout::build_layout_tables(*parsed.document, *map, layout_options);
      if (!tables) {
        o.ours_error = tables.error();
      } else {
        // A table we did not build is left out rather than written empty, so the dump shows its
        // absence just as it does for feaLib's font.
        std::map<std::string, std::vector<uint8_t>> t;
        if (tables->gsub) t["GSUB"] = *tables->gsub;
        if (tables->gpos) t["GPOS"] = *tables->gpos;
        if (tables->gdef) t["GDEF"] = *tables->gdef;
        auto ours = dir.path() / (name + ".ours.ttf");
        write(ours, layout_test::font_with(names, t));
        dump_args.push_back(ours.string());
      }
    }
    // feaLib gets the case even when ours failed, because its own outcome decides first whether
    // the case is skipped.
    auto ref = dir.path() / (name + ".fealib.ttf");
    build_args.push_back(folder + "/" + name + ".fea");
    build_args.push_back(ref.string());
    cases.push_back(o);
  }
  auto built = run_process({.program = *python, .args = build_args, .time_limit = std::chrono::minutes(10)});
  // kBuildScript catches the exceptions of single cases, so a failed exit here means the run as a
  // whole broke, for example on an import or by a crash.
  ASSERT_TRUE(built && built->succeeded());
  for (const auto& c : cases) {
    auto ref = dir.path() / (c.name + ".fealib.ttf");
    // Where feaLib could not build the case there is normally no font, just the .error file read
    // further down.
    if (std::filesystem::exists(ref)) dump_args.push_back(ref.string());
  }
  // Every font of ours, as a whole font (outlines, metrics, names) with
  // the layout tables, must pass the OpenType sanitiser.
  if (auto ots = find_program("ots-sanitize")) {
    StaticFontInput in;
    in.names.family = "Layout Test";
    in.names.style = "Regular";
    in.vendor_id = "QLRA";
    // Glyphs are added in glyph order, so the glyph IDs in the layout tables mean the same glyphs
    // in this font.
    for (const auto& n : names) in.glyphs.push_back({n, {}, 500, {}, {}});
    InputContour box;  // a glyf table may not be empty
    box.points = {{50, 0, PointType::Line}, {450, 0, PointType::Line}, {450, 700, PointType::Line}, {50, 700, PointType::Line}};
    in.glyphs[0].contours.push_back(box);
    auto base_font = build_static_ttf(in, {});
    ASSERT_TRUE(base_font) << base_font.error();
    auto tables = sfnt_tables(*base_font);
    // The first two entries are "-c" and the script. The rest mixes our fonts with feaLib's, and
    // only ours go to the sanitiser.
    for (std::size_t i = 2; i < dump_args.size(); ++i) {
      std::string path = dump_args[i];
      if (path.find(".ours.ttf") == std::string::npos) continue;
      auto layout = sfnt_tables(fea_testdata::read_bytes(path));
      // A fresh copy for each font keeps the layout tables of one case out of the next, which may
      // lack one of them.
      auto whole = tables;
      for (const char* tag : {"GSUB", "GPOS", "GDEF"})
        if (layout.count(tag)) whole[tag] = layout[tag];
      // The fonts written for the dump carry no fvar. Variable layout data refers to its axes, so
      // the table is added for the sanitiser.
      if (path.find("/variable_") != std::string::npos) whole["fvar"] = fvar;
      auto full = dir.path() / "full.ttf";
      // The same file is overwritten for every font, which works because each sanitiser run ends
      // before the next write.
      write(full, assemble_sfnt(whole));
      auto r = run_process({.program = ots->string(), .args = {full.string()}, .time_limit = std::chrono::seconds(60)});
      ASSERT_TRUE(r);
      EXPECT_TRUE(r->succeeded()) << path << ": " << r->err << r->out;
    }
  }
  auto dumped = run_process({.program = *python, .args = dump_args, .time_limit = std::chrono::minutes(10)});
  ASSERT_TRUE(dumped && dumped->succeeded());

  int passed = 0, skipped = 0;
  std::string report;
  for (const auto& c : cases) {
    auto ref = dir.path() / (c.name + ".fealib.ttf");
    std::string verdict;
    // This test comes before the look at ours_error: a case that feaLib cannot build has nothing
    // to compare with, so it is skipped even if we failed on it as well.
    if (std::filesystem::exists(ref.string() + ".error")) {
      ++skipped;
      report += "  skipped " + c.name + ": feaLib cannot build it: " + fea_testdata::read(ref.string() + ".error") + "\n";
      continue;
    }
    if (!c.ours_error.empty()) {
      verdict = "we fail: " + c.ours_error;
    } else {
      auto ours = normalise_layout(fea_testdata::read((dir.path() / (c.name + ".ours.ttf")).string() + ".ttx"));
      auto theirs = normalise_layout(fea_testdata::read(ref.string() + ".ttx"));
      verdict = first_difference(ours, theirs);
      // The variable names a directory that must already exist, since ofstream creates none. It
      // receives the normalised dumps, also of equal cases, but not of cases we could not build.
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
  // Skipped and known cases do not fail by themselves. Without this check, a run in which every
  // case was skipped would succeed with nothing found equal.
  EXPECT_GT(passed, 0);
}

}  // namespace

TEST(LayoutOracle, TablesOfFeatureFileCasesMatchFeaLib) {
  std::string folder = fea_testdata::folder();
  // An empty variable counts as unset. A given folder replaces the repository's cases and needs
  // its own cases.txt and glyph-order.txt.
  if (const char* env = std::getenv("QUILLORA_FEA_CASES"); env && *env)
    folder = env;
  else
    std::cout << "[ NOTE ] QUILLORA_FEA_CASES is not set: the repository's cases are compared\n";
  expect_cases_match_fealib(folder);
}

// Our own cases, each from a feature file met in outside sources: classes
// defined inside blocks, script statements inside named lookups, empty mark
// classes and filtering sets.
TEST(LayoutOracle, TablesOfOwnFeatureFileCasesMatchFeaLib) {
  expect_cases_match_fealib(std::string(QUILLORA_TEST_DATA) + "/fea_cases");
}

// Lookups too large for one subtable, split by us and by feaLib in their own
// ways: the two fonts position every sampled pair and mark alike.
TEST(LayoutOracle, SplitSubtablesShapeAsFeaLibBuildsThem) {
  auto python = python_with("fontTools.feaLib.builder");
  auto hb = find_program("hb-shape");
  if (!python || !hb) GTEST_SKIP() << "python3 with fontTools or hb-shape is not installed";
  TempDir dir;
  const struct {
    const char* name;
    std::vector<std::string> glyphs;
    std::string fea;
    std::vector<std::vector<int>> samples;  // glyph indexes into `glyphs`, one string each
  } cases[] = {
      {"class-pairs",
       [] {
         std::vector<std::string> n;
         for (int i = 0; i < 400; ++i) n.push_back("g" + std::to_string(i));
         return n;
       }(),
       split_cases::class_pairs(),
       {{0, 200}, {1, 399}, {198, 201}, {199, 398}, {100, 300}, {101, 250}, {150, 151}, {0, 0}}},
      {"ligatures",
       [] {
         std::vector<std::string> n;
         for (int i = 0; i < 400; ++i) n.push_back("g" + std::to_string(i));
         return n;
       }(),
       split_cases::ligatures(),
       {{0, 0, 0}, {5, 3, 8}, {199, 29, 228}, {200, 0, 200}, {399, 29, 28}, {300, 15, 315}, {12, 30, 42}}},
      {"mark-bases",
       [] {
         // Bases take sample indexes 0 to 1099 and marks 1100 to 1107, so {777, 1101, 1102} is
         // b777 followed by m1 and m2.
         std::vector<std::string> n;
         for (int i = 0; i < 1100; ++i) n.push_back("b" + std::to_string(i));
         for (int i = 0; i < 8; ++i) n.push_back("m" + std::to_string(i));
         return n;
       }(),
       split_cases::mark_bases(),
       {{0, 1100}, {0, 1107}, {549, 1103}, {550, 1104}, {1099, 1107}, {1099, 1100}, {777, 1101, 1102}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names{".notdef"};
    names.insert(names.end(), c.glyphs.begin(), c.glyphs.end());
    StaticFontInput in;
    in.names.family = "Split";
    in.vendor_id = "QLRA";
    // Each glyph but .notdef gets the code point 0xE000 plus its glyph ID, which the samples below
    // rely on. IDs above 1100 are the marks of the last case and have no advance. The other two
    // cases have only 401 glyphs, so all of theirs are 500 wide.
    for (std::size_t i = 0; i < names.size(); ++i)
      in.glyphs.push_back({names[i], i ? std::vector<uint32_t>{static_cast<uint32_t>(0xE000 + i)} : std::vector<uint32_t>{},
                           i > 1100 ? 0.0 : 500.0, {}, {}});
    InputContour box;
    box.points = {{50, 0, PointType::Line}, {450, 0, PointType::Line}, {450, 700, PointType::Line}, {50, 700, PointType::Line}};
    in.glyphs[0].contours.push_back(box);
    auto base = build_static_ttf(in, {});
    ASSERT_TRUE(base) << base.error();
    const auto base_path = dir.path() / (std::string(c.name) + ".base.ttf");
    write(base_path, *base);
    // Ours: the base font's tables with our layout tables.
    auto order = *fea::make_glyph_map(names);
    fea::ParseOptions po;
    po.glyph_map = &order;
    auto parsed = fea::parse_feature_text(c.fea, "split.fea", po);
    ASSERT_TRUE(parsed.document);
    auto layout = layout::build_layout_tables(*parsed.document, order);
    ASSERT_TRUE(layout) << layout.error();
    auto tables = sfnt_tables(*base);
    if (layout->gsub) tables["GSUB"] = *layout->gsub;
    if (layout->gpos) tables["GPOS"] = *layout->gpos;
    if (layout->gdef) tables["GDEF"] = *layout->gdef;
    const auto ours = dir.path() / (std::string(c.name) + ".ours.ttf");
    write(ours, assemble_sfnt(tables));
    const auto fea_path = dir.path() / (std::string(c.name) + ".fea");
    // feaLib reads from disk the same text that our parser was given from memory.
    std::ofstream(fea_path) << c.fea;
    const auto theirs = dir.path() / (std::string(c.name) + ".fealib.ttf");
    // The script expects a plain and a variable base. No case name here starts with variable_, so
    // the second is passed only to fill its place.
    auto built = run_process({.program = *python,
                              .args = {"-c", kBuildScript, base_path.string(), base_path.string(), fea_path.string(), theirs.string()},
                              .time_limit = std::chrono::minutes(5)});
    ASSERT_TRUE(built && built->succeeded());
    // The script exits normally even when feaLib rejects the file, so the existence of the font is
    // what shows success. The message quotes the error file.
    ASSERT_TRUE(std::filesystem::exists(theirs)) << fea_testdata::read(theirs.string() + ".error");
    if (auto ots = find_program("ots-sanitize")) {
      auto r = run_process({.program = ots->string(), .args = {ours.string()}, .time_limit = std::chrono::seconds(60)});
      ASSERT_TRUE(r);
      EXPECT_TRUE(r->succeeded()) << r->err << r->out;
    }
    for (const auto& sample : c.samples) {
      std::string text;  // UTF-8 of the private-use code points
      for (int g : sample) {
        // Sample indexes leave out .notdef, hence the added 1: index 0 is glyph ID 1, at U+E001.
        const uint32_t u = 0xE000 + static_cast<uint32_t>(g) + 1;
        // Three bytes suit every code point used here. Index 1100 is U+E44D, which becomes EE 91
        // 8D.
        text += static_cast<char>(0xE0 | (u >> 12));
        text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (u & 0x3F));
      }
      // Both fonts start from the same base tables, so a difference in glyphs, offsets or advances
      // comes from the layout tables. Subtables may be split at different places without showing
      // here.
      auto a = run_process({.program = hb->string(), .args = {ours.string(), text}});
      auto b = run_process({.program = hb->string(), .args = {theirs.string(), text}});
      ASSERT_TRUE(a && b && a->succeeded() && b->succeeded());
      EXPECT_EQ(a->out, b->out);
    }
  }
}

// Variation blocks of several features, on one condition set and on two: each
// feature varies where its block says, as HarfBuzz shapes the font (a record
// per condition set carries every feature that varies under it).
TEST(LayoutOracle, VariationBlocksOfSeveralFeaturesApplyWhereTheirConditionsHold) {
  auto hb = find_program("hb-shape");
  if (!hb) GTEST_SKIP() << "hb-shape is not installed";
  const std::vector<std::string> names = {".notdef", "A", "V", "a", "b", "c", "d", "e", "f", "acutecomb"};
  StaticFontInput in;
  in.names.family = "Variations";
  in.vendor_id = "QLRA";
  // Runs parallel to `names`, entry by entry. The leading 0 only fills the place of .notdef, which
  // gets no code point.
  const uint32_t unicodes[] = {0, 'A', 'V', 'a', 'b', 'c', 'd', 'e', 'f', 0x301};
  for (std::size_t i = 0; i < names.size(); ++i)
    in.glyphs.push_back({names[i], i ? std::vector<uint32_t>{unicodes[i]} : std::vector<uint32_t>{},
                         names[i] == "acutecomb" ? 0.0 : 500.0, {}, {}});
  InputContour box;
  box.points = {{50, 0, PointType::Line}, {450, 0, PointType::Line}, {450, 700, PointType::Line}, {50, 700, PointType::Line}};
  in.glyphs[0].contours.push_back(box);
  auto base = build_static_ttf(in, {});
  ASSERT_TRUE(base) << base.error();
  // The sets do not overlap: 800 meets only heavy and 300 only light. rclt and mark have no plain
  // feature block, so they act only where their condition holds, while liga and kern also have
  // rules that apply at every weight.
  const std::string code = R"(languagesystem DFLT dflt;
languagesystem latn dflt;
conditionset heavy { wght 600 1000; } heavy;
conditionset light { wght 200 400; } light;
feature liga { sub a by b; } liga;
variation liga heavy { sub c by d; } liga;
variation rclt light { sub e by f; } rclt;
feature kern { pos A V -20; } kern;
variation kern heavy { pos A A -40; } kern;
variation mark heavy {
    markClass acutecomb <anchor 0 500> @TOP;
    pos base A <anchor 250 700> mark @TOP;
} mark;
)";
  auto order = *fea::make_glyph_map(names);
  fea::ParseOptions po;
  po.glyph_map = &order;
  auto parsed = fea::parse_feature_text(code, "variations.fea", po);
  ASSERT_TRUE(parsed.document && !first_error(parsed.diagnostics)) << first_error(parsed.diagnostics)->message;
  // The axis must match the fvar entry added below, or the conditions would be normalised on
  // another scale than the one the shaper uses.
  var::LayoutValueStore values({{"Weight", "wght", false, 200, 200, 1000, 200, 200, 1000, {}}}, Lang::Fr);
  layout::LayoutOptions options;
  options.variable_values = &values;
  auto layout = layout::build_layout_tables(*parsed.document, order, options);
  ASSERT_TRUE(layout) << layout.error();
  auto tables = sfnt_tables(*base);
  // The code holds both substitutions and positioning, so GSUB and GPOS are both expected. Only
  // GDEF is treated as optional.
  tables["GSUB"] = *layout->gsub;
  tables["GPOS"] = *layout->gpos;
  if (layout->gdef) tables["GDEF"] = *layout->gdef;
  // Without fvar the font has no wght axis, and the --variations argument below would have nothing
  // to set.
  tables["fvar"] = var::build_fvar({{"wght", 200, 200, 1000, false, 256}}, {}, Lang::Fr);
  TempDir dir;
  const auto path = dir.path() / "variations.ttf";
  write(path, assemble_sfnt(tables));
  if (auto ots = find_program("ots-sanitize")) {
    auto r = run_process({.program = ots->string(), .args = {path.string()}, .time_limit = std::chrono::seconds(60)});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded()) << r->err << r->out;
  }
  // For "ac", b appears at both weights, so the heavy record must keep the plain liga rule beside
  // its own c to d. For "AVAA", A before V is 500 - 20 = 480 at both weights, and A before A is
  // 500 - 40 = 460 at 800 only.
  const struct {
    const char* weight;
    const char* text;
    // Each glyph reads name=cluster, then @x,y if it is offset, then +advance. At 800 the accent
    // sits at x = 250 - 0 - 500 = -250, taking back the advance of A, and y = 700 - 500 = 200. At
    // 300 there is no mark rule, so it has no offset.
    const char* shaped;
  } cases[] = {
      {"800", "ac", "[b=0+500|d=1+500]"},
      {"300", "ac", "[b=0+500|c=1+500]"},
      {"800", "e", "[e=0+500]"},
      {"300", "e", "[f=0+500]"},
      {"800", "AVAA", "[A=0+480|V=1+500|A=2+460|A=3+500]"},
      {"300", "AVAA", "[A=0+480|V=1+500|A=2+500|A=3+500]"},
      {"800", "A\u0301", "[A=0+500|acutecomb=0@-250,200+0]"},
      {"300", "A\u0301", "[A=0+500|acutecomb=0+0]"},
  };
  for (const auto& c : cases) {
    auto r = run_process({.program = hb->string(), .args = {path.string(), c.text, std::string("--variations=wght=") + c.weight}});
    ASSERT_TRUE(r && r->succeeded());
    // hb-shape ends its output with a newline, so the expected text gets one too.
    EXPECT_EQ(r->out, std::string(c.shaped) + "\n") << "wght=" << c.weight << " " << c.text;
  }
}
