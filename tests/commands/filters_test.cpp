// The outline filters applied to one layer, and the command that applies one
// to the edited layer of the target glyphs.
#include <algorithm>
#include <numbers>

#include "app/commands/filters.h"
#include "command_fixture.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "core/scan/scan_image.h"

namespace quillora {
namespace {

class Filters : public CommandTest {};

Rect box_of(const Layer& layer) { return path_bounds(layer_outline_path(layer)).value(); }

// Two lines: the upper one's ends are the selection of the Edit view.
Layer two_lines() {
  Layer l;
  l.width = 500;
  l.contours = {open_stroke({{150, 350}, {350, 350}}), open_stroke({{0, 0}, {100, 0}})};
  return l;
}

TEST_F(Filters, TheEditViewsSelectionOrElseTheWholeLayerIsFiltered) {
  FilterRequest rotate{FilterKind::Transform, {}, 1000};
  rotate.params.angle = 90;
  add("a", two_lines());
  add("b", two_lines());
  open(View::Edit, "a");
  select({{0, 0}, {0, 1}});
  expect_one_undoable_step([&] { apply_filter(s(), rotate); },
                           [&] { EXPECT_TRUE(doc(s()).editor.node_selection.empty()); });
  // About the selection's centre (250, 350): (350, 350) goes to (250, 450).
  const Contour& turned = layer("a").contours[0];
  EXPECT_EQ(turned.nodes[1].x, 250);
  EXPECT_EQ(turned.nodes[1].y, 450);
  EXPECT_EQ(layer("a").contours[1], two_lines().contours[1]);
  // From the Font view the selection is not handed over: the whole layer
  // turns about the centre of its box (175, 175).
  doc(s()).view = View::Font;
  doc(s()).font_view.selection = {1};
  select({{0, 0}, {0, 1}});
  expect_one_undoable_step([&] { apply_filter(s(), rotate); });
  EXPECT_EQ(layer("b").contours[1].nodes[0].x, 350);
  EXPECT_EQ(layer("b").contours[1].nodes[0].y, 0);
  // Nothing to act on: no trace; no target: nothing happens.
  expect_no_trace([&] { apply_filter(s(), FilterRequest{FilterKind::BgVectorize, {}, 1000}); });
  doc(s()).font_view.selection.clear();
  expect_no_trace([&] { apply_filter(s(), rotate); });
}

TEST_F(Filters, EachKindReachesItsOperationWithItsParameters) {
  const Layer square = layer_of({box_contour(0, 0, 100, 100)});
  struct Case {
    const char* what;
    FilterKind kind;
    std::function<void(FilterParams&)> set;
    std::function<void(const Layer&)> check;
  };
  const Case cases[] = {
      {"rosette: three copies, each turned once more", FilterKind::Transform,
       [](FilterParams& p) { p.angle = 90, p.copies = 3; },
       [&](const Layer& l) { EXPECT_EQ(l.contours.size(), 4u); EXPECT_EQ(box_of(l), box_of(square)); }},
      {"scale then slant", FilterKind::Transform, [](FilterParams& p) { p.sx = 200, p.slant = 45; },
       [](const Layer& l) {
         // x' = 50 + 2·(x − 50) + (y − 50): the top right corner at 200.
         EXPECT_EQ(l.contours[0].nodes[2].x, 200);
         EXPECT_EQ(l.contours[0].nodes[0].x, -100);
       }},
      {"offset keeping the height", FilterKind::Offset, [](FilterParams& p) { p.keep_height = true; },
       [](const Layer& l) {
         EXPECT_EQ(box_of(l).y_max, 100);
         EXPECT_LT(box_of(l).y_min, 0);
       }},
      {"offset", FilterKind::Offset, [](FilterParams&) {}, [](const Layer& l) { EXPECT_EQ(box_of(l).y_max, 110); }},
      {"a stroke keeps no height", FilterKind::Offset,
       [](FilterParams& p) { p.keep_height = true, p.mode = OffsetMode::Stroke; },
       [](const Layer& l) { EXPECT_EQ(box_of(l).y_max, 110); }},
      {"envelope: every corner 10 to the right", FilterKind::Envelope,
       [](FilterParams& p) { p.env = {10, 0, 10, 0, 10, 0, 10, 0}; },
       [](const Layer& l) { EXPECT_EQ(box_of(l).x_min, 10); EXPECT_EQ(box_of(l).x_max, 110); }},
      {"round corners", FilterKind::RoundCorners, [](FilterParams&) {},
       [](const Layer& l) { EXPECT_GT(l.contours[0].nodes.size(), 8u); }},
      {"perspective by 30 percent", FilterKind::Warp, [](FilterParams& p) { p.warp_kind = WarpKind::Perspective; },
       [](const Layer& l) {
         EXPECT_EQ(l.contours[0].nodes[0].x, 15);  // the bottom narrows, the top widens
         EXPECT_EQ(l.contours[0].nodes[3].x, -15);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterParams p;
    c.set(p);
    Layer l = square;
    apply_filter_params(c.kind, p, l, {}, 1000);
    c.check(l);
  }
}

// A ring of four smooth curves about (250, 250): radii a and b, clockwise when reversed.
Contour ring(double a, double b, bool reversed) {
  const double k = 0.5523;
  std::vector<std::pair<double, double>> at;
  for (int q = 0; q < 4; ++q) {
    const double c = q == 0 ? 1 : q == 2 ? -1 : 0, s = q == 1 ? 1 : q == 3 ? -1 : 0;
    at.push_back({c * a, s * b});                  // the node at the quadrant's start
    at.push_back({(c - k * s) * a, (s + k * c) * b});  // its outgoing handle
    at.push_back({(k * c - s) * a, (k * s + c) * b});  // the next node's incoming handle
  }
  Contour contour = closed_contour({});
  for (std::size_t i = 0; i < at.size(); ++i) {
    Node n{250 + at[i].first, 250 + at[i].second};
    n.kind = i % 3 == 0 ? NodeKind::Curve : NodeKind::Off;
    n.smooth = i % 3 == 0;
    contour.nodes.push_back(n);
  }
  if (reversed) reverse_contour(contour);
  return contour;
}

TEST_F(Filters, OffsetKeepsCurveNodes) {
  // An "o" of eight curve nodes offset in each mode keeps curves: no
  // straight segment, at most the nodes it had, the size the offset asks.
  const Layer o = layer_of({ring(200, 260, false), ring(120, 180, true)});
  for (const OffsetMode mode : {OffsetMode::Expand, OffsetMode::Contract, OffsetMode::Stroke}) {
    SCOPED_TRACE(int(mode));
    FilterParams p;
    p.mode = mode;
    Layer l = o;
    apply_filter_params(FilterKind::Offset, p, l, {}, 1000);
    ASSERT_EQ(l.contours.size(), mode == OffsetMode::Stroke ? 4u : 2u);
    std::size_t on = 0;
    for (const Contour& c : l.contours)
      for (const Node& n : c.nodes) {
        EXPECT_NE(n.kind, NodeKind::Line);
        on += n.kind != NodeKind::Off;
      }
    EXPECT_LE(on, 4 * l.contours.size());
    EXPECT_EQ(box_of(l).x_max, mode == OffsetMode::Contract ? 440 : 460);
  }
}

TEST_F(Filters, ValuesOutsideTheirRangeAreBroughtIn) {
  // A contour with one curve whose tangents cross at (200, 0): the handle
  // length is clamped to 1 … 200 percent.
  Contour c = closed_contour({{0, 0}, {100, 0}, {155, 0}, {200, 45}, {200, 100}, {0, 100}});
  c.nodes[2].kind = c.nodes[3].kind = NodeKind::Off;
  c.nodes[4].kind = NodeKind::Curve;
  const Layer curved = layer_of({c});
  const auto fitted = [&](double pct) {
    FilterParams p;
    p.pct = pct;
    Layer l = curved;
    apply_filter_params(FilterKind::FitCurve, p, l, {}, 1000);
    return l;
  };
  EXPECT_EQ(fitted(300), fitted(200));
  EXPECT_EQ(fitted(0), fitted(1));
  EXPECT_NE(fitted(1), fitted(200));
  // Interpolating at −50 moves a compatible contour half the way away from the background.
  Layer l = layer_of({box_contour(0, 0, 100, 100)});
  l.background = {box_contour(100, 0, 200, 100)};
  FilterParams p;
  p.t = -50;
  apply_filter_params(FilterKind::Interpolate, p, l, {}, 1000);
  EXPECT_EQ(box_of(l).x_min, -50);
}

TEST_F(Filters, TheBackgroundImageIsTracedWhereItStands) {
  // A 20 × 20 picture, 10 units a pixel, with a black square of 10 pixels in
  // its middle: the square lies at 50 … 150 in both directions.
  GreyImage grey{20, 20, std::vector<uint8_t>(400, 255)};
  for (uint32_t y = 5; y < 15; ++y)
    for (uint32_t x = 5; x < 15; ++x) grey.pixels[y * 20 + x] = 0;
  ScanImage image;
  image.w = image.h = 20;
  image.png = encode_grey_png(grey).value();
  image.y = 200;
  image.scale = 10;
  Layer drawn = layer_of({box_contour(400, 0, 500, 100)});
  drawn.image = image;
  struct Case {
    double threshold;
    bool replace;
    std::optional<Affine> xform;
    std::size_t contours;
    Rect traced;  // the box of the last contour
  };
  const Case cases[] = {
      {0, true, std::nullopt, 1, {50, 50, 150, 150}},
      {0, false, std::nullopt, 2, {50, 50, 150, 150}},
      {300, true, std::nullopt, 1, {0, 0, 200, 200}},  // every grey level is ink
      {0, true, translation(1000, 0), 1, {1050, 50, 1150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threshold);
    Layer l = drawn;
    l.image->xform = c.xform;
    FilterParams p;
    p.threshold = c.threshold;
    p.replace = c.replace;
    apply_filter_params(FilterKind::BgVectorize, p, l, {}, 1000);
    ASSERT_EQ(l.contours.size(), c.contours);
    Layer last;
    last.contours = {l.contours.back()};
    const Rect b = box_of(last);
    EXPECT_NEAR(b.x_min, c.traced.x_min, 1);
    EXPECT_NEAR(b.y_min, c.traced.y_min, 1);
    EXPECT_NEAR(b.x_max, c.traced.x_max, 1);
    EXPECT_NEAR(b.y_max, c.traced.y_max, 1);
    for (const Node& n : last.contours[0].nodes) EXPECT_EQ(n.x, std::round(n.x));
  }
}

}  // namespace
}  // namespace quillora
