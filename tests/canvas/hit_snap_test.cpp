// Hit radii and priorities of the canvas, the selection box, and the
// snapping engine's candidates, ties, slant and constraint.
#include <cmath>

#include "app/edit/canvas_hit.h"
#include "app/edit/snapping.h"
#include "canvas_fixture.h"

namespace quillora {
namespace {

// At zoom 1 a font unit is one screen point, so distances in these cases read directly as hit
// radii; at zoom 2 each unit counts double.
struct HitTest : CanvasTest {
  // The context is built anew on each call, so a test can change settings or the font between two
  // hits and see the effect.
  Hover hit(const Layer& l, Point p, float zoom = 1) {
    const HitContext hc{font, settings, master_by_id(font, "m01"), "m01", nullptr, {}};
    return hover_hit_test(hc, l, p, zoom);
  }
};

TEST_F(HitTest, RadiiInScreenPoints) {
  Layer l;
  Contour open;
  // The line is 1000 long so that its middle is far from both nodes; the note at 300 and the guide
  // at -400 stay out of each other's reach too.
  open.nodes = {{0, 0, NodeKind::Move}, {1000, 0, NodeKind::Line}};
  l.contours.push_back(open);
  l.notes.push_back({500, 300, "n"});
  l.guides.push_back({0, -400, 0});
  // The pairs bracket each radius: a node reaches 7 but not 7.5, a note 10.5 but not 11, a segment
  // 5.6 but not 5.7, a guide 4.9 but not 5.
  struct Case {
    Point p;
    HoverKind kind;
  } cases[] = {
      {{0, 7}, HoverKind::Node},        {{0, 7.5}, HoverKind::Nothing},  {{500, 310.5}, HoverKind::Note},
      {{500, 311}, HoverKind::Nothing}, {{500, 5.6}, HoverKind::Segment}, {{500, 5.7}, HoverKind::Nothing},
      {{20, -404.9}, HoverKind::Guide}, {{20, -405}, HoverKind::Nothing},
  };
  for (const auto& c : cases) EXPECT_EQ(hit(l, c.p).kind, c.kind) << c.p.x << "," << c.p.y;
  // The same distances hold on screen at another zoom.
  EXPECT_EQ(hit(l, {0, 3.5}, 2).kind, HoverKind::Node);
  // 3.75 units at zoom 2 are 7.5 points, the distance that already missed at zoom 1.
  EXPECT_EQ(hit(l, {0, 3.75}, 2).kind, HoverKind::Nothing);
  // The point is 4 from the guide, within its reach, so only the switch can make it miss.
  settings.show_guides = false;
  EXPECT_EQ(hit(l, {20, -404}).kind, HoverKind::Nothing);
}

TEST_F(HitTest, NodeBeatsHandleAndSpiroHandlesAreSkipped) {
  Layer l;
  Contour c;
  c.closed = true;
  // Node 0 and the first Off node share one place, so {1, 1} is equally near both and priority
  // alone decides for index 0.
  c.nodes = {{0, 0, NodeKind::Curve}, {0, 0, NodeKind::Off}, {100, 100, NodeKind::Off}, {200, 0, NodeKind::Curve}};
  l.contours.push_back(c);
  Hover h = hit(l, {1, 1});
  EXPECT_EQ(h.kind, HoverKind::Node);
  EXPECT_EQ(h.b, 0u);
  // Node 0 refers to the seam by its id, 7, and the layer lists that id as Spiro; both halves are
  // needed before the Off nodes stop answering.
  l.contours[0].nodes[0].set_seam(7);
  l.seams.push_back({7, SeamKind::Spiro});
  EXPECT_NE(hit(l, {100, 101}).kind, HoverKind::Node);
  EXPECT_EQ(hit(l, {200, 1}).kind, HoverKind::Node);
}

TEST_F(HitTest, TopmostComponentWins) {
  Layer l;
  l.components.push_back(new_component_at("A", 0, 0));
  l.components.push_back(new_component_at("V", 300, 0));
  Hover h = hit(l, {400, 350});
  EXPECT_EQ(h.kind, HoverKind::Component);
  EXPECT_EQ(h.a, 1u);
  EXPECT_EQ(hit(l, {100, 350}).a, 0u);
  // A component whose base is not in the font has no outline to hit, so even as the last one it
  // does not hide A beneath it.
  l.components.push_back(new_component_at("missing", 0, 0));
  EXPECT_EQ(hit(l, {100, 350}).a, 0u);
}

TEST_F(HitTest, SelectionBoxHandlesNeedRoomInBothDirections) {
  Layer l;
  l.contours.push_back(rect_contour(0, 0, 100, 100));
  CanvasView v;
  // The view turns y over: a point lands at 100 + x, 500 - y. The box's top left corner {0, 100}
  // is thus at {100, 400} on screen, and {94, 394} is 6 points outside it both ways.
  v.origin = {100, 500};
  v.zoom = 1;
  const NodeSelection all = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
  EXPECT_EQ(selection_box_hit(l, all, v, {94, 394}).kind, BoxHitKind::Handle);
  EXPECT_EQ(selection_box_hit(l, all, v, {94, 394}).handle, 0);
  EXPECT_EQ(selection_box_hit(l, all, v, {206, 450}).handle, 3);
  // 16 points left of the corner and 20 above it is past the handle, in the zone that rotates.
  EXPECT_EQ(selection_box_hit(l, all, v, {84, 380}).kind, BoxHitKind::Rotate);
  EXPECT_EQ(selection_box_hit(l, all, v, {150, 450}).kind, BoxHitKind::None);
  // A flat selection has no handles.
  EXPECT_EQ(selection_box_hit(l, {{0, 0}, {0, 1}}, v, {94, 506}).kind, BoxHitKind::None);
  // The box is now one point wide on screen, too small for handles, though the pointer is about
  // where handle 0 would be.
  v.zoom = 0.01f;
  EXPECT_EQ(selection_box_hit(l, all, v, {94, 494}).kind, BoxHitKind::None);
  EXPECT_EQ(selection_handle_point({0, 0, 100, 50}, 3).y, 25);
}

struct SnapTest : CanvasTest {
  // out lists nodes that must not serve as targets, such as those being dragged; null leaves none
  // out.
  SnapResult snap(Point p, const Layer& l, double radius = 6, const NodeSelection* out = nullptr) {
    return snap_point({settings, master_by_id(font, "m01"), l, out, std::nullopt, lang}, p.x, p.y, radius);
  }
};

TEST_F(SnapTest, SwitchesAndRounding) {
  Layer l;
  l.contours.push_back(rect_contour(0, 0, 100, 100));
  // With snapping off nothing is labelled, yet apply_snap still rounds to its step of 1: 101.4
  // becomes 101 and 99.6 becomes 100.
  settings.snap = false;
  SnapResult r = snap({101.4, 99.6}, l);
  EXPECT_FALSE(r.x_label || r.y_label);
  const Point p = apply_snap(r, 1);
  EXPECT_EQ(p.x, 101);
  EXPECT_EQ(p.y, 100);
  settings.snap = true;
  r = snap({101.4, 99.6}, l);
  ASSERT_TRUE(r.x_label && r.y_label);
  EXPECT_EQ(r.x_label->kind, SnapLabelKind::Node);
  // Dragged nodes do not attract themselves.
  const NodeSelection dragged = {{0, 1}, {0, 2}};
  // Without the right side's nodes the nearest node x is 0, 101.4 away and far beyond the radius
  // of 6.
  r = snap({101.4, 49}, l, 6, &dragged);
  EXPECT_FALSE(r.x_label);
}

TEST_F(SnapTest, NearTiesKeepTheFirstOrTheHigherPriority) {
  settings.snap_metrics = false;
  Layer l;
  Contour c;
  // From x 200 the nodes are 3, 2.7 and 2.4 away. Being 0.3 nearer does not displace the first
  // candidate, but 0.6 does. The comparison is with the candidate kept so far, so a chain of small
  // gains cannot creep away from it unnoticed.
  c.nodes = {{203, 1000, NodeKind::Move}, {202.7, 2000, NodeKind::Line}, {202.4, 3000, NodeKind::Line}};
  l.contours.push_back(c);
  Layer first = l;
  first.contours[0].nodes.pop_back();
  EXPECT_EQ(snap({200, 0}, first).x, 203);
  EXPECT_NEAR(snap({200, 0}, l).x, 202.4, 1e-9);
  // A guide at 501 beats the x-height at 500 for a point at 500.8.
  settings.snap_metrics = true;
  Layer g;
  g.guides.push_back({0, 501, 0});
  SnapResult r = snap({-50, 500.8}, g);
  ASSERT_TRUE(r.y_label);
  EXPECT_EQ(r.y_label->kind, SnapLabelKind::Guide);
  EXPECT_EQ(r.y, 501);
  // A grid line as near as a metric loses to it; alone it wins.
  settings.snap_grid = true;
  // The grid line and the x-height are both at 500, 2 away from 498, so priority settles it.
  settings.grid_step = 100;
  r = snap({-50, 498}, Layer{});
  EXPECT_EQ(r.y_label->kind, SnapLabelKind::Metric);
  settings.snap_metrics = false;
  // 397 is 3 from the line at 400, while -48 is 48 from the nearest vertical line, so only y
  // snaps.
  r = snap({-48, 397}, Layer{});
  EXPECT_EQ(r.y_label->kind, SnapLabelKind::Grid);
  EXPECT_EQ(r.y, 400);
  EXPECT_FALSE(r.x_label);
}

TEST_F(SnapTest, ItalicSlantAndSlantedGuides) {
  font.masters[0].italic_angle = -12;
  const double t = std::tan(12 * 3.14159265358979323846 / 180);
  Layer l;
  l.width = 500;
  // The left sidebearing leans with the italic: at height 300 it is at t * 300, about 63.8, and
  // the point is 2 to the right of it.
  SnapResult r = snap({2 + t * 300, 300}, l);
  ASSERT_TRUE(r.x_label);
  EXPECT_TRUE(r.x_slanted);
  EXPECT_NEAR(r.x, t * 300, 1e-9);
  // Angles too small or too steep count as upright, with a slope of 0.
  for (double a : {0.04, 61.0}) {
    font.masters[0].italic_angle = a;
    EXPECT_EQ(italic_slope(settings, master_by_id(font, "m01")), 0);
  }
  font.masters[0].italic_angle = 0;
  Layer g;
  // A slanted guide moves x and y together, to the foot of the perpendicular: {1000, 1003} lands
  // on the diagonal at (1000 + 1003) / 2 for both.
  g.guides.push_back({0, 0, 45});
  r = snap({1000, 1003}, g);
  ASSERT_TRUE(r.on_line);
  EXPECT_EQ(r.x, 1001.5);
  EXPECT_EQ(r.y, 1001.5);
}

TEST_F(SnapTest, DescriptionInBothLanguages) {
  // The angle is positive here and negative in the slant test, yet the line leans right in both.
  // The description gives the sidebearing's x on the baseline, 0, not the slanted x of about 106.
  font.masters[0].italic_angle = 12;
  Layer l;
  l.width = 600;
  const double t = std::tan(12 * 3.14159265358979323846 / 180);
  SnapResult r = snap({t * 500 + 1, 501}, l);
  EXPECT_EQ(snap_description(r, Lang::En), "y 500 · x-height   x 0 · left sidebearing, slanted");
  // snap_point takes the language as well, so the point is snapped again before it is described in
  // French.
  lang = Lang::Fr;
  r = snap({t * 500 + 1, 501}, l);
  EXPECT_EQ(snap_description(r, Lang::Fr), "y 500 · hauteur d'x   x 0 · approche gauche, en pente");
  font.masters[0].italic_angle = 0;
  Layer n;
  n.contours.push_back(rect_contour(1000, 1000, 1100, 1100));
  settings.snap_grid = true;
  EXPECT_EQ(snap_description(snap({1001, 1204}, n), Lang::Fr), "y 1200 · grille   x 1000 · nœud");
}

TEST(Constrain45, Cases) {
  // A horizontal result keeps x at 10 rather than the drag's length of about 10.44.
  Point p = constrain_45({0, 0}, {10, 3}, 0);
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
  // A diagonal keeps the length instead: about 13.45 / 1.414 gives 9.51 on each axis.
  p = constrain_45({0, 0}, {10, 9}, 0);
  EXPECT_NEAR(p.x, std::hypot(10, 9) / std::sqrt(2), 1e-9);
  EXPECT_NEAR(p.y, p.x, 1e-9);
  // With a slope the vertical leans too: y stays 10 and x becomes 0.2 * 10.
  p = constrain_45({0, 0}, {1, 10}, 0.2);
  EXPECT_NEAR(p.x, 2, 1e-9);
  EXPECT_EQ(p.y, 10);
}

}  // namespace
}  // namespace quillora

