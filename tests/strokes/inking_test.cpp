// The inking of stroke layers: stamped and exact, the entry points, the
// fallback list, the drawn stroke and its fit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "base/result.h"
#include "core/outline/boolean.h"
#include "core/stroke/exact.h"
#include "core/stroke/fit_stroke.h"
#include "core/stroke/ink_layer.h"
#include "core/stroke/inking.h"
#include "stroke_fixtures.h"

namespace quillora {
namespace {

using test::FailingBooleans;
using test::polyline_stroke;
using test::preset;
using test::stroke_layer;

std::size_t count_verbs(const Contour& c, NodeKind kind) {
  std::size_t n = 0;
  for (const Node& node : c.nodes) n += node.kind == kind;
  return n;
}

TEST(InkLayer, LayersWithoutBrushAndFilledShapesStay) {
  Layer plain;
  plain.contours = {polyline_stroke({{0, 0}, {100, 0}})};
  plain.contours.push_back(test::square_contour(0, 0, 50));
  plain.contours.back().ink = preset("Pinceau");
  EXPECT_EQ(ink_layer(plain, false), plain);
  EXPECT_EQ(ink_layer_for_export(plain).layer, plain);
  EXPECT_TRUE(ink_layer_for_export(plain).clean);
  Layer copy = plain;
  EXPECT_FALSE(ink_layer_in_place(copy));
  // A closed contour with its own brush is a filled shape, not a stroke.
  Layer shapes = stroke_layer(preset("Pinceau"), {test::square_contour(0, 0, 50)});
  shapes.contours[0].ink = preset("Plume biseautée");
  const Layer inked = ink_layer(shapes, false);
  ASSERT_EQ(inked.contours.size(), 1u);
  EXPECT_EQ(inked.contours[0].nodes.size(), 4u);
  EXPECT_FALSE(inked.ink);
}

TEST(InkLayer, OneNodeStrokeIsADot) {
  Contour dot;
  dot.nodes = {test::stroke_node(200, 200, NodeKind::Move)};
  const Layer inked = ink_layer(stroke_layer(preset("Crayon"), {dot}), false);
  ASSERT_EQ(inked.contours.size(), 1u);
  const auto box = path_bounds(contours_path(inked));
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x_max - box->x_min, 34, 2);
}

TEST(InkLayer, CapsCutTheEndUnlessNearlyAlongTheStroke) {
  // A 90° cut gives a flat end at x = 300; a 5° one leaves it round and longer.
  Brush crayon = preset("Crayon");
  crayon.taper = 0;
  for (const auto& [cap, flat] : {std::pair{90.0, true}, std::pair{5.0, false}}) {
    Contour s = polyline_stroke({{0, 0}, {300, 0}});
    s.nodes.back().set_cap(cap);
    const Layer inked = ink_layer(stroke_layer(crayon, {s}), false);
    const auto box = path_bounds(contours_path(inked));
    ASSERT_TRUE(box);
    if (flat) EXPECT_NEAR(box->x_max, 300, 1.5) << cap;
    else EXPECT_NEAR(box->x_max, 317, 1.5) << cap;
  }
}

TEST(InkLayer, CacheServesRepeatsAndEmptiesPastItsLimit) {
  clear_ink_cache();
  Contour s = polyline_stroke({{0, 0}, {150, 40}, {300, 0}});
  s.nodes[1].set_a(30);
  const Layer layer = stroke_layer(preset("Plume biseautée"), {s});
  const Layer first = ink_layer(layer, false);
  EXPECT_EQ(ink_cache_size(), 1u);
  EXPECT_EQ(ink_layer(layer, false), first);
  EXPECT_EQ(ink_cache_size(), 1u);
  Layer turned = layer;
  turned.contours[0].nodes[1].set_a(60);
  EXPECT_NE(ink_layer(turned, false), first);
  EXPECT_EQ(ink_cache_size(), 2u);
  // Smoothing, melt, seams and smooth flags do not change the key.
  Layer same = layer;
  same.contours[0].nodes[1].smooth = true;
  same.ink->smoothing = 0.9;
  EXPECT_EQ(stroke_cache_key(same.contours[0], *same.ink, false, 40),
            stroke_cache_key(layer.contours[0], *layer.ink, false, 40));
  EXPECT_NE(stroke_cache_key(layer.contours[0], *layer.ink, true, 40),
            stroke_cache_key(layer.contours[0], *layer.ink, false, 40));
  // Fill the cache to 513 entries with tiny dots; the next new stroke empties it first.
  clear_ink_cache();
  Contour dot;
  dot.nodes = {test::stroke_node(0, 0, NodeKind::Move)};
  for (int i = 0; ink_cache_size() < 513; ++i) {
    dot.nodes[0].x = i;
    (void)ink_layer(stroke_layer(preset("Feutre"), {dot}), false);
  }
  dot.nodes[0].x = -1;
  (void)ink_layer(stroke_layer(preset("Feutre"), {dot}), false);
  EXPECT_EQ(ink_cache_size(), 1u);
}

TEST(InkLayer, TwoStrokesAreUnitedOneIsNot) {
  const Contour a = polyline_stroke({{0, 0}, {300, 0}});
  const Contour b = polyline_stroke({{150, -150}, {150, 150}});
  const Layer one = ink_layer(stroke_layer(preset("Crayon"), {a}), false);
  EXPECT_EQ(one.contours.size(), 1u);
  const Layer cross = ink_layer(stroke_layer(preset("Crayon"), {a, b}), false);
  EXPECT_EQ(cross.contours.size(), 1u);  // one contour after the union
  EXPECT_TRUE(test::whole_units(cross));
}

TEST(ExactInking, DeclinesForBroadNibsTaperAndMelt) {
  const Contour s = polyline_stroke({{0, 0}, {300, 0}});
  Brush tapered = preset("Feutre");
  tapered.taper = 0.2;
  EXPECT_FALSE(ink_layer_exact(stroke_layer(tapered, {s})));
  Layer broad = stroke_layer(preset("Feutre"), {s});
  broad.contours[0].ink = preset("Plume biseautée");
  EXPECT_FALSE(ink_layer_exact(broad));
  EXPECT_FALSE(ink_layer_exact(Layer{}));
  EXPECT_TRUE(ink_layer_exact(stroke_layer(preset("Feutre"), {s})));
}

TEST(ExactInking, StadiumCutEndsAndRings) {
  // Two parallel lines and two round caps of two arcs each.
  const Layer stadium = stroke_offset_outline(stroke_layer(preset("Feutre"), {polyline_stroke({{0, 0}, {300, 0}})}));
  ASSERT_EQ(stadium.contours.size(), 1u);
  const Contour& c = stadium.contours[0];
  EXPECT_EQ(count_verbs(c, NodeKind::Curve), 4u);
  EXPECT_EQ(count_verbs(c, NodeKind::Line), 2u);
  EXPECT_GT(contour_area(c), 0);
  const auto box = path_bounds(contours_path(stadium));
  EXPECT_NEAR(box->x_min, -36, 1e-6);
  EXPECT_NEAR(box->y_max, 36, 1e-6);
  // A cap of 90 cuts the end straight; 5 leaves it round.
  for (const auto& [cap, x_max] : {std::pair{90.0, 300.0}, std::pair{5.0, 336.0}}) {
    Contour s = polyline_stroke({{0, 0}, {300, 0}});
    s.nodes.back().set_cap(cap);
    const auto b = path_bounds(contours_path(stroke_offset_outline(stroke_layer(preset("Feutre"), {s}))));
    EXPECT_NEAR(b->x_max, x_max, 1e-6) << cap;
  }
  // A closed-looking stroke whose ends are 1.5 apart: a ring of two opposite contours.
  std::vector<Point> loop;
  for (int i = 0; i <= 24; ++i) {
    const double a = 2 * M_PI * i / 24 * (1 - 0.0012);
    loop.push_back({200 * std::cos(a), 200 * std::sin(a)});
  }
  Contour ring;
  ring.nodes.push_back(test::stroke_node(loop[0].x, loop[0].y, NodeKind::Move));
  for (std::size_t i = 1; i < loop.size(); ++i) ring.nodes.push_back(test::stroke_node(loop[i].x, loop[i].y));
  ASSERT_LT(std::hypot(loop.back().x - loop[0].x, loop.back().y - loop[0].y), 2);
  const Layer rings = stroke_offset_outline(stroke_layer(preset("Feutre"), {ring}));
  ASSERT_EQ(rings.contours.size(), 2u);
  EXPECT_LT(contour_area(rings.contours[0]) * contour_area(rings.contours[1]), 0);
}

TEST(ExactInking, RightAngleCornerIsRoundOutside) {
  const Layer out = *ink_layer_exact(stroke_layer(preset("Feutre"), {polyline_stroke({{0, 0}, {300, 0}, {300, 300}})}));
  ASSERT_EQ(out.contours.size(), 1u);
  EXPECT_TRUE(test::whole_units(out));
  // The outside of the corner is the arc around (300, 0), not the square corner.
  const auto near = geom::nearest_point(contours_path(out), {336, -36});
  EXPECT_GT(near->distance, 10);
}

TEST(ExportInking, FallsBackToTheOffsetOutlineWhenABooleanFails) {
  const Layer layer = stroke_layer(preset("Pinceau"), {polyline_stroke({{0, 0}, {300, 0}}), polyline_stroke({{150, -100}, {150, 100}})});
  const ExportInk good = ink_layer_for_export(layer);
  EXPECT_TRUE(good.clean);
  clear_ink_cache();
  {
    FailingBooleans failing;
    const ExportInk fallback = ink_layer_for_export(layer);
    EXPECT_FALSE(fallback.clean);
    EXPECT_EQ(fallback.layer, stroke_offset_outline(layer));
    // A silhouette made through a failed boolean is not cached: inked again,
    // the one-stroke layer falls back again instead of passing for clean.
    const Layer one = stroke_layer(preset("Pinceau"), {polyline_stroke({{0, 250}, {310, 250}})});
    EXPECT_FALSE(ink_layer_for_export(one).clean);
    EXPECT_FALSE(ink_layer_for_export(one).clean);
  }
  // A round nib without taper or melt is inked exactly.
  const Layer felt = stroke_layer(preset("Feutre"), {polyline_stroke({{0, 0}, {300, 0}})});
  const ExportInk exact = ink_layer_for_export(felt);
  EXPECT_TRUE(exact.clean);
  EXPECT_EQ(exact.layer, *ink_layer_exact(felt));
}

TEST(InkFallbacks, EachNameOnceWhereItFirstCame) {
  std::vector<std::string> fallbacks;
  add_ink_fallback(fallbacks, "a");
  add_ink_fallback(fallbacks, "b");
  add_ink_fallback(fallbacks, "a");
  add_ink_fallbacks(fallbacks, {"c", "b", "d", "c"});
  EXPECT_EQ(fallbacks, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(DrawnStroke, MergesAtTheFirstShapesPlace) {
  std::vector<StrokeSample> across;
  for (int x = -50; x <= 650; x += 10) across.push_back({std::nullopt, double(x), 50, 1});
  Layer layer;
  layer.contours = {polyline_stroke({{0, 300}, {100, 300}}), test::square_contour(0, 0, 100),
                    test::square_contour(1000, 1000, 50), test::square_contour(500, 0, 100)};
  const std::size_t made = ink_drawn_stroke(layer, preset("Crayon"), across, true);
  EXPECT_GE(made, 1u);
  ASSERT_EQ(layer.contours.size(), 3u);  // the stroke, the far square, and the merged shape
  EXPECT_FALSE(layer.contours[0].closed);
  EXPECT_TRUE(layer.contours[1].closed);
  EXPECT_GT(std::fabs(contour_area(layer.contours[1])), 100 * 100 * 2);
  EXPECT_EQ(layer.contours[2], test::square_contour(1000, 1000, 50));
  // Without merging, the silhouette is appended and the shapes stay.
  Layer apart;
  apart.contours = {test::square_contour(0, 0, 100)};
  const std::size_t added = ink_drawn_stroke(apart, preset("Crayon"), across, false);
  EXPECT_EQ(added, apart.contours.size() - 1);
  EXPECT_EQ(apart.contours[0], test::square_contour(0, 0, 100));
  Layer untouched;
  EXPECT_EQ(ink_drawn_stroke(untouched, preset("Crayon"), {}, true), 0u);
  EXPECT_TRUE(untouched.contours.empty());
}

TEST(StrokeFit, NodesCarryRoundedPressuresAndAngles) {
  std::vector<StrokeSample> samples;
  for (int i = 0; i <= 60; ++i) samples.push_back({12.34, i * 5.0, 40 * std::sin(i / 10.0), 0.456});
  const auto c = fit_drawn_stroke(preset("Crayon"), samples);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->closed);
  EXPECT_FALSE(c->ink);
  for (const Node& n : c->nodes) {
    EXPECT_EQ(n.x, std::round(n.x));
    if (!is_on_curve(n.kind)) continue;
    EXPECT_EQ(n.w(), 0.46);
    EXPECT_EQ(n.a(), 12.3);
  }
  samples.back().angle.reset();
  const auto one = fit_silhouette(preset("Crayon"), {{std::nullopt, 10, 10, 1}}, 11, 5).contour;
  ASSERT_TRUE(one);
  EXPECT_EQ(one->nodes.size(), 2u);
  EXPECT_FALSE(one->nodes[0].a());
  EXPECT_FALSE(fit_drawn_stroke(preset("Crayon"), {}));
}

// An optimised fit that never finishes within its deadline.
Result<Path> stalling_fit(const Path&, double, double, std::chrono::steady_clock::time_point deadline) {
  std::this_thread::sleep_until(deadline);
  return fail("ran past its deadline");
}

TEST(StrokeFit, TimeOutFallsBackToSubdivisionForThatFitOnly) {
  std::vector<StrokeSample> samples;
  for (int i = 0; i <= 30; ++i) samples.push_back({std::nullopt, i * 10.0, 30 * std::sin(i / 5.0), 1});
  const Brush brush = preset("Crayon");
  const SilhouetteFit plain = fit_silhouette(brush, samples, 8, 4);
  ASSERT_TRUE(plain.contour);
  EXPECT_FALSE(plain.optimised_timed_out);
  const OptimisedStrokeFit former = set_optimised_stroke_fit(&stalling_fit);
  testing::internal::CaptureStderr();
  const SilhouetteFit late = fit_silhouette(brush, samples, 8, 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(late.contour);
  EXPECT_TRUE(late.optimised_timed_out);
  // The fit asked not to try the optimised one does not wait for it.
  const SilhouetteFit skipped = fit_silhouette(brush, samples, 8, 4, false);
  EXPECT_FALSE(skipped.optimised_timed_out);
  EXPECT_EQ(skipped.contour->nodes.size(), late.contour->nodes.size());
  set_optimised_stroke_fit(former);
  // A time-out leaves nothing behind: the next fit tries the optimised one again.
  const SilhouetteFit again = fit_silhouette(brush, samples, 8, 4);
  EXPECT_FALSE(again.optimised_timed_out);
  EXPECT_EQ(again.contour->nodes.size(), plain.contour->nodes.size());
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// The point structure of an outline: per contour, its node kinds in order.
std::vector<std::vector<NodeKind>> structure(const Layer& layer) {
  std::vector<std::vector<NodeKind>> out;
  for (const Contour& c : layer.contours) {
    out.emplace_back();
    for (const Node& n : c.nodes) out.back().push_back(n.kind);
  }
  return out;
}

TEST(CompatibleInking, EveryInkedLayerOfTheGlyphSharesTheSplitPoints) {
  EXPECT_EQ(merge_corner_lists({{1, 3}, {}}, {{3, 2}, {4}}), (std::vector<std::vector<std::size_t>>{{1, 2, 3}, {4}}));
  // One master turns sharply at node 1, the other at node 2, the intermediate
  // layer nowhere: all three are split at both, a layer without a brush is not asked.
  Glyph g;
  g.name = "A";
  g.layers["m01"] = stroke_layer(preset("Feutre"), {polyline_stroke({{0, 0}, {200, 0}, {200, 200}, {200, 400}})});
  g.layers["m02"] = stroke_layer(preset("Feutre"), {polyline_stroke({{0, 0}, {200, 0}, {400, 0}, {400, 200}})});
  g.layers["wght=550"] = stroke_layer(preset("Feutre"), {polyline_stroke({{0, 0}, {100, 10}, {200, 20}, {300, 30}})});
  g.layers["plain"].contours = {polyline_stroke({{0, 0}, {50, 50}, {0, 100}, {50, 150}, {0, 200}})};
  EXPECT_EQ(stroke_offset_outline(g.layers["m01"]).contours.size(), 2u);
  const Layer first = ink_layer_compatible(g, g.layers["m01"]);
  ASSERT_EQ(first.contours.size(), 3u);
  EXPECT_FALSE(first.ink);
  for (const char* key : {"m02", "wght=550"}) EXPECT_EQ(structure(ink_layer_compatible(g, g.layers[key])), structure(first)) << key;
  EXPECT_EQ(ink_layer_compatible(g, g.layers["plain"]), g.layers["plain"]);
  // An extra stroke in one master: every layer is split at its own corners.
  g.layers["m02"].contours.push_back(polyline_stroke({{0, 300}, {100, 300}}));
  for (const char* key : {"m01", "m02", "wght=550"})
    EXPECT_EQ(ink_layer_compatible(g, g.layers[key]), stroke_offset_outline(g.layers[key])) << key;
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

TEST(InkLayer, MeltRadiusAndProfileLines) {
  Brush thin = preset("Crayon");
  thin.max = 1;
  const std::vector<Contour> strokes{polyline_stroke({{0, 0}, {300, 0}}), polyline_stroke({{150, -150}, {150, 150}})};
  for (double melt : {0.0, 0.5}) {
    thin.melt = melt;
    clear_ink_cache();
    setenv("QUILLORA_PROFILE", "", 1);
    ::testing::internal::CaptureStderr();
    (void)ink_layer(stroke_layer(thin, strokes), false);
    const std::string err = ::testing::internal::GetCapturedStderr();
    unsetenv("QUILLORA_PROFILE");
    EXPECT_NE(err.find("encrage · fusion de 2 silhouettes ("), std::string::npos) << err;
    EXPECT_EQ(err.find("encrage · fusion des jonctions (rayon 1) : ") != std::string::npos, melt > 0) << err;
  }
}

}  // namespace
}  // namespace quillora
