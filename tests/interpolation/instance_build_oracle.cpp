// Every MutatorSans instance built as a static TrueType and OpenType font and
// checked by ots-sanitize.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include <gtest/gtest.h>

#include "core/model/kerning.h"

#include "core/formats/import/import_binary_font.h"
#include "core/fontbuild/otf_build.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "platform/process.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

TEST(InstanceBuildOracle, EveryMutatorSansInstancePassesOts) {
  auto ots = find_program("ots-sanitize");
  if (!ots) GTEST_SKIP() << "ots-sanitize is not installed";
  auto font = read_ufo_or_designspace(fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSans.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  ASSERT_FALSE(font->instances.empty());
  TempDir dir;
  for (const Instance& instance : font->instances) {
    SCOPED_TRACE(instance.name);
    auto ttf = compile_instance_ttf(*font, instance.location, instance.name);
    ASSERT_TRUE(ttf) << ttf.error().message;
    auto otf = compile_instance_otf(*font, instance.location, instance.name);
    ASSERT_TRUE(otf) << otf.error().message;
    for (const auto& [kind, bytes] : {std::pair{".ttf", &ttf->bytes}, std::pair{".otf", &otf->bytes}}) {
      const fs::path path = dir.path() / (instance.name + kind);
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      auto r = run_process({.program = ots->string(), .args = {path.string()}, .time_limit = std::chrono::minutes(1)});
      ASSERT_TRUE(r);
      EXPECT_TRUE(r->succeeded()) << path << "\n" << r->out << r->err;
    }
  }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// The copy of MutatorSans that fontmake takes (see the script).
const fs::path kCopyScript = fs::path(QUILLORA_TEST_DATA) / "interpolation" / "fontmake_copy.py";

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The on-curve points of each contour, in order.
std::vector<std::vector<Point>> on_curve_points(const Layer& layer) {
  std::vector<std::vector<Point>> out;
  for (const Contour& c : layer.contours) {
    out.emplace_back();
    for (const Node& n : c.nodes)
      if (is_on_curve(n.kind)) out.back().push_back({n.x, n.y});
  }
  return out;
}

bool same_structure(const std::vector<std::vector<Point>>& a, const std::vector<std::vector<Point>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].size() != b[i].size()) return false;
  return true;
}

bool within_one_unit(const std::vector<std::vector<Point>>& a, const std::vector<std::vector<Point>>& b) {
  if (!same_structure(a, b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t k = 0; k < a[i].size(); ++k)
      if (std::abs(a[i][k].x - b[i][k].x) > 1 || std::abs(a[i][k].y - b[i][k].y) > 1) return false;
  }
  return true;
}

// Whether some master holds a more specific entry for the pair (glyph with
// glyph, or an exception against a group) that another master lacks. Such a
// master counts the missing entry as 0 here; fontmake's instancer first fills
// it with that master's group value.
bool kerned_unevenly(const Font& font, const std::string& left, const std::string& right) {
  const auto left_group = kerning_group_of(font, left, "public.kern1.");
  const auto right_group = kerning_group_of(font, right, "public.kern2.");
  const std::vector<std::pair<std::string, std::string>> specific = {
      {left, right}, {left, right_group.value_or(right)}, {left_group.value_or(left), right}};
  for (const auto& [a, b] : specific) {
    std::size_t holding = 0;
    for (const Master& m : font.masters) {
      const auto first = m.kerning.find(a);
      if (first != m.kerning.end() && first->second.find(b) != first->second.end()) ++holding;
    }
    if (holding > 0 && holding < font.masters.size()) return true;
  }
  return false;
}

TEST(InstanceBuildOracle, MutatorSansInstancesMatchFontmake) {
  auto fontmake = find_program("fontmake");
  auto python = find_program("/usr/bin/python3");
  if (!fontmake || !python) GTEST_SKIP() << "fontmake is not installed";
  TempDir dir;
  auto prepared = run_process({.program = python->string(),
                               .args = {kCopyScript.string(), (fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans").string(),
                                        dir.path().string()},
                               .time_limit = std::chrono::minutes(1)});
  ASSERT_TRUE(prepared && prepared->succeeded()) << (prepared ? prepared->err : prepared.error().description);
  auto built = run_process({.program = fontmake->string(),
                            .args = {"-m", "copy.designspace", "-i", "-o", "ttf", "--keep-overlaps", "--output-dir",
                                     "out"},
                            .time_limit = std::chrono::minutes(2),
                            .working_dir = dir.path()});
  ASSERT_TRUE(built && built->succeeded()) << (built ? built->err : built.error().description);
  auto font = read_ufo_or_designspace(dir.path() / "copy.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  // One known departure is left out: glyphs drawn in intermediate layers
  // follow our own support rule, in which an earlier master with fewer axes
  // narrows the support of a corner master.
  std::set<std::string> departures;
  for (const GlyphHandle& g : font->glyphs)
    for (const auto& [key, layer] : g->layers)
      if (key.front() == '{') departures.insert(g->name);
  // Another: the glyph files a package's contents.plist does not list (b, c
  // and d) are read too, which fontmake leaves out.
  std::set<std::string> unlisted;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().extension() == ".ufo")
      if (auto package = ufo::read_ufo(entry.path(), Lang::Fr))
        for (const auto& f : package->layers.front().unlisted) unlisted.insert(f.glyph);
  ASSERT_FALSE(unlisted.empty());
  std::size_t instances = 0, compared = 0, kerned = 0, split_differently = 0;
  for (const Instance& instance : font->instances) {
    SCOPED_TRACE(instance.name);
    const fs::path theirs_path = dir.path() / "out" / ("MutatorSans-" + instance.name + ".ttf");
    if (!fs::exists(theirs_path)) continue;
    auto ours_bytes = compile_instance_ttf(*font, instance.location, instance.name);
    ASSERT_TRUE(ours_bytes) << ours_bytes.error().message;
    auto ours = import_binary_font(ours_bytes->bytes, Lang::Fr);
    auto theirs = import_binary_font(read_bytes(theirs_path), Lang::Fr);
    ASSERT_TRUE(ours && theirs);
    std::size_t glyphs = 0;
    for (const GlyphHandle& g : theirs->glyphs) {
      const Glyph* mine = glyph_by_name(*ours, g->name);
      ASSERT_TRUE(mine) << g->name;
      ++glyphs;
      if (departures.count(g->name)) continue;
      const Layer& a = mine->layers.begin()->second;
      const Layer& b = g->layers.begin()->second;
      EXPECT_NEAR(a.width, b.width, 1) << g->name;
      // Where the quadratic conversion split a curve differently the on-curve
      // points are not the same list; those glyphs are only counted.
      const auto on_curve = on_curve_points(a), theirs_on_curve = on_curve_points(b);
      if (same_structure(on_curve, theirs_on_curve)) EXPECT_TRUE(within_one_unit(on_curve, theirs_on_curve)) << g->name;
      else ++split_differently;
      ++compared;
    }
    EXPECT_EQ(glyphs + unlisted.size(), ours->glyphs.size());
    // Kerning of every glyph pair, read back through each font's groups,
    // within one unit (rounding after interpolation), but for the rules'
    // glyphs and for the two instances where the support master's kerning
    // follows our own support rule.
    if (instance.name == "Medium_Narrow_I" || instance.name == "Medium_Wide_I") {
      ++instances;
      continue;
    }
    const std::string ours_master = ours->masters.front().id, theirs_master = theirs->masters.front().id;
    for (const GlyphHandle& left : theirs->glyphs)
      for (const GlyphHandle& right : theirs->glyphs) {
        if (departures.count(left->name) || departures.count(right->name)) continue;
        const double mine = pair_kerning(*ours, ours_master, left->name, right->name);
        const double expected = pair_kerning(*theirs, theirs_master, left->name, right->name);
        if (std::abs(mine - expected) > 1 && !kerned_unevenly(*font, left->name, right->name)) ADD_FAILURE() << left->name << " " << right->name << ": " << mine << " against " << expected;
        kerned += expected != 0;
      }
    ++instances;
  }
  std::cout << compared << " glyphs and " << kerned << " kerned pairs compared in " << instances
            << " instances; " << split_differently << " glyphs whose curves were split differently\n";
  EXPECT_GT(instances, 5u);
}

}  // namespace
}  // namespace quillora
