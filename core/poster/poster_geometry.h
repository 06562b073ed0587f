#pragma once
// The small geometry of poster pages: item labels, placing an item on a
// dragged rectangle, the column, row and baseline grids, and snapping.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/board.h"
#include "core/model/geometry.h"
#include "base/lang_text.h"

namespace quillora {

// Millimetres per typographic point (25.4 / 72), used wherever points become millimetres.
inline constexpr double kMmPerPoint = 0.35277777777777775;

// What the SVG, PDF and PNG writers are asked for beside the poster.
struct PosterExportOptions {
  double bleed = 0;          // mm on every side; negative counts as 0
  bool crop_marks = false;   // PDF and PNG, only with a positive bleed
  bool proof_guides = false; // margins, columns and baselines
  bool operator==(const PosterExportOptions&) const = default;
};

// The first `count` characters (not bytes) of the text trimmed of Unicode
// white space at both ends; the cut text is not trimmed again.
std::string trimmed_first_chars(std::string_view text, std::size_t count);

// The name of an item in lists: the shape kind, or a frame's first line
// trimmed and cut to 24 characters ("Texte" when nothing is left), worded in
// English when `english` (the reports keep the French words).
std::string poster_item_label(const PosterItem& item, Lang lang = Lang::Fr);

// Places the item on the rectangle spanned by two opposite corners (a NaN
// coordinate yields to the other one). Frames stay at least 1 × 1 mm; a path
// shape with a positive old size carries its nodes along.
void set_item_rect(PosterItem& item, Point a, Point b);

// The grid as rectangles (x_min, y_min, x_max, y_max), in page millimetres.
std::vector<Rect> grid_column_rects(const Poster& poster);
std::vector<Rect> grid_row_rects(const Poster& poster);

// Baselines never listed past this many: a tiny step on a huge page from a
// file would otherwise fill the memory.
inline constexpr std::size_t kMaxGridBaselines = 100000;

// The baselines of the baseline grid, top to bottom: one step below the top
// margin, then by repeated addition of the step down to the bottom margin.
std::vector<double> grid_baselines(const Poster& poster);

// The first baseline at or below y (within 0.000001 mm); none without one.
std::optional<double> next_grid_baseline(const Poster& poster, double y);

// The nearest page edge, margin or column edge within the tolerance of x (the
// earlier candidate on a tie); none when nothing is near.
std::optional<double> vertical_snap_lines(const Poster& poster, double x, double tolerance);
// The same for y over page edges, margins, row edges and baselines.
std::optional<double> horizontal_snap_lines(const Poster& poster, double y, double tolerance);

}  // namespace quillora
