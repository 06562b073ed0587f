#include "interpolation/derived_glyphs.h"

#include <gtest/gtest.h>

#include "interpolation_fixtures.h"
#include "project/project_file.h"

namespace quillora {
namespace {

using test::square_layer;

Font figures() {
  Font f = test::regular_bold();
  f.glyphs.clear();
  const char* names[] = {"zero", "one", "two", "three"};
  const double regular[] = {500, 520, 480, 495};
  for (int i = 0; i < 4; ++i) {
    Glyph g = new_glyph(names[i], '0' + i);
    g.layers["m01"] = square_layer(100, regular[i]);
    g.layers["m02"] = square_layer(100, 600);
    f.glyphs.push_back(g);
  }
  Glyph& two = f.glyphs[2].edit();
  two.layers["{wght=600}"] = square_layer(77, 333);
  two.layers["m01"].components = {{.base = "one", .xform = {1, 0, 0, 1, 0, 200}}};
  f.glyphs[3].edit().layers["m02"].contours.clear();  // an undrawn layer
  f.glyphs[3].edit().layers["m02"].width = 900;
  reindex_glyphs(f);
  return f;
}

TEST(TabularFigures, WidestFigureOfEachMasterCentred) {
  Font f = figures();
  const GeneratedGlyphs made = make_tabular_figures(f);
  EXPECT_EQ(made.created, 4u);
  EXPECT_FALSE(made.cancelled);
  const Glyph* zero = glyph_by_name(f, "zero.tf");
  ASSERT_TRUE(zero);
  EXPECT_TRUE(zero->unicodes.empty());
  EXPECT_EQ(zero->layers.at("m01").width, 520);
  EXPECT_EQ(zero->layers.at("m01").contours[0].nodes[0].x, 10);
  EXPECT_EQ(glyph_by_name(f, "two.tf")->layers.at("m01").contours[0].nodes[0].x, 20);
  EXPECT_EQ(glyph_by_name(f, "three.tf")->layers.at("m01").contours[0].nodes[0].x, 13);  // 12.5 away from zero
  EXPECT_EQ(zero->layers.at("m02").width, 600);  // the undrawn 900 does not count
  // The composite is decomposed; the intermediate layer is copied unchanged.
  const Glyph* two = glyph_by_name(f, "two.tf");
  EXPECT_TRUE(two->layers.at("m01").components.empty());
  EXPECT_EQ(two->layers.at("m01").contours.size(), 2u);
  EXPECT_EQ(two->layers.at("{wght=600}"), square_layer(77, 333));
  // A second run keeps what exists.
  EXPECT_EQ(make_tabular_figures(f).created, 0u);
}

TEST(TabularFigures, CancelLeavesTheFontAsItWas) {
  Font f = figures();
  const auto before = project_to_json(f);
  ASSERT_TRUE(before);
  TaskProgress progress;
  progress.cancel = true;
  EXPECT_TRUE(make_tabular_figures(f, progress).cancelled);
  EXPECT_EQ(project_to_json(f).value(), *before);
  Font none;
  EXPECT_EQ(make_tabular_figures(none).created, 0u);
}

}  // namespace
}  // namespace quillora
