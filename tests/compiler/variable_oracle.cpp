// Variable fonts of the test family built by us and by fontmake in one run:
// ots-sanitize accepts ours, fvar holds the same axes and instances, and
// fontTools' instancer gives the same points and advances for every glyph at
// the sources, between them and at the instances; HarfBuzz shapes the same
// glyphs and kerning at each location.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "compiler/compiler.h"
#include "platform/files.h"
#include "platform/process.h"
#include "compile_to_file.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::compiler;
namespace fs = std::filesystem;

namespace {

const fs::path kFamily = fs::path(QUILLORA_TEST_DATA) / "third_party" / "mutatorsans";

// Axes and instances of fvar, then per location every glyph's points
// (components resolved) and advance of the instance, one line each.
constexpr const char* kDump = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
path = sys.argv[1]
f = TTFont(path)
for a in f['fvar'].axes:
    print('axis', a.axisTag, a.minValue, a.defaultValue, a.maxValue)
for i in f['fvar'].instances:
    print('instance', ' '.join('%s=%.3f' % kv for kv in sorted(i.coordinates.items())))
for loc in sys.argv[2:]:
    where = {k: float(v) for k, v in (kv.split('=') for kv in loc.split(','))}
    inst = instancer.instantiateVariableFont(TTFont(path), where)
    glyf = inst['glyf']
    for g in inst.getGlyphOrder():
        coords, ends, flags = glyf[g].getCoordinates(glyf)
        print(loc, g, inst['hmtx'][g][0], list(ends), ' '.join('%d,%d' % (round(x), round(y)) for x, y in coords))
)";

std::vector<std::string> dump(const std::string& python, const fs::path& font, const std::vector<std::string>& locations) {
  std::vector<std::string> args = {"-c", kDump, font.string()};
  args.insert(args.end(), locations.begin(), locations.end());
  auto r = run_process({.program = python, .args = args, .time_limit = std::chrono::minutes(2)});
  std::vector<std::string> out;
  if (!r || !r->succeeded()) return out;
  std::istringstream in(r->out);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Whether two dump lines agree within one unit on every number.
bool within_one_unit(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string ta, tb;
  while (true) {
    const bool more_a = static_cast<bool>(ia >> ta), more_b = static_cast<bool>(ib >> tb);
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (ta == tb) continue;
    int ax, ay, bx, by;
    if (std::sscanf(ta.c_str(), "%d,%d", &ax, &ay) != 2 || std::sscanf(tb.c_str(), "%d,%d", &bx, &by) != 2) {
      char* end_a = nullptr;
      char* end_b = nullptr;
      const double va = std::strtod(ta.c_str(), &end_a), vb = std::strtod(tb.c_str(), &end_b);
      if (*end_a || *end_b || std::abs(va - vb) > 1) return false;
      continue;
    }
    if (std::abs(ax - bx) > 1 || std::abs(ay - by) > 1) return false;
  }
}

struct Set {
  const char* name;
  const char* designspace;
  std::vector<std::string> locations;
};

class VariableOracle : public ::testing::TestWithParam<Set> {};

}  // namespace

TEST_P(VariableOracle, AgreesWithFontmake) {
  const Set& set = GetParam();
  auto python = python_with("fontTools.varLib.instancer");
  auto fontmake = find_program("fontmake");
  auto ots = find_program("ots-sanitize");
  if (!python || !fontmake || !ots) GTEST_SKIP() << "fontmake, fontTools or ots-sanitize is not installed";
  TempDir dir;
  fs::copy(kFamily, dir.path() / "family", fs::copy_options::recursive);
  // The installed fontmake refuses a <variable-fonts> list: its copy goes without.
  const fs::path ds = dir.path() / "family" / set.designspace;
  {
    std::ifstream in(ds);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto a = text.find("<variable-fonts>"), b = text.find("</variable-fonts>");
    if (a != std::string::npos && b != std::string::npos) text.erase(a, b + 17 - a);
    std::ofstream(ds, std::ios::trunc) << text;
  }
  const fs::path ours = dir.path() / "ours.ttf", theirs = dir.path() / "fontmake.ttf";
  const std::string failure = test::compile_sanitized(ds, ours, ots->string());
  ASSERT_TRUE(failure.empty()) << failure;
  auto made = run_process({.program = fontmake->string(),
                           .args = {"-m", ds.string(), "-o", "variable", "--output-path", theirs.string()},
                           .time_limit = std::chrono::minutes(3),
                           .working_dir = dir.path()});
  ASSERT_TRUE(made && made->succeeded()) << (made ? made->err : "");

  const auto a = dump(*python, ours, set.locations), b = dump(*python, theirs, set.locations);
  ASSERT_FALSE(b.empty());
  ASSERT_EQ(a.size(), b.size());
  size_t differences = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (!within_one_unit(a[i], b[i]) && ++differences <= 10) ADD_FAILURE() << "ours:     " << a[i] << "\nfontmake: " << b[i];
  EXPECT_EQ(differences, 0u);

  // The rules' glyphs (I and S have alternates in parts of the space) as
  // HarfBuzz shapes them at each location.
  if (auto hb = find_program("hb-shape")) {
    for (const auto& loc : set.locations) {
      auto shape = [&](const fs::path& font) {
        auto r = run_process({.program = hb->string(),
                              .args = {"--variations=" + loc, "--no-positions", "--no-clusters", font.string(), "IS AVA"},
                              .time_limit = std::chrono::minutes(1)});
        return r && r->succeeded() ? r->out : std::string("failed");
      };
      EXPECT_EQ(shape(ours), shape(theirs)) << loc;
      // Kerning at this location: pairs of glyphs and of groups, some written
      // in only a few sources, read there through their groups.
      auto positions = [&](const fs::path& font) {
        auto r = run_process({.program = hb->string(),
                              .args = {"--variations=" + loc, "--no-clusters", font.string(), "BHBJCVCAEJLTAVOTPA"},
                              .time_limit = std::chrono::minutes(1)});
        return r && r->succeeded() ? r->out : std::string("failed");
      };
      EXPECT_EQ(positions(ours), positions(theirs)) << loc;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    MutatorSans, VariableOracle,
    ::testing::Values(Set{"weight", "MutatorSans-weight-only.designspace", {"wght=0", "wght=1000", "wght=250", "wght=500", "wght=777"}},
                      Set{"two_axes",
                          "MutatorSans.designspace",
                          {"wdth=0,wght=0", "wdth=1000,wght=0", "wdth=0,wght=1000", "wdth=1000,wght=1000",
                           "wdth=0,wght=700", "wdth=1000,wght=700", "wdth=569.078,wght=700", "wdth=327,wght=500",
                           "wdth=500,wght=200", "wdth=700,wght=775.609", "wdth=850,wght=333"}}),
    [](const auto& info) { return std::string(info.param.name); });
