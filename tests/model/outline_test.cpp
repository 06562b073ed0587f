/*
 * Checks the outline functions on small shapes built by hand: contours split into segments, turned
 * into paths and back, reversed, measured and transformed, and glyphs drawn through components,
 * colour layers and an inker. Helpers shorten a path or contour to a string of letters, so that a
 * case can state the expected structure in one word. The backdrop switch and the installed inker
 * are shared by the whole process, and the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "core/model/outline.h"
#include "model_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

Contour contour_of(std::vector<Node> nodes, bool closed) {
  Contour c;
  c.nodes = std::move(nodes);
  c.closed = closed;
  return c;
}

Node on(double x, double y, NodeKind k = NodeKind::Line) { return {x, y, k}; }
Node off(double x, double y) { return {x, y, NodeKind::Off}; }

// The letters are indexed by the enum's value, so they must stand in the order Move, Line, Quad,
// Cubic, Close.
std::string verbs(const Path& path) {
  std::string s;
  for (const PathElement& e : path.elements) s += "MLQCZ"[static_cast<int>(e.verb)];
  return s;
}

// As with verbs, the letters follow the enum's order: Move, Line, Curve, Off.
std::string kinds(const Contour& c) {
  std::string s;
  for (const Node& n : c.nodes) s += "MLCO"[static_cast<int>(n.kind)];
  return s;
}

}  // namespace

TEST(Segments, ClosedContourStartingWithHandles) {
  Contour c = contour_of({off(0, 10), off(0, 20), on(10, 30, NodeKind::Curve), off(20, 30),
                          off(30, 20), on(30, 10, NodeKind::Curve)},
                         true);
  auto segments = contour_segments(c);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].start_index, 2u);
  EXPECT_EQ(segments[0].handles, (std::vector<std::size_t>{3, 4}));
  EXPECT_EQ(segments[0].end_index, 5u);
  EXPECT_EQ(segments[1].start_index, 5u);
  // Handles 0 and 1 stand before the first on-curve node; in a closed contour they belong to the
  // segment from node 5 round to node 2. That is also why the path starts at node 2, at (10, 30).
  EXPECT_EQ(segments[1].handles, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(segments[1].end_index, 2u);
  EXPECT_EQ(segments[1].kind, SegmentKind::Cubic);
  Path path = contour_path(c);
  EXPECT_EQ(verbs(path), "MCCZ");
  EXPECT_EQ(path.elements[0].p1, (Point{10, 30}));
}

// An open contour must start on the curve to draw anything, and a handle after its last on-curve
// node leads nowhere and is dropped. A closed contour with a single on-curve node keeps its move
// and close but has no segment, unless handles follow the node: then one cubic loops from the node
// back to itself.
TEST(Segments, OddContours) {
  struct Case {
    const char* what;
    Contour contour;
    std::string path_verbs;
    std::size_t segments;
  };
  const Case cases[] = {
      {"open starting off-curve", contour_of({off(0, 0), on(1, 1)}, false), "", 0},
      {"open with a trailing handle", contour_of({on(0, 0, NodeKind::Move), on(1, 0), off(2, 2)}, false),
       "ML", 1},
      {"one on-curve node, closed", contour_of({on(5, 5)}, true), "MZ", 0},
      {"closed without on-curve node", contour_of({off(0, 0), off(1, 1)}, true), "", 0},
      {"empty", contour_of({}, true), "", 0},
      {"one node with two handles, closed", contour_of({on(0, 0, NodeKind::Curve), off(5, 5), off(-5, 5)}, true),
       "MCZ", 1},
      {"quadratic", contour_of({on(0, 0, NodeKind::Move), off(5, 5), on(10, 0, NodeKind::Curve)}, false),
       "MQ", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verbs(contour_path(c.contour)), c.path_verbs) << c.what;
    EXPECT_EQ(contour_segments(c.contour).size(), c.segments) << c.what;
  }
}

TEST(Segments, ThreeHandlesMakeACubicOfTheFirstAndLast) {
  Contour c = contour_of({on(0, 0, NodeKind::Move), off(1, 1), off(2, 2), off(3, 3),
                          on(4, 0, NodeKind::Curve)},
                         false);
  auto s = contour_segments(c);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].kind, SegmentKind::Cubic);
  EXPECT_EQ(s[0].p1, (Point{1, 1}));
  EXPECT_EQ(s[0].p2, (Point{3, 3}));
  EXPECT_EQ(s[0].p3, (Point{4, 0}));
  // The middle handle takes no part in the curve, yet its index stays in the segment's list.
  EXPECT_EQ(s[0].handles.size(), 3u);
}

TEST(ContoursFromPath, Cases) {
  struct Case {
    const char* what;
    Path path;
    std::vector<std::string> kinds;  // one per contour
    std::vector<bool> closed;
  };
  std::vector<Case> cases;
  {
    Path p;
    p.move_to({0, 0});
    p.line_to({100, 0});
    p.line_to({100, 100});
    // This point lies 4e-7 from the start and counts as the same, so no fourth node is made and
    // the closing line runs from (100, 100). The next case, 0.5 away, keeps its node.
    p.line_to({0, 0.0000004});
    p.close();
    cases.push_back({"last node on the first", p, {"LLL"}, {true}});
  }
  {
    Path p;
    p.move_to({0, 0});
    p.line_to({100, 0});
    p.line_to({100, 100});
    p.line_to({0, 0.5});
    p.close();
    cases.push_back({"last node apart", p, {"LLLL"}, {true}});
  }
  {
    Path p;
    p.move_to({0, 0});
    p.cubic_to({10, 0}, {20, 10}, {20, 20});
    // The curve ends on the start, so the first node stands for both and takes the kind Curve. The
    // last two handles then close the contour from the end of the list, which gives COOCOO.
    p.cubic_to({20, 30}, {10, 40}, {0, 0});
    p.close();
    cases.push_back({"closed by a curve", p, {"COOCOO"}, {true}});
  }
  {
    Path p;
    // Without a move before it, a line starts no contour and is ignored, and so are the line and
    // the curve after the close below.
    p.line_to({5, 5});
    p.move_to({0, 0});
    p.line_to({1, 0});
    p.close();
    p.line_to({7, 7});
    p.cubic_to({1, 1}, {2, 2}, {3, 3});
    p.move_to({9, 9});
    cases.push_back({"elements outside a contour", p, {"LL", "M"}, {true, false}});
  }
  {
    Path p;
    p.move_to({0, 0});
    p.move_to({1, 1});
    p.line_to({2, 2});
    p.move_to({3, 3});
    // Closing after a lone move still yields a one-node contour, marked closed; the second close
    // finds no contour to end and adds none.
    p.close();
    p.close();
    cases.push_back({"lone moves", p, {"M", "ML", "M"}, {false, false, true}});
  }
  for (const Case& c : cases) {
    auto contours = contours_from_path(c.path);
    ASSERT_EQ(contours.size(), c.kinds.size()) << c.what;
    for (std::size_t i = 0; i < contours.size(); ++i) {
      EXPECT_EQ(kinds(contours[i]), c.kinds[i]) << c.what;
      EXPECT_EQ(contours[i].closed, c.closed[i]) << c.what;
    }
  }
}

TEST(ContoursFromPath, QuadraticsAreRaised) {
  Path p;
  p.move_to({0, 0});
  // The handles lie two thirds of the way from each end to the control point: 2/3 of (30, 60) is
  // (20, 40), and from (60, 0) it is (40, 40).
  p.quad_to({30, 60}, {60, 0});
  auto contours = contours_from_path(p);
  ASSERT_EQ(contours.size(), 1u);
  const auto& n = contours[0].nodes;
  ASSERT_EQ(n.size(), 4u);
  EXPECT_NEAR(n[1].x, 20, 1e-12);
  EXPECT_NEAR(n[1].y, 40, 1e-12);
  EXPECT_NEAR(n[2].x, 40, 1e-12);
  EXPECT_NEAR(n[2].y, 40, 1e-12);
  EXPECT_EQ(n[3].kind, NodeKind::Curve);
}

TEST(ContoursFromPath, SmoothDetectionCanBeLeftOut) {
  Path p;
  p.move_to({-20, 0});
  p.cubic_to({-20, 10}, {-10, 0}, {0, 0});
  p.cubic_to({10, 0}, {20, 10}, {20, 0});
  // Node 3 is the join at (0, 0), with handles at (-10, 0) and (10, 0) in line on either side.
  EXPECT_TRUE(contours_from_path(p)[0].nodes[3].smooth);
  EXPECT_FALSE(contours_from_path(p, SmoothDetection::Off)[0].nodes[3].smooth);
}

TEST(SmoothNodes, Detection) {
  struct Case {
    Node prev;
    bool smooth;
  };
  // With the other handle level, 0.1 over a length of 10 is a bend of about 0.6 degrees and
  // passes, while 0.3 is about 1.7 degrees and doesn't.
  const Case cases[] = {{off(-10, 0.1), true}, {off(-10, 0.3), false}};
  for (const Case& c : cases) {
    Contour k = contour_of({on(-20, 0, NodeKind::Move), c.prev, on(0, 0, NodeKind::Curve),
                            off(10, 0), off(20, 5), on(30, 0, NodeKind::Curve)},
                           false);
    // The flag starts out wrong, so the check passes when detection has written it, whether by
    // setting or by clearing.
    k.nodes[2].smooth = !c.smooth;
    detect_smooth_nodes(k);
    EXPECT_EQ(k.nodes[2].smooth, c.smooth) << c.prev.y;
  }
  // A handle on the node leaves the flag as it was; so do straight corners.
  Contour k = contour_of({on(-20, 0, NodeKind::Move), off(0, 0), on(0, 0, NodeKind::Curve),
                          off(10, 0), on(30, 0, NodeKind::Curve)},
                         false);
  // The handle at (0, 0) coincides with its node and has no direction to compare.
  k.nodes[2].smooth = true;
  detect_smooth_nodes(k);
  EXPECT_TRUE(k.nodes[2].smooth);
  Contour lines = contour_of({on(0, 0), on(10, 0), on(20, 0)}, true);
  lines.nodes[1].smooth = true;
  detect_smooth_nodes(lines);
  EXPECT_TRUE(lines.nodes[1].smooth);
}

// A node's kind describes the segment that ends at it, so reversal has to hand kinds on to the
// other end of each segment. Here the curve ran into the last node; afterwards it runs into (10,
// 0), and the line into (0, 0), the old start, while the new first node becomes the Move.
TEST(Reverse, KeepsSegmentKindsWithTheirSegments) {
  Contour open = contour_of({on(0, 0, NodeKind::Move), on(10, 0), off(20, 10), off(20, 20),
                             on(10, 30, NodeKind::Curve)},
                            false);
  reverse_contour(open);
  EXPECT_EQ(kinds(open), "MOOCL");
  EXPECT_EQ(open.nodes[0].x, 10);
  EXPECT_EQ(open.nodes[0].y, 30);
  EXPECT_EQ(open.nodes[3].x, 10);  // B
  EXPECT_EQ(open.nodes[4].x, 0);   // A

  Contour closed = contour_of({on(0, 0), off(10, 10), off(20, 10), on(30, 0, NodeKind::Curve),
                               on(15, -20)},
                              true);
  Path before = contour_path(closed);
  // The star marks (15, -20), the last node, which reversal brings to the front.
  closed.nodes[4].star = true;
  reverse_contour(closed);
  EXPECT_TRUE(is_on_curve(closed.nodes[0].kind));
  EXPECT_TRUE(closed.nodes[0].star);  // fields travel with their nodes
  auto segments = contour_segments(closed);
  ASSERT_EQ(segments.size(), 3u);
  int lines = 0, curves = 0;
  for (const Segment& s : segments) (s.kind == SegmentKind::Line ? lines : curves)++;
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(curves, 1);
  // Reversal flips the sign of the area and keeps its size.
  EXPECT_NEAR(contour_area(closed), -path_area(before), 1e-9);
  reverse_contour(closed);
  // A second reversal restores the start point too, so the paths can be compared exactly.
  EXPECT_EQ(contour_path(closed), before);
}

TEST(Area, SignFollowsDirection) {
  EXPECT_DOUBLE_EQ(contour_area(square(3, 4, 10)), 100);
  EXPECT_DOUBLE_EQ(contour_area(square(3, 4, 10, false)), -100);
  // A half disc approximated by one cubic: area of the cubic hull formula.
  Contour dome = contour_of({on(0, 0), off(0, 100), off(100, 100), on(100, 0, NodeKind::Curve)}, true);
  EXPECT_NEAR(contour_area(dome), -6000, 1e-9);  // clockwise: 3/5 of the 100×100 box
}

TEST(Bounds, CurvesCountTheirExtremes) {
  Contour dome = contour_of({on(0, 0), off(0, 100), off(100, 100), on(100, 0, NodeKind::Curve)}, true);
  Layer layer;
  layer.contours.push_back(dome);
  Font font = new_font();
  auto box = decomposed_bounds(font, layer, "m01");
  ASSERT_TRUE(box);
  // The curve peaks at its middle, where the two handles weigh 3/8 each: 0.75 * 100 = 75, below
  // the handles at 100.
  EXPECT_NEAR(box->y_max, 75, 1e-12);
  EXPECT_EQ(box->x_max, 100);
  // An empty layer has no box at all, as opposed to one of zero size.
  EXPECT_FALSE(decomposed_bounds(font, Layer{}, "m01"));
}

// The result is 0 for the start of an open contour, 1 for its end and 2 for neither. Node 2 is on
// the curve but isn't last, as a handle follows it. An index past the nodes, a node of a closed
// contour and a lone node, which would be both ends at once, count as neither.
TEST(OpenContourEnd, Cases) {
  Contour open = contour_of({on(0, 0, NodeKind::Move), off(1, 1), on(2, 0), off(3, 3)}, false);
  EXPECT_EQ(open_contour_end(open, 0), 0);
  EXPECT_EQ(open_contour_end(open, 2), 2);
  EXPECT_EQ(open_contour_end(open, 3), 2);  // off-curve
  EXPECT_EQ(open_contour_end(open, 9), 2);
  Contour two = contour_of({on(0, 0, NodeKind::Move), on(2, 0)}, false);
  EXPECT_EQ(open_contour_end(two, 1), 1);
  EXPECT_EQ(open_contour_end(contour_of({on(0, 0, NodeKind::Move)}, false), 0), 2);
  EXPECT_EQ(open_contour_end(square(0, 0, 1), 0), 2);
}

TEST(Decomposition, DepthIsBoundedAt16Levels) {
  // g0 → g1 → … → g20, each with one square and one component.
  std::vector<Glyph> glyphs;
  for (int i = 0; i <= 20; ++i) {
    Glyph g = new_glyph(fmt::format("g{}", i));
    Layer& l = g.layers["m01"];
    l.contours.push_back(square(0, 0, 1));
    if (i < 20) l.components.push_back(new_component_at(fmt::format("g{}", i + 1), 0, 10));
    glyphs.push_back(g);
  }
  Font font = font_with(glyphs);
  Path path = glyph_outline(font, "g0", "m01");
  EXPECT_EQ(verbs(path).size(), 17u * 6);  // levels 0 to 16, "MLLLLZ" each
  auto box = path_bounds(path);
  // Each level shifts the next by 10, so level 16 starts at 160 and its square ends at 161.
  EXPECT_EQ(box->y_max, 161);

  Glyph self = new_glyph("A");
  self.layers["m01"].contours.push_back(square(0, 0, 1));
  self.layers["m01"].components.push_back(new_component_at("A", 0, 0));
  Font cyclic = font_with({self});
  // A glyph that contains itself is cut off by the same depth limit, which leaves 17 copies of its
  // square.
  EXPECT_EQ(glyph_outline(cyclic, "A", "m01").elements.size(), 17u * 6);
}

TEST(Decomposition, WideFanOutStopsAtTheBudget) {
  // Each level holds four components of the next: 4^16 instances unbounded.
  std::vector<Glyph> glyphs;
  for (int i = 0; i <= 16; ++i) {
    Glyph g = new_glyph(fmt::format("f{}", i));
    Layer& l = g.layers["m01"];
    l.contours.push_back(square(0, 0, 1));
    if (i < 16)
      for (int k = 0; k < 4; ++k) l.components.push_back(new_component_at(fmt::format("f{}", i + 1), k, 0));
    glyphs.push_back(g);
  }
  Font font = font_with(glyphs);
  ComponentBudget budget;
  Path path = glyph_outline(font, "f0", "m01", &budget);
  EXPECT_TRUE(budget.exhausted);
  EXPECT_EQ(budget.instances_left, 0u);
  // The glyph asked for isn't charged to the budget, hence one square more than the budget allows
  // instances, with 6 elements each.
  EXPECT_EQ(path.elements.size(), (kComponentInstanceBudget + 1) * 6);

  ComponentBudget ample;
  glyph_outline(font, "f14", "m01", &ample);  // 1 + 4 + 16 instances
  EXPECT_FALSE(ample.exhausted);
  // 4 components of f14 and 16 of the level below are charged, 20 in all.
  EXPECT_EQ(ample.instances_left, kComponentInstanceBudget - 20);
}

TEST(Decomposition, ComponentsTransformAndMissingPartsDrawNothing) {
  Glyph base = new_glyph("b");
  base.layers["m01"].contours.push_back(square(0, 0, 10));
  Glyph g = new_glyph("g");
  // Doubled and moved by 100, the square from 0 to 10 spans 100 to 120 across and 0 to 20 up; the
  // unknown glyph adds nothing to that box.
  g.layers["m01"].components = {new_component("b", {2, 0, 0, 2, 100, 0}), new_component_at("none", 0, 0)};
  g.layers["m02"].components = {new_component_at("b", 0, 0)};  // b has no m02 layer
  Font font = font_with({base, g});
  auto box = path_bounds(glyph_outline(font, "g", "m01"));
  EXPECT_EQ(*box, (Rect{100, 0, 120, 20}));
  EXPECT_TRUE(glyph_outline(font, "g", "m02").empty());
  EXPECT_TRUE(glyph_outline(font, "nobody", "m01").empty());
}

TEST(LayerBounds, PointsBrushesAndComponents) {
  Glyph base = new_glyph("b");
  base.layers["m01"].contours.push_back(contour_of({on(0, 0), off(0, 100), off(100, 100), on(100, 0, NodeKind::Curve)}, true));
  Glyph g = new_glyph("g");
  Layer& layer = g.layers["m01"];
  layer.components.push_back(new_component("b", {1, 0, 0, 1, 1000, 0}));
  Font font = font_with({base, g});
  // Handles count: the box reaches 100, not 75.
  EXPECT_EQ(layer_bounds(font, font.glyphs[0]->layers.at("m01"), "m01"), (Rect{0, 0, 100, 100}));
  EXPECT_EQ(layer_bounds(font, layer, "m01"), (Rect{1000, 0, 1100, 100}));
  EXPECT_FALSE(layer_bounds(font, Layer{}, "m01"));

  Layer inked;
  inked.contours.push_back(square(0, 0, 10));
  inked.ink = Brush{};  // max 130
  inked.contours[0].ink = Brush{};
  inked.contours[0].ink->max = 200;
  // The box grows on each side by half of the contour's max of 200; half of the layer's 130 would
  // give 65.
  EXPECT_EQ(layer_bounds(font, inked, "m01"), (Rect{-100, -100, 110, 110}));

  // A chain resolves 8 levels below the layer.
  std::vector<Glyph> chain;
  for (int i = 0; i <= 12; ++i) {
    Glyph c = new_glyph(fmt::format("c{}", i));
    c.layers["m01"].contours.push_back(square(0, 0, 1));
    if (i < 12) c.layers["m01"].components.push_back(new_component_at(fmt::format("c{}", i + 1), 0, 10));
    chain.push_back(c);
  }
  Font deep = font_with(chain);
  // c8 is the deepest glyph reached and its square ends at 8 * 10 + 1 = 81. This limit is lower
  // than the 16 levels of glyph_outline.
  EXPECT_EQ(layer_bounds(deep, deep.glyphs[0]->layers.at("m01"), "m01")->y_max, 81);
}

TEST(ColorLayers, PathsAndColours) {
  Glyph base = new_glyph("dot");
  base.layers["m01"].contours.push_back(square(0, 0, 10));
  Glyph g = new_glyph("emoji");
  // The text colour entry leaves the colour unset, index 5 lies past the three palette entries and
  // falls back to opaque black, and index 1 takes the second entry with its alpha of 128.
  g.color_layers = {{"dot", kTextColorEntry}, {"dot", 5}, {"dot", 1}};
  Font font = font_with({base, g});
  font.palettes = {{{255, 0, 0, 255}, {0, 0, 255, 128}, {0, 255, 0, 255}}};
  auto layers = color_layer_paths(font, "emoji", "m01");
  ASSERT_TRUE(layers);
  ASSERT_EQ(layers->size(), 3u);
  EXPECT_FALSE((*layers)[0].color);
  EXPECT_EQ((*layers)[1].color, (Rgba{0, 0, 0, 255}));
  EXPECT_EQ((*layers)[2].color, (Rgba{0, 0, 255, 128}));
  EXPECT_EQ(verbs((*layers)[2].path), "MLLLLZ");
  // A glyph without colour layers gives no list, just as an unknown name does.
  EXPECT_FALSE(color_layer_paths(font, "dot", "m01"));
  EXPECT_FALSE(color_layer_paths(font, "nobody", "m01"));
}

TEST(TransformLayer, BackdropFollowsTheSwitch) {
  Layer base;
  base.contours.push_back(square(0, 0, 10));
  base.components.push_back(new_component("c", {1, 0, 0, 1, 5, 5}));
  base.anchors.push_back({"top", 5, 10});
  base.image = ScanImage{};
  base.scan_xform = Affine{1, 0, 0, 1, 3, 0};
  base.width = 500;
  const Affine t{2, 0, 0, 2, 10, 0};

  ASSERT_TRUE(backdrop_follows_enabled());  // on at start
  Layer followed = base;
  transform_layer(followed, t);
  EXPECT_EQ(followed.contours[0].nodes[1].x, 30);
  // The layer's transform is applied after the component's own: the offset (5, 5) becomes (2 * 5 +
  // 10, 2 * 5) = (20, 10). The scan's offset of 3 becomes 16 in the same way.
  EXPECT_EQ(followed.components[0].xform, (Affine{2, 0, 0, 2, 20, 10}));
  EXPECT_EQ(followed.anchors[0].x, 20);
  EXPECT_EQ(followed.anchors[0].y, 20);
  // An image without a transform counts as untransformed, so the result is t itself.
  EXPECT_EQ(followed.image->xform, t);
  EXPECT_EQ(followed.scan_xform, (Affine{2, 0, 0, 2, 16, 0}));
  // The advance width isn't scaled with the outline.
  EXPECT_EQ(followed.width, 500);

  set_backdrop_follows(false);
  Layer still = base;
  transform_layer(still, t);
  // The switch is turned on again right after the one call that needs it off, before any check
  // runs.
  set_backdrop_follows(true);
  EXPECT_EQ(still.contours, followed.contours);
  EXPECT_FALSE(still.image->xform);
  EXPECT_EQ(still.scan_xform, base.scan_xform);

  Layer backdrop = base;
  transform_layer_backdrop(backdrop, translation(-0.0000000001, 0));
  EXPECT_FALSE(backdrop.image->xform);  // the near-identity result is dropped
  EXPECT_EQ(backdrop.contours, base.contours);
}

TEST(InkedLayers, DrawnThroughTheInstalledInker) {
  Layer layer;
  layer.contours.push_back(contour_of({on(0, 0, NodeKind::Move), on(100, 0)}, false));
  layer.ink = Brush{};
  // Passing nullptr removes the inker and returns the one that was installed, which the last line
  // of the test puts back.
  const LayerInker installed = set_layer_inker(nullptr);
  EXPECT_EQ(verbs(layer_outline_path(layer)), "ML");  // no inker: the skeleton
  set_layer_inker([](const Layer&) {
    Layer inked;
    inked.contours.push_back(square(0, -5, 10));
    return inked;
  });
  EXPECT_EQ(verbs(layer_outline_path(layer)), "MLLLLZ");
  // contours_path draws the skeleton even with an inker installed; layer_outline_path is the one
  // that uses it.
  EXPECT_EQ(verbs(contours_path(layer)), "ML");
  set_layer_inker(installed);
}

namespace {

// A quadratic elevated: the handles two thirds of the way to the control point.
std::pair<Node, Node> elevated(Point a, Point q, Point b) {
  return {off(a.x + 2.0 / 3 * (q.x - a.x), a.y + 2.0 / 3 * (q.y - a.y)),
          off(b.x + 2.0 / 3 * (q.x - b.x), b.y + 2.0 / 3 * (q.y - b.y))};
}

// Rounded, a contour drawn in quadratics keeps them: controls and on-curve
// points whole, the midway point midway, the handles on the rounded controls;
// a contour with a true cubic is rounded node by node, a line drawn as a
// curve in it too.
TEST(RoundLayer, QuadraticContoursStayQuadratic) {
  // Two quadratics from (0.4, 0) by (100.4, 0.6) and (100.4, 100.4) to (0.4, 100.4),
  // the point between them midway (100.4, 50.5), closed by a line.
  const Point a{0.4, 0}, q1{100.4, 0.6}, q2{100.4, 100.4}, b{0.4, 100.4};
  const Point mid{(q1.x + q2.x) / 2, (q1.y + q2.y) / 2};
  auto [h1, h2] = elevated(a, q1, mid);
  auto [h3, h4] = elevated(mid, q2, b);
  Layer quadratic;
  quadratic.contours.push_back(
      contour_of({on(a.x, a.y), h1, h2, on(mid.x, mid.y, NodeKind::Curve), h3, h4, on(b.x, b.y, NodeKind::Curve)}, true));
  round_layer_keeping_quadratics(quadratic);
  const auto& n = quadratic.contours[0].nodes;
  EXPECT_EQ(n[0].x, 0);
  EXPECT_EQ(n[6].y, 100);
  EXPECT_EQ(n[3].x, 100);  // midway between (100, 1) and (100, 100)
  // Rounding this point by itself would give 51 and move it off the middle of the rounded
  // controls: (1 + 100) / 2 = 50.5.
  EXPECT_EQ(n[3].y, 50.5);
  const auto c1 = elevated_quadratic_control(n[0], n[1], n[2], n[3]);
  const auto c2 = elevated_quadratic_control(n[3], n[4], n[5], n[6]);
  // No control comes back when the handles don't fit a quadratic, so this must hold before the
  // values are read.
  ASSERT_TRUE(c1 && c2);
  EXPECT_NEAR(c1->x, 100, 1e-9);
  EXPECT_NEAR(c1->y, 1, 1e-9);
  EXPECT_NEAR(c2->x, 100, 1e-9);
  EXPECT_NEAR(c2->y, 100, 1e-9);

  // The first segment, a straight line with handles at its thirds, would pass for a quadratic with
  // its control at 45.3. The second is a true cubic: from its two ends the handles point to
  // controls at x 97.65 and 90.15. That decides for the whole contour, and every node, handles
  // included, is rounded to whole numbers.
  Layer cubic;
  cubic.contours.push_back(contour_of({on(0, 0), off(30.2, 0), off(60.4, 0), on(90.6, 0, NodeKind::Curve),
                                       off(95.3, 50.2), off(60.1, 90.7), on(0, 100.2, NodeKind::Curve)},
                                      true));
  round_layer_keeping_quadratics(cubic);
  for (const Node& node : cubic.contours[0].nodes) {
    EXPECT_EQ(node.x, std::round(node.x));
    EXPECT_EQ(node.y, std::round(node.y));
  }
}

}  // namespace
