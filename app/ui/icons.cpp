/*
 * Describes icons as stroked lines and circles on a 20 by 20 grid with y pointing down, and paints
 * them into a rectangle. Drawing starts from the grid shapes of the kind, which are scaled and
 * centred in the rectangle and then handed to the ImGui draw list one by one. Nothing is kept
 * between calls: the shapes are built again for each drawing. The stroke width is not scaled with
 * the rectangle, so a larger icon has relatively thinner lines.
 */
#include "app/ui/icons.h"

#include <cmath>
#include <numbers>

#include <imgui.h>

namespace quillora::ui {
namespace {

using Kind = IconShape::Kind;

// These three helpers fill the fields in the order kind, points, centre, radius, and leave at zero
// or empty what the kind does not use.
IconShape poly(std::initializer_list<Point2> pts) { return {Kind::Polyline, pts, {}, 0}; }
IconShape closed(std::initializer_list<Point2> pts) { return {Kind::Closed, pts, {}, 0}; }
IconShape circle(Point2 c, float r) { return {Kind::Circle, {}, c, r}; }

// 15 points on a circle from angle a to b (radians; y down turns clockwise).
IconShape arc(Point2 c, float r, double a, double b) {
  // Both ends are included, 14 equal steps apart, so lines that start at an end of the arc join
  // it. With b below a the arc runs the other way round.
  IconShape s{Kind::Polyline, {}, {}, 0};
  for (int i = 0; i <= 14; ++i) {
    double t = a + i * (b - a) / 14;
    s.points.push_back({float(c.x + r * std::cos(t)), float(c.y + r * std::sin(t))});
  }
  return s;
}

// The eye: upper lid left to right, then lower lid right to left.
IconShape eye_outline() {
  // Each lid is half a sine wave of height 5 between the corners (2, 10) and (18, 10); at i = 6
  // the upper one reaches (10, 5) and the lower one (10, 15).
  IconShape s{Kind::Closed, {}, {}, 0};
  constexpr double pi = std::numbers::pi;
  for (int i = 0; i <= 12; ++i) s.points.push_back({float(2 + 16.0 * i / 12), float(10 - 5 * std::sin(pi * i / 12))});
  // Counting down continues from the right corner where the upper lid ended. Counting up would
  // draw a stroke across the eye.
  for (int i = 12; i >= 0; --i) s.points.push_back({float(2 + 16.0 * i / 12), float(10 + 5 * std::sin(pi * i / 12))});
  return s;
}

}  // namespace

// Coordinates stay between 0 and 20, which keeps the lines within the square icon_shapes fits into
// the rectangle. Shapes are stroked without a fill, so one drawn over another hides nothing but
// what its own line covers.
std::vector<IconShape> icon_grid_shapes(IconKind kind) {
  constexpr double pi = std::numbers::pi;
  switch (kind) {
    case IconKind::Select:
      return {closed({{5, 3}, {5, 16}, {8.5f, 12.5f}, {11, 17.5f}, {13, 16.5f}, {10.5f, 11.5f}, {15, 11.5f}})};
    case IconKind::Pen:
      return {closed({{4, 16}, {6, 9}, {12, 4}, {16, 8}, {11, 14}}), poly({{6, 9}, {11, 14}})};
    case IconKind::Brush:
      return {poly({{16.5f, 3.5f}, {9, 11}}), closed({{9, 11}, {10.5f, 12.5f}, {8.5f, 16}, {4, 16.5f}, {5, 12.5f}})};
    case IconKind::Knife:
      return {poly({{4, 16}, {15, 5}}), closed({{13, 3}, {17, 7}, {15, 9}, {11, 5}}), poly({{4, 16}, {7, 15}, {9, 13}})};
    // Each crossing bar has its middle on the inner end of a long stroke: (5, 10) to (8, 13) is
    // centred on (6.5, 11.5). Move the two together.
    case IconKind::Seam:
      return {poly({{3, 15}, {6.5f, 11.5f}}),      poly({{13.5f, 8.5f}, {17, 5}}), poly({{8, 10.6f}, {9.2f, 9.8f}}),
              poly({{10.6f, 9.2f}, {11.9f, 8.6f}}), poly({{5, 10}, {8, 13}}),       poly({{12, 7}, {15, 10}})};
    // The three diamonds reach 1.8 units around the first, fourth and last points of the line, so
    // they must follow if those points move.
    case IconKind::Spiro:
      return {poly({{3, 14}, {5, 9.5f}, {8, 7}, {11, 8}, {13, 11}, {15.5f, 12.5f}, {17.5f, 10}}),
              closed({{3, 12.2f}, {4.8f, 14}, {3, 15.8f}, {1.2f, 14}}),
              closed({{11, 6.2f}, {12.8f, 8}, {11, 9.8f}, {9.2f, 8}}),
              closed({{17.5f, 8.2f}, {19.3f, 10}, {17.5f, 11.8f}, {15.7f, 10}})};
    case IconKind::Pencil:
      return {closed({{4, 16}, {5, 12}, {13, 4}, {16, 7}, {8, 15}}), poly({{5, 12}, {8, 15}}),
              poly({{11.5f, 5.5f}, {14.5f, 8.5f}})};
    case IconKind::Smooth:
      return {poly({{3, 14}, {5.5f, 8.5f}, {8, 14}, {10.5f, 8.5f}, {12.5f, 7.5f}, {14.5f, 7.4f}, {16.5f, 8.5f}, {17.5f, 10}})};
    // The arc sweeps 1.7 pi, or 306 degrees, leaving a gap of 54 degrees centred at the top, where
    // the arrowhead sits.
    case IconKind::Rotate:
      return {arc({10, 10.5f}, 6, -0.35 * pi, 1.35 * pi), poly({{12, 3}, {15.5f, 4}, {14.5f, 7.5f}}),
              circle({10, 10.5f}, 1.2f)};
    // The gap is symmetric about x = 10, so the arc serves unchanged and just the arrowhead is
    // mirrored, x becoming 20 − x: 15.5 turns into 4.5.
    case IconKind::RotateLeft:
      return {arc({10, 10.5f}, 6, -0.35 * pi, 1.35 * pi), poly({{8, 3}, {4.5f, 4}, {5.5f, 7.5f}}),
              circle({10, 10.5f}, 1.2f)};
    case IconKind::Scale:
      return {closed({{3.5f, 9}, {11, 9}, {11, 16.5f}, {3.5f, 16.5f}}), poly({{8, 3.5f}, {16.5f, 3.5f}, {16.5f, 12}}),
              poly({{11, 9}, {16.5f, 3.5f}})};
    case IconKind::Note:
      return {closed({{3.5f, 4.5f}, {16.5f, 4.5f}, {16.5f, 12.5f}, {9, 12.5f}, {6, 16}, {6, 12.5f}, {3.5f, 12.5f}}),
              poly({{6.5f, 7.5f}, {13.5f, 7.5f}}), poly({{6.5f, 10}, {11, 10}})};
    case IconKind::Rect:
      return {closed({{4.5f, 5}, {15.5f, 5}, {15.5f, 15}, {4.5f, 15}})};
    case IconKind::Ellipse:
      return {circle({10, 10}, 6)};
    case IconKind::Text:
      return {poly({{4, 5}, {16, 5}}), poly({{10, 5}, {10, 16}}), poly({{7, 16}, {13, 16}})};
    case IconKind::Measure:
      return {closed({{3, 13}, {13, 3}, {17, 7}, {7, 17}}), poly({{6, 10}, {8, 12}}), poly({{9, 7}, {11, 9}}),
              poly({{12, 4}, {14, 6}})};
    case IconKind::Hand:
      return {poly({{10, 3}, {10, 17}}),           poly({{3, 10}, {17, 10}}),           poly({{8, 5}, {10, 3}, {12, 5}}),
              poly({{8, 15}, {10, 17}, {12, 15}}), poly({{5, 8}, {3, 10}, {5, 12}}), poly({{15, 8}, {17, 10}, {15, 12}})};
    case IconKind::Zoom:
      return {circle({9, 9}, 5), poly({{13, 13}, {17, 17}})};
    case IconKind::Plus:
      return {poly({{10, 4}, {10, 16}}), poly({{4, 10}, {16, 10}})};
    case IconKind::Minus:
      return {poly({{4, 10}, {16, 10}})};
    case IconKind::Ghost:
      // From pi to 2 pi with y down, the arc passes over the top: (4, 8), then (10, 2), then (16,
      // 8), meeting both sides.
      return {poly({{4, 16}, {4, 8}}), arc({10, 8}, 6, pi, 2 * pi),
              poly({{16, 8}, {16, 16}, {14, 14}, {12, 16}, {10, 14}, {8, 16}, {6, 14}, {4, 16}})};
    case IconKind::Picture:
      return {closed({{4, 4}, {16, 4}, {16, 16}, {4, 16}}), poly({{4, 13}, {8, 9}, {11, 12}, {13, 10}, {16, 13}})};
    case IconKind::Eye:
      return {eye_outline(), circle({10, 10}, 2.5f)};
    // Repeats the shapes of Eye exactly, so switching between the two adds or removes the slash
    // without moving the rest.
    case IconKind::EyeOff:
      return {eye_outline(), circle({10, 10}, 2.5f), poly({{4, 16}, {16, 4}})};
    case IconKind::ChevronDown:
      return {poly({{6, 8}, {10, 12}, {14, 8}})};
    case IconKind::ChevronRight:
      return {poly({{8, 6}, {12, 10}, {8, 14}})};
    case IconKind::Close:
      return {poly({{6, 6}, {14, 14}}), poly({{14, 6}, {6, 14}})};
    // The six alignment icons share one design, a long line and two bars of unequal length. Right
    // mirrors left by 20 − x, and the top, centre and bottom ones swap x and y, so a change to one
    // belongs in the others too.
    case IconKind::AlignLeft:
      return {poly({{4, 3}, {4, 17}}), closed({{6, 6}, {15, 6}, {15, 9}, {6, 9}}),
              closed({{6, 11.5f}, {12, 11.5f}, {12, 14.5f}, {6, 14.5f}})};
    case IconKind::AlignCentreH:
      return {poly({{10, 3}, {10, 17}}), closed({{4, 6}, {16, 6}, {16, 9}, {4, 9}}),
              closed({{6.5f, 11.5f}, {13.5f, 11.5f}, {13.5f, 14.5f}, {6.5f, 14.5f}})};
    case IconKind::AlignRight:
      return {poly({{16, 3}, {16, 17}}), closed({{5, 6}, {14, 6}, {14, 9}, {5, 9}}),
              closed({{8, 11.5f}, {14, 11.5f}, {14, 14.5f}, {8, 14.5f}})};
    case IconKind::AlignTop:
      return {poly({{3, 4}, {17, 4}}), closed({{6, 6}, {9, 6}, {9, 15}, {6, 15}}),
              closed({{11.5f, 6}, {14.5f, 6}, {14.5f, 12}, {11.5f, 12}})};
    case IconKind::AlignCentreV:
      return {poly({{3, 10}, {17, 10}}), closed({{6, 4}, {9, 4}, {9, 16}, {6, 16}}),
              closed({{11.5f, 6.5f}, {14.5f, 6.5f}, {14.5f, 13.5f}, {11.5f, 13.5f}})};
    case IconKind::AlignBottom:
      return {poly({{3, 16}, {17, 16}}), closed({{6, 5}, {9, 5}, {9, 14}, {6, 14}}),
              closed({{11.5f, 8}, {14.5f, 8}, {14.5f, 14}, {11.5f, 14}})};
    case IconKind::DistributeH:
      return {poly({{4, 5}, {4, 15}}), poly({{10, 5}, {10, 15}}), poly({{16, 5}, {16, 15}})};
    case IconKind::DistributeV:
      return {poly({{5, 4}, {15, 4}}), poly({{5, 10}, {15, 10}}), poly({{5, 16}, {15, 16}})};
    case IconKind::Lasso:
      return {poly({{4, 8}, {5.5f, 5}, {10, 3.5f}, {14.5f, 5}, {16.5f, 8}, {14.5f, 11}, {10, 12.5f}, {6.5f, 11.5f},
                    {5, 13}, {6.5f, 15}, {6, 17.5f}})};
    case IconKind::Polygon:
      return {closed({{10, 3}, {16.5f, 7}, {14.5f, 15.5f}, {5.5f, 15.5f}, {3.5f, 7}})};
    case IconKind::Eraser:
      return {closed({{11, 3}, {17, 9}, {9, 17}, {3, 11}}), poly({{7, 7}, {13, 13}}), poly({{9, 17}, {17, 17}})};
    // The circles overlap from x = 7.5 to 12.5 at mid-height, which leaves room for the plus sign
    // from 8 to 12.
    case IconKind::ShapeBuilder:
      return {circle({7.5f, 10}, 5), circle({12.5f, 10}, 5), poly({{10, 8}, {10, 12}}), poly({{8, 10}, {12, 10}})};
    case IconKind::Guide:
      return {poly({{2, 11}, {18, 11}}), poly({{2, 3.5f}, {18, 3.5f}}), closed({{8, 5.5f}, {12, 5.5f}, {10, 8.5f}})};
    case IconKind::Liquid:
      return {closed({{10, 3}, {12.6f, 7.4f}, {14.6f, 10.8f}, {15, 13}, {13.6f, 15.8f}, {10, 17}, {6.4f, 15.8f},
                      {5, 13}, {5.4f, 10.8f}, {7.4f, 7.4f}})};
    // A sheet with its corner folded, upright or lying.
    case IconKind::PagePortrait:
      // The fold starts and ends on the two outline points of the cut corner, (11.5, 3) and (14.5,
      // 6), so it leaves no gap.
      return {closed({{5.5f, 3}, {11.5f, 3}, {14.5f, 6}, {14.5f, 17}, {5.5f, 17}}), poly({{11.5f, 3}, {11.5f, 6}, {14.5f, 6}})};
    case IconKind::PageLandscape:
      return {closed({{3, 5.5f}, {14, 5.5f}, {17, 8.5f}, {17, 14.5f}, {3, 14.5f}}), poly({{14, 5.5f}, {14, 8.5f}, {17, 8.5f}})};
    case IconKind::Lock:  // a padlock: the body and its shackle
      return {closed({{4.5f, 9}, {15.5f, 9}, {15.5f, 17}, {4.5f, 17}}),
              poly({{7, 9}, {7, 6}, {8, 4}, {10, 3.2f}, {12, 4}, {13, 6}, {13, 9}})};
  }
  // Reached for a value without a case; the empty list then draws nothing.
  return {};
}

std::vector<IconShape> icon_shapes(Rect rect, IconKind kind) {
  // The shorter side sets the unit, so the icon keeps its proportions and is centred along the
  // longer side. In a 40 by 24 rectangle at the origin, u is 1.2 and o is (8, 0), and grid point
  // (20, 20) lands on (32, 24).
  const float u = std::fmin(rect.width(), rect.height()) / 20;
  const Point2 c = rect.centre();
  const Point2 o{c.x - 10 * u, c.y - 10 * u};
  auto place = [&](Point2 p) { return Point2{o.x + p.x * u, o.y + p.y * u}; };
  std::vector<IconShape> shapes = icon_grid_shapes(kind);
  for (auto& s : shapes) {
    for (auto& p : s.points) p = place(p);
    // Polylines have their centre moved as well, which is harmless since drawing reads it for
    // circles alone. The radius is a length, so it is scaled but not shifted.
    s.centre = place(s.centre);
    s.radius *= u;
  }
  return shapes;
}

void draw_icon(ImDrawList* painter, Rect rect, IconKind kind, Rgba colour) {
  // A fully transparent colour or a null draw list returns before any shape is built.
  if (colour.a == 0 || !painter) return;
  const ImU32 col = packed(colour);
  std::vector<ImVec2> pts;
  for (const auto& s : icon_shapes(rect, kind)) {
    if (s.kind == Kind::Circle) {
      // Zero segments lets ImGui choose the number from the radius.
      painter->AddCircle(ImVec2(s.centre.x, s.centre.y), s.radius, col, 0, kIconStrokeWidth);
      continue;
    }
    pts.clear();
    for (const auto& p : s.points) pts.push_back(ImVec2(p.x, p.y));
    // The closed flag adds the edge from the last point back to the first, so closed shapes need
    // not repeat their first point.
    painter->AddPolyline(pts.data(), int(pts.size()), col, s.kind == Kind::Closed ? ImDrawFlags_Closed : 0,
                         kIconStrokeWidth);
  }
}

}  // namespace quillora::ui
