// A glyph drawn with brush strokes in two masters and an intermediate layer,
// written as UFO sources with a designspace: every layer's inked outline has
// the same points, and fontmake builds the variable font from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formats/ufo/ufo_sources.h"
#include "inked_fonts.h"
#include "test_support.h"
#include "ufo/ufo.h"
#include "weight_masters.h"

namespace quillora {
namespace {

TEST(InkSourcesOracle, TwoMasterInkedGlyphBuildsWithFontmake) {
  if (!find_program("fontmake")) GTEST_SKIP() << "fontmake is not installed";
  const Font f = test::inked_font(test::preset("Pinceau"), true);
  TempDir dir;
  const auto designspace = write_ufo_sources(f, dir.path() / "sources");
  ASSERT_TRUE(designspace) << designspace.error();

  // Read back what was written: the glyph of each master's default layer and of the intermediate layer.
  std::vector<ufo::Glif> written;
  for (const auto& entry : std::filesystem::directory_iterator(designspace->parent_path())) {
    if (entry.path().extension() != ".ufo") continue;
    auto u = ufo::read_ufo(entry.path(), Lang::Fr);
    ASSERT_TRUE(u) << u.error();
    for (const ufo::UfoLayer& l : u->layers)
      if (auto it = l.glyphs.find("A"); it != l.glyphs.end()) written.push_back(it->second);
  }
  ASSERT_EQ(written.size(), 3u);
  auto points = [](const ufo::Glif& g) {
    std::string out;
    for (const auto& c : g.contours) {
      for (const auto& p : c.points) out += std::to_string(int(p.type));
      out += '|';
    }
    return out;
  };
  for (const ufo::Glif& g : written) EXPECT_EQ(points(g), points(written[0]));

  const auto vf = dir.path() / "Encre-VF.ttf";
  auto made = test::fontmake_variable(*designspace, vf);
  ASSERT_TRUE(made) << made.error().description;
  ASSERT_TRUE(made->succeeded()) << made->err;
  EXPECT_EQ(made->err.find("ncompatib"), std::string::npos) << made->err;
  EXPECT_TRUE(std::filesystem::exists(vf));
}

}  // namespace
}  // namespace quillora
