#pragma once
// Two geometric tools of the specimen reader: cutting one ink mark in two
// where two printed letters touch, and a straight-line fit that ignores
// outliers (the baseline through the bottoms of a line's signs).
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/geometry.h"
#include "core/scan/ink_mark.h"

namespace quillora {

// Cuts the mark near the share `ratio` of its width along the straight cut,
// vertical or leaning as an italic stroke, that crosses the least ink (ties
// towards the target column). Nothing for a mark narrower than 6 pixels, an
// empty search window or a cut that leaves one side without ink. A piece
// of a stroke that the cut strands apart from the rest of its side goes with
// the letter it belongs to: a short one to the side it touches; a long one,
// the free end of a swash that reaches under the neighbouring letter, stays
// and takes with it the rest of the swash back to its letter, which both
// parts then hold (their ink may overlap there), unless that rest is more
// than twice the piece's length (a whole stroke of the neighbour, whose end
// the piece is). The parts come left then right, each on its own ink box.
std::optional<std::pair<InkMark, InkMark>> split_mark(const InkMark& mark, double ratio);

// Cuts the marks that bridge two lines of writing (a descender of one line
// run into a quote or an accent of the line below, a tall letter into the
// descender above), found on the marks' lines as lines_of_marks groups them:
// a mark with ink in the core of a line (its median top to baseline) that
// reaches a quarter of the next line's core height into it. It is cut along
// the row of least ink in the gap between the two bands (from the deepest
// other descender of the upper line to the highest top of the lower line),
// and each side's ink pieces become marks of their own, in the bridge's
// place. A bridge whose least row still holds more ink than two strokes'
// width, or whose cut leaves either line's part without ink, stays whole.
// Returns how many marks were cut.
std::size_t split_line_bridges(std::vector<InkMark>& marks);

// A line y = intercept + slope · x (first, second) through the points: the
// median of the slopes between every two points and the median offset at it,
// then least squares without the points farther off that line than 2.5 times
// the median residual plus 1.
std::pair<double, double> fit_line_robust(const std::vector<Point>& points);

}  // namespace quillora
