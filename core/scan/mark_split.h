#pragma once
// Two geometric tools of the specimen reader: cutting one ink mark in two
// where two printed letters touch, and a straight-line fit that ignores
// outliers (the baseline through the bottoms of a line's signs).
#include <optional>
#include <utility>
#include <vector>

#include "model/geometry.h"
#include "scan/ink_mark.h"

namespace quillora {

// Cuts the mark near the share `ratio` of its width along the straight cut,
// vertical or leaning as an italic stroke, that crosses the least ink (ties
// towards the target column). Nothing for a mark narrower than 6 pixels, an
// empty search window or a cut that leaves one side without ink. The parts
// come left then right, each on its own ink box.
std::optional<std::pair<InkMark, InkMark>> split_mark(const InkMark& mark, double ratio);

// A line y = intercept + slope · x (first, second) through the points: least
// squares, then again without the points farther off than 2.5 times the
// median residual plus 1.
std::pair<double, double> fit_line_robust(const std::vector<Point>& points);

}  // namespace quillora
