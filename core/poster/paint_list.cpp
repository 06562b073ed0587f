/*
 * Turns poster items into paths with optional fill and stroke, and builds the guide lines.
 * poster_paint_list takes shapes through shape_item_path and text through layout and outlining,
 * and skips an entry with nothing to paint or a path that path_is_writable rejects.
 * poster_guide_lines tests each piece by itself, so one bad piece does not remove the others.
 */
#include "core/poster/paint_list.h"

#include <algorithm>
#include <cmath>

#include "core/model/outline.h"
#include "core/poster/poster_geometry.h"
#include "core/poster/writer_support.h"

namespace quillora {

namespace {

void append_rect(Path& path, double x0, double y0, double x1, double y1) {
  path.move_to({x0, y0});
  path.line_to({x1, y0});
  path.line_to({x1, y1});
  path.line_to({x0, y1});
  path.close();
}

// n equal cubic arcs from angle 0 through increasing angles, within 0.05 mm.
void append_ellipse(Path& path, double cx, double cy, double rx, double ry) {
  // The error of a cubic arc falls with the sixth power of its angle, hence the sixth root. A
  // radius of 100 gives about 3.6, raised to 4 arcs; 1000 gives about 5.3, so 6. A NaN or infinite
  // radius must not reach the int cast and takes the maximum instead.
  const double wanted = std::ceil(std::max(std::pow(1.1163 * std::max(rx, ry) / 0.05, 1.0 / 6), 3.999999));
  const int n = std::isfinite(wanted) ? int(std::min<double>(wanted, kMaxEllipseArcs)) : kMaxEllipseArcs;
  const double step = 2 * M_PI / n;
  const double arm = 4.0 / 3.0 * std::tan(step / 4);
  path.move_to({cx + rx, cy});
  for (int i = 0; i < n; ++i) {
    const double a0 = step * i;
    const double a1 = step * (i + 1);
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    // The last arc ends on the exact start point, not on a rounded cosine and sine of the full
    // turn.
    path.cubic_to({cx + rx * (c0 - arm * s0), cy + ry * (s0 + arm * c0)},
                  {cx + rx * (c1 + arm * s1), cy + ry * (s1 - arm * c1)},
                  i + 1 == n ? Point{cx + rx, cy} : Point{cx + rx * c1, cy + ry * s1});
  }
}

}  // namespace

Path shape_item_path(const ShapeItem& item) {
  Path path;
  const double x = item.x, y = item.y, w = item.w, h = item.h;
  switch (item.kind) {
    case ShapeKind::Rect: append_rect(path, x, y, x + w, y + h); break;
    // A negative size still gives a positive radius: x = 10 and w = -4 give centre 8 and radius 2.
    case ShapeKind::Ellipse: append_ellipse(path, x + w / 2, y + h / 2, std::abs(w) / 2, std::abs(h) / 2); break;
    case ShapeKind::Line:
      path.move_to({x, y});
      path.line_to({x + w, y + h});
      break;
    case ShapeKind::Path:
      for (const Contour& contour : item.path) append_contour_path(contour, path);
      break;
  }
  return path;
}

std::vector<PaintPath> poster_paint_list(const Poster& poster, const ShapingFont& font) {
  std::vector<PaintPath> list;
  for (const PosterItem& item : poster.items) {
    PaintPath entry;
    if (const auto* shape = std::get_if<ShapeItem>(&item)) {
      // A NaN width comes through std::max unchanged because it is the first argument; the
      // stroke_width test below then drops the entry.
      const double width = std::max(shape->stroke_width, 0.05);
      if (shape->kind == ShapeKind::Line) {
        if (!shape->stroke) continue;
        entry = {shape_item_path(*shape), std::nullopt, shape->stroke, width};
      } else {
        if (!shape->fill && !shape->stroke) continue;
        entry = {shape_item_path(*shape), shape->fill, shape->stroke, shape->stroke ? width : 0};
      }
      // A width from a file that is NaN or huge would reach the writers as "nan" or "inf".
      if (entry.stroke && !(entry.stroke_width <= kMaxWritableMm)) continue;
    } else {
      const auto& frame = std::get<TextFrame>(item);
      const TextLayout layout = layout_text_frame(frame, poster, font);
      entry.path = text_layout_outline(layout, text_frame_face(frame, font), text_frame_location(frame));
      if (entry.path.empty()) continue;
      entry.fill = frame.color;
    }
    if (!path_is_writable(entry.path)) continue;
    list.push_back(std::move(entry));
  }
  return list;
}

Path poster_guide_lines(const Poster& poster) {
  Path path;
  const auto add_rect = [&](double x0, double y0, double x1, double y1) {
    Path rect;
    append_rect(rect, x0, y0, x1, y1);
    if (path_is_writable(rect)) append_path(path, rect);
  };
  // Margins are indexed top, right, bottom, left.
  const double left = poster.margins[3], top = poster.margins[0];
  const double right = poster.width - poster.margins[1], bottom = poster.height - poster.margins[2];
  add_rect(left, top, right, bottom);
  for (const Rect& column : grid_column_rects(poster)) add_rect(column.x_min, column.y_min, column.x_max, column.y_max);
  for (double y : grid_baselines(poster)) {
    Path line;
    line.move_to({left, y});
    line.line_to({right, y});
    if (path_is_writable(line)) append_path(path, line);
  }
  return path;
}

}  // namespace quillora
