/*
 * Exercises the measuring, checking and building of a weight axis from brush-inked masters. One
 * helper makes a single-stroke layer with a given brush, a second spreads such layers over masters
 * and glyphs to form a font, and the tests hand that font to the thickness, neighbour and
 * axis-making functions. Expected values are plain arithmetic on the brush widths, so a change of
 * rule shows up as a wrong number or message.
 */
#include "core/interpolation/weight_axis.h"

#include <gtest/gtest.h>

#include "core/common/text.h"
#include "interpolation_fixtures.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

using test::square_layer;
using test::weight_master;

// A stroke layer: one open skeleton line inked with a brush of those widths.
Layer inked(double min, double max) {
  Layer l;
  l.width = 500;
  Contour c;
  c.nodes = {{100, 0}, {100, 600}};
  l.contours.push_back(c);
  Brush b;
  b.min = min;
  b.max = max;
  l.ink = b;
  return l;
}

// Masters with the brush widths of their glyphs' layers: mean widths give each master its thickness.
Font brushed(std::vector<std::pair<Master, std::vector<double>>> masters) {
  Font f;
  f.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  std::size_t glyphs = 0;
  // The longest list decides how many glyphs exist; a master with a shorter list has no layer in
  // the later glyphs.
  for (auto& [m, means] : masters) glyphs = std::max(glyphs, means.size());
  for (std::size_t i = 0; i < glyphs; ++i) f.glyphs.push_back(new_glyph("g" + std::to_string(i)));
  for (auto& [m, means] : masters) {
    f.masters.push_back(m);
    // Equal min and max make the mean brush width exactly the listed number.
    for (std::size_t i = 0; i < means.size(); ++i) f.glyphs[i].edit().layers[m.id] = inked(means[i], means[i]);
  }
  // The glyphs were pushed straight into the list, so the index is rebuilt before the font is
  // handed out.
  reindex_glyphs(f);
  return f;
}

TEST(WeightAxis, ThicknessIsTheUpperMedianOfBrushMeans) {
  // Sorted, the means are 40, 50, 60, 70; of the middle pair the larger, 60, is taken, not the
  // average 55. With three values the middle one, 50, is the answer.
  EXPECT_EQ(master_thickness(brushed({{weight_master("m01", "R", 400), {70, 40, 60, 50}}}), "m01"), 60);
  EXPECT_EQ(master_thickness(brushed({{weight_master("m01", "R", 400), {40, 60, 50}}}), "m01"), 50);
}

TEST(WeightAxis, NewMasterCheckedAgainstItsNeighbours) {
  Master wide = weight_master("m04", "Wide", 500);
  wide.location["wdth"] = 150;
  Master light = weight_master("m01", "Light", 400);
  light.location["wght"] = 400;  // a neighbour needs a wght value of its own
  Master fresh = weight_master("m03", "New", 700);
  fresh.location["wdth"] = 100;
  const auto check = [&](double thickness, Lang lang = Lang::En) {
    Font f = brushed({{light, {60}},
                      {weight_master("m02", "Black", 900), {160}},
                      {fresh, {thickness}},
                      {wide, {100}}});  // on another width: never a neighbour
    return check_weight_master(f, "m03", lang);
  };
  // The 120 is interpolated between the neighbours: 60 + (700 − 400) / (900 − 400) × (160 − 60).
  // An empty result means the master is accepted.
  EXPECT_FALSE(check(100));  // 120 expected, 20 off, within 35
  // 62 is above 60 but too close to count as bolder. It is also 58 away from 120, so the neighbour
  // message comes before the off-axis one.
  EXPECT_EQ(check(62), "the new master is no bolder than \"Light\" (thickness 62 against 60): start from another "
                       "master or increase the offset");
  EXPECT_EQ(check(155), "the new master is as bold as \"Black\" (thickness 155 against 160): start from another "
                        "master or reduce the offset");
  // 70 clears the lighter neighbour, yet lies 50 from the expected 120, beyond the 35 allowed.
  EXPECT_EQ(check(70), "the new master is off the axis: thickness 70, about 120 expected between \"Light\" and "
                       "\"Black\"; start from another master or change the offset");
  EXPECT_EQ(check(62, Lang::Fr), "le nouveau master n\u2019est pas plus gras que « Light » (épaisseur 62 contre 60) : partez "
                       "d\u2019un autre master ou augmentez le décalage");
}

TEST(WeightAxis, BrushScaledByTheFactor) {
  struct Case {
    double factor, min, max, min_after, max_after;
  } cases[] = {{0.6, 20, 50, 12, 30}, {0.01, 20, 50, 1, 2}, {1.6, 20, 50, 32, 80}};
  for (const auto& c : cases) {
    Brush b;
    b.min = c.min;
    b.max = c.max;
    scale_brush_by_factor(c.factor)(b);
    EXPECT_EQ(b.min, c.min_after) << c.factor;
    EXPECT_EQ(b.max, c.max_after) << c.factor;
  }
}

TEST(WeightAxis, MastersFromBrushDrawings) {
  Font plain = test::regular_bold();
  auto refused = make_weight_axis(plain, "m01", true, 0.6, true, 1.6, Lang::En);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "no inked layer in this master: skeletonise the drawing first (Path › Skeletonise the drawing)");

  Font f;
  f.masters = {weight_master("m01", "Regular", 400)};
  Glyph stroke = new_glyph("l", 'l');
  stroke.layers["m01"] = inked(20, 50);
  Glyph outline = new_glyph("o", 'o');
  // One inked glyph is enough for the call to go ahead; this outline glyph shows the other way of
  // thickening.
  outline.layers["m01"] = square_layer(300, 400);
  f.glyphs = {stroke, outline};
  reindex_glyphs(f);
  // The false leaves out the lighter master, so its factor 0.6 has no effect and one id comes
  // back.
  auto bold_only = make_weight_axis(f, "m01", false, 0.6, true, 1.6, Lang::En);
  ASSERT_TRUE(bold_only) << bold_only.error();
  ASSERT_EQ(bold_only->size(), 1u);
  const Master* bold = master_by_id(f, bold_only->front());
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->name, "Bold");
  EXPECT_EQ(bold->location.at("wght"), 700);
  ASSERT_EQ(f.axes.size(), 1u);
  EXPECT_EQ(f.axes[0].tag, "wght");
  const Layer& brush = glyph_by_name(f, "l")->layers.at(bold->id);
  // 20 × 1.6 = 32 and 50 × 1.6 = 80.
  EXPECT_EQ(brush.ink->min, 32);
  EXPECT_EQ(brush.ink->max, 80);
  // Outlines grow by (1.6 − 1) × 35 / 2 on each side.
  const Layer& square = glyph_by_name(f, "o")->layers.at(bold->id);
  // 35 is the mean of 20 and 50, so each side moves out by 10.5 and this node passes left of zero.
  EXPECT_LT(square.contours[0].nodes[0].x, 0);
  // With wght 700 taken the call is refused whole: no Light master is left behind.
  EXPECT_FALSE(make_weight_axis(f, "m01", true, 0.6, true, 1.6, Lang::En));
  EXPECT_EQ(f.masters.size(), 2u);
}

}  // namespace
}  // namespace quillora
