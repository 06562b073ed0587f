/*
 * Pins down the variation model in three layers: the order and supports built from master
 * locations, the normalising of user coordinates, and whole glyph layers interpolated from a font.
 * The model tests use one number per master, so each expected value can be checked by summing
 * deltas times support scalars. The layer tests go through normalized_master_locations and then
 * interpolate_layer_at, which takes axis coordinates such as 550 and returns no layer when the
 * masters cannot be combined.
 */
#include "core/interpolation/variation_model.h"

#include <gtest/gtest.h>

#include "interpolation_fixtures.h"

namespace quillora {
namespace {

using test::regular_bold;
using test::square_layer;

// Per-master numbers are given in the order in which the locations were listed, not in model
// order. Each is wrapped in a vector of one, so the result is read at [0].
std::vector<double> at(const VariationModel& model, const std::vector<double>& per_master,
                       const NormalizedLocation& target) {
  std::vector<std::vector<double>> values;
  for (double v : per_master) values.push_back({v});
  return interpolate_values(model, values, target);
}

// The corner adds only what the two axes leave unexplained: 100 - 10 - 20 = 70. At (0.5, 0.5) that
// gives 5 + 10 + 70 × 0.25 = 32.5.
TEST(VariationModel, CornerMasterGivesBilinearValues) {
  // Listed out of order: the model puts the default first, then by axis and magnitude.
  const std::vector<NormalizedLocation> locations = {
      {{"wdth", 1}, {"wght", 1}}, {{"wght", 1}}, {}, {{"wdth", 1}}};
  const VariationModel model = build_variation_model(locations);
  EXPECT_EQ(model.order, (std::vector<std::size_t>{2, 3, 1, 0}));
  // Supports are indexed by place in the model, so 3 is the corner, which was listed first.
  EXPECT_EQ(model.supports[3], (Support{{"wdth", {0, 1, 1}}, {"wght", {0, 1, 1}}}));
  const std::vector<double> values = {100, 10, 0, 20};
  for (auto [w, d, expected] : {std::tuple{0.5, 0.5, 32.5}, {1.0, 1.0, 100.0}, {1.0, 0.0, 10.0}, {0.0, 0.0, 0.0},
                                {0.25, 1.0, 0.75 * 20 + 0.25 * 100}}) {
    NormalizedLocation target;
    if (w) target["wght"] = w;
    if (d) target["wdth"] = d;
    EXPECT_NEAR(at(model, values, target)[0], expected, 1e-9) << w << "," << d;
  }
}

TEST(VariationModel, IntermediateMasterSplitsTheAxis) {
  const VariationModel model = build_variation_model({{}, {{"wght", 1}}, {{"wght", 0.5}}});
  EXPECT_EQ(model.order, (std::vector<std::size_t>{0, 2, 1}));
  EXPECT_EQ(model.supports[2], (Support{{"wght", {0.5, 1, 1}}}));
  for (auto [w, expected] : {std::pair{0.25, 3.5}, {0.5, 7.0}, {0.75, 8.5}, {1.0, 10.0}})
    EXPECT_NEAR(at(model, {0, 10, 7}, {{"wght", w}})[0], expected, 1e-9) << w;
}

// A support does not cross the default, so each side scales just its own master: half of -50 is
// -25, half of 80 is 40.
TEST(VariationModel, MastersOnBothSidesOfTheDefaultKeepToTheirSide) {
  // The side below the default comes first, whatever the master order.
  const VariationModel model = build_variation_model({{{"wght", 1}}, {}, {{"wght", -1}}});
  EXPECT_EQ(model.order, (std::vector<std::size_t>{1, 2, 0}));
  const std::vector<double> values = {80, 0, -50};
  EXPECT_NEAR(at(model, values, {{"wght", -0.5}})[0], -25, 1e-9);
  EXPECT_NEAR(at(model, values, {{"wght", 0.5}})[0], 40, 1e-9);
  EXPECT_NEAR(at(model, values, {})[0], 0, 1e-9);
}

// The order and supports of the OpenType tool chain, which the variable
// font follows: axes in the font's order, then by tag; off-axis masters lying
// on more of the axes' own points first; a support cut only by earlier masters
// on the same axes.
TEST(VariationModel, OrderAndSupportsOfTheVariableFont) {
  // Without an axis list wdth precedes wght by tag; passing the font's axes reverses the two.
  const std::vector<NormalizedLocation> two_axes = {{}, {{"wght", 1}}, {{"wdth", 1}}};
  EXPECT_EQ(build_variation_model(two_axes).order, (std::vector<std::size_t>{0, 2, 1}));
  EXPECT_EQ(build_variation_model(two_axes, {"wght", "wdth"}).order, (std::vector<std::size_t>{0, 1, 2}));

  // The corner is not narrowed by the master at wght 0.5 alone.
  const std::vector<NormalizedLocation> corner = {{}, {{"wght", 1}}, {{"wdth", 1}}, {{"wght", 0.5}},
                                                  {{"wdth", 1}, {"wght", 1}}};
  const VariationModel model = build_variation_model(corner);
  EXPECT_EQ(model.order, (std::vector<std::size_t>{0, 2, 3, 1, 4}));
  EXPECT_EQ(model.supports[4], (Support{{"wdth", {0, 1, 1}}, {"wght", {0, 1, 1}}}));
  // wdth gives 20 × 0.5 = 10 and wght 0.5 gives 4 × 0.5 = 2, while wght 1 has not started yet. The
  // corner's delta is 50 - 20 - 10 = 20, times 0.25 × 0.5 makes 2.5. Were its support narrowed to
  // start at wght 0.5, the corner would add nothing and the sum would be 12.
  EXPECT_NEAR(at(model, {0, 10, 20, 4, 50}, {{"wght", 0.25}, {"wdth", 0.5}})[0], 14.5, 1e-9);
  // Both coordinates of the corner lie on the axes' points, one of the other's.
  const VariationModel on_points =
      build_variation_model({{}, {{"wght", 1}}, {{"wdth", 1}}, {{"wdth", 1}, {"wght", 0.5}}, {{"wdth", 1}, {"wght", 1}}});
  EXPECT_EQ(on_points.order, (std::vector<std::size_t>{0, 2, 1, 4, 3}));
  EXPECT_EQ(on_points.supports[4], (Support{{"wdth", {0, 1, 1}}, {"wght", {0, 0.5, 1}}}));
}

// Repeated locations are accepted here, unlike in fontTools, which raises an error. The result
// must equal a model holding just the later master: 9 at 0.3 and 30 at 1, with the value 10
// leaving no trace.
TEST(VariationModel, LaterOfTwoMastersAtOneLocationWins) {
  const VariationModel model = build_variation_model({{}, {{"wght", 1}}, {{"wght", 1}}});
  const VariationModel without = build_variation_model({{}, {{"wght", 1}}});
  for (double w : {0.3, 1.0}) {
    EXPECT_NEAR(at(model, {0, 10, 30}, {{"wght", w}})[0], at(without, {0, 30}, {{"wght", w}})[0], 1e-9);
  }
}

// 550 lies halfway between 400 and 700; 900 is held at the maximum and becomes 1. An axis at its
// default is dropped, so asking for 400 and asking for nothing give the same empty location.
TEST(NormalizeLocation, ClampsAndIgnoresUnknownTags) {
  const Font f = regular_bold();
  EXPECT_EQ(normalize_location(f.axes, {{"wght", 550}}), (NormalizedLocation{{"wght", 0.5}}));
  EXPECT_EQ(normalize_location(f.axes, {{"wght", 900}, {"XXXX", 3}}), (NormalizedLocation{{"wght", 1}}));
  EXPECT_TRUE(normalize_location(f.axes, {{"wght", 400}}).empty());
  EXPECT_TRUE(normalize_location(f.axes, {}).empty());
}

// At a master's own location the layer must come back exactly equal, and beyond the axis end the
// last master is kept. At 550 the squares of 100 and 200 average to 150 and the widths to 550.
TEST(InterpolateLayer, TwoMastersGiveTheMastersAndTheirAverage) {
  Font f = regular_bold();
  const MasterModel masters = normalized_master_locations(f);
  const Glyph& a = *f.glyphs[0];
  EXPECT_EQ(interpolate_layer_at(masters, a, {}), a.layers.at("m01"));
  EXPECT_EQ(interpolate_layer_at(masters, a, {{"wght", 700}}), a.layers.at("m02"));
  EXPECT_EQ(interpolate_layer_at(masters, a, {{"wght", 1000}}), a.layers.at("m02"));
  EXPECT_EQ(interpolate_layer_at(masters, a, {{"wght", 550}}), square_layer(150, 550));
  EXPECT_EQ(interpolate_layer_at(masters, a, {{"wght", 550}, {"ZZZZ", 9}}), square_layer(150, 550));
}

// A layer named after a location in braces acts as one more master, for this glyph alone. At 525,
// halfway from 400 to 650, x is 110; at 700 the layer's influence has faded out and Bold returns
// unchanged.
TEST(InterpolateLayer, IntermediateLayerTakesPartAtItsLocation) {
  Font f = regular_bold();
  Glyph& a = edit_glyph(f, 0);
  a.layers["{wght=650}"] = square_layer(120, 540);
  a.layers["{wght=oops}"] = square_layer(999, 999);  // does not parse: ignored
  const MasterModel masters = normalized_master_locations(f);
  EXPECT_EQ(interpolate_layer_at(masters, a, {{"wght", 650}}), a.layers.at("{wght=650}"));
  // Between the default and the intermediate layer: 100 → 120 over 400 → 650.
  const auto half = interpolate_layer_at(masters, a, {{"wght", 525}});
  ASSERT_TRUE(half);
  EXPECT_NEAR(half->contours[0].nodes[2].x, 110, 1e-9);
  EXPECT_EQ(interpolate_layer_at(masters, a, {{"wght", 700}}), a.layers.at("m02"));
}

TEST(InterpolateLayer, RefusesMissingOrIncompatibleLayers) {
  Font f = regular_bold();
  const MasterModel masters = normalized_master_locations(f);
  // Works on a copy of the glyph, so the model still expects a layer for m02 when that layer loses
  // a node and then disappears.
  Glyph a = *f.glyphs[0];
  a.layers["m02"].contours[0].nodes.pop_back();
  EXPECT_FALSE(interpolate_layer_at(masters, a, {{"wght", 550}}));
  a.layers.erase("m02");
  EXPECT_FALSE(interpolate_layer_at(masters, a, {{"wght", 550}}));
}

// Limits apply to the interpolated result, so even a target exactly on a master can differ from
// that master's stored values.
TEST(InterpolateLayer, WidthsBrushesAnchorsAndAbsentValues) {
  Font f = regular_bold();
  Glyph& a = edit_glyph(f, 0);
  for (auto [id, w, min] : {std::tuple{"m01", 0.8, 0.5}, {"m02", 1.4, 0.5}}) {
    Layer& l = a.layers[id];
    l.contours[0].nodes[0].set_w(w);
    l.ink = Brush{};
    l.ink->min = min;
    l.ink->max = 0.2;
    l.anchors = {{"top", 10, 20}, {"bottom", 30, 40}};
  }
  // Anchors are paired by name. The half-way x values are (30 + 50) / 2 = 40 for bottom and (10 +
  // 30) / 2 = 20 for top; pairing by position would give 30 for both.
  a.layers["m02"].anchors = {{"bottom", 50, 60}, {"top", 30, 40}};  // order does not matter
  const MasterModel masters = normalized_master_locations(f);
  const auto bold = interpolate_layer_at(masters, a, {{"wght", 700}});
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->contours[0].nodes[0].w(), 1.0);    // 1.4 clamped
  EXPECT_FALSE(bold->contours[0].nodes[1].w());      // absent stays absent
  EXPECT_EQ(bold->ink->min, 1.0);                  // 0.5 raised to 1
  EXPECT_EQ(bold->ink->max, 1.0);                  // never below the minimum
  const auto half = interpolate_layer_at(masters, a, {{"wght", 550}});
  ASSERT_TRUE(half);
  EXPECT_NEAR(*half->contours[0].nodes[0].w(), 1.0, 1e-9);  // (0.8 + 1.4) / 2 = 1.1, clamped
  ASSERT_EQ(half->anchors.size(), 2u);
  EXPECT_EQ(half->anchors[0].name, "bottom");  // anchors come in name order
  EXPECT_EQ(half->anchors[0].x, 40);
  EXPECT_EQ(half->anchors[1].x, 20);
}

// With the axes cleared, wght is an unknown tag and is ignored, leaving the single master's layer.
TEST(InterpolateLayer, OneMasterReturnsItsLayer) {
  Font f = regular_bold();
  f.masters.pop_back();
  f.axes.clear();
  const MasterModel masters = normalized_master_locations(f);
  EXPECT_EQ(interpolate_layer_at(masters, *f.glyphs[0], {{"wght", 700}}), f.glyphs[0]->layers.at("m01"));
}

// 600 lies between the masters at 500 and 700, yet nothing is returned: deltas are measured from a
// master at the default, 400, and none is there. Clearing the location puts the first master back
// at the default, since a missing coordinate counts as the axis default.
TEST(InterpolateLayer, NoMasterAtTheDefaultGivesNothing) {
  Font f = regular_bold();
  f.masters[0].location["wght"] = 500;
  EXPECT_FALSE(interpolate_layer_at(normalized_master_locations(f), *f.glyphs[0], {{"wght", 600}}));
  EXPECT_EQ(default_master_problem(f, Lang::Fr),
            "aucun master à l\u2019emplacement par défaut\u00A0: ajoutez-en un ou déplacez un master");
  f.masters[0].location.clear();
  EXPECT_FALSE(default_master_problem(f, Lang::Fr));
}

}  // namespace
}  // namespace quillora
