#pragma once
// The vector icons of the interface: strokes on a 20 × 20 grid scaled to the
// target rectangle, so they stay sharp at every zoom and take any colour.
#include <cstdint>
#include <vector>

#include "app/theme/palette.h"
#include "app/shell/geometry.h"

struct ImDrawList;

namespace quillora::ui {

enum class IconKind : uint8_t {
  Select, Pen, Brush, Knife, Seam, Spiro, Pencil, Smooth, Rotate, RotateLeft,
  Scale, Note, Rect, Ellipse, Text, Measure, Hand, Zoom, Plus, Minus,
  Ghost, Picture, Eye, EyeOff, ChevronDown, ChevronRight, Close, AlignLeft, AlignCentreH, AlignRight,
  AlignTop, AlignCentreV, AlignBottom, DistributeH, DistributeV, Lasso, Polygon, Eraser, ShapeBuilder, Guide,
  Liquid, PagePortrait, PageLandscape, Lock,
};
inline constexpr int kIconKindCount = 44;

// Every icon stroke is this wide, whatever the icon size.
inline constexpr float kIconStrokeWidth = 1.2f;

// One stroke of an icon: an open or closed polyline, or a circle outline.
struct IconShape {
  enum class Kind : uint8_t { Polyline, Closed, Circle };
  Kind kind = Kind::Polyline;
  std::vector<Point2> points;  // polylines
  Point2 centre;               // circles
  float radius = 0;
};

// The shapes of an icon in painting order, in grid units.
std::vector<IconShape> icon_grid_shapes(IconKind kind);

// The same shapes placed in `rect`: unit u = min(width, height) / 20, the grid
// square centred in the rectangle.
std::vector<IconShape> icon_shapes(Rect rect, IconKind kind);

// Strokes the icon into the draw list; a fully transparent colour draws nothing.
void draw_icon(ImDrawList* painter, Rect rect, IconKind kind, Rgba colour);

}  // namespace quillora::ui
