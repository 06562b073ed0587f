/*
 * Lays a board out as a printable page. board_to_poster measures the content, sizes the page from
 * it and builds one PageMap; its helpers then turn each item into a filled path, a stroked path or
 * an image, with points passing through that map from board units (y up) to the page (y down).
 * Guides are the exception: they have no end points, so they are clipped against the page first.
 * board_subset reduces a board to a selection, and its result is a board that can be laid out the
 * same way.
 */
#include "core/board/board_page.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/board/item_geometry.h"
#include "core/model/outline.h"

namespace quillora {

namespace {

struct Style {
  std::optional<Rgb> fill;
  std::optional<Rgb> stroke;
  double stroke_width = 0;
};

constexpr Rgb kInk{17, 17, 17};
const Style kFilledOutline{kInk, std::nullopt, 0};
const Style kOpenStroke{std::nullopt, kInk, 0.1};
const Style kStaffLine{std::nullopt, Rgb{120, 120, 120}, 0.15};
const Style kGuideLine{std::nullopt, Rgb{74, 200, 222}, 0.1};

// Board units to page millimetres.
struct PageMap {
  // The left and top edges of the content, which land on the margin corner (10, 10). With x0 = -50
  // and y1 = 800, the point (150, 300) goes to (10 + 0.1 * 200, 10 + 0.1 * 500) = (30, 60).
  double x0 = 0;
  double y1 = 0;
  Point operator()(Point p) const { return {10 + 0.1 * (p.x - x0), 10 + 0.1 * (y1 - p.y)}; }
};

// A path already in page millimetres as a shape of the given paint.
void add_page_shape(Poster& poster, const Path& path, const Style& style) {
  // Callers may pass either half of a drawing untested: an empty half adds no shape.
  if (path.empty()) return;
  ShapeItem shape;
  shape.kind = ShapeKind::Path;
  shape.path = contours_from_path(path);
  const Rect box = path_bounds(path).value_or(Rect{});
  shape.x = box.x_min;
  shape.y = box.y_min;
  shape.w = box.x_max - box.x_min;
  shape.h = box.y_max - box.y_min;
  shape.fill = style.fill;
  shape.stroke = style.stroke;
  shape.stroke_width = style.stroke_width;
  poster.items.emplace_back(std::move(shape));
}

void add_shape(Poster& poster, Path path, const PageMap& map, const Style& style) {
  // The path is a by-value copy, so mapping it in place leaves the board alone. Curve control
  // points are mapped like end points, which is enough because the map is affine.
  for (PathElement& e : path.elements)
    for (int i = 0; i < verb_point_count(e.verb); ++i) e.pt(i) = map(e.pt(i));
  add_page_shape(poster, path, style);
}

void add_drawing(Poster& poster, const Layer& layer, const PageMap& map) {
  const auto [closed, open] = drawing_outline_path(layer);
  add_shape(poster, closed, map, kFilledOutline);
  add_shape(poster, open, map, kOpenStroke);
}

Path segment(Point a, Point b) {
  Path path;
  path.move_to(a);
  path.line_to(b);
  return path;
}

// The guide's infinite line clipped to the page area around the content (in
// board units), as a page segment; none when it misses the page.
std::optional<Path> guide_segment(const Guide& guide, double x0, double y0, double page_w, double page_h,
                                  const PageMap& map) {
  const double theta = guide.angle * std::numbers::pi / 180;
  const Point d{std::cos(theta), std::sin(theta)};
  // The page's width plus height in board units, hence longer than its diagonal: from a point on
  // the page the segment passes the edges both ways.
  const double L = 10 * (page_w + page_h);
  const Point start{guide.x - L * d.x, guide.y - L * d.y};
  const Point delta{2 * L * d.x, 2 * L * d.y};
  // The page rectangle in board units: the 10 mm margin is 100 units, and a 120 mm page spans
  // 1200, from x0 - 100 to x0 + 1100.
  const double lo[2] = {x0 - 100, y0 - 100};
  const double hi[2] = {x0 - 100 + 10 * page_w, y0 - 100 + 10 * page_h};
  const double s[2] = {start.x, start.y};
  const double v[2] = {delta.x, delta.y};
  // The visible part is kept as an interval of t along start + t * delta. For a level guide at x =
  // 500 on a 120 by 120 page with x0 = 0, start.x is -1900 and delta.x 4800, so t runs from 0.375
  // to 0.625, page x 0 to 120.
  double t0 = 0;
  double t1 = 1;
  for (int axis = 0; axis < 2; ++axis) {
    // Parallel to this pair of edges, where a division would blow up: the line is either wholly
    // outside or not limited by them.
    if (std::abs(v[axis]) <= 1e-12) {
      if (s[axis] < lo[axis] || s[axis] > hi[axis]) return std::nullopt;
      continue;
    }
    double a = (lo[axis] - s[axis]) / v[axis];
    double b = (hi[axis] - s[axis]) / v[axis];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (!(t0 <= t1)) return std::nullopt;
  const Point p = map({start.x + t0 * delta.x, start.y + t0 * delta.y});
  const Point q = map({start.x + t1 * delta.x, start.y + t1 * delta.y});
  // Written so that a NaN end (a guide angle from a file) counts as outside.
  const auto inside = [&](Point e) {
    return e.x >= -1e-6 && e.y >= -1e-6 && e.x < page_w + 1e-6 && e.y < page_h + 1e-6;
  };
  if (!inside(p) || !inside(q) || !(std::hypot(q.x - p.x, q.y - p.y) > 1e-9)) return std::nullopt;
  return segment(p, q);
}

}  // namespace

Board board_subset(const Board& board, const std::set<std::size_t>& items, const std::set<std::size_t>& contours) {
  Board subset;
  subset.name = board.name;
  subset.canvas = Layer{};
  subset.canvas.ink = board.canvas.ink;
  // A std::set iterates upwards, which gives board order; indices past the end are skipped.
  for (std::size_t i : contours)
    if (i < board.canvas.contours.size()) subset.canvas.contours.push_back(board.canvas.contours[i]);
  for (std::size_t i : items)
    if (i < board.items.size() && !std::holds_alternative<Guide>(board.items[i]))
      subset.items.push_back(board.items[i]);
  return subset;
}

Poster board_to_poster(const Font& font, const Board& board) {
  // Guides have no bounds, so a board of guides alone also gets this default, a page of 120 by
  // 120.
  const Rect extent = board_bounds(board, font).value_or(Rect{0, 0, 1000, 1000});
  Poster poster;
  poster.name = board.name;
  poster.width = std::max(extent.x_max - extent.x_min, 10.0) * 0.1 + 20;
  poster.height = std::max(extent.y_max - extent.y_min, 10.0) * 0.1 + 20;
  poster.margins = {0, 0, 0, 0};
  poster.grid = PageGrid{};
  poster.background = {255, 255, 255};
  const PageMap map{extent.x_min, extent.y_max};
  for (const BoardItem& item : board.items) {
    if (const auto* drawing = std::get_if<Drawing>(&item)) {
      add_drawing(poster, drawing->layer, map);
    } else if (std::holds_alternative<TextLine>(item)) {
      add_shape(poster, board_item_path(item, font), map, kFilledOutline);
    } else if (const auto* picture = std::get_if<Picture>(&item)) {
      const ScanImage& im = picture->image;
      ImageItem image;
      image.png = im.png;
      const Point corner = map({im.x, im.y});
      image.x = corner.x;
      image.y = corner.y;
      image.w = 0.1 * im.w * im.scale;
      image.h = 0.1 * im.h * im.scale;
      image.opacity = picture->opacity;
      poster.images.push_back(std::move(image));
    } else if (const auto* staff = std::get_if<Staff>(&item)) {
      for (double v : {staff->y + staff->descender, staff->y, staff->y + staff->x_height,
                       staff->y + staff->cap_height, staff->y + staff->ascender})
        add_shape(poster, segment({staff->x, v}, {staff->x + staff->width, v}), map, kStaffLine);
    } else if (const auto* guide = std::get_if<Guide>(&item)) {
      // The segment is already in page millimetres; add_shape would map it a second time.
      if (auto path = guide_segment(*guide, extent.x_min, extent.y_min, poster.width, poster.height, map))
        add_page_shape(poster, *path, kGuideLine);
    } else if (const auto* copy = std::get_if<GlyphCopy>(&item)) {
      add_drawing(poster, glyph_copy_outline(*copy, font), map);
    }
  }
  add_drawing(poster, board.canvas, map);
  return poster;
}

}  // namespace quillora
