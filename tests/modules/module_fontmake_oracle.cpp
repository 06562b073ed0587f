// A two-master modular font (module sizes 0.8 and 1.2) written as UFO sources
// with a designspace: fontmake builds its variable font without an
// incompatibility, and ots-sanitize passes it.
#include <gtest/gtest.h>

#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "core/modules/modules.h"
#include "platform/process.h"
#include "test_support.h"
#include "weight_masters.h"

namespace quillora {
namespace {

// Builds the family with round modules, since only the sizes are set and the default shape of 2
// stays. The letters are drawn on the default grid of 5 columns and 8 rows.
Font modular_family() {
  Font f;
  f.info.family = "Modules";
  test::add_weight_master(f, 400, 700, "Bold");
  ModuleGrid grid;
  grid.per_master["m01"].size = {0.8, 0.8, 0.8, 0.8};
  grid.per_master["m02"].size = {1.2, 1.2, 1.2, 1.2};
  f.modules = grid;
  const std::pair<const char*, std::vector<std::string>> letters[] = {
      {"A", {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "#...#"}},
      {"B", {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "#...#", "####."}},
      {"O", {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {"X", {"#...#", "#...#", ".#.#.", "..#..", "..#..", ".#.#.", "#...#", "#...#"}},
  };
  for (const auto& [name, rows] : letters) {
    // The one-letter name doubles as the code point: "A" gives 65.
    Glyph g = new_glyph(name, std::uint32_t(name[0]));
    g.modules = parse_module_rows(rows);
    insert_glyph(f, std::move(g));
  }
  reindex_glyphs(f);
  // Each count must match the four letters, or a glyph was left without an outline in that master.
  // A gtest ASSERT can't be used in a function that returns a value, so a mismatch is recorded and
  // the font is still returned.
  EXPECT_EQ(rebuild_module_glyphs(f, "m01"), 4u);
  EXPECT_EQ(rebuild_module_glyphs(f, "m02"), 4u);
  return f;
}

TEST(ModuleFontmakeOracle, TwoMasterModularFontBuildsAsAVariableFont) {
  if (!find_program("fontmake") || !find_program("ots-sanitize"))
    GTEST_SKIP() << "fontmake or ots-sanitize is not installed";
  const Font f = modular_family();
  TempDir dir;
  auto designspace = write_ufo_sources(f, dir.path() / "sources");
  ASSERT_TRUE(designspace) << designspace.error();
  const auto vf = dir.path() / "modules-VF.ttf";
  auto made = test::fontmake_variable(*designspace, vf);
  // Two separate failures: the run gave no result at all, or the tool ran and reported an error on
  // its error stream.
  ASSERT_TRUE(made) << made.error().description;
  ASSERT_TRUE(made->succeeded()) << made->err;
  // Leaving out the first letter matches both "Incompatible" and "incompatible". The log is
  // searched even after a successful exit.
  EXPECT_EQ(made->err.find("ncompatib"), std::string::npos) << made->err;
  auto ots = run_process({.program = "ots-sanitize", .args = {vf.string()}, .time_limit = std::chrono::minutes(1)});
  ASSERT_TRUE(ots);
  EXPECT_TRUE(ots->succeeded()) << ots->out << ots->err;
}

}  // namespace
}  // namespace quillora
