/*
 * Holds the built-in demo project to exact values: its masters, instances, widths, outlines,
 * accented composite, kerning and feature text. Each test calls build_demo_project afresh and only
 * reads the result, so the tests share no state and can run in any order. Metrics and shapes are
 * read per master, m01 for Regular weight and m02 for Bold, and the last test serialises two
 * builds to show that the result is repeatable.
 */
#include <gtest/gtest.h>

#include "core/glyphdata/demo.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"
#include "core/project/project_file.h"
#include "repertoire_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

TEST(Demo, GlyphsMastersAndWidths) {
  const Font font = build_demo_project();
  EXPECT_EQ(font.info.family, "Quillora Demo");
  ASSERT_EQ(font.axes.size(), 1u);
  EXPECT_EQ(font.axes[0].tag, "wght");
  ASSERT_EQ(font.masters.size(), 2u);
  EXPECT_EQ(font.masters[1].id, "m02");
  EXPECT_EQ(font.masters[1].name, "Bold");
  EXPECT_EQ(font.masters[0].location.at("wght"), 400);
  EXPECT_EQ(font.masters[1].location.at("wght"), 700);
  ASSERT_EQ(font.instances.size(), 3u);
  EXPECT_EQ(font.instances[1].name, "Medium");
  // Medium sits halfway between the masters: (400 + 700) / 2 = 550.
  EXPECT_EQ(font.instances[1].location.at("wght"), 550);
  EXPECT_EQ(names_of(font), (std::vector<std::string>{"space", "H", "O", "o", "e", "n", "acutecomb", "eacute"}));

  const struct {
    const char* glyph;
    double regular, bold;
  } widths[] = {{"space", 250, 250}, {"H", 720, 880}, {"O", 780, 860}, {"o", 600, 680},
                {"e", 600, 680},     {"n", 660, 820}, {"acutecomb", 0, 0}, {"eacute", 600, 680}};
  for (const auto& w : widths) {
    EXPECT_EQ(layer_of(font, w.glyph, "m01").width, w.regular) << w.glyph;
    EXPECT_EQ(layer_of(font, w.glyph, "m02").width, w.bold) << w.glyph;
  }
  for (const GlyphHandle& g : font.glyphs) {
    // Exactly two layers means one for each master, even for space, whose width is the same in
    // both.
    EXPECT_EQ(g->layers.size(), 2u) << g->name;
    EXPECT_TRUE(g->export_);
  }
}

TEST(Demo, ShapesFollowTheStem) {
  const Font font = build_demo_project();
  const Layer& h = layer_of(font, "H");
  ASSERT_EQ(h.contours.size(), 3u);
  // The third contour is the crossbar. It is 374 - 310 = 64 units high and centred in the 720
  // advance, with 160 units on either side.
  EXPECT_EQ(path_bounds(contour_path(h.contours[2])), (Rect{160, 310, 560, 374}));
  const Layer& e = layer_of(font, "e", "m02");
  ASSERT_EQ(e.contours.size(), 3u);
  // The bar of the bold e is 352 - 240 = 112 units high, centred in an advance of 680.
  EXPECT_EQ(path_bounds(contour_path(e.contours[2])), (Rect{200, 240, 480, 352}));
  // A ring: the outer ellipse counter-clockwise, the inner reversed.
  const Layer& o = layer_of(font, "O");
  // The size is asserted first because the lines below index both contours.
  ASSERT_EQ(o.contours.size(), 2u);
  EXPECT_GT(contour_area(o.contours[0]), 0);
  EXPECT_LT(contour_area(o.contours[1]), 0);
  EXPECT_EQ(path_bounds(contour_path(o.contours[0])), (Rect{50, -10, 730, 710}));
  // Set against the outer box, the ring is 130 - 50 = 80 units thick at the sides and 54 + 10 = 64
  // at top and bottom, the same 64 as the crossbar of H.
  EXPECT_EQ(path_bounds(contour_path(o.contours[1])), (Rect{130, 54, 650, 646}));
  const Layer& acute = layer_of(font, "acutecomb");
  EXPECT_EQ(acute.anchors, (std::vector<Anchor>{{"_top", 50, 500}}));
  EXPECT_EQ(acute.contours[0].nodes[2].x, 160);
}

TEST(Demo, AccentedCompositeKerningAndFeatures) {
  const Font font = build_demo_project();
  for (const char* key : {"m01", "m02"}) {
    const Layer& eacute = layer_of(font, "eacute", key);
    ASSERT_EQ(eacute.components.size(), 2u);
    EXPECT_EQ(eacute.components[0].base, "e");
    EXPECT_EQ(eacute.components[1].base, "acutecomb");
    EXPECT_TRUE(eacute.components[0].aligned && eacute.components[1].aligned);
    // The accent's _top anchor is at x = 50, so a shift of 250 brings it to x = 300, the middle of
    // the 600-wide regular e. Both masters must give this same shift.
    EXPECT_EQ(eacute.components[1].xform, translation(250, 0)) << key;
  }
  EXPECT_EQ(font.groups.at("public.kern1.O"), (std::vector<std::string>{"O", "o"}));
  EXPECT_EQ(pair_kerning(font, "m01", "H", "o"), -30);
  EXPECT_EQ(pair_kerning(font, "m01", "o", "H"), -15);
  EXPECT_EQ(pair_kerning(font, "m02", "H", "o"), -50);
  EXPECT_EQ(pair_kerning(font, "m02", "O", "H"), -25);
  EXPECT_EQ(font.features, "feature liga {\n    sub H H by O;\n} liga;\n");
  // The three lines take 15 + 18 + 8 = 41 bytes, newlines included.
  EXPECT_EQ(font.features.size(), 41u);
}

TEST(Demo, TwoBuildsSerialiseToTheSameBytes) {
  const Font a = build_demo_project();
  const Font b = build_demo_project();
  auto text_a = project_to_json(a);
  auto text_b = project_to_json(b);
  // Serialising can fail, and the texts may only be dereferenced once both are known to exist.
  ASSERT_TRUE(text_a) << text_a.error();
  ASSERT_TRUE(text_b) << text_b.error();
  EXPECT_EQ(*text_a, *text_b);
  // Two nearly empty texts would also be equal, so a minimum size shows that the project was
  // really written out.
  EXPECT_GT(text_a->size(), 1000u);
}

}  // namespace
