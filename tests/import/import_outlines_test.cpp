// Drawings turned into contours, layers kept compatible between masters,
// component offsets measured at a master.
#include <gtest/gtest.h>

#include "core/formats/import/import_outlines.h"
#include "core/model/outline.h"

using namespace quillora;

namespace {

// Six elements: a move, four lines and a close. The extra argument shifts only the top right
// corner, which changes the shape but keeps the structure, so two squares with different extras
// stay compatible between masters.
Path square(double x0, double extra = 0) {
  Path p;
  p.move_to({x0, 0});
  p.line_to({x0, 100});
  p.line_to({x0 + 100 + extra, 100});
  p.line_to({x0 + 100, 0});
  p.line_to({x0, 0});  // back to the start, as the outline loader closes contours
  p.close();
  return p;
}

std::vector<NodeKind> kinds(const Contour& c) {
  std::vector<NodeKind> out;
  for (const Node& n : c.nodes) out.push_back(n.kind);
  return out;
}

}  // namespace

TEST(ContoursFromOutline, QuadraticsBecomeCubicsAtTwoThirds) {
  Path p;
  p.move_to({0, 0});
  // Each cubic handle lies two thirds of the way from an end point to the quadratic control point:
  // from (0, 0) to (30, 60) that is (20, 40), and from (60, 0) it is (40, 40).
  p.quad_to({30, 60}, {60, 0});
  p.close();
  const ConvertedOutline out = contours_from_outline(p);
  ASSERT_EQ(out.contours.size(), 1u);
  const auto& n = out.contours[0].nodes;
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(kinds(out.contours[0]), (std::vector<NodeKind>{NodeKind::Line, NodeKind::Off, NodeKind::Off, NodeKind::Curve}));
  EXPECT_DOUBLE_EQ(n[1].x, 20);
  EXPECT_DOUBLE_EQ(n[1].y, 40);
  EXPECT_DOUBLE_EQ(n[2].x, 40);
  EXPECT_DOUBLE_EQ(n[2].y, 40);
  EXPECT_EQ(n[3].x, 60);
  // The curve ends at (60, 0), away from the start, so nothing is merged, and the closed contour
  // records false.
  EXPECT_EQ(out.flags, ClosingFlags{false});
}

TEST(ContoursFromOutline, RepeatedStartIsMergedAndRemembered) {
  const ConvertedOutline out = contours_from_outline(square(0));
  ASSERT_EQ(out.contours.size(), 1u);
  EXPECT_EQ(out.contours[0].nodes.size(), 4u);
  EXPECT_EQ(out.contours[0].nodes[0].kind, NodeKind::Line);  // took the kind of the dropped node
  EXPECT_TRUE(out.contours[0].closed);
  EXPECT_EQ(out.flags, ClosingFlags{true});
  // Another master reuses the decision even where its points no longer meet.
  Path moved = square(0);
  // Element 4 is the line back to the start. Ending at (3, 0) it no longer meets (0, 0), yet the
  // flag still drops it, which keeps the node count equal to that of the other masters.
  moved.elements[4].p1 = {3, 0};
  const ClosingFlags flags = {true};
  EXPECT_EQ(contours_from_outline(moved, &flags).contours[0].nodes.size(), 4u);
  // Passing an empty list is not the same as passing none: without a list the repeated start is
  // detected, with an empty one no contour is merged and all five nodes stay.
  const ClosingFlags none;
  EXPECT_EQ(contours_from_outline(square(0), &none).contours[0].nodes.size(), 5u);
}

TEST(ContoursFromOutline, OpenAndSingleNodeContours) {
  Path p;
  p.move_to({0, 0});
  p.line_to({10, 0});
  p.move_to({5, 5});
  p.close();
  p.move_to({9, 9});
  const ConvertedOutline out = contours_from_outline(p);
  ASSERT_EQ(out.contours.size(), 3u);
  EXPECT_FALSE(out.contours[0].closed);
  EXPECT_EQ(out.contours[0].nodes[0].kind, NodeKind::Move);
  EXPECT_TRUE(out.contours[1].closed);  // one node: added unchanged
  EXPECT_EQ(out.contours[1].nodes.size(), 1u);
  EXPECT_FALSE(out.contours[2].closed);
  // Only closed contours with more than one node record a flag, and there is none here: the first
  // and last are open, the second has a single node.
  EXPECT_TRUE(out.flags.empty());
}

TEST(GlyphLayers, IncompatibleMastersTakeTheDefaultContours) {
  // The second drawing ends up with two contours against one in the default, which makes it
  // incompatible. The third only moves a corner, and the last has no drawing at all.
  Path bold = square(0, 20);
  Path extra = square(200);
  bold.elements.insert(bold.elements.end(), extra.elements.begin(), extra.elements.end());
  const std::vector<GlyphDrawing> drawings = {{square(0), 500}, {bold, 600}, {square(0, 10), 550}, {std::nullopt, 0}};
  const GlyphLayers layers = glyph_layers(drawings, 0, false);
  ASSERT_EQ(layers.layers.size(), 4u);
  EXPECT_TRUE(layers.incompatible);  // counted once however many masters differ
  EXPECT_EQ(layers.layers[1].contours, layers.layers[0].contours);
  // Only the contours are replaced by the default's; the master keeps its own advance.
  EXPECT_EQ(layers.layers[1].width, 600);
  EXPECT_EQ(layers.layers[2].contours[0].nodes[2].x, 110);  // compatible: its own points
  EXPECT_EQ(layers.layers[3].contours, layers.layers[0].contours);
  // An empty default is never counted, and TrueType layers are reversed.
  EXPECT_FALSE(glyph_layers({{Path{}, 0}, {square(0), 0}}, 0, false).incompatible);
  const GlyphLayers reversed = glyph_layers({{square(0), 0}}, 0, true);
  Contour expected = contours_from_outline(square(0)).contours[0];
  reverse_contour(expected);
  EXPECT_EQ(reversed.layers[0].contours[0], expected);
  // Guards against a reversal that does nothing, which would satisfy the equality above.
  EXPECT_NE(reversed.layers[0].contours[0], contours_from_outline(square(0)).contours[0]);
}

TEST(ComponentOffsets, MeasuredOnTheDrawingsElseFromTheRecords) {
  // Each record holds a glyph id, the four matrix values (identity here) and the offset. The
  // offsets differ from the drawn positions on purpose, so the results show which source was used.
  const std::vector<ComponentRecord> records = {{1, 1, 0, 0, 1, 10, 20}, {2, 1, 0, 0, 1, 30, 40}};
  Path base = square(0);
  Path composite = square(12);
  Path second = square(0);
  for (auto& e : second.elements) e.p1 = {e.p1.x + 55, e.p1.y + 7};
  // The composite now holds 12 commands, six for each base in record order, so each base can be
  // compared with its own stretch: the first is displaced by (12, 0), the second by (55, 7).
  composite.elements.insert(composite.elements.end(), second.elements.begin(), second.elements.end());
  const std::vector<const Path*> bases = {&base, &base};
  EXPECT_EQ(measured_offsets(records, composite, bases),
            (std::vector<std::pair<double, double>>{{12, 0}, {55, 7}}));
  // A base that draws nothing keeps its record offset and takes no commands.
  const Path empty;
  EXPECT_EQ(measured_offsets(records, square(12), {&base, &empty}),
            (std::vector<std::pair<double, double>>{{12, 0}, {30, 40}}));
  // Command counts that do not add up: every record offset.
  EXPECT_EQ(measured_offsets(records, composite, {&base, &empty}),
            (std::vector<std::pair<double, double>>{{10, 20}, {30, 40}}));
  EXPECT_EQ(measured_offsets(records, std::nullopt, bases),
            (std::vector<std::pair<double, double>>{{10, 20}, {30, 40}}));
  // The offsets given separately replace those in the records, and the glyph id picks the name: id
  // 2 gives "c", placed at (3, 4) rather than (30, 40).
  const auto components = build_components(records, {{1, 2}, {3, 4}}, {"a", "b", "c"});
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[1].base, "c");
  EXPECT_EQ(components[1].xform, (Affine{1, 0, 0, 1, 3, 4}));
  EXPECT_FALSE(components[0].aligned);
}
