/*
 * Works out positions on a poster page in millimetres, y down, without drawing anything.
 * content_box turns the margins into the area that the column and row grids divide, while the
 * baselines run down from the top margin. The two snapping functions gather page edges, margins
 * and grid lines into one list and let nearest choose. The grids are computed afresh from the
 * poster on each call, and set_item_rect is the one function here that changes what it is given.
 */
#include "core/poster/poster_geometry.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/lang_text.h"
#include "core/unicode/unicode.h"

namespace quillora {

// Counts code points, so an accented letter is not cut in half. The cut can leave a space at the
// end: " ab cd " with a count of 3 gives "ab ".
std::string trimmed_first_chars(std::string_view text, std::size_t count) {
  std::u32string chars = unicode::utf8_to_utf32(text);
  std::size_t begin = 0;
  std::size_t end = chars.size();
  while (begin < end && unicode::is_white_space(chars[begin])) ++begin;
  while (end > begin && unicode::is_white_space(chars[end - 1])) --end;
  return unicode::utf32_to_utf8(std::u32string_view(chars).substr(begin, std::min(end - begin, count)));
}

namespace {

// std::fmin and std::fmax let a NaN yield to the other value.
Rect normalised(Point a, Point b) {
  // A coordinate is NaN in the result only if both corners have NaN there.
  const double x = std::fmin(a.x, b.x);
  const double y = std::fmin(a.y, b.y);
  return {x, y, std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
}

struct Box {
  double left, top, right, bottom;  // content box
};

Box content_box(const Poster& p) {
  // Margins are stored as top, right, bottom, left.
  return {p.margins[3], p.margins[0], p.width - p.margins[1], p.height - p.margins[2]};
}

// The limit is inclusive and the strict comparison keeps the earlier candidate: with 10 and 14, a
// value of 12 and a tolerance of 2 gives 10. A NaN distance is skipped by the negated test.
std::optional<double> nearest(const std::vector<double>& candidates, double value, double tolerance) {
  std::optional<double> best;
  double best_distance = 0;
  for (double c : candidates) {
    const double d = std::abs(c - value);
    if (!(d <= tolerance)) continue;
    if (!best || d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace

std::string poster_item_label(const PosterItem& item, Lang lang) {
  if (const auto* shape = std::get_if<ShapeItem>(&item)) {
    switch (shape->kind) {
      case ShapeKind::Rect: return "Rectangle";
      case ShapeKind::Ellipse: return "Ellipse";
      case ShapeKind::Line:
        return tr(lang, "Filet", "Rule");
      case ShapeKind::Path:
        return tr(lang, "Tracé", "Path");
    }
  }
  std::string_view text = std::get<TextFrame>(item).text;
  // Only the first line counts, so a text that opens with a blank line gets the general word even
  // if more text follows.
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  std::string label = trimmed_first_chars(text, 24);
  if (!label.empty()) return label;
  return tr(lang, "Texte", "Text");
}

void set_item_rect(PosterItem& item, Point a, Point b) {
  // The corners may come in any order, as when a drag goes up or to the left.
  const Rect r = normalised(a, b);
  const double w = r.x_max - r.x_min;
  const double h = r.y_max - r.y_min;
  if (auto* frame = std::get_if<TextFrame>(&item)) {
    frame->x = r.x_min;
    frame->y = r.y_min;
    frame->w = std::max(w, 1.0);
    frame->h = std::max(h, 1.0);
    return;
  }
  auto& shape = std::get<ShapeItem>(item);
  // Needs the old rectangle, so it runs before the fields are overwritten below; a zero old size
  // would divide by zero.
  if (shape.kind == ShapeKind::Path && !shape.path.empty() && shape.w > 0 && shape.h > 0) {
    for (Contour& contour : shape.path) {
      for (Node& node : contour.nodes) {
        // Keeps the node's relative place: x = 15 in a shape at 10, 20 wide, moves to 110 when the
        // shape goes to 100 with a width of 40.
        node.x = r.x_min + (node.x - shape.x) * w / shape.w;
        node.y = r.y_min + (node.y - shape.y) * h / shape.h;
      }
    }
  }
  shape.x = r.x_min;
  shape.y = r.y_min;
  shape.w = w;
  shape.h = h;
}

std::vector<Rect> grid_column_rects(const Poster& poster) {
  const Box box = content_box(poster);
  // No columns counts as one, which spans the whole content box and keeps n - 1 from wrapping.
  const std::uint64_t n = std::max<std::uint64_t>(poster.grid.columns, 1);
  // A column count from a file is bounded by what a page can show.
  const std::uint64_t count = std::min<std::uint64_t>(n, 10000);
  const double gutter = poster.grid.gutter;
  // Uses the full n, not the capped count, so the listed columns keep their true place. A box from
  // 10 to 200 with 4 columns and a gutter of 5 gives 43.75, and the second column ends at 102.5.
  const double cw = (box.right - box.left - double(n - 1) * gutter) / double(n);
  std::vector<Rect> rects;
  rects.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    // The right edge as L + (i + 1)·cw + i·gutter: the same value as x + cw,
    // without the rounding that would put the default grid's middle edge off 102.5.
    const double x = box.left + double(i) * (cw + gutter);
    rects.push_back({x, box.top, box.left + double(i + 1) * cw + double(i) * gutter, box.bottom});
  }
  return rects;
}

std::vector<Rect> grid_row_rects(const Poster& poster) {
  const Box box = content_box(poster);
  const std::uint64_t m = poster.grid.rows;
  std::vector<Rect> rects;
  // Unlike columns, zero rows means no row grid; returning here also avoids m - 1 wrapping and the
  // division by zero.
  if (m == 0) return rects;
  const std::uint64_t count = std::min<std::uint64_t>(m, 10000);
  const double gutter = poster.grid.row_gutter;
  const double rh = (box.bottom - box.top - double(m - 1) * gutter) / double(m);
  rects.reserve(count);
  for (std::uint64_t j = 0; j < count; ++j) {
    const double y = box.top + double(j) * (rh + gutter);
    rects.push_back({box.left, y, box.right, y + rh});
  }
  return rects;
}

std::vector<double> grid_baselines(const Poster& poster) {
  std::vector<double> lines;
  // The negated test also turns away a NaN step.
  if (!(poster.grid.baseline > 0)) return lines;
  const double step = poster.grid.baseline * kMmPerPoint;
  // The small allowance keeps a line that rounding has pushed just past the bottom margin.
  const double last = poster.height - poster.margins[2] + 0.000001;
  for (double y = poster.margins[0] + step; y <= last && lines.size() < kMaxGridBaselines; y += step) {
    if (!lines.empty() && y == lines.back()) break;  // a step lost in the rounding of y
    lines.push_back(y);
  }
  return lines;
}

std::optional<double> next_grid_baseline(const Poster& poster, double y) {
  // The lines ascend, so the first match is the nearest one downwards. The allowance lets a y
  // already on a line stay there instead of jumping a whole step.
  for (double line : grid_baselines(poster))
    if (line >= y - 0.000001) return line;
  return std::nullopt;
}

std::optional<double> vertical_snap_lines(const Poster& poster, double x, double tolerance) {
  const Box box = content_box(poster);
  // Order matters on ties: page edges win over margins, and margins over columns.
  std::vector<double> candidates = {0, poster.width, box.left, box.right};
  for (const Rect& column : grid_column_rects(poster)) {
    candidates.push_back(column.x_min);
    candidates.push_back(column.x_max);
  }
  return nearest(candidates, x, tolerance);
}

std::optional<double> horizontal_snap_lines(const Poster& poster, double y, double tolerance) {
  const Box box = content_box(poster);
  std::vector<double> candidates = {0, poster.height, box.top, box.bottom};
  for (const Rect& row : grid_row_rects(poster)) {
    candidates.push_back(row.y_min);
    candidates.push_back(row.y_max);
  }
  // Baselines go last, so on a tie an edge, a margin or a row wins.
  for (double line : grid_baselines(poster)) candidates.push_back(line);
  return nearest(candidates, y, tolerance);
}

}  // namespace quillora
