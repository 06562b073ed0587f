/*
 * Checks how accented and lookalike characters are put together from parts, and where default
 * anchors are placed on a glyph. composite_recipe names the parts by fixed glyph names;
 * font_recipe then resolves them to the glyphs a given font really has. The anchor tests draw
 * plain rectangles, so each expected position can be worked out from the box and the metrics of a
 * new font.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/glyphdata/recipes.h"
#include "repertoire_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

TEST(Recipes, CompositeRecipeTable) {
  struct Case {
    uint32_t cp;
    std::optional<Recipe> recipe;
  };
  // Marks above the i take the dotless form, as in U+00ED, so that dot and accent do not collide;
  // marks below, as in U+012F, keep the ordinary i. A recipe can hold two marks, as in U+01FA, or
  // just one part when the character looks like another letter, as Cyrillic U+0410 does with A.
  // nullopt stands for no recipe.
  const Case cases[] = {
      {0x00C1, Recipe{"A", "acutecomb"}},
      {0x00ED, Recipe{"idotless", "acutecomb"}},
      {0x012F, Recipe{"i", "ogonekcomb"}},
      {0x1ECB, Recipe{"i", "dotbelowcomb"}},
      {0x01FA, Recipe{"A", "ringcomb", "acutecomb"}},
      {0x0457, Recipe{"idotless", "dieresiscomb"}},
      {0x0451, Recipe{"ie-cy", "dieresiscomb"}},
      {0x0386, Recipe{"Alpha", "tonos"}},
      {0x0390, Recipe{"iota", "dieresistonos"}},
      {0x03AA, Recipe{"Iota", "dieresiscomb"}},
      {0x0410, Recipe{"A"}},
      {0x0110, Recipe{"Eth"}},
      {0x0435, Recipe{"e"}},
      {0x1F00, std::nullopt},
      {0x00C6, std::nullopt},
      {0x0041, std::nullopt},
  };
  // The code point is printed with at least four hex digits, so 0x41 shows up as U+0041.
  for (const Case& c : cases) EXPECT_EQ(composite_recipe(c.cp), c.recipe) << fmt::format("U+{:04X}", c.cp);
  EXPECT_EQ(lookalike_bases().size(), 40u);
}

TEST(Recipes, AccentDecomposition) {
  // The first part is the spacing dieresis U+00A8, which is not split further because its own
  // decomposition is a compatibility one.
  EXPECT_EQ(accent_decomposition(0x0385), (std::vector<uint32_t>{0x00A8, 0x0301}));
  EXPECT_EQ(accent_decomposition(0x00C1), (std::vector<uint32_t>{0x0041, 0x0301}));
  EXPECT_EQ(accent_decomposition(0x01C4), std::nullopt);  // compatibility only
  EXPECT_EQ(accent_decomposition(0x0041), std::nullopt);
  EXPECT_EQ(accent_decomposition(0xAC00), std::nullopt);  // Hangul decomposes into jamo, not marks
}

TEST(Recipes, FontRecipeResolvesPartsThroughTheFont) {
  // The accent has an unusual name but the right code point. The recipe must return "uni0301", the
  // name in this font, and not "acutecomb".
  Glyph acute = new_glyph("uni0301", 0x0301);
  Font font = font_with({new_glyph("A", 0x41), acute});
  EXPECT_EQ(font_recipe(font, 0x00C1), (Recipe{"A", "uni0301"}));
  Font without = font_with({new_glyph("A", 0x41)});
  // One missing part cancels the whole recipe; a recipe with only the base is not returned.
  EXPECT_EQ(font_recipe(without, 0x00C1), std::nullopt);
  EXPECT_EQ(font_recipe(font, 0x0041), std::nullopt);
}

TEST(Recipes, ExtraAnchorsByBase) {
  auto names = [](std::string_view base) {
    auto span = extra_anchor_names(base);
    // Copied into a vector because a span has no equality operator. The order of the names is
    // compared too.
    return std::vector<std::string>(span.begin(), span.end());
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names("A"), (V{"ogonek"}));
  EXPECT_EQ(names("i"), (V{"ogonek"}));
  EXPECT_EQ(names("U"), (V{"ogonek", "topright"}));
  EXPECT_EQ(names("O"), (V{"topright", "ogonek"}));
  EXPECT_EQ(names("o"), (V{"topright", "ogonek"}));
  EXPECT_EQ(names("Alpha"), (V{"topleft"}));
  EXPECT_EQ(names("Omega"), (V{"topleft"}));
  EXPECT_EQ(names("alpha"), V{});
  EXPECT_EQ(names("B"), V{});
}

// Master metrics 800 / 500 / 700 (ascender, x-height, cap height): the
// defaults of a new font.
Glyph boxed(std::string name, double x0, double y0, double x1, double y1, double width = 600) {
  // Without a code point, the kind of glyph has to be worked out from its name.
  return drawn_box(std::move(name), std::nullopt, x0, y0, x1, y1, width);
}

std::string anchors_text(const std::vector<Anchor>& anchors) {
  std::string s;
  // Each anchor ends with a space, so the expected strings do too, and a glyph without anchors
  // gives an empty string.
  for (const Anchor& a : anchors) s += fmt::format("{}({},{}) ", a.name, a.x, a.y);
  return s;
}

TEST(Recipes, DefaultAnchorsTable) {
  // With no outline to measure, this mark is still anchored: x comes out at 0 for its zero width,
  // and the heights are the x-height 500 and the cap height 700.
  Glyph empty_acute = new_glyph("acutecomb");
  empty_acute.layers["m01"].width = 0;
  // For O the centre is (20 + 680) / 2 = 350, and top sits at the cap height 700, not at the
  // overshoot 710. For b the top follows the box at 760 but stops at the ascender 800 when the box
  // reaches 900. For ogonekcomb the centre 65.5 becomes 66.
  const struct {
    Glyph glyph;
    const char* anchors;
  } cases[] = {
      {boxed("O", 20, -10, 680, 710), "top(350,700) bottom(350,0) topright(680,700) ogonek(680,0) "},
      {boxed("a", 30, -12, 470, 510), "top(250,500) bottom(250,0) ogonek(470,0) "},
      {boxed("b", 40, -10, 520, 760), "top(280,760) bottom(280,0) "},
      {boxed("b", 40, -10, 520, 900), "top(280,800) bottom(280,0) "},
      {empty_acute, "_top(0,500) top(0,700) "},
      {boxed("cedillacomb", 100, -200, 220, 0), "_bottom(160,0) bottom(160,-200) "},
      {boxed("horncomb", 300, 420, 380, 560), "_topright(300,420) "},
      {boxed("tonos", 100, 600, 180, 760), "_topleft(180,760) _top(140,500) top(140,760) "},
      {boxed("ogonekcomb", 10, -220, 121, 0), "_ogonek(121,0) _bottom(66,0) bottom(66,-220) "},
      {boxed("Alpha", 0, 0, 600, 700), "top(300,700) bottom(300,0) topleft(0,700) "},
      {boxed("alpha", 0, 0, 500, 500), "top(250,500) bottom(250,0) "},
      {boxed("one", 0, 0, 500, 700), ""},
      {boxed("space", 0, 0, 1, 1), ""},
      {boxed("period", 0, 0, 100, 100), ""},
      // A letter without case is anchored as a lower-case letter; an Arabic
      // mark named by its code point as a mark.
      {boxed("uni0628", 0, -100, 500, 300), "top(250,500) bottom(250,0) "},
      {boxed("uni064E", 100, 550, 200, 650), "_top(150,500) top(150,650) "},
  };
  for (const auto& c : cases) {
    Font font = font_with({c.glyph});
    EXPECT_EQ(anchors_text(default_anchors(font, *font.glyphs[0], "m01")), c.anchors) << c.glyph.name;
  }
  Font font = font_with({boxed("O", 20, -10, 680, 710)});
  EXPECT_TRUE(default_anchors(font, *font.glyphs[0], "m02").empty());  // no such layer or master
}

TEST(Recipes, DefaultAnchorsMeasureComponentsAndRoundHalvesAwayFromZero) {
  Glyph base = boxed("o", 0, 0, 101, 500);
  Glyph comp = composite("o.comp", {"o"});
  // The code point is that of o, yet the result has no topright or ogonek anchor: those extras go
  // by the glyph name, and "o.comp" is not "o".
  comp.unicodes = {0x6F};
  comp.layers["m01"].components[0].xform = translation(-200, 0);
  Font font = font_with({base, comp});
  // Box −200 … −99: centre −149.5 goes to −150.
  EXPECT_EQ(anchors_text(default_anchors(font, *font.glyphs[1], "m01")), "top(-150,500) bottom(-150,0) ");
}

}  // namespace
