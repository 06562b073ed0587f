/*
 * Checks the turning of point traces into contours, and the refitting of contours that already
 * exist, whole or under a trail. Small hand-made inputs pin exact results as contour text, node
 * counts and flags. The two font tests take real glyph outlines instead, bound the deviation of
 * each result, add up node counts over the sample, and are skipped when the font file is absent.
 * Deviation is held to 1.5 times the tolerance plus 1 throughout.
 */
#include "core/outline/pencil_stroke.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "ft_outlines.h"
#include "core/model/outline.h"
#include "node_text.h"
#include "core/outline/fair.h"
#include "core/outline/path.h"
#include "core/outline/simplify.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Takes the outlines at indices 0, every, 2 * every and so on, so a stride of 17 keeps 0, 17, 34.
// The stride must not be 0, or the loop would not advance. An empty result tells the callers to
// skip, as when the font is not installed.
std::vector<Layer> dejavu_layers(std::size_t every) {
  std::vector<Layer> out;
  if (!std::filesystem::exists(kDejaVu)) return out;
  geom::testing_outlines::FreeTypeLibrary lib;
  const auto glyphs = geom::testing_outlines::load_font_outlines(lib, kDejaVu);
  for (std::size_t i = 0; i < glyphs.size(); i += every) {
    Layer layer;
    layer.contours = contours_from_path(glyphs[i].path);
    out.push_back(std::move(layer));
  }
  return out;
}

// Adds 1 for each on-curve node. Contour::nodes holds the off-curve handles too, so nodes.size()
// would count a curve's handles as well.
std::size_t on_curve(const Contour& c) {
  std::size_t n = 0;
  for (const Node& node : c.nodes) n += is_on_curve(node.kind);
  return n;
}

TEST(PencilStroke, ShortTraces) {
  EXPECT_FALSE(fit_freehand_stroke({{0, 0}}, 1));
  const auto line = fit_freehand_stroke({{0, 0}, {30, 40}}, 1);
  ASSERT_TRUE(line);
  EXPECT_EQ(text_of(*line), "m0,0 l30,40");
  EXPECT_FALSE(line->closed);
  EXPECT_FALSE(fit_freehand_stroke({{0, 0}, {1, 1}}, 1));  // merged into one node
}

TEST(PencilStroke, ATraceEndingNearItsStartCloses) {
  // Eight points round a square whose last point is 10 units from the first.
  const std::vector<Point> trace{{0, 0},     {100, 0}, {200, 0}, {200, 100},
                                 {200, 200}, {0, 200}, {0, 100}, {0, 10}};
  const auto c = fit_freehand_stroke(trace, 1);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->closed);
  // Eight trace points come down to four on-curve nodes, as many as the square has corners: the
  // mid-side points and the end point near the start add none.
  EXPECT_EQ(on_curve(*c), 4u);
}

TEST(PencilStroke, GentleTurnsBecomeSmoothSharpOnesStayCorners) {
  std::vector<Point> trace;  // a half circle
  for (int i = 0; i <= 200; ++i)
    trace.push_back({200 * std::cos(M_PI * i / 200), 200 * std::sin(M_PI * i / 200)});
  auto c = fit_pencil_stroke(trace, 1, false, false);
  ASSERT_TRUE(c);
  // Every interior node of the round stroke is smooth.
  ASSERT_GE(on_curve(*c), 3u);
  for (std::size_t i = 1; i + 1 < c->nodes.size(); ++i)
    if (is_on_curve(c->nodes[i].kind)) { EXPECT_TRUE(c->nodes[i].smooth) << text_of(*c); }
  trace.clear();
  for (int i = 0; i <= 100; ++i) trace.push_back({double(i) * 4, 0});
  // Starts at 1 because the loop above already added the corner (400, 0). The 201 points must then
  // come down to three nodes.
  for (int i = 1; i <= 100; ++i) trace.push_back({400, double(i) * 4});
  c = fit_pencil_stroke(trace, 1, false, false);
  ASSERT_TRUE(c);
  EXPECT_EQ(text_of(*c), "m0,0 l400,0 l400,400");
}

TEST(PencilStroke, SaysWhetherTheCurveFittingFailed) {
  // Starts as true so that the first call has to write false, not merely leave the flag alone. The
  // last call likewise has to clear the true left by the failure before it.
  bool fit_failed = true;
  EXPECT_FALSE(fit_pencil_stroke({{0, 0}}, 1, false, false, &fit_failed));
  EXPECT_FALSE(fit_failed) << "too short a trace is no fitting failure";
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(fit_pencil_stroke({{0, 0}, {50, 10}, {inf, 0}, {100, 0}}, 1, false, false, &fit_failed));
  EXPECT_TRUE(fit_failed);
  EXPECT_TRUE(fit_pencil_stroke({{0, 0}, {50, 10}, {100, 0}}, 1, false, false, &fit_failed));
  EXPECT_FALSE(fit_failed);
}

TEST(PencilStroke, PreciseRefitKeepsTheNodesAndRoundsTheHandles) {
  std::vector<Point> trace;  // a quarter of an ellipse, densely traced
  for (int i = 0; i <= 300; ++i)
    trace.push_back({400 * std::cos(M_PI / 2 * i / 300), 150 * std::sin(M_PI / 2 * i / 300)});
  const auto plain = fit_pencil_stroke(trace, 3, false, false);
  const auto precise = fit_pencil_stroke(trace, 3, false, true);
  ASSERT_TRUE(plain && precise);
  EXPECT_EQ(on_curve(*precise), on_curve(*plain));
  Path traced;
  traced.move_to(trace[0]);
  for (Point p : trace) traced.line_to(p);
  // With tolerance 3 the bound is 5.5 units. The doubled first point of the traced path adds only
  // a segment of zero length.
  EXPECT_LE(path_deviation(traced, contour_path(*plain)), 1.5 * 3 + 1);
  // The refit changed the handles from the trace's own points.
  EXPECT_NE(text_of(*precise), text_of(*plain));
  for (const Node& n : precise->nodes) EXPECT_EQ(n.x, std::round(n.x));
}

TEST(PencilStroke, GlyphTracesAreFittedWithinToleranceWithFewerNodes) {
  const auto layers = dejavu_layers(17);
  if (layers.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const double t = 2;
  std::size_t contours = 0, source_nodes = 0, fitted_nodes = 0, more = 0;
  double worst = 0;
  for (const Layer& layer : layers)
    for (const Contour& c : layer.contours) {
      if (on_curve(c) < 3) continue;
      std::vector<Point> trace;
      // Flattening at 0.1 keeps the trace's own error small beside the tolerance of 2.
      for (const auto& line : geom::flatten_path(contour_path(c), 0.1))
        trace.insert(trace.end(), line.points.begin(), line.points.end());
      // A flattened closed subpath does not repeat its start point, so the trace is brought back
      // to it here.
      trace.push_back(trace.front());
      const auto fitted = fit_pencil_stroke(trace, t, true, false);
      ASSERT_TRUE(fitted);
      const double d = path_deviation(contour_path(c), contour_path(*fitted));
      worst = std::max(worst, d);
      EXPECT_LE(d, 1.5 * t + 1);
      ++contours;
      source_nodes += on_curve(c);
      fitted_nodes += on_curve(*fitted);
      if (on_curve(*fitted) > on_curve(c)) ++more;
    }
  std::printf("%zu contours: %zu source nodes, %zu fitted, %zu with more; worst deviation %.3f\n",
              contours, source_nodes, fitted_nodes, more, worst);
  // Nodes land where the source keeps them (turning points of x and y, ends
  // of straight stretches), so the fit needs fewer nodes than the source in
  // all (the source's quadratic curves also carry implied on-curve points).
  // A few contours, mostly S-shaped strokes of symbols whose sources put
  // nodes at inflections rather than at turning points, get a few more.
  EXPECT_LE(fitted_nodes, source_nodes);
  // Integer division rounds down: 100 contours allow 3 with more nodes, and fewer than 30 allow
  // none.
  EXPECT_LE(more, contours / 30);
}

TEST(SimplifyLayer, AWholeFontGetsNoContourWorse) {
  const auto layers = dejavu_layers(5);
  if (layers.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const double t = 2;
  SimplifyCounts total;
  std::size_t nodes_before = 0, nodes_after = 0;
  // The layer is a copy because simplify_layer changes it in place; a second copy keeps the
  // outlines to compare with.
  for (Layer layer : layers) {
    const Layer before = layer;
    const SimplifyCounts counts = simplify_layer(layer, {}, t, false);
    total.simplified += counts.simplified;
    total.left += counts.left;
    total.skipped += counts.skipped;
    ASSERT_EQ(layer.contours.size(), before.contours.size());
    // Directions are corrected, so match contours by their outlines.
    for (const Contour& now : layer.contours) {
      // Counted before the skip below, since nodes_before takes in lone points too.
      nodes_after += now.nodes.size();
      if (on_curve(now) < 2) continue;  // lone points are not simplified
      // Starts above any real deviation, so a contour that matches none of the old ones fails the
      // check.
      double best = 1e300;
      for (const Contour& was : before.contours)
        best = std::min(best, path_deviation(contour_path(was), contour_path(now)));
      EXPECT_LE(best, 1.5 * t + 1);
    }
    for (const Contour& was : before.contours) nodes_before += was.nodes.size();
  }
  std::printf("simplified %llu, left %llu, skipped %llu; nodes %zu -> %zu\n",
              (unsigned long long)total.simplified, (unsigned long long)total.left,
              (unsigned long long)total.skipped, nodes_before, nodes_after);
  EXPECT_GT(total.simplified, 0u);
  EXPECT_LT(nodes_after, nodes_before);
}

TEST(SimplifyLayer, OnlyTheChosenContoursAndOnlyWhenSmaller) {
  // A circle of 64 line nodes, closed, with a brush: replaced by a few curves.
  Layer layer;
  Contour dense;
  dense.closed = true;
  dense.ink = Brush{};
  for (int i = 0; i < 64; ++i) {
    Node n;
    // The negative angle makes the circle run clockwise with y upwards (i = 16 gives (0, -300)),
    // so the positive area checked at the end shows that the direction was turned.
    n.x = std::round(300 * std::cos(-2 * M_PI * i / 64));
    n.y = std::round(300 * std::sin(-2 * M_PI * i / 64));
    dense.nodes.push_back(n);
  }
  layer.contours.push_back(contour_of("l0,0 l10,0 l10,10 l0,10", true));
  layer.contours.push_back(dense);
  // The counts add up to 1 though the layer has two contours: one that was not chosen is not
  // counted at all.
  EXPECT_EQ(simplify_layer(layer, {0}, 2, false), (SimplifyCounts{0, 1, 0}));
  EXPECT_EQ(layer.contours[1], dense);
  EXPECT_EQ(simplify_layer(layer, {1}, 2, false), (SimplifyCounts{1, 0, 0}));
  EXPECT_LT(layer.contours[0].nodes.size(), 40u);  // the largest contour comes first
  EXPECT_TRUE(layer.contours[0].closed);
  EXPECT_TRUE(layer.contours[0].ink);
  EXPECT_GT(contour_area(layer.contours[0]), 0);  // counter-clockwise after the correction
}

TEST(SmoothPath, RefitsOnlyTheSegmentsUnderTheTrail) {
  const Contour zigzag = contour_of(
      "m0,0 l100,0 l110,6 l120,-6 l130,6 l140,-6 l150,0 l400,0", false);
  Contour c = zigzag;
  EXPECT_FALSE(smooth_path(c, {{500, 500}}, 10, 1));  // missed
  EXPECT_EQ(c, zigzag);
  // The zigzag's peaks are 6 units off the trail, within the 8 given here. The far ends at x = 0
  // and x = 400 are well outside and must stay.
  ASSERT_TRUE(smooth_path(c, {{105, 0}, {145, 0}}, 8, 1));
  EXPECT_EQ(c.nodes.front().x, 0);
  EXPECT_EQ(c.nodes.back().x, 400);
  // The zigzag has 8 nodes, so the refit may leave at most 13, handles included.
  EXPECT_LT(c.nodes.size(), zigzag.nodes.size() + 6);
}

}  // namespace
}  // namespace quillora
