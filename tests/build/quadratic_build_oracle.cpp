// Quadratic sources built by us and by fontmake: the same TrueType points,
// glyph for glyph, in the static and the variable font, and the same outlines
// at the other master.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/binary/compiled_glyph.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/load_font_file.h"
#include "glyf_points.h"
#include "platform/process.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
const fs::path kQuadraticSources = fs::path(QUILLORA_TEST_DATA) / "quadratic_outlines";

Bytes file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(QuadraticBuildOracle, PointsAndOutlinesAreFontmakes) {
  if (!find_program("fontmake")) GTEST_SKIP() << "fontmake is not installed";
  TempDir dir;
  struct Case {
    const char* source;
    std::vector<std::string> fontmake_args;
  };
  // fontmake removes overlaps by default, which it cannot do on quadratic curves.
  const Case cases[] = {
      {"QuadOutlines-Light.ufo", {"-u", "", "-o", "ttf", "--keep-overlaps"}},
      {"QuadOutlines.designspace", {"-m", "", "-o", "variable"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const fs::path peer_path = dir.path() / (std::string(c.source) + ".ttf");
    std::vector<std::string> args = c.fontmake_args;
    args[1] = (kQuadraticSources / c.source).string();
    args.insert(args.end(), {"--output-path", peer_path.string()});
    auto r = run_process({.program = "fontmake", .args = args, .time_limit = std::chrono::minutes(3),
                          .working_dir = dir.path()});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->succeeded()) << r->err;
    const Bytes peer = file_bytes(peer_path);
    auto font = load_font_file(kQuadraticSources / c.source, Lang::En);
    ASSERT_TRUE(font) << font.error();
    auto ours = compile_ttf(*font);
    ASSERT_TRUE(ours) << ours.error().message;
    // Both take the glyph order of the sources, .notdef first.
    const auto& order = ours->names.glyph_order;
    size_t our_points = 0, peer_points = 0;
    for (uint32_t id = 0; id < order.size(); ++id) {
      SCOPED_TRACE(order[id]);
      auto mine = test::glyf_contours(ours->bytes, id);
      auto theirs = test::glyf_contours(peer, id);
      ASSERT_TRUE(mine && theirs);
      EXPECT_EQ(*mine, *theirs);
      for (const auto& contour : *mine) our_points += contour.size();
      for (const auto& contour : *theirs) peer_points += contour.size();
      if (std::string_view(c.source).ends_with(".designspace"))
        EXPECT_EQ(compiled_glyph_path(ours->bytes, id, {{"wght", 700}}), compiled_glyph_path(peer, id, {{"wght", 700}}));
    }
    EXPECT_EQ(our_points, peer_points);
  }
}

}  // namespace
}  // namespace quillora
