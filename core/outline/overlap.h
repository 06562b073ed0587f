#pragma once
// Overlap removal and contour direction on a layer, and the one way the result
// of a boolean operation becomes contours.
#include <vector>

#include "core/model/layer.h"
#include "core/model/path.h"

namespace quillora {

// Unites the layer's closed contours under the non-zero rule (open contours
// follow the result unchanged), then corrects the directions. False only when
// the union failed, the layer then left exactly as it was; true otherwise,
// also when there is nothing to unite.
bool remove_overlap(Layer& layer);

// The closed paths of a boolean result as contours: rounded to whole units,
// close neighbours merged, tidied, tiny pieces dropped; no ink brush.
std::vector<Contour> clean_boolean_result(const std::vector<Path>& result);

// The layer's contours become the cleaned boolean result followed by the
// given open contours, and the directions are corrected.
void replace_with_boolean_result(Layer& layer, const std::vector<Path>& result,
                                 std::vector<Contour> open);

// Outer closed contours counter-clockwise, those nested at odd depth
// clockwise; then every contour ordered by decreasing absolute area (ties
// keep their order), so contour indices change.
void correct_contour_direction(Layer& layer);

}  // namespace quillora
